// The real game object on the built data pack: every factory makes its window from the game's window
// descriptions, and the logos and the loading screen lead to the welcome window while there is no
// player, after the notices about saved games that could not be written or read. (One start only:
// the whole pack is read, which is slow under the sanitizers.)
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/config/Config.h"
#include "engine/core/StringUtils.h"
#include "engine/render/Image.h"
#include "framework/GUIFrameworkWindow.h"
#include "framework/ProfileManagerBase.h"
#include "game/Game.h"
#include "game/windows/GUIMenuWindow.h"
#include "game/windows/GUINoticeWindow.h"
#include "platform/headless/HeadlessClock.h"
#include "tests/game/GameFlowFixture.h"
#include "tests/game/windows/InputScript.h"
#include "tests/support/HeldToPermissions.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle {
namespace {

// Factory order of the windows (GameBase::GetWindows).
constexpr std::size_t kWelcome = 3;
constexpr std::size_t kMainMenu = 5;

class GameStartTest : public flowtest::GameFlowFixture {
 protected:
  static bool Active(const Game& game, std::size_t slot) {
    auto* window = dynamic_cast<GUIMenuWindow*>(game.GetWindows()[slot]);
    return window != nullptr && window->IsActive();
  }
  // A text with single blanks: the notice's lines are broken at blanks, and a folder's name may hold two
  // in a row.
  static std::wstring SingleBlanks(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text) {
      if (c != L' ' || out.empty() || out.back() != L' ')
        out += c;
    }
    return out;
  }
  // The notice's text, its lines read as one text with single blanks.
  static std::wstring ShownText(const GUINoticeWindow* notice) {
    if (notice == nullptr)
      return {};
    const GUITools::GUIControl* text = notice->GetControl("window_notice/window/text");
    const auto* label = dynamic_cast<const GUITools::GUITextControl*>(text);
    std::wstring shown;
    for (const std::wstring& line : label != nullptr ? label->lines : std::vector<std::wstring>())
      shown += line + L" ";
    return SingleBlanks(shown);
  }
  // Whether the notice's text holds `part`.
  static bool NoticeSays(const GUINoticeWindow* notice, const std::wstring& part) {
    return ShownText(notice).find(SingleBlanks(part)) != std::wstring::npos;
  }
  // What the notice's text holds between `before` and `after`; empty when it holds neither.
  static std::wstring Between(const GUINoticeWindow* notice, const std::wstring& before,
                              const std::wstring& after) {
    const std::wstring shown = ShownText(notice);
    const std::size_t start = shown.find(SingleBlanks(before));
    if (start == std::wstring::npos)
      return {};
    const std::size_t from = start + SingleBlanks(before).size();
    const std::size_t end = shown.find(SingleBlanks(after), from);
    return end == std::wstring::npos ? std::wstring() : shown.substr(from, end - from);
  }
  // Whether `shown` names `folder`: whole, or a start of it and an end of it around an ellipsis.
  static bool IsFolderOrItsEnds(const std::wstring& shown, const std::wstring& folder) {
    const std::wstring whole = SingleBlanks(folder);
    if (shown == whole)
      return true;
    const std::size_t at = shown.find(L'\u2026');
    if (at == std::wstring::npos)
      return false;
    const std::wstring start = shown.substr(0, at);
    const std::wstring end = shown.substr(at + 1);
    return !end.empty() && start.size() + end.size() < whole.size() && whole.starts_with(start) &&
           whole.ends_with(end);
  }
  static bool NoticeUp(const Game& game) {
    return game.GetNoticeWindow() != nullptr && game.GetNoticeWindow()->IsActive();
  }
  // The bytes of a file, or of every file below a folder (by name).
  static std::map<std::string, std::string> Contents(const std::filesystem::path& path) {
    std::map<std::string, std::string> bytes;
    const auto read = [&](const std::filesystem::path& file) {
      std::ifstream in(file, std::ios::binary);
      bytes[file.filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        read(entry.path());
    } else {
      read(path);
    }
    return bytes;
  }
};

TEST_F(GameStartTest, LogosAndLoadingLeadToTheWelcomeWindowAfterTheSavedGamesNotices) {
  if (!HasPack())
    GTEST_SKIP() << "the data pack is not built";
  // A player file that cannot be read, and a folder where the list's temporary file would go, so that
  // the list cannot be saved.
  std::filesystem::create_directories(SaveFolder() / "profiles");
  std::filesystem::create_directories(SaveFolder() / "profiles.pmf.tmp");
  {
    std::ofstream broken(SaveFolder() / "profiles" / "broken.prf", std::ios::binary);
    broken << "not a profile";
  }
  Game game(Game::kMaker, Game::kTitle, Game::kVersion);
  {
    // The first logo is on the screen before the first frame: the logo's part of its picture.
    SCOPED_TRACE("the first logo shown at once");
    ASSERT_FALSE(Display().Presents().empty());
    const std::vector<std::uint32_t> shown = Display().Frame();
    ASSERT_EQ(Display().FrameWidth(), 800u);
    ASSERT_EQ(Display().FrameHeight(), 600u);
    CorvantisEngine::Image picture;
    ASSERT_TRUE(picture.Load(nullptr, game.GetEngine()->GetFileManager(),
                             "data\\ui\\textures\\publishers\\0_logo_big.jpg"));
    ASSERT_EQ(picture.GetBitsPerPixel(), 24u);
    int different = 0;
    for (std::uint32_t y = 0; y < 600; ++y) {
      // The picture's rows run bottom-up; the logo is its lower-left part.
      const std::uint8_t* row =
          picture.GetPixels() + static_cast<std::size_t>(599 - y) * picture.GetWidth() * 3;
      for (std::uint32_t x = 0; x < 800; ++x) {
        const std::uint32_t expected = (static_cast<std::uint32_t>(row[3 * x]) << 16) |
                                       (static_cast<std::uint32_t>(row[3 * x + 1]) << 8) | row[3 * x + 2];
        different += (shown[static_cast<std::size_t>(y) * 800 + x] & 0xFFFFFFu) != expected ? 1 : 0;
      }
    }
    EXPECT_EQ(different, 0);
  }
  windowstest::InputScript input(game.GetEngine(), [&] {
    platform::headless::StepClockMilliseconds(40);
    game.Frame();
  });
  // Made with the other windows once loading has finished.
  GUINoticeWindow* notice = nullptr;
  const auto noticeSays = [&](const std::wstring& part) { return NoticeSays(notice, part); };
  ASSERT_TRUE(input.RunUntil(
      [&] {
        notice = game.GetNoticeWindow();
        return notice != nullptr && notice->IsActive();
      },
      1500))
      << "logos and loading end";
  EXPECT_FALSE(Active(game, kWelcome));
  EXPECT_TRUE(noticeSays(L"Your progress cannot be saved in "));
  EXPECT_TRUE(noticeSays(L"/Pellucan Games/Brindlewick: a folder stands where a file must go."));
  input.Frames(25);  // the panel slides in
  ASSERT_TRUE(input.Click(*notice, "/window/button_0"));
  ASSERT_TRUE(input.RunUntil([&] { return notice->IsActive() && noticeSays(L"profiles/broken.prf"); }, 200));
  input.Press(DIK_RETURN);
  ASSERT_TRUE(input.RunUntil([&] { return Active(game, kWelcome); }, 200)) << "the notices are read";
  EXPECT_FALSE(notice->IsShown());
  // Told once: the welcome window stays.
  input.Frames(10);
  EXPECT_TRUE(Active(game, kWelcome));
  for (GameFramework::GUIFrameworkWindow* window : game.GetWindows())
    EXPECT_NE(window, nullptr);
  EXPECT_NE(game.GetRelaxWindow(), nullptr);
  EXPECT_NE(game.GetContent(), nullptr);
  EXPECT_FALSE(Active(game, kMainMenu));
  EXPECT_TRUE(game.GetProfileManager()->GetProfiles().empty());
  game.GetEngine()->RequestExit();
  EXPECT_TRUE(game.IsQuit());
}

using GameStartPermissionsTest = GameStartTest;

// Played as a player who cannot read their own saves (an ordinary user, or root held to the permission
// bits): the settings and the players' folder are named in the notice and never written over; the new
// player typed at the welcome window cannot be saved, and that notice comes before the main menu.
TEST_F(GameStartPermissionsTest, UnreadableSavesAndASaveFailedOnTheWayToTheMainMenuAreTold) {
  if (!HasPack())
    GTEST_SKIP() << "the data pack is not built";
  if (testsupport::RanHeldToPermissions())
    return;
  const std::filesystem::path ini = SaveFolder() / "Brindlewick.ini";
  const std::filesystem::path players = SaveFolder() / "profiles";
  std::filesystem::create_directories(players);
  {
    std::ofstream(ini, std::ios::binary)
        << "r_texture_anisotropy 4\r\nv_fullscreen 0\r\nv_mode 800x600x32\r\n";
    std::ofstream(players / "alice_12345678901.prf", std::ios::binary) << "Alice's progress";
  }
  const auto iniBefore = Contents(ini);
  const auto playersBefore = Contents(players);
  {
    const testsupport::ScopedPermissions closedIni(ini, std::filesystem::perms::none);
    const testsupport::ScopedPermissions closedPlayers(players, std::filesystem::perms::none);
    Game game(Game::kMaker, Game::kTitle, Game::kVersion);
    EXPECT_EQ(game.GetEngine()->GetConfig()->v_fullscreen, 1) << "the defaults are played";
    windowstest::InputScript input(game.GetEngine(), [&] {
      platform::headless::StepClockMilliseconds(40);
      game.Frame();
    });
    ASSERT_TRUE(input.RunUntil([&] { return NoticeUp(game); }, 1500)) << "logos and loading end";
    const GUINoticeWindow* notice = game.GetNoticeWindow();
    EXPECT_TRUE(
        NoticeSays(notice, L"could not be read. They are left as they are: Brindlewick.ini, profiles/"));
    input.Frames(25);  // the panel slides in
    ASSERT_TRUE(input.Click(*notice, "/window/button_0"));
    ASSERT_TRUE(input.RunUntil([&] { return Active(game, kWelcome); }, 200));

    input.Frames(25);  // the welcome window slides in
    input.Type(Windows(), u"Bob");
    input.Press(DIK_RETURN);
    ASSERT_TRUE(input.RunUntil([&] { return NoticeUp(game); }, 200)) << "the failed save is told";
    EXPECT_TRUE(NoticeSays(notice, L"Your progress cannot be saved in "));
    EXPECT_TRUE(NoticeSays(notice, L"/Brindlewick/profiles: the folder may not be written to."));
    input.Frames(25);
    input.Press(DIK_RETURN);
    ASSERT_TRUE(input.RunUntil([&] { return Active(game, kMainMenu); }, 200)) << "then the main menu";
    input.Frames(50);
    EXPECT_TRUE(Active(game, kMainMenu)) << "told once";
    EXPECT_FALSE(NoticeUp(game));
    ASSERT_NE(game.GetProfileManager()->GetCurrentProfile(), nullptr);
    EXPECT_EQ(game.GetProfileManager()->GetCurrentProfile()->GetName(), L"Bob");
    game.GetEngine()->RequestExit();
    EXPECT_TRUE(game.IsQuit());
  }
  // The game has saved its settings at exit, or would have: nothing of the player's was written over.
  EXPECT_EQ(Contents(ini), iniBefore);
  EXPECT_EQ(Contents(players), playersBefore);
  EXPECT_FALSE(std::filesystem::exists(SaveFolder() / "profiles.pmf")) << "the list stays as it was: none";
}

// A players' folder whose names can be read but not searched (a "chmod -R 644" of the save folder's
// files does that): every player in it would look like a link to nothing. It is told as a folder that
// cannot be read, and neither the list that names Alice nor her file is written over when Bob is typed.
TEST_F(GameStartPermissionsTest, APlayersFolderThatCanBeReadButNotSearchedKeepsItsListAndIsTold) {
  if (!HasPack())
    GTEST_SKIP() << "the data pack is not built";
  if (testsupport::RanHeldToPermissions())
    return;
  const std::filesystem::path players = SaveFolder() / "profiles";
  const std::filesystem::path list = SaveFolder() / "profiles.pmf";
  std::filesystem::create_directories(players);
  {
    std::ofstream(players / "alice_12345678901.prf", std::ios::binary) << "Alice's progress";
    // The list: its size, "QLPMF", version 100, the current player "Alice" and no best times.
    std::string body("\x06A\0l\0i\0c\0e\0\0\0", 13);
    body.append(4, '\0');
    std::string bytes("\0\0\0\0QLPMF\x64\0\0\0", 13);
    bytes[0] = static_cast<char>(bytes.size() + body.size());
    std::ofstream(list, std::ios::binary) << bytes + body;
  }
  const auto listBefore = Contents(list);
  const auto playersBefore = Contents(players);
  {
    const testsupport::ScopedPermissions readOnly(players, static_cast<std::filesystem::perms>(0644));
    Game game(Game::kMaker, Game::kTitle, Game::kVersion);
    windowstest::InputScript input(game.GetEngine(), [&] {
      platform::headless::StepClockMilliseconds(40);
      game.Frame();
    });
    ASSERT_TRUE(input.RunUntil([&] { return NoticeUp(game); }, 1500)) << "logos and loading end";
    const GUINoticeWindow* notice = game.GetNoticeWindow();
    EXPECT_TRUE(NoticeSays(notice, L"profiles/"));
    input.Frames(25);  // the panel slides in
    input.Press(DIK_RETURN);
    ASSERT_TRUE(input.RunUntil([&] { return Active(game, kWelcome); }, 200));
    input.Frames(25);  // the welcome window slides in
    input.Type(Windows(), u"Bob");
    input.Press(DIK_RETURN);
    ASSERT_TRUE(input.RunUntil([&] { return NoticeUp(game); }, 200)) << "the failed save is told";
    EXPECT_TRUE(NoticeSays(notice, L"/Brindlewick/profiles: the folder may not be written to."));
    input.Frames(25);
    input.Press(DIK_RETURN);
    ASSERT_TRUE(input.RunUntil([&] { return Active(game, kMainMenu); }, 200)) << "then the main menu";
    game.GetEngine()->RequestExit();
    EXPECT_TRUE(game.IsQuit());
  }
  EXPECT_EQ(Contents(list), listBefore) << "the list that names Alice is kept";
  EXPECT_EQ(Contents(players), playersBefore);
  const std::string log = Contents(SaveFolder() / "Brindlewick.html").begin()->second;
  EXPECT_NE(log.find("cannot be read; its players are left as they are"), std::string::npos) << log;
}

// A player with no folder for their data (no home, or one that is not there, as system users such as
// `nobody` have): the game plays, says so in the notice and writes nothing anywhere, not into the folder
// it was started from either (the ini, the log, the players, the list and the scores included).
TEST_F(GameStartTest, WithoutAFolderForThePlayersDataTheGamePlaysSavesNothingAndSaysSo) {
  if (!HasPack())
    GTEST_SKIP() << "the data pack is not built";
  const std::filesystem::path gone = Folder().Host("gone");
  const std::filesystem::path started = Folder().Host("started");
  const std::filesystem::path userData = Folder().Host("user_data");
  std::filesystem::create_directories(started);
  struct Row {
    const char* why;
    std::optional<std::string> dataHome;
  };
  const Row rows[] = {{"XDG_DATA_HOME unset", std::nullopt}, {"XDG_DATA_HOME relative", "user_data"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    SetEnvironment("HOME", gone.string());
    SetEnvironment("XDG_DATA_HOME", row.dataHome);
    struct StartedThere {  // the current folder for the row, whatever its end
      std::filesystem::path before = std::filesystem::current_path();
      explicit StartedThere(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
      ~StartedThere() { std::filesystem::current_path(before); }
    };
    {
      const StartedThere there(started);
      Game game(Game::kMaker, Game::kTitle, Game::kVersion);
      EXPECT_EQ(game.GetSaveFolder(), "");
      windowstest::InputScript input(game.GetEngine(), [&] {
        platform::headless::StepClockMilliseconds(40);
        game.Frame();
      });
      ASSERT_TRUE(input.RunUntil([&] { return NoticeUp(game); }, 1500)) << "logos and loading end";
      const GUINoticeWindow* notice = game.GetNoticeWindow();
      // The folder widened as the game widens it (the C library's conversion, in the locale the game
      // set), not through the C++ locale, which is "C" here whatever the folder's letters; whole, or, when
      // longer than a line (a long TMPDIR), its start and end around an ellipsis.
      const std::wstring shown = Between(notice, L"Your progress cannot be saved: the home folder \"",
                                         L"\" does not exist, so there is no folder to keep it in.");
      EXPECT_TRUE(IsFolderOrItsEnds(shown, CorvantisEngine::StringToWStringCopy(gone.string())))
          << "shown: " << CorvantisEngine::WStringToStringCopy(shown) << "\nfolder: " << gone;
      input.Frames(25);  // the panel slides in
      input.Press(DIK_RETURN);
      ASSERT_TRUE(input.RunUntil([&] { return Active(game, kWelcome); }, 200));
      // A player is made and played with, and nothing more is told: the player knows.
      input.Frames(25);
      input.Type(Windows(), u"Bob");
      input.Press(DIK_RETURN);
      ASSERT_TRUE(input.RunUntil([&] { return Active(game, kMainMenu); }, 200));
      EXPECT_FALSE(NoticeUp(game));
      ASSERT_NE(game.GetProfileManager()->GetCurrentProfile(), nullptr);
      EXPECT_EQ(game.GetProfileManager()->GetCurrentProfile()->GetName(), L"Bob");
      game.GetEngine()->RequestExit();
    }
    EXPECT_TRUE(std::filesystem::is_empty(started)) << "written into the folder the game was started from";
    EXPECT_FALSE(std::filesystem::exists(gone)) << "the missing home was made";
    EXPECT_TRUE(std::filesystem::is_empty(userData)) << "the relative XDG_DATA_HOME was followed";
  }
}

}  // namespace
}  // namespace Puzzle
