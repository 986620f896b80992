// The game base: where its folders and version come from, what the start-up makes and in which order,
// the teardown (also of a start-up that fails part-way), every window answer and what it opens, the
// level's own finished and failed reactions, the frame with the focus lost, a window-mode switch and a
// device reset, and the debug commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/config/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FileManager.h"
#include "engine/input/Controls.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureManager.h"
#include "engine/resources/ShaderManager.h"
#include "engine/window/Window.h"
#include "framework/AudioManager.h"
#include "framework/HighScoresTable.h"
#include "platform/headless/HeadlessClock.h"
#include "platform/headless/HeadlessInput.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"
#include "tests/framework/TestGame.h"

namespace GameFramework {
namespace {

using frameworktest::Events;
using frameworktest::GameFolder;
using frameworktest::TestGame;
using Strings = std::vector<std::string>;

// Fixture for the game-base tests. Each test builds a TestGame over a fresh GameFolder and records
// the game's events into events_. The helpers below post window results and run frames, so a test
// moves the game forward one frame at a time and then checks the events each frame produced.
class GameBaseTest : public testing::Test {
 protected:
  // Assigning make_unique builds the new game before the old one is destroyed. Tests that start
  // again therefore call game_.reset() first, so the two games never exist together.
  void Start(TestGame::Options options = {}) {
    game_ = std::make_unique<TestGame>(folder_, &events_, options);
  }
  // A posted result is handled only by the next Frame, so every Post below is followed by one.
  void Frame() { game_->Frame(); }
  // Logos, then loading: every window exists and the main menu (or the welcome window) is shown.
  void ToMenus() {
    // Start-up shows only the logos. The loading window opens after the logos answer, so it needs
    // a frame of its own before it can be answered.
    game_->Post("logos", 1);
    Frame();
    game_->Post("game_loading", 1);
    Frame();
  }
  // Making the profile current changes where loading ends: with a current profile it ends on
  // main_menu rather than welcome.
  ProfileBase* AddProfile(const std::wstring& name) {
    ProfileManagerBase* profiles = game_->GetProfileManager();
    ProfileBase* profile = profiles->AddProfile(name);
    profiles->SetCurrentProfile(profile, true);
    return profile;
  }
  // The result 24 to start_game creates the level data and shows level_loading. Answering
  // level_loading then creates the level and shows game_logic, as the level-loading test traces.
  void StartLevel() {
    game_->Post("start_game", 24);
    Frame();
    game_->Post("level_loading", 1);
    Frame();
  }
  // The events of one frame after posting a result.
  Strings Answer(const std::string& window, std::uint32_t result) {
    // The count is taken before posting, so only this frame's events come back. Earlier events
    // stay in events_.list for tests that read the whole run.
    const std::size_t start = events_.list.size();
    game_->Post(window, result);
    Frame();
    return events_.From(start);
  }
  // The text of the last count records is joined in order. The max(0, ...) clamps the start, so a
  // count larger than the log reads it all; with 5 records and count 3, records 2 to 4 are read.
  std::string LastLogLines(int count) const {
    CorvantisEngine::MessageManager& log = *game_->GetEngine()->GetMessageManager();
    std::string out;
    for (int i = std::max(0, log.GetRecordCount() - count); i < log.GetRecordCount(); ++i)
      out += log.GetRecord(i).text;
    return out;
  }
  // Drains the thread's queue so that queued focus and restore messages reach the window before
  // HasFocus is checked.
  static void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  // folder_ and events_ are declared before game_, so they are destroyed after it. The game's
  // teardown can still write events, and its folder still exists while it shuts down.
  GameFolder folder_;
  Events events_;
  std::unique_ptr<TestGame> game_;
};

// Two sources are checked. With the data pack beside the executable, its folder is the base even
// when the registry names another path; without it, InstallPath wins. The version comes from the
// registry, or else from the default passed in.
TEST(GameBaseFoldersTest, BaseFolderAndVersionFromTheDataBesideTheProgramOrTheRegistry) {
  struct Case {
    bool packBeside;
    const char* values;
    bool machine;
    const char* expectedBase;  // "exe" for the executable's folder
    std::uint32_t expectedVersion;
  };
  // Row by row: the pack overrides InstallPath; no pack uses InstallPath; machine-wide values give
  // both path and version 110; no values and no pack fall back to the executable's folder; a
  // registry version is read even when the pack chooses the folder.
  const Case cases[] = {
      {true, "InstallPath=/opt/elsewhere\n", false, "exe", 100},
      {false, "InstallPath=/opt/elsewhere\n", false, "/opt/elsewhere", 100},
      {false, "InstallPath=/opt/machine\nVersion=110\n", true, "/opt/machine", 110},
      {false, "", false, "exe", 100},
      {true, "Version=105\n", false, "exe", 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.values) + (c.packBeside ? " with the pack" : " without the pack"));
    GameFolder folder;
    const std::string key = "SOFTWARE\\Test Maker\\Test Game";
    folder.WriteRegistry(key, c.values, c.machine);
    const std::string exe = folder.Folder().Win("exe");
    // The readme makes the executable's folder exist in every case, so only the pack's presence
    // differs between rows.
    folder.Write("exe/readme.txt", "");
    if (c.packBeside)
      folder.Write("exe/data/pack0.pak", "not looked into");
    // The marker "exe" stands for the executable's folder, which is only known once the temporary
    // folder has been made.
    EXPECT_EQ(GameBase::FindBaseFolder(exe, key),
              std::string(c.expectedBase) == "exe" ? exe : c.expectedBase);
    EXPECT_EQ(GameBase::ReadVersion(key, 100), c.expectedVersion);
  }
}

TEST_F(GameBaseTest, StartUpMakesTheManagersInOrderAndShowsOnlyTheLogos) {
  Start();
  // The game, then its managers, the cursor and the two start-up windows are made, sounds follow,
  // and only the logos are shown, with the number 1.
  EXPECT_EQ(events_.From(0),
            (Strings{"create game", "create level_manager", "create profile_manager", "create game_data",
                     "create cursor", "create logos", "create game_loading", "sounds", "show logos 1"}));
  EXPECT_EQ(game_->GetSaveFolder(),
            CorvantisEngine::FileManager::GetUserDataFolder() + "\\Test Maker\\Test Game");
  EXPECT_EQ(game_->GetRegistryKey(), "SOFTWARE\\Test Maker\\Test Game");
  EXPECT_EQ(game_->GetEngine()->GetParameters().dataFolder, folder_.Base());
  EXPECT_EQ(game_->GetEngine()->GetParameters().defaultVideoMode, "800x600x32");
  EXPECT_EQ(game_->GetHighScores()->GetLimit(), 10u);
  // The menu windows are made only after loading, so none exists yet.
  EXPECT_EQ(game_->Window("main_menu"), nullptr) << "the menus come after loading";
  // The buffer starts zeroed, and GetWindowTextA writes at most 63 characters plus the terminator.
  char caption[64] = {};
  GetWindowTextA(game_->GetEngine()->GetWindow()->GetHandle(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Puzzle Test");

  ToMenus();
  for (const std::string& name : frameworktest::WindowNames())
    EXPECT_NE(game_->Window(name), nullptr) << name;
  // The number in the welcome window's openerId is the same 3 that follows the third "show" event.
  // With no profile, loading ends here rather than on main_menu.
  EXPECT_EQ(game_->Window("welcome")->openerId, 3u) << "no profile yet: the welcome window";
  EXPECT_TRUE(game_->GetCursor()->IsVisible());
}

TEST_F(GameBaseTest, StartUpLeavesTheBasicResourcesPicturesForTheirFirstDraw) {
  // The basic list's art is first drawn after the logos: a picture that is there is not read before the
  // first frame; a missing one is reported as it is loaded, once.
  folder_.Write("base/data/ui/resources_basic.xml",
                "<resources><ui><shader name=\"panel\" diffuse_file_name=\"panel.bmp\"/>"
                "<shader name=\"frame\" diffuse_file_name=\"frame.bmp\"/></ui></resources>\n");
  // A 1 x 1 picture, 24 bits.
  const unsigned char bmp[58] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0,  0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                                 0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0,  0, 0, 0, 4,  0, 0, 0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0, 0,  0, 0,  0, 0, 0, 9,  8, 7, 0};
  // Only frame.bmp is written, so panel.bmp is missing.
  folder_.Write("base/data/ui/frame.bmp", std::string(reinterpret_cast<const char*>(bmp), sizeof bmp));
  Start();
  CorvantisEngine::TextureManager& textures = *game_->GetEngine()->GetShaderManager()->GetTextureManager();
  std::vector<CorvantisEngine::Texture2D*> all;
  textures.GetTextureNames(all);
  CorvantisEngine::Texture2D* panel = nullptr;
  CorvantisEngine::Texture2D* frame = nullptr;
  for (CorvantisEngine::Texture2D* texture : all) {
    if (texture->GetKey().find("panel.bmp") != std::string::npos)
      panel = texture;
    if (texture->GetKey().find("frame.bmp") != std::string::npos)
      frame = texture;
  }
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsWaitingForFirstUse());
  // The missing picture is replaced at once while the list loads and is reported then. The picture
  // that exists waits, unread, for its first use.
  EXPECT_FALSE(panel->IsWaitingForFirstUse()) << "made at once, as the checkerboard";
  // Counts every occurrence of "panel.bmp" in the whole log. Each search restarts one character
  // past the last hit, so no occurrence is counted twice.
  const auto reports = [&] {
    const std::string lines = LastLogLines(1 << 20);
    int count = 0;
    for (std::size_t at = lines.find("panel.bmp"); at != std::string::npos;
         at = lines.find("panel.bmp", at + 1))
      ++count;
    return count;
  };
  EXPECT_EQ(reports(), 1) << LastLogLines(1 << 20);
  // frame.bmp has not been read yet, so nothing about it has been logged.
  EXPECT_EQ(LastLogLines(1 << 20).find("frame.bmp"), std::string::npos) << LastLogLines(1 << 20);
  // Called until it returns false, so that every texture still waiting gets built; the body is
  // empty on purpose.
  while (textures.BuildWaitingSurface()) {
  }
  EXPECT_FALSE(frame->IsWaitingForFirstUse());
  // A width of 1 shows that the file's own picture was read, not a replacement.
  EXPECT_EQ(frame->GetWidth(), 1u);
  EXPECT_EQ(reports(), 1) << "reported once";

  // Later loads are made at once.
  CorvantisEngine::Texture2D* later = textures.LoadTexture(false, "data\\ui\\later.bmp", "");
  EXPECT_FALSE(later->IsWaitingForFirstUse());
}

// A kill between writing the ini's temporary and renaming it leaves the temporary behind. With the save
// folder locked no save of it can be under way at start, however new it is and whatever process number
// it carries (this process's too); files that are not the ini's temporaries stay.
TEST_F(GameBaseTest, IniSavesCutOffByAKillAreRemovedAtStartWhateverTheirAge) {
  // The same place GetSaveFolder gives, under the test folder's user data.
  const std::filesystem::path save = folder_.Folder().Host("user") / "Test Maker" / "Test Game";
  std::filesystem::create_directories(save);
  // A temporary carrying this process's own number must go too, because no save can be under way
  // at start.
  const std::string own = "Test Game.ini." + std::to_string(::getpid()) + ".tmp";
  const Strings ours = {"Test Game.ini.4242.tmp", "Test Game.ini.4343.tmp", own};
  // These are kept: another file's ini, a middle part that is not a number, and an empty middle
  // part.
  const Strings others = {"notes.ini.4242.tmp", "Test Game.ini.draft.tmp", "Test Game.ini..tmp"};
  for (const Strings& names : {ours, others}) {
    for (const std::string& name : names)
      std::ofstream(save / name) << "v_mode 800x600x32\n";
  }
  // One was left an hour ago; the others have just been written.
  const auto anHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  // Both an old file and a fresh one are removed, while an old file of another name is kept, so
  // age decides nothing.
  std::filesystem::last_write_time(save / "Test Game.ini.4242.tmp", anHourAgo);
  std::filesystem::last_write_time(save / "notes.ini.4242.tmp", anHourAgo);
  Start();
  const std::string log = LastLogLines(1000);
  for (const std::string& name : ours) {
    EXPECT_FALSE(std::filesystem::exists(save / name)) << name;
    // Each removal is logged as the file's name followed by this phrase.
    EXPECT_NE(log.find(name + "\", a save that was cut off"), std::string::npos) << name;
  }
  for (const std::string& name : others)
    EXPECT_TRUE(std::filesystem::exists(save / name)) << name << " is not the ini's";
}

TEST_F(GameBaseTest, LoadingEndsInTheMainMenuOnceAPlayerExists) {
  Start();
  ToMenus();
  AddProfile(L"Anna");
  // The second game starts from the same folder, so the profile added in the first is found when
  // it starts.
  game_.reset();
  // Cleared so that Only("show") sees just the second run.
  events_.list.clear();
  Start();
  ToMenus();
  EXPECT_EQ(events_.Only("show"), (Strings{"show logos 1", "show game_loading 2", "show main_menu 3"}));
}

TEST_F(GameBaseTest, TeardownGoesInItsOwnOrderFromTheLevelToTheManagers) {
  Start();
  ToMenus();
  AddProfile(L"Anna");
  StartLevel();
  // Only events after this point come from the teardown.
  const std::size_t start = events_.list.size();
  game_.reset();
  // The order runs from the game and its level, through the windows, to the cursor and the
  // managers. The level data, at position 0 0, is deleted last.
  EXPECT_EQ(events_.Only("delete", start),
            (Strings{"delete game", "delete level",
                     // windows of factories 34..37, then 33 down to 22, 18..21, 17 down to 12
                     "delete level_complete", "delete stage_complete", "delete game_complete",
                     "delete game_over", "delete game_exit", "delete restart", "delete menu_exit",
                     "delete game_menu", "delete pause", "delete game_logic", "delete help", "delete options",
                     "delete high_scores", "delete continue", "delete start_game", "delete name_conflict",
                     "delete profiles", "delete new_profile", "delete rename", "delete delete",
                     "delete main_menu", "delete exit", "delete welcome", "delete level_loading",
                     "delete game_loading", "delete logos", "delete cursor", "delete profile_manager",
                     "delete level_manager", "delete game_data", "delete level_data 0 0"}));
}

TEST_F(GameBaseTest, StartUpThatFailsPartWayTearsDownWhatWasMadeInOrder) {
  struct Case {
    const char* step;
    Strings deleted;
  };
  // Each case names the step whose creation throws. The list is the teardown of what was made
  // before it: nothing before level_manager, and four objects before logos. game_data is deleted
  // last even though it was made before the cursor and the logos.
  const Case cases[] = {
      {"level_manager", {}},
      {"game_data", {"delete profile_manager", "delete level_manager"}},
      {"logos", {"delete cursor", "delete profile_manager", "delete level_manager", "delete game_data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    GameFolder folder;
    Events events;
    bool thrown = false;
    try {
      // The first option names the step to break. The second lists windows not to make, and it is
      // empty here.
      TestGame game(folder, &events, {c.step, {}});
    } catch (const CorvantisEngine::FileError& error) {
      thrown = true;
      EXPECT_EQ(error.GetMessage(), std::string("Broken ") + c.step);
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(events.Only("delete"), c.deleted);
    // Nothing is shown, because showing the logos is the last step of a full start-up.
    EXPECT_TRUE(events.Only("show").empty());
  }
}

TEST_F(GameBaseTest, MenuAnswersHideTheWindowAndOpenTheNextWithTheirId) {
  struct Row {
    const char* window;
    std::uint32_t result;
    Strings events;
  };
  // Each row gives a window, the result posted to it, and the events of the next frame. The number
  // after a shown window depends only on the window that answered: every main_menu row shows 6 and
  // every profiles row shows 10. Result 99 changes nothing.
  const Row rows[] = {
      {"welcome", 3, {"hide welcome", "show main_menu 4"}},
      {"welcome", 4, {"hide welcome", "show exit 4"}},
      {"exit", 2, {"hide exit", "show welcome 5"}},
      {"exit", 3, {"hide exit", "show main_menu 5"}},
      {"exit", 6, {"hide exit", "show new_profile 5"}},
      {"main_menu", 5, {"hide main_menu", "show profiles 6"}},
      {"main_menu", 24, {"hide main_menu", "show start_game 6"}},
      {"main_menu", 10, {"hide main_menu", "show high_scores 6"}},
      {"main_menu", 11, {"hide main_menu", "show options 6"}},
      {"main_menu", 12, {"hide main_menu", "show help 6"}},
      {"main_menu", 4, {"hide main_menu", "show exit 6"}},
      {"main_menu", 99, {}},
      {"profiles", 6, {"hide profiles", "show new_profile 10"}},
      {"profiles", 7, {"hide profiles", "show rename 10"}},
      {"profiles", 8, {"hide profiles", "show delete 10"}},
      {"profiles", 3, {"hide profiles", "show main_menu 10"}},
      {"new_profile", 9, {"hide new_profile", "show name_conflict 11"}},
      {"new_profile", 5, {"hide new_profile", "show profiles 11"}},
      {"new_profile", 4, {"hide new_profile", "show exit 11"}},
      {"rename", 9, {"hide rename", "show name_conflict 12"}},
      {"rename", 5, {"hide rename", "show profiles 12"}},
      {"delete", 5, {"hide delete", "show profiles 13"}},
      {"delete", 6, {"hide delete", "show new_profile 13"}},
      {"name_conflict", 6, {"hide name_conflict", "show new_profile 14"}},
      {"name_conflict", 7, {"hide name_conflict", "show rename 14"}},
      {"start_game", 3, {"hide start_game", "show main_menu 15"}},
      {"start_game", 24, {"create level_data 0 1", "hide start_game", "show level_loading 15"}},
      {"continue", 14, {"hide continue", "show start_game 21"}},
      {"continue", 13, {"hide continue", "show start_game 21"}},
      {"continue", 3, {"hide continue", "show main_menu 21"}},
      {"high_scores", 3, {"hide high_scores", "show main_menu 7"}},
      {"options", 3, {"hide options", "show main_menu 8"}},
      {"help", 3, {"hide help", "show main_menu 9"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.window) + " answers " + std::to_string(row.result));
    // Each row rebuilds the game from scratch, so no window shown by an earlier row is still open.
    events_.list.clear();
    game_.reset();
    Start();
    ToMenus();
    ProfileBase* anna = AddProfile(L"Anna");
    anna->SetCurrentLevel({0, 1});
    // Only the continue rows need a game in progress to answer over.
    anna->SetGameInProgress(std::string(row.window) == "continue");
    auto* profiles = static_cast<GUIProfilesWindowBase*>(game_->Window("profiles"));
    // The rename and delete windows take the profile's name from this field, as the checks below
    // show.
    profiles->name = L"Anna";
    EXPECT_EQ(Answer(row.window, row.result), row.events);
    EXPECT_FALSE(game_->IsQuit());
    if (std::string(row.window) == "profiles" && row.result == 7) {
      EXPECT_EQ(static_cast<GUIRenameProfileWindowBase*>(game_->Window("rename"))->oldName, L"Anna");
    }
    if (std::string(row.window) == "profiles" && row.result == 8) {
      EXPECT_EQ(static_cast<GUIDeleteProfileWindowBase*>(game_->Window("delete"))->name, L"Anna");
    }
    // Result 13 to continue ends the game in progress before start_game is shown.
    if (std::string(row.window) == "continue" && row.result == 13) {
      EXPECT_FALSE(anna->IsGameInProgress());
    }
    if (std::string(row.window) == "start_game" && row.result == 24) {
      auto* loading = static_cast<GUILoadingWindowBase*>(game_->Window("level_loading"));
      // The loading window is handed the new level data keeper to load.
      EXPECT_EQ(loading->task, game_->GetLevelData());
    }
  }
}

TEST_F(GameBaseTest, MainMenuStartsANewGameOrOffersToContinue) {
  Start();
  ToMenus();
  ProfileBase* anna = AddProfile(L"Anna");
  anna->SetScore(40);
  anna->SetGameCounter(1);
  anna->SetGameInProgress(true);
  // With a game in progress, the main menu offers to continue and leaves the score alone.
  EXPECT_EQ(Answer("main_menu", 24), (Strings{"hide main_menu", "show continue 6"}));
  EXPECT_EQ(anna->GetScore(), 40u);
  // Hidden directly, so that the second answer starts from the main menu alone.
  game_->Window("continue")->Hide();
  anna->SetGameInProgress(false);
  EXPECT_EQ(Answer("main_menu", 24), (Strings{"hide main_menu", "show start_game 6"}));
  // Starting a new game resets both the score and the game counter.
  EXPECT_EQ(anna->GetScore(), 0u) << "a new game starts from nothing";
  EXPECT_EQ(anna->GetGameCounter(), ProfileBase::kNewGameCounter);
}

TEST_F(GameBaseTest, ExitAnswersEndTheLoopWithTheWindowLeftOnScreen) {
  for (const char* window : {"exit", "game_exit"}) {
    SCOPED_TRACE(window);
    game_.reset();
    events_.list.clear();
    Start();
    ToMenus();
    AddProfile(L"Anna");
    // The result 23 quits without hiding anything, so the frame records no events.
    EXPECT_TRUE(Answer(window, 23).empty());
    EXPECT_TRUE(game_->IsQuit());
  }
}

TEST_F(GameBaseTest, LevelAnswersPauseResumeAndLeaveTheLevel) {
  struct Row {
    const char* window;
    std::uint32_t result;
    Strings events;
    bool levelLeft;
    std::uint32_t state;  // of the level, when it is left in play
  };
  // Answering game_logic deactivates it and opens a menu, and the level stays paused. Resuming
  // hides the menu and reactivates the level. Leaving hides game_logic and deletes the level, so
  // no state is checked. After game_over the main menu is shown before the level is deleted; for
  // the other rows that leave, the window opens after the deletion.
  const Row rows[] = {
      {"game_logic", 16, {"active game_logic 0", "show game_menu 17"}, false, GameLogicBase::kPaused},
      {"game_logic", 15, {"active game_logic 0", "show pause 17"}, false, GameLogicBase::kPaused},
      {"game_logic", 4, {"active game_logic 0", "show game_exit 17"}, false, GameLogicBase::kPaused},
      {"pause", 19, {"hide pause", "active game_logic 1"}, false, GameLogicBase::kRunning},
      {"game_menu", 19, {"hide game_menu", "active game_logic 1"}, false, GameLogicBase::kRunning},
      {"game_menu", 18, {"hide game_menu", "show menu_exit 18"}, false, GameLogicBase::kPaused},
      {"game_menu", 17, {"hide game_menu", "show restart 18"}, false, GameLogicBase::kPaused},
      {"menu_exit", 16, {"hide menu_exit", "show game_menu 20"}, false, GameLogicBase::kPaused},
      {"menu_exit", 3, {"hide menu_exit", "hide game_logic", "delete level", "show main_menu 20"}, true, 0},
      {"restart", 16, {"hide restart", "show game_menu 19"}, false, GameLogicBase::kPaused},
      {"restart", 20, {"hide restart", "show game_over 19"}, false, GameLogicBase::kPaused},
      {"restart", 13, {"hide restart", "hide game_logic", "delete level", "show start_game 19"}, true, 0},
      {"game_exit", 19, {"hide game_exit", "active game_logic 1"}, false, GameLogicBase::kRunning},
      {"game_over", 17, {"hide game_over", "show restart 25"}, false, GameLogicBase::kPaused},
      {"game_over", 1, {"hide game_over", "show main_menu 25", "hide game_logic", "delete level"}, true, 0},
      {"level_complete",
       13,
       {"hide level_complete", "hide game_logic", "delete level", "show start_game 22"},
       true,
       0},
      {"level_complete",
       21,
       {"hide level_complete", "show stage_complete 22"},
       false,
       GameLogicBase::kPaused},
      {"stage_complete",
       13,
       {"hide stage_complete", "hide game_logic", "delete level", "show start_game 23"},
       true,
       0},
      {"stage_complete",
       22,
       {"hide stage_complete", "hide game_logic", "delete level", "show game_complete 23"},
       true,
       0},
      {"game_complete", 1, {"hide game_complete", "show main_menu 24"}, false, GameLogicBase::kPaused},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.window) + " answers " + std::to_string(row.result));
    game_.reset();
    events_.list.clear();
    Start();
    ToMenus();
    AddProfile(L"Anna");
    StartLevel();
    ASSERT_NE(game_->GetGameLogic(), nullptr);
    // Menus are answered over a paused level.
    if (std::string(row.window) != "game_logic")
      game_->GetGameLogic()->SetPaused(true);
    game_->ClearWindowResults();
    EXPECT_EQ(Answer(row.window, row.result), row.events);
    // A level that was left is gone, and GetGameLogic returns null.
    EXPECT_EQ(game_->GetGameLogic() == nullptr, row.levelLeft);
    if (!row.levelLeft) {
      EXPECT_EQ(game_->GetGameLogic()->state, row.state);
    }
    // game_over may appear only from restart, whose result 20 opens it.
    EXPECT_TRUE(events_.Only("show game_over").empty() || std::string(row.window) == "restart")
        << "pausing and resuming never fail the level";
  }
}

TEST_F(GameBaseTest, LevelLoadingStartsTheLevelOfTheProfilesPosition) {
  Start();
  ToMenus();
  ProfileBase* anna = AddProfile(L"Anna");
  anna->SetCurrentLevel({1, 0});
  anna->SetGameCounter(2);
  game_->Post("start_game", 24);
  Frame();
  // The level data is created for the profile's position, 1 0.
  EXPECT_EQ(events_.Only("create level_data").back(), "create level_data 1 0");
  // The level is created only once level_loading answers. The cursor event and the activation of
  // game_logic follow in the same frame.
  EXPECT_EQ(Answer("level_loading", 1), (Strings{"hide level_loading", "cursor 1", "create level 1 0",
                                                 "show game_logic 16", "active game_logic 1"}));
  // The level takes its game counter from the profile.
  EXPECT_EQ(game_->GetGameLogic()->gameCounter, 2u);
  auto* inGame = static_cast<GUIGameLogicWindowBase*>(game_->Window("game_logic"));
  EXPECT_EQ(inGame->level, game_->GetGameLogic());
  EXPECT_EQ(inGame->profile, anna);

  // The next level's keeper replaces this one; this one stays until the start after.
  GameTools::DataKeeper* first = game_->GetLevelData();
  // Route out of the level: open the game menu, choose restart, and restart with 13, which deletes
  // the level. start_game 24 then makes a new keeper.
  game_->Post("game_logic", 16);
  Frame();
  game_->Post("game_menu", 17);
  Frame();
  game_->Post("restart", 13);
  Frame();
  game_->Post("start_game", 24);
  Frame();
  // The first keeper moves to previousLevelData rather than being deleted.
  EXPECT_EQ(game_->previousLevelData.get(), first);
  EXPECT_NE(game_->GetLevelData(), first);
}

TEST_F(GameBaseTest, PositionOutsideTheLevelsStartsTheNearestLevel) {
  Start();
  ToMenus();
  ProfileBase* anna = AddProfile(L"Anna");
  // Written against a longer levels file.
  anna->SetCurrentLevel({7, 3});
  StartLevel();
  EXPECT_EQ(events_.Only("create level_data").back(), "create level_data 1 0");
  EXPECT_EQ(events_.Only("create level ").back(), "create level 1 0");
}

TEST_F(GameBaseTest, FinishedLevelMovesTheProfileOnAndShowsLevelComplete) {
  struct Case {
    LevelPosition played;
    LevelPosition next;
    bool last;
  };
  // Cases: 0 0 moves on to 0 1 within a stage; 0 1 moves on to 1 0 across stages; 1 0 is the last,
  // so the position stays, the game counts as completed and is no longer in progress.
  for (const Case& c :
       {Case{{0, 0}, {0, 1}, false}, Case{{0, 1}, {1, 0}, false}, Case{{1, 0}, {1, 0}, true}}) {
    SCOPED_TRACE(std::to_string(c.played.stage) + "-" + std::to_string(c.played.level));
    game_.reset();
    events_.list.clear();
    Start();
    ToMenus();
    ProfileBase* anna = AddProfile(L"Anna");
    anna->SetCurrentLevel(c.played);
    anna->SetScore(100);
    StartLevel();
    GameLogicBase* level = game_->GetGameLogic();
    // The level's 30 is added to the profile's 100, giving 130, and the level's own score goes to
    // 0.
    level->SetScore(30);
    level->gameCounter = 2;
    // With the timer running, a 12 s step of the headless clock becomes the recorded time of 12.
    level->PauseTimer(false);
    platform::headless::StepClockSeconds(12.0);
    // The state is only set here; the next frame reacts to it.
    level->SetState(GameLogicBase::kFinished);
    const std::size_t start = events_.list.size();
    Frame();
    EXPECT_EQ(events_.From(start), (Strings{"active game_logic 0", "show level_complete 17"}));
    EXPECT_EQ(anna->GetCurrentLevel(), c.next);
    EXPECT_EQ(anna->GetReachedLevel(), c.next);
    EXPECT_EQ(anna->IsGameCompleted(), c.last);
    EXPECT_EQ(anna->IsGameInProgress(), !c.last);
    EXPECT_EQ(anna->GetScore(), 130u);
    // The profile takes the game counter from the level, 2.
    EXPECT_EQ(anna->GetGameCounter(), 2u);
    EXPECT_EQ(level->GetScore(), 0u);
    // The result is filed under 0 and the position played. The manager's record for that position
    // names the player.
    const GameResult* result = anna->FindResult(0, c.played);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(result->time, 12.0f, 0.01f);
    const ProfileRecord* record = game_->GetProfileManager()->FindRecord(c.played, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, L"Anna");
    auto* complete = static_cast<GUILevelCompleteWindowBase*>(game_->Window("level_complete"));
    // The window shows the level played, not the one moved on to.
    EXPECT_EQ(LevelPosition({complete->stage, complete->level}), c.played);
    EXPECT_NEAR(complete->time, 12.0f, 0.01f);
  }
}

TEST_F(GameBaseTest, FailedLevelShowsGameOverAndItsScoreGoesToTheHighScores) {
  Start();
  ToMenus();
  ProfileBase* anna = AddProfile(L"Anna");
  anna->SetGameInProgress(true);
  anna->SetScore(100);
  StartLevel();
  game_->GetGameLogic()->SetScore(25);
  game_->GetGameLogic()->SetState(GameLogicBase::kFailed);
  std::size_t start = events_.list.size();
  Frame();
  EXPECT_EQ(events_.From(start), (Strings{"active game_logic 0", "show game_over 17"}));
  // A failed level ends the game in progress at once.
  EXPECT_FALSE(anna->IsGameInProgress());

  // After a failed level, the same answer 1 that leads to main_menu over a paused level opens the
  // high scores instead.
  EXPECT_EQ(Answer("game_over", 1),
            (Strings{"hide game_over", "show high_scores 25", "hide game_logic", "delete level"}));
  auto* scores = static_cast<GUIHighScoresWindowBase*>(game_->Window("high_scores"));
  ASSERT_NE(scores->entry, nullptr);
  // The entry is 100 plus 25, giving 125, while the profile keeps 100.
  EXPECT_EQ(scores->entry->score, 125u);
  EXPECT_EQ(scores->entry->name, L"Anna");
  EXPECT_EQ(anna->GetScore(), 100u) << "the level's score is not added to the profile";
}

TEST_F(GameBaseTest, AnswersGivenInShowChainThroughThePassesOfOneFrame) {
  Start();
  ToMenus();
  AddProfile(L"Anna");
  // Each window answers as it is shown; a window whose handler comes earlier in the pass waits for the
  // next pass, so the third pass takes the last link and the answer after it is dropped.
  game_->Script("new_profile")->answerOnShow = 9;
  game_->Script("name_conflict")->answerOnShow = 7;
  game_->Script("rename")->answerOnShow = 5;
  game_->Script("profiles")->answerOnShow = 3;
  EXPECT_EQ(Answer("delete", 6),
            (Strings{"hide delete", "show new_profile 13", "hide new_profile", "show name_conflict 11",
                     "hide name_conflict", "show rename 14", "hide rename", "show profiles 12"}));
  // The dropped answer leaves no result on profiles.
  EXPECT_EQ(game_->Window("profiles")->result, 0u);
  EXPECT_TRUE(events_.Only("show main_menu 10").empty());

  // Handlers later in the same pass see an answer at once: level complete, stage complete and game
  // complete settle in the first pass.
  StartLevel();
  game_->Script("stage_complete")->answerOnShow = 22;
  game_->Script("game_complete")->answerOnShow = 1;
  // The same set-up as in the level-answers test: the level is paused and old results are cleared
  // before the answer is posted.
  game_->GetGameLogic()->SetPaused(true);
  game_->ClearWindowResults();
  EXPECT_EQ(
      Answer("level_complete", 21),
      (Strings{"hide level_complete", "show stage_complete 22", "hide stage_complete", "hide game_logic",
               "delete level", "show game_complete 23", "hide game_complete", "show main_menu 24"}));
}

TEST_F(GameBaseTest, LeavingALevelStepsTheProfileBackOneLevel) {
  struct Case {
    LevelPosition from;
    LevelPosition to;
  };
  // Cases: 0 1 steps back to 0 0 within the stage; 1 0 steps back to 0 1 across stages; 0 0 stays
  // where it is.
  for (const Case& c : {Case{{0, 1}, {0, 0}}, Case{{1, 0}, {0, 1}}, Case{{0, 0}, {0, 0}}}) {
    game_.reset();
    events_.list.clear();
    Start();
    ToMenus();
    ProfileBase* anna = AddProfile(L"Anna");
    anna->SetCurrentLevel(c.from);
    StartLevel();
    const std::size_t start = events_.list.size();
    // Called directly, with no window answer before it.
    game_->OnLeaveLevel();
    EXPECT_EQ(events_.From(start), (Strings{"hide game_logic", "delete level", "show start_game 6"}));
    EXPECT_EQ(anna->GetCurrentLevel(), c.to);
  }
}

TEST_F(GameBaseTest, MissingWindowsAreSkipped) {
  // welcome, game_logic and level_complete are not made; handlers that would show them do nothing.
  Start({"", {"welcome", "game_logic", "level_complete"}});
  ToMenus();
  // Without welcome, loading ends with no menu shown.
  EXPECT_EQ(events_.Only("show"), (Strings{"show logos 1", "show game_loading 2"}));
  AddProfile(L"Anna");
  StartLevel();
  game_->GetGameLogic()->SetState(GameLogicBase::kFinished);
  Frame();
  // Although level_complete is missing, finishing the level still moves the profile on to 0 1.
  EXPECT_EQ(game_->GetProfileManager()->GetCurrentProfile()->GetCurrentLevel(), LevelPosition({0, 1}));
}

TEST_F(GameBaseTest, WithoutTheFocusTheLevelPausesOnceAndFramesOnlyKeepTheEngineAlive) {
  Start();
  ToMenus();
  AddProfile(L"Anna");
  StartLevel();
  // The test game's level counts its updates, which shows whether a frame ran it.
  auto* level = static_cast<frameworktest::RecordedLevel*>(game_->GetGameLogic());
  const int updates = level->updates;
  // Moves the focus away from the game window. The pump delivers the message before the check.
  folder_.Windows().PushFocus(nullptr);
  PumpMessages();
  ASSERT_FALSE(game_->GetEngine()->GetWindow()->HasFocus());

  // The first frame pauses the level and opens the pause window, and runs to its end.
  std::size_t start = events_.list.size();
  Frame();
  EXPECT_EQ(events_.From(start), (Strings{"active game_logic 0", "show pause 1"}));
  EXPECT_EQ(level->state, GameLogicBase::kPaused);
  EXPECT_EQ(level->updates, updates + 1);
  // focusPaused marks that the pause came from losing the focus.
  EXPECT_EQ(game_->focusPaused, 1);

  // Later frames sleep 100 ms each and update nothing.
  const DWORD before = timeGetTime();
  start = events_.list.size();
  Frame();
  Frame();
  EXPECT_EQ(timeGetTime() - before, 200u);
  EXPECT_EQ(level->updates, updates + 1);
  EXPECT_TRUE(events_.From(start).empty());

  // The focus comes back: the level stays paused until the pause window is answered.
  PumpMessages();  // the window minimised itself meanwhile
  folder_.Windows().PushRestore(game_->GetEngine()->GetWindow()->GetHandle());
  PumpMessages();
  ASSERT_TRUE(game_->GetEngine()->GetWindow()->HasFocus());
  Frame();
  // The focus mark is cleared, but the level and its timer stay paused. The frame still updates
  // the level once.
  EXPECT_EQ(game_->focusPaused, 0);
  EXPECT_EQ(level->state, GameLogicBase::kPaused);
  EXPECT_TRUE(level->IsTimerPaused());
  EXPECT_EQ(level->updates, updates + 2);
  EXPECT_EQ(Answer("pause", 19), (Strings{"hide pause", "active game_logic 1"}));
  EXPECT_EQ(level->state, GameLogicBase::kRunning);
}

TEST_F(GameBaseTest, FocusLostOverAPausedLevelOrTheMenusKeepsTheTimerAsItWas) {
  Start();
  ToMenus();
  AddProfile(L"Anna");
  StartLevel();
  GameLogicBase* level = game_->GetGameLogic();
  // A menu over the level has paused it already.
  level->SetPaused(true);
  level->PauseTimer(false);
  folder_.Windows().PushFocus(nullptr);
  PumpMessages();
  const std::size_t start = events_.list.size();
  Frame();
  // A menu already covers the level, so no pause window opens.
  EXPECT_TRUE(events_.From(start).empty()) << "no pause window over a menu";
  EXPECT_TRUE(level->IsTimerPaused());
  // timerWasPaused 0 records that the timer was running when the focus went.
  EXPECT_EQ(game_->timerWasPaused, 0);
  PumpMessages();  // the window minimised itself meanwhile
  folder_.Windows().PushRestore(game_->GetEngine()->GetWindow()->GetHandle());
  PumpMessages();
  Frame();
  EXPECT_FALSE(level->IsTimerPaused()) << "the timer's earlier state comes back";
}

TEST_F(GameBaseTest, WindowModeSwitchIsComparedTwoFramesAfterTheCommand) {
  Start();
  ToMenus();
  CorvantisEngine::Config& config = *game_->config;
  CorvantisEngine::Window& window = *game_->GetEngine()->GetWindow();
  ASSERT_TRUE(window.IsFullScreen());
  // Windowed mode is asked for, and v_window_change_mode is set to false as the command.
  config.SetValueText("v_fullscreen", "0");
  config.SetBool("v_window_change_mode", false);
  Frame();
  // Frame 1 counts the command and raises g_update_video_mode, while the window stays full screen.
  EXPECT_EQ(game_->modeChangeFrames, 1u);
  EXPECT_TRUE(config.GetBool("g_update_video_mode"));
  Frame();
  // Frame 2 compares the mode: the count goes back to 0, the command is set to true again, and the
  // update flag is lowered for the next frame. Only frame 3 switches the window.
  EXPECT_EQ(game_->modeChangeFrames, 0u);
  EXPECT_TRUE(config.GetBool("v_window_change_mode")) << "re-armed";
  EXPECT_FALSE(config.GetBool("g_update_video_mode")) << "issued for the next frame";
  EXPECT_TRUE(window.IsFullScreen());
  Frame();
  EXPECT_TRUE(config.GetBool("g_update_video_mode"));
  EXPECT_FALSE(window.IsFullScreen());
}

TEST_F(GameBaseTest, DeviceResetRunsBeforeTheFrameAndLocksTheInput) {
  Start();
  ToMenus();
  CorvantisEngine::RenderSystem& render = *game_->GetEngine()->GetRenderSystem();
  // Set directly, so this frame starts with a pending reset.
  render.resetNeeded = true;
  // The key that caused the reset is still held.
  platform::headless::PushKey(0x1C, true);
  Frame();
  // A single frame both performs the reset and locks the input, so the held key has no effect
  // after the reset.
  EXPECT_FALSE(render.IsResetNeeded());
  EXPECT_TRUE(game_->GetEngine()->GetControls()->IsInputLocked());
}

TEST_F(GameBaseTest, DebugCommandsWriteTheirLinesOncePerIssue) {
  Start();
  CorvantisEngine::Config& config = *game_->config;
  CorvantisEngine::TextureManager& textures = *game_->GetEngine()->GetShaderManager()->GetTextureManager();
  for (const char* name : {"first.bmp", "second.bmp", "third.bmp"}) {
    auto* image = new CorvantisEngine::Image();
    image->Create(nullptr, 64, 64, 32);
    textures.CreateTexture(true, false, name, "", image, nullptr);
  }
  std::vector<CorvantisEngine::Texture2D*> list;
  textures.GetTextureNames(list);

  // Issuing the command twice before it runs still gives one listing, and two runs write it only
  // once.
  config.SetBool("d_get_loaded_textures", false);
  config.SetBool("d_get_loaded_textures", false);
  game_->GetEngine()->GetMessageManager()->ClearRecords();
  game_->ExecuteDebugCommands();
  game_->ExecuteDebugCommands();
  std::string expected;
  // Each line is "Texture i: key", in the order GetTextureNames returns.
  for (std::size_t i = 0; i < list.size(); ++i)
    expected += "Texture " + std::to_string(i) + ": " + list[i]->GetKey() + "\n";
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(LastLogLines(3), expected);
  // The log was cleared first, so its count equals the three listing lines and nothing more.
  EXPECT_EQ(game_->GetEngine()->GetMessageManager()->GetRecordCount(), static_cast<int>(list.size()));
  EXPECT_TRUE(config.GetBool("d_get_loaded_textures")) << "re-armed";

  // Two commands in one run write six lines between them, starting with the video memory.
  config.SetBool("d_get_manages_occupation", false);
  config.SetBool("d_get_used_video_memory_size", false);
  game_->ExecuteDebugCommands();
  const std::string lines = LastLogLines(6);
  // Bytes are divided by 1048576 and shown with two decimals; 2097152 bytes would give 2.00.
  const std::string megabytes =
      CorvantisEngine::FloatToString(static_cast<float>(textures.GetVideoMemoryUsed() / 1048576.0), 2);
  // rfind with a start of 0 only matches at the beginning, so this checks that the lines start
  // with this text.
  EXPECT_EQ(lines.rfind("Video Memory Used: " + megabytes + " Mb\nShader users count: ", 0), 0u) << lines;
  for (const char* text : {"\nShaders count: ", "\nTextures count: ", "\nModels count: ", "\nSounds count: "})
    EXPECT_NE(lines.find(text), std::string::npos) << text;
  EXPECT_NE(lines.find("Textures count: " + std::to_string(textures.GetTextureCount()) + "\n"),
            std::string::npos);
}

TEST_F(GameBaseTest, StatisticsSwitchIsSavedAndTheCommandsAreNot) {
  Start();
  CorvantisEngine::Config& config = *game_->config;
  config.SetValueText("d_show_statistics", "1");
  config.SetBool("d_get_loaded_textures", false);
  const std::string ini = config.GetIniPath();
  config.Save();
  game_.reset();
  const std::string text = folder_.Folder().Read("user/Test Maker/Test Game/Test Game.ini");
  // The statistics switch is written to the ini. The one-shot commands, d_get_ and
  // g_update_video_mode, are not.
  EXPECT_NE(text.find("d_show_statistics 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("d_get_"), std::string::npos) << text;
  EXPECT_EQ(text.find("g_update_video_mode"), std::string::npos) << text;
}

TEST_F(GameBaseTest, AudioFilesAreWaveWhenThereIsOneElseOgg) {
  folder_.Write("base/data/audio/menu/click.wav", "RIFF");
  Start();
  // A .wav name is returned when that file exists under base/data/audio.
  EXPECT_EQ(game_->GetAudioFileName("menu", "click"), "audio\\menu\\click.wav");
  // With no .wav present, the .ogg name is returned anyway, without checking that it exists.
  EXPECT_EQ(game_->GetAudioFileName("menu", "nothing"), "audio\\menu\\nothing.ogg");
}

TEST_F(GameBaseTest, StartUpErrorIsWrittenToTheLog) {
  GameFolder folder;
  Events events;
  // The profile manager's step throws during start-up, before any event of a full start.
  EXPECT_THROW(TestGame(folder, &events, {"profile_manager", {}}), CorvantisEngine::FileError);
  const std::string log = folder.Folder().Read("user/Test Maker/Test Game/Test Game.html");
  // The error text reaches the HTML log in the save folder even though the constructor threw.
  EXPECT_NE(log.find("Broken profile_manager"), std::string::npos);
}

}  // namespace
}  // namespace GameFramework
