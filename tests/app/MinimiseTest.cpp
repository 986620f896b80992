// The game's minimise button under the window managers a player may have: one that iconifies the window
// (openbox), one that never does (i3, a tiling one) and none at all. Where the window is not minimised,
// the game is drawn and answers again at once, as after a restore; where it is, coming back shows the
// Paused window. Either way the window ends up shown as it was before: full screen again where it was
// (as the game's own setting says), in a window where it was in one. Each row runs on an X server of its
// own, so the window manager ends with the row.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/GameProcess.h"
#include "tests/app/GameScreen.h"
#include "tests/app/XClient.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using apptest::Clock;
using apptest::LightAt;
using apptest::WaitFor;
namespace fs = std::filesystem;

// Points of the screen in the windows' units: the level's minimise button on the right strip, the Paused
// window's cream panel (beside its text, under its button) and its Resume button.
constexpr int kMinimiseX = 778, kMinimiseY = 536;
constexpr int kPanelX = 230, kPanelY = 200;
constexpr int kResumeX = 400, kResumeY = 228;
// i3 keeps its sockets in i3/ below its runtime folder, named by its process id (up to 7 digits): the
// longest is "/i3/log-stream-socket.PID".
constexpr std::size_t kI3SocketRoom = sizeof("/i3/log-stream-socket.1234567") - 1;

TEST(GameWindowTest, TheMinimiseButtonLeavesTheGameAnsweringWhateverTheWindowManagerDoes) {
  struct Row {
    const char* why;
    const char* name;     // of the row's timings
    const char* manager;  // the program; null for none
    bool iconifies;
    bool windowed;  // else full screen, the first start's setting
  };
  const Row rows[] = {
      {"no window manager: the request is left undone", "none", nullptr, false, false},
      {"i3 tiles windows and never iconifies one", "i3", "i3", false, false},
      {"i3 leaves a window in a window", "i3_windowed", "i3", false, true},
      {"openbox iconifies the window", "openbox", "openbox", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    if (row.manager != nullptr && testsupport::FindOnPath(row.manager).empty()) {
      ADD_FAILURE() << row.manager << " is not installed (scripts/install-deps installs it)";
      continue;
    }
    apptest::Home home;
    ASSERT_FALSE(home.Path().empty());
    const apptest::XServer server({"-screen", "0", "1024x768x24"}, (home.Path() / "x-server.log").string());
    ASSERT_FALSE(server.Number().empty()) << "Xvfb did not start, saying:\n"
                                          << apptest::ReadText(home.Path() / "x-server.log");
    const std::string display = ":" + server.Number();
    // DISPLAY names that server while the row lasts, as this process's X clients read it.
    const testsupport::ScopedEnvironment variable{{"DISPLAY", display}};

    // The window manager's runtime folder, where it keeps its sockets.
    const apptest::RuntimeFolder runtime(kI3SocketRoom);
    ASSERT_FALSE(runtime.Path().empty()) << "no runtime folder could be made";
    std::unique_ptr<apptest::Helper> manager;
    if (row.manager != nullptr) {
      std::vector<std::string> command = {row.manager, "--sm-disable"};
      if (std::string(row.manager) == "i3") {
        // A configuration of its own: i3's default one starts a wizard that asks questions.
        const fs::path config = home.Path() / "i3.config";
        std::ofstream(config) << "# i3 config file (v4)\nfont pango:monospace 8\n";
        command = {"i3", "-c", config.string()};
      }
      // What it says goes to a file of the row's, shown should it not come up.
      const fs::path said = home.Path() / "window-manager.log";
      // Its folders are the row's.
      const std::vector<std::string> environment = {"DISPLAY=" + display, "HOME=" + home.Path().string(),
                                                    "XDG_RUNTIME_DIR=" + runtime.Path().string()};
      manager = std::make_unique<apptest::Helper>(command, environment, -1, said.string());
      // Waited for until it has named its check window, or has ended.
      WaitFor([&] { return apptest::WindowManagerRunning() || !manager->Running(); },
              std::chrono::seconds(20));
      ASSERT_TRUE(manager->Running() && apptest::WindowManagerRunning())
          << apptest::Blame({server.Program()}, std::string(row.manager) + " did not start within 20 s (" +
                                                    (manager->Running() ? "still up" : manager->Ended()) +
                                                    "), saying:\n" + apptest::ReadText(said));
    }
    // Where a check of the game fails, the programs it needs are asked first whether they still run.
    const auto blame = [&](const std::string& what) {
      return apptest::Blame({server.Program(), manager.get()}, what);
    };

    const fs::path user = home.Path() / "data" / "Pellucan Games" / "Brindlewick";
    if (row.windowed) {
      fs::create_directories(user);
      std::ofstream(user / "Brindlewick.ini") << "v_fullscreen 0\nv_mode 800x600x32\n";
    }
    const apptest::Running game =
        apptest::StartGame(home.Path(), {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(game.child, 0);
    unsigned long window = 0;
    WaitFor([&] { return (window = apptest::FindWindowOf(game.child)) != 0; }, std::chrono::seconds(60));
    if (window == 0 || !apptest::PlayTo(apptest::Where::Level, window, user)) {
      kill(game.child, SIGKILL);
      const apptest::Outcome outcome = apptest::FinishGame(game, std::chrono::seconds(5));
      ADD_FAILURE() << blame("the level never came:\n" + outcome.err);
      continue;
    }
    ASSERT_FALSE(LightAt(window, kPanelX, kPanelY)) << blame("the level is played, not paused");
    // Full screen is the window manager's state of the window, over the whole screen; without a window
    // manager, the window placed over the whole screen.
    const bool fullScreen = !row.windowed;
    const auto shownAsBefore = [&] {
      return (row.manager == nullptr || apptest::IsFullScreen(window) == fullScreen) &&
             (!fullScreen || apptest::CoversScreen(window));
    };
    ASSERT_TRUE(shownAsBefore()) << blame(
        "before the minimise, the window is not shown as the game's setting says");

    apptest::Click(window, kMinimiseX, kMinimiseY);
    auto back = Clock::now();  // when the request was made, or the window restored
    if (row.iconifies) {
      EXPECT_TRUE(WaitFor([&] { return apptest::IsIconic(window); }, std::chrono::seconds(10)))
          << blame("the window manager did not iconify the window");
      std::this_thread::sleep_for(std::chrono::seconds(1));
      EXPECT_TRUE(apptest::IsIconic(window)) << blame("the window came back by itself");
      apptest::Activate(window);
      back = Clock::now();
      EXPECT_TRUE(WaitFor([&] { return apptest::IsOnScreen(window) && !apptest::IsIconic(window); },
                          std::chrono::seconds(10)))
          << blame("the window did not come back");
    }
    // The Paused window, drawn whole: the game answers again.
    const auto shown = Clock::now();
    const bool paused = WaitFor([&] { return LightAt(window, kPanelX, kPanelY); }, std::chrono::seconds(10));
    EXPECT_TRUE(paused) << blame("the Paused window was not drawn");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown);
    EXPECT_FALSE(apptest::IsIconic(window));
    RecordProperty(std::string("paused_window_after_ms_") + row.name, static_cast<int>(waited.count()));
    const bool asBefore = WaitFor(shownAsBefore, std::chrono::seconds(5));
    EXPECT_TRUE(asBefore) << blame(std::string("the window is not shown as before the minimise: ") +
                                   (apptest::IsFullScreen(window) ? "full screen" : "not full screen") +
                                   ", " + (apptest::CoversScreen(window) ? "covering" : "not covering") +
                                   " the screen");
    RecordProperty(
        std::string("shown_as_before_after_ms_") + row.name,
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - back).count()));
    // Resume answers: the Paused window fades away and the level is played again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    bool resumed = false;
    for (int attempt = 0; attempt < 3 && paused && !resumed; ++attempt) {
      apptest::Click(window, kResumeX, kResumeY);
      resumed = WaitFor([&] { return !LightAt(window, kPanelX, kPanelY); }, std::chrono::seconds(5));
    }
    EXPECT_TRUE(resumed || !paused) << blame("Resume did not answer");
    EXPECT_TRUE(!asBefore || shownAsBefore())
        << blame("the window did not stay shown as before the minimise");

    ASSERT_TRUE(apptest::AskToClose(window)) << blame("the window could not be asked to close");
    const apptest::Outcome outcome = apptest::FinishGame(game, std::chrono::seconds(20));
    EXPECT_TRUE(outcome.ended) << blame("the game did not end on a close");
    EXPECT_EQ(outcome.exitCode, 0) << blame(outcome.err);
    // The game's own setting, as it writes it at the end, is how the window was shown throughout.
    EXPECT_NE(
        apptest::ReadText(user / "Brindlewick.ini").find(fullScreen ? "v_fullscreen 1" : "v_fullscreen 0"),
        std::string::npos);
    const std::string log = apptest::ReadText(user / "Brindlewick.html");
    EXPECT_EQ(log.find("The system did not minimise the window: it stays on the screen") != std::string::npos,
              !row.iconifies);
  }
}

}  // namespace
