// The game's window destroyed by another program while the game runs: the game ends as a close from the
// window manager ends it (the settings and the log's end written, the same exit status), and no refused
// request on the window that is gone ends it through Xlib's own handler.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/GameProcess.h"
#include "tests/app/GameScreen.h"
#include "tests/app/XClient.h"

namespace {

using apptest::PlayTo;
using apptest::ReadText;
using apptest::WaitFor;
using apptest::Where;
namespace fs = std::filesystem;

enum class How { WindowManagerClose, Destroyed };

TEST(GameWindowTest, AWindowDestroyedByAnotherProgramEndsTheGameAsTheWindowManagersCloseDoes) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  struct Row {
    const char* why;
    Where where;
    How how;
    bool windowed;  // else full screen, the first start's setting
  };
  const Row rows[] = {
      {"the window manager closes the welcome window", Where::Welcome, How::WindowManagerClose, false},
      {"another program destroys the welcome window", Where::Welcome, How::Destroyed, false},
      {"another program destroys the window in the main menu, in a window", Where::MainMenu, How::Destroyed,
       true},
      {"another program destroys the window in a level", Where::Level, How::Destroyed, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    apptest::Home home;
    ASSERT_FALSE(home.Path().empty());
    const fs::path user = home.Path() / "data" / "Pellucan Games" / "Brindlewick";
    if (row.windowed) {
      fs::create_directories(user);
      std::ofstream(user / "Brindlewick.ini") << "v_fullscreen 0\nv_mode 800x600x32\n";
    }
    const apptest::Running game =
        apptest::StartGame(home.Path(), {std::string("DISPLAY=") + display, "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(game.child, 0);
    unsigned long window = 0;
    WaitFor([&] { return (window = apptest::FindWindowOf(game.child)) != 0; }, std::chrono::seconds(60));
    if (window == 0 || !PlayTo(row.where, window, user)) {
      kill(game.child, SIGKILL);
      const apptest::Outcome outcome = apptest::FinishGame(game, std::chrono::seconds(5));
      ADD_FAILURE() << "the screen never came:\n" << outcome.err;
      continue;
    }
    // Whatever settings file there is now, the one left at the end is the quit's.
    fs::remove(user / "Brindlewick.ini");
    ASSERT_TRUE(row.how == How::Destroyed ? apptest::DestroyWindow(window) : apptest::AskToClose(window));
    const apptest::Outcome outcome = apptest::FinishGame(game, std::chrono::seconds(20));
    ASSERT_TRUE(outcome.ended) << "the game went on without its window";
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.err.find("X Error of failed request"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::exists(user / "Brindlewick.ini")) << "the settings were not written";
    const std::string log = ReadText(user / "Brindlewick.html");
    EXPECT_TRUE(log.size() >= 7 && log.compare(log.size() - 7, 7, "</HTML>") == 0)
        << "the log has no end:\n"
        << log.substr(log.size() > 300 ? log.size() - 300 : 0);
    EXPECT_NE(log.find("Brindlewick Log end: "), std::string::npos);
    if (row.how == How::Destroyed) {
      EXPECT_NE(log.find("The window was destroyed by another program"), std::string::npos);
    }
  }
}

}  // namespace
