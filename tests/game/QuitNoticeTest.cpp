// The whole game on the built data, headless: a save that fails is told before the game ends, whichever
// way the player leaves through the game's windows. Over the next calm menu as before, or, when the
// player quits with a failure not yet told (the play screen's close button, the main menu's quit), in
// the notice that then takes the quit question's place; the game ends when it is read. The settings
// that the game writes on its way out are written before that choice, so their failure is told too. A
// close from the window manager or a stop signal still ends the game at once. A settings file that
// cannot be read is named with the warning that settings changed now are lost.
//
// A notice names every place that failed, each folder cut in its middle when long, and the whole text
// lies inside the panel between the title and the button, for one to three places and folders short,
// long or long without a blank.
//
// A full disk is a link from the settings' temporary file to /dev/full (the game process is the test
// process, so its name is known); a read-only folder is held permission bits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/config/Config.h"
#include "engine/core/StringUtils.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUIWindow.h"
#include "engine/window/Window.h"
#include "framework/GUIFrameworkWindow.h"
#include "framework/GUIGameLogicMenuWindowBase.h"
#include "framework/GUIOptionsWindowBase.h"
#include "framework/GUIWindowBases.h"
#include "framework/GameLogicBase.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/SaveProblems.h"
#include "game/Game.h"
#include "game/windows/GUIMenuWindow.h"
#include "game/windows/GUINoticeWindow.h"
#include "platform/headless/HeadlessClock.h"
#include "tests/game/GameFlowFixture.h"
#include "tests/game/NoticeFit.h"
#include "tests/game/windows/InputScript.h"
#include "tests/support/HeldToPermissions.h"
#include "tools/gui/GUIControl.h"
#include "tools/gui/GUITextControl.h"
#include "tools/gui/GUIWindowBase.h"

namespace Puzzle::flowtest {
namespace {

using GameFramework::GUIFrameworkWindow;
using windowstest::InputScript;

// The start-game window's place among the game's windows (GameBase::GetWindows).
constexpr std::size_t kStartGame = 11;

class QuitGame : public Game {
 public:
  QuitGame() : Game(kMaker, kTitle, kVersion) {}

  using GameBase::exitWindow;
  using GameBase::gameExitWindow;
  using GameBase::gameLogicMenuWindow;
  using GameBase::gameLogicWindow;
  using GameBase::mainMenuWindow;
  using GameBase::menuExitWindow;
  using GameBase::optionsWindow;
  using GameBase::welcomeWindow;
};

class QuitNoticeTest : public GameFlowFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(HasPack());
    WriteLevels({2});
    WriteSmallCut(2, 1);
  }
  void TearDown() override {
    script_.reset();
    game_.reset();
  }
  void StartGame() {
    game_ = std::make_unique<QuitGame>();
    script_ = std::make_unique<InputScript>(game_->GetEngine(), [this] {
      platform::headless::StepClockMilliseconds(40);
      game_->Frame();
    });
  }

  template <typename Window>
  static GUIMenuWindow* Menu(Window* window) {
    return dynamic_cast<GUIMenuWindow*>(window);
  }
  template <typename Window>
  bool WaitFor(const std::unique_ptr<Window>& window, int limit = 3000) {
    return script_->RunUntil(
        [&window] {
          GUIMenuWindow* menu = Menu(window.get());
          return menu != nullptr && menu->IsActive();
        },
        limit);
  }
  // The window on screen with its control shown, then a click on the control.
  void ClickWhenShown(GUIMenuWindow* menu, const std::string& control) {
    ASSERT_TRUE(script_->RunUntil([menu] { return menu != nullptr && menu->IsActive(); }, 3000)) << control;
    const GUITools::GUIControl* target = menu->GetControl(menu->GetName() + control);
    ASSERT_NE(target, nullptr) << control;
    ASSERT_TRUE(script_->RunUntil(
        [target] { return target->GetElement() != nullptr && target->GetElement()->visible != 0; }, 200))
        << control;
    script_->Frames(30);
    ASSERT_TRUE(script_->Click(*menu, control));
  }
  template <typename Window>
  void ClickWhenShown(const std::unique_ptr<Window>& window, const std::string& control) {
    ASSERT_TRUE(WaitFor(window)) << control;
    ClickWhenShown(Menu(window.get()), control);
  }
  bool NoticeUp() const {
    return game_->GetNoticeWindow() != nullptr && game_->GetNoticeWindow()->IsActive();
  }
  // The notice's text as one line with single blanks (its lines are broken at blanks).
  std::wstring NoticeText() const {
    const GUITools::GUIControl* control = game_->GetNoticeWindow()->GetControl("window_notice/window/text");
    const auto* label = dynamic_cast<const GUITools::GUITextControl*>(control);
    std::wstring single;
    for (const std::wstring& line : label != nullptr ? label->lines : std::vector<std::wstring>()) {
      for (const wchar_t c : line + L" ") {
        if (c != L' ' || single.empty() || single.back() != L' ')
          single += c;
      }
    }
    return single;
  }
  bool LevelRunning() const {
    return game_->GetGameLogic() != nullptr &&
           game_->GetGameLogic()->state == GameFramework::GameLogicBase::kRunning;
  }

  // A new player named at the welcome window, on to the main menu.
  void ToTheMainMenu() {
    ASSERT_TRUE(WaitFor(game_->welcomeWindow)) << "the logos and the loading lead to the welcome";
    ASSERT_TRUE(script_->Click(*Menu(game_->welcomeWindow.get()), "/window/name"));
    script_->Type(Windows(), u"Anna");
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->welcomeWindow, "/window/button_1"));
    ASSERT_TRUE(WaitFor(game_->mainMenuWindow));
  }
  void ToTheFirstLevel() {
    ASSERT_NO_FATAL_FAILURE(ToTheMainMenu());
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->mainMenuWindow, "/window/start"));
    const auto windows = game_->GetWindows();
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(Menu(windows[kStartGame]), "/window/button_1"));
    ASSERT_TRUE(script_->RunUntil([this] { return LevelRunning(); }, 3000)) << "the level starts";
  }
  // The in-game menu opened over the level and closed with its resume button: its settings are saved.
  void OpenAndResumeTheInGameMenu() {
    auto* hud = dynamic_cast<GUITools::GUIWindowBase*>(game_->gameLogicWindow.get());
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(script_->Click(*hud, "/menu"));
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->gameLogicMenuWindow, "/window/button_2"));
    ASSERT_TRUE(script_->RunUntil([this] { return LevelRunning(); }, 200));
  }
  // The next write of the settings finds the disk full (once: the failed save removes its temporary).
  void FillTheDiskForTheSettings() {
    std::filesystem::create_symlink(
        "/dev/full", SaveFolder() / ("Brindlewick.ini." + std::to_string(::getpid()) + ".tmp"));
  }
  // The next save of the current player finds the disk full (once, as for the settings).
  void FillTheDiskForThePlayer() {
    const std::string file = game_->GetProfileManager()->GetCurrentProfile()->GetFileName();
    std::filesystem::create_symlink("/dev/full", SaveFolder() / "profiles" / (file + ".tmp"));
  }
  // In the level, the in-game menu's sound volume changed, then Main menu and Leave: the player's
  // volume and the settings are saved on the way.
  void ChangeTheVolumeAndLeaveTheLevel() {
    auto* hud = dynamic_cast<GUITools::GUIWindowBase*>(game_->gameLogicWindow.get());
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(script_->Click(*hud, "/menu"));
    ASSERT_TRUE(WaitFor(game_->gameLogicMenuWindow));
    GUIMenuWindow* menu = Menu(game_->gameLogicMenuWindow.get());
    CorvantisEngine::GUIScroll* sound = menu->GetScroll(menu->GetName() + "/window/sound");
    ASSERT_NE(sound, nullptr);
    sound->SetPosition(sound->GetPosition() > 500 ? 200 : 800);
    script_->Frames(2);
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->gameLogicMenuWindow, "/window/button_0"));
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->menuExitWindow, "/window/button_1"));
  }
  // Each failed place named in the one notice over the main menu, with its own reason; read, the main
  // menu's quit then ends the game at once, with nothing left to tell.
  void SeeBothPlacesNamedTogether(const std::wstring& reason) {
    ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 3000)) << "told over the main menu";
    const std::wstring text = NoticeText();
    const std::wstring folder = L"/Pellucan Games/Brindlewick";
    EXPECT_NE(text.find(L"Your progress cannot be saved in "), std::wstring::npos) << text;
    EXPECT_NE(text.find(folder + L"/profiles: " + reason + L"."), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Your settings cannot be saved in "), std::wstring::npos) << text;
    EXPECT_NE(text.find(folder + L": " + reason + L"."), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"Play on, but what you do now will be lost when you quit."), std::wstring::npos)
        << text;
    script_->Frames(25);
    script_->Press(DIK_RETURN);
    ASSERT_TRUE(WaitFor(game_->mainMenuWindow, 200)) << "one notice, then the main menu";
    EXPECT_FALSE(NoticeUp());
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->mainMenuWindow, "/window/exit"));
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->exitWindow, "/window/button_1"));
    script_->Frames(1);
    EXPECT_TRUE(game_->IsQuit()) << "each place was told once";
    EXPECT_FALSE(NoticeUp());
  }
  std::string Ini() const {
    std::ifstream in(SaveFolder() / "Brindlewick.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The notice read with its button: the game ends then, not before.
  void ReadTheNoticeAndSeeTheGameEnd() {
    script_->Frames(10);
    EXPECT_FALSE(game_->IsQuit()) << "the game waits for the player to read it";
    EXPECT_TRUE(NoticeUp());
    script_->Frames(25);  // the panel slides in
    ASSERT_TRUE(script_->Click(*game_->GetNoticeWindow(), "/window/button_0"));
    ASSERT_TRUE(script_->RunUntil([this] { return game_->IsQuit(); }, 5)) << "the game ends when it is read";
  }

  // The notice on screen, its panel and title slid in: its text inside the panel.
  void ExpectTheTextInsideThePanel() {
    ASSERT_TRUE(NoticeUp());
    script_->Frames(50);
    ASSERT_NO_FATAL_FAILURE(noticetest::ExpectTheTextInsideThePanel(*game_->GetNoticeWindow()));
  }
  static std::size_t Count(const std::wstring& text, const std::wstring& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  std::unique_ptr<QuitGame> game_;
  std::unique_ptr<InputScript> script_;
};

// Needs the permission bits to hold: a folder the player may not write to.
using QuitNoticePermissionsTest = QuitNoticeTest;

// The settings saved by the in-game menu fail on a full disk during play; the play screen's close button
// and its quit question then bring the notice, and the game ends once it is read.
TEST_F(QuitNoticeTest, ASaveThatFailedInALevelIsToldBeforeTheCloseButtonEndsTheGame) {
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheFirstLevel());
  FillTheDiskForTheSettings();
  ASSERT_NO_FATAL_FAILURE(OpenAndResumeTheInGameMenu());
  script_->Frames(10);
  EXPECT_FALSE(NoticeUp()) << "nothing comes over the play";

  auto* hud = dynamic_cast<GUITools::GUIWindowBase*>(game_->gameLogicWindow.get());
  ASSERT_TRUE(script_->Click(*hud, "/close"));
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->gameExitWindow, "/window/button_1"));
  ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 200))
      << "the notice takes the question's place";
  const std::wstring text = NoticeText();
  EXPECT_NE(text.find(L"Your settings could not be saved in "), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"/Pellucan Games/Brindlewick: the disk is full."), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"What was not saved is lost when the game closes."), std::wstring::npos) << text;
  EXPECT_EQ(text.find(L"progress"), std::wstring::npos) << "only the settings were lost: " << text;
  EXPECT_FALSE(Menu(game_->gameExitWindow.get())->IsActive());
  ASSERT_NO_FATAL_FAILURE(ReadTheNoticeAndSeeTheGameEnd());
  // The quit wrote the settings (the disk had room again), once: the engine's teardown writes nothing.
  const std::string written = Ini();
  EXPECT_NE(written.find("v_fullscreen"), std::string::npos);
  std::filesystem::remove(SaveFolder() / "Brindlewick.ini");
  game_.reset();
  EXPECT_FALSE(std::filesystem::exists(SaveFolder() / "Brindlewick.ini")) << "written a second time";
}

// Options, OK on a full disk: the settings that cannot be saved are told over the main menu.
TEST_F(QuitNoticeTest, SettingsThatCannotBeSavedAtOptionsOkAreToldOverTheMainMenu) {
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheMainMenu());
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->mainMenuWindow, "/window/options"));
  FillTheDiskForTheSettings();
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->optionsWindow, "/window/button_2"));
  ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 200)) << "told over the main menu";
  const std::wstring text = NoticeText();
  EXPECT_NE(text.find(L"Your settings cannot be saved in "), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"/Pellucan Games/Brindlewick: the disk is full."), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"Play on, but settings you change now will be lost when you quit."),
            std::wstring::npos)
      << text;
  script_->Frames(25);
  script_->Press(DIK_RETURN);
  ASSERT_TRUE(WaitFor(game_->mainMenuWindow, 200)) << "then the main menu";
  // Told once: the quit has nothing more to tell and ends the game at once.
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->mainMenuWindow, "/window/exit"));
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->exitWindow, "/window/button_1"));
  script_->Frames(1);
  EXPECT_TRUE(game_->IsQuit());
  EXPECT_FALSE(NoticeUp());
}

// The player's save and the settings' save both fail on a full disk on the way out of a level: one
// notice names both places, each with the write's own reason and with what is lost there.
TEST_F(QuitNoticeTest, APlayersFolderAndTheSettingsThatFailTogetherAreNamedTogetherWithTheirOwnReasons) {
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheFirstLevel());
  FillTheDiskForThePlayer();
  FillTheDiskForTheSettings();
  ASSERT_NO_FATAL_FAILURE(ChangeTheVolumeAndLeaveTheLevel());
  ASSERT_NO_FATAL_FAILURE(SeeBothPlacesNamedTogether(L"the disk is full"));
}

// The window manager's close and a stop signal (a quit from the desktop) end the game at once, with a
// failure not yet told; the engine writes the settings at its end as before.
// Each way of ending is a whole game of its own: one row each.
class QuitNoticeEndTest : public QuitNoticeTest, public testing::WithParamInterface<bool> {};

TEST_P(QuitNoticeEndTest, AClosedWindowOrAStopSignalStillEndsTheGameAtOnce) {
  const bool signal = GetParam();
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheFirstLevel());
  FillTheDiskForTheSettings();
  ASSERT_NO_FATAL_FAILURE(OpenAndResumeTheInGameMenu());
  if (signal)
    Windows().PushQuit();
  else
    Windows().PushClose(game_->GetEngine()->GetWindow()->GetHandle());
  script_->Frames(1);
  EXPECT_TRUE(game_->IsQuit());
  EXPECT_FALSE(NoticeUp());
  script_.reset();
  std::filesystem::remove(SaveFolder() / "Brindlewick.ini");
  game_.reset();
  EXPECT_TRUE(std::filesystem::exists(SaveFolder() / "Brindlewick.ini")) << "written at the end";
}

INSTANTIATE_TEST_SUITE_P(Ends, QuitNoticeEndTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AStopSignal" : "TheWindowManagersClose");
                         });

// A settings file that is there but cannot be read (here a folder in its place) is left as it is, and
// the player learns that what they change now is lost at the end.
TEST_F(QuitNoticeTest, AnUnreadableSettingsFileIsToldWithTheSettingsThatWillBeLost) {
  std::filesystem::create_directories(SaveFolder() / "Brindlewick.ini");
  StartGame();
  ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 3000)) << "logos and loading end";
  const std::wstring text = NoticeText();
  EXPECT_NE(text.find(L"could not be read. They are left as they are: Brindlewick.ini"), std::wstring::npos)
      << text;
  EXPECT_NE(text.find(L"Settings you change now will be lost when you quit."), std::wstring::npos) << text;
}

// The save folder turns read-only at the main menu: the settings that the quit writes cannot be saved,
// and the notice says so before the game ends.
TEST_F(QuitNoticePermissionsTest, ASaveThatFailsOnTheWayOutIsToldBeforeTheMainMenuQuitEndsTheGame) {
  if (testsupport::RanHeldToPermissions())
    return;
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheMainMenu());
  {
    const testsupport::ScopedPermissions readOnly(
        SaveFolder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->mainMenuWindow, "/window/exit"));
    ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->exitWindow, "/window/button_1"));
    ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 200)) << "told before the end";
    const std::wstring text = NoticeText();
    EXPECT_NE(text.find(L"Your settings could not be saved in "), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"/Pellucan Games/Brindlewick: the folder may not be written to."),
              std::wstring::npos)
        << text;
    ASSERT_NO_FATAL_FAILURE(ReadTheNoticeAndSeeTheGameEnd());
    script_.reset();
    game_.reset();
  }
}

// As a player meets it: the save folder and the players' folder turn read-only in a level (folders
// 555, files 444); both places are named, each with its reason.
TEST_F(QuitNoticePermissionsTest, ASaveFolderAndPlayersFolderMadeReadOnlyInALevelAreBothNamed) {
  if (testsupport::RanHeldToPermissions())
    return;
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheFirstLevel());
  {
    std::vector<std::unique_ptr<testsupport::ScopedPermissions>> readOnly;
    const auto folderMode = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SaveFolder())) {
      if (entry.is_regular_file())
        readOnly.push_back(std::make_unique<testsupport::ScopedPermissions>(
            entry.path(), std::filesystem::perms::owner_read));
    }
    readOnly.push_back(
        std::make_unique<testsupport::ScopedPermissions>(SaveFolder() / "profiles", folderMode));
    readOnly.push_back(std::make_unique<testsupport::ScopedPermissions>(SaveFolder(), folderMode));
    ASSERT_NO_FATAL_FAILURE(ChangeTheVolumeAndLeaveTheLevel());
    ASSERT_NO_FATAL_FAILURE(SeeBothPlacesNamedTogether(L"the folder may not be written to"));
    script_.reset();
    game_.reset();
  }
}

// The player's folder, the save folder's list of players and the settings all find the disk full under
// a very long data folder: the one notice names the three places, and its text stays inside the panel
// between the title and the OK button.
TEST_F(QuitNoticeTest, ThreePlacesUnderAVeryLongFolderFitBetweenTheTitleAndTheButton) {
  // The data folder's name, as the game names it (after a drive, "Z:"), must stay shorter than MAX_PATH
  // (260) for the game to take it: the three long folders below the test's own share the room its path
  // leaves, which a long TMPDIR makes smaller.
  std::filesystem::path home = Folder().Host("user_data");
  const std::vector<std::string> names = {"a folder with a rather long name for saved games and all that",
                                          "AnotherFolderWhoseVeryLongNameHasNoBlanksAtAllInItAndGoesOnAndOn",
                                          "and a third one below that, with a name as long as the others"};
  const std::size_t used = 2 + home.string().size() + names.size();  // the drive, a slash before each
  if (used + 3 * names.size() >= MAX_PATH)
    GTEST_SKIP() << "the temporary folder's path leaves no room for long folders below it: " << home;
  const std::size_t each = (MAX_PATH - 1 - used) / names.size();
  for (const std::string& name : names)
    home /= name.substr(0, each);
  std::filesystem::create_directories(home);
  SetEnvironment("XDG_DATA_HOME", home.string());
  const std::filesystem::path saves = home / kMaker / kTitle;
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheMainMenu());
  GameFramework::ProfileManagerBase* players = game_->GetProfileManager();
  const std::string file = players->GetCurrentProfile()->GetFileName();
  std::filesystem::create_symlink("/dev/full", saves / "profiles" / (file + ".tmp"));
  std::filesystem::create_symlink("/dev/full", saves / "profiles.pmf.tmp");
  std::filesystem::create_symlink("/dev/full",
                                  saves / ("Brindlewick.ini." + std::to_string(::getpid()) + ".tmp"));
  // The settings' failure is taken at the end of the frame that wrote them; the player's and the list's
  // when they are written.
  game_->GetEngine()->GetConfig()->Save();
  script_->Frames(1);
  EXPECT_FALSE(players->GetCurrentProfile()->Save());
  EXPECT_FALSE(players->SaveList());
  ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 200)) << "told over the main menu";

  const std::wstring text = NoticeText();
  EXPECT_EQ(Count(text, L"Your progress cannot be saved in "), 2u) << text;
  EXPECT_EQ(Count(text, L"Your settings cannot be saved in "), 1u) << text;
  EXPECT_EQ(Count(text, L"/Pellucan Games/Brindlewick/profiles: the disk is full."), 1u) << text;
  EXPECT_EQ(Count(text, L"/Pellucan Games/Brindlewick: the disk is full."), 2u) << text;
  EXPECT_NE(text.find(L"Play on, but what you do now will be lost when you quit."), std::wstring::npos)
      << text;
  ASSERT_NO_FATAL_FAILURE(ExpectTheTextInsideThePanel());
}

// One to three places under folders short, long with blanks and long without one (and a fourth without a
// folder), in play and on the way out: every place named with the end of its folder, the text inside the
// panel. A notice that fits the window file's panel keeps it, and a folder that fits a line is whole.
TEST_F(QuitNoticeTest, NoticesOfOneToThreePlacesFitWhateverTheFolder) {
  using Loss = GameFramework::SaveProblems::Loss;
  struct Row {
    const char* what;
    std::string folder;  // the data folder, the players' files below it
    std::size_t places;
  };
  std::string blanks;
  for (int i = 0; i < 6; ++i)
    blanks += "/a folder with a rather long name number " + std::to_string(i);
  const std::string noBlank = "/" + std::string(700, 'x') + "/" + std::string(300, 'y');
  const std::vector<Row> rows = {
      {"short", "/home/anna/.local/share", 1},
      {"short", "/home/anna/.local/share", 2},
      {"short", "/home/anna/.local/share", 3},
      {"long with blanks", "/home/anna" + blanks, 1},
      {"long with blanks", "/home/anna" + blanks, 2},
      {"long with blanks", "/home/anna" + blanks, 3},
      {"long without a blank", noBlank, 1},
      {"long without a blank", noBlank, 2},
      {"long without a blank", noBlank, 3},
      // Without a folder for saves at all: never with others in play, the longest notice there can be.
      {"long without a blank, and no folder", noBlank, 4},
  };
  StartGame();
  ASSERT_NO_FATAL_FAILURE(ToTheMainMenu());
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.what) + ", " + std::to_string(row.places) + " places");
    const std::string saves = row.folder + "/Pellucan Games/Brindlewick";
    GameFramework::SaveProblems& problems = GameFramework::SaveProblems::Get();
    problems.Reset();  // each row's places are new ones
    problems.AddWriteFailure(Loss::kProgress, saves + "/profiles", "the disk is full");
    if (row.places > 1)
      problems.AddWriteFailure(Loss::kProgress, saves, "the disk is read-only");
    if (row.places > 2)
      problems.AddWriteFailure(Loss::kSettings, saves, "the folder may not be written to");
    if (row.places > 3)
      problems.AddWriteFailure(Loss::kProgress, "",
                               "the name of the folder for the player's data is too long");
    ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 200));
    const std::wstring text = NoticeText();
    EXPECT_EQ(Count(text, L"cannot be saved in "), std::min<std::size_t>(row.places, 3)) << text;
    EXPECT_EQ(Count(text, L"so there is no folder to keep it in."), row.places > 3 ? 1u : 0u) << text;
    EXPECT_EQ(Count(text, L"/Brindlewick/profiles: the disk is full."), 1u) << text;
    EXPECT_EQ(Count(text, L"/Brindlewick: the disk is read-only."), row.places > 1 ? 1u : 0u) << text;
    EXPECT_EQ(Count(text, L"/Brindlewick: the folder may not be written to."), row.places > 2 ? 1u : 0u)
        << text;
    const bool shortFolder = row.folder.size() < 30;
    EXPECT_EQ(text.find(L"\u2026") == std::wstring::npos, shortFolder) << "cut only when long: " << text;
    if (!shortFolder) {
      EXPECT_EQ(Count(text, CorvantisEngine::StringToWStringCopy(row.folder.substr(0, 5))),
                std::min<std::size_t>(row.places, 3))
          << "its start kept: " << text;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectTheTextInsideThePanel());
    if (shortFolder && row.places < 3) {
      const noticetest::Rect panel = noticetest::NoticeRect(*game_->GetNoticeWindow(), "/window");
      EXPECT_EQ(panel.high - panel.low, (CorvantisEngine::Vector2{540.0f, 360.0f}))
          << "the window file's panel";
    }
    script_->Press(DIK_RETURN);
    ASSERT_TRUE(WaitFor(game_->mainMenuWindow, 200)) << "then the main menu";
  }

  // On the way out (over the quit question, not a calm menu), three places under the longest folders.
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->mainMenuWindow, "/window/exit"));
  ASSERT_TRUE(WaitFor(game_->exitWindow));
  GameFramework::SaveProblems& problems = GameFramework::SaveProblems::Get();
  problems.Reset();
  problems.AddWriteFailure(Loss::kProgress, noBlank + blanks + "/profiles", "the disk is full");
  problems.AddWriteFailure(Loss::kProgress, blanks + noBlank, "the disk is full");
  problems.AddWriteFailure(Loss::kSettings, noBlank + blanks, "the disk is full");
  ASSERT_NO_FATAL_FAILURE(ClickWhenShown(game_->exitWindow, "/window/button_1"));
  ASSERT_TRUE(script_->RunUntil([this] { return NoticeUp(); }, 200)) << "told before the end";
  const std::wstring text = NoticeText();
  EXPECT_EQ(Count(text, L"could not be saved in "), 3u) << text;
  EXPECT_NE(text.find(L"What was not saved is lost when the game closes."), std::wstring::npos) << text;
  ASSERT_NO_FATAL_FAILURE(ExpectTheTextInsideThePanel());
}

// A path cut to a width (here one unit a character): whole when it fits; else its start and its end
// around the ellipsis, at its slashes when that fits, within its names when not.
TEST(NoticePathTest, APathIsCutInItsMiddleToTheWidth) {
  const GUINoticeWindow::Measure measure = [](const std::wstring& text) {
    return static_cast<float>(text.size());
  };
  struct Row {
    const wchar_t* path;
    float width;
    const wchar_t* shown;
  };
  const Row rows[] = {
      {L"/home/anna/Brindlewick", 40, L"/home/anna/Brindlewick"},
      {L"/home/anna/a folder with a long name/Pellucan Games/Brindlewick/profiles", 50,
       L"/home/anna/\u2026/Pellucan Games/Brindlewick/profiles"},
      {L"~/a folder with a long name/and one more below it/Pellucan Games/Brindlewick", 45,
       L"~/\u2026/Pellucan Games/Brindlewick"},
      {L"/aaaaaaaaaaaaaaaaaaaa/bbbbbbbbbbbbbbbbbbbb", 21, L"/aaaaaaa\u2026bbbbbbbbbbbb"},
      {L"/aaaaaaaaaaaaaaaaaaaa/bb/cc", 12, L"/aaaa\u2026/bb/cc"},
      {L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 11, L"xxxx\u2026xxxxxx"},
      {L"/home/anna/Brindlewick", 1, L"\u2026"},
  };
  for (const Row& row : rows) {
    const std::wstring shown = GUINoticeWindow::FitPath(row.path, row.width, measure);
    EXPECT_EQ(shown, row.shown) << CorvantisEngine::WStringToStringCopy(row.path);
    EXPECT_LE(measure(shown), row.width) << CorvantisEngine::WStringToStringCopy(row.path);
  }
}

}  // namespace
}  // namespace Puzzle::flowtest
