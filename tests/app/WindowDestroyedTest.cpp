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
#include "tests/app/XClient.h"

namespace {

using apptest::Clock;
using apptest::ReadText;
namespace fs = std::filesystem;

// Waits (at most `bound`) until `ready` holds; whether it did.
template <class Ready>
bool WaitFor(Ready ready, std::chrono::seconds bound) {
  const auto deadline = Clock::now() + bound;
  while (!ready()) {
    if (Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

bool HasPlayer(const fs::path& user) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(user / "profiles", error)) {
    if (entry.path().extension() == ".prf")
      return true;
  }
  return false;
}

// A point of the game's screen in its windows' units (800 x 600 from the bottom-left corner), in the
// window's pixels: the screen is scaled into the window with its aspect kept.
struct Point {
  int x;
  int y;
};
Point InWindow(unsigned long window, int x, int y) {
  int width = 800;
  int height = 600;
  apptest::WindowSize(window, width, height);
  const double scale = std::min(width / 800.0, height / 600.0);
  return {static_cast<int>((width - 800 * scale) / 2 + x * scale),
          static_cast<int>((height - 600 * scale) / 2 + (600 - y) * scale)};
}

// Whether the window shows a light colour (the cream of the panels and the edit box) at a point given
// in the windows' units.
bool LightAt(unsigned long window, int x, int y) {
  const Point at = InWindow(window, x, y);
  unsigned rgb = 0;
  return apptest::PixelAt(window, at.x, at.y, rgb) && (rgb >> 16) >= 225 && ((rgb >> 8) & 0xFF) >= 215 &&
         (rgb & 0xFF) >= 195;
}

void Click(unsigned long window, int x, int y) {
  const Point at = InWindow(window, x, y);
  apptest::ClickIn(window, at.x, at.y);
}

enum class Where { Welcome, MainMenu, Level };
enum class How { WindowManagerClose, Destroyed };

// Plays from the start of a first game to `where`, as a new player would; false when it did not come.
bool PlayTo(Where where, unsigned long window, const fs::path& user) {
  // The welcome window's edit box.
  if (!WaitFor([&] { return LightAt(window, 400, 276) && LightAt(window, 330, 276); },
               std::chrono::seconds(60)))
    return false;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (where == Where::Welcome)
    return true;
  // A name, then Enter: the player is made and the main menu comes.
  for (int attempt = 0; attempt < 5 && !HasPlayer(user); ++attempt) {
    apptest::TypeInto(window, "anna\n");
    WaitFor([&] { return HasPlayer(user); }, std::chrono::seconds(5));
  }
  if (!HasPlayer(user))
    return false;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  if (where == Where::MainMenu)
    return true;
  // Play, then Start with what the start-game window offers a new player; the level's board covers the
  // window's panel.
  bool chosen = false;
  for (int attempt = 0; attempt < 5 && !chosen; ++attempt) {
    Click(window, 400, 367);
    chosen = WaitFor([&] { return LightAt(window, 660, 340); }, std::chrono::seconds(5));
  }
  if (!chosen)
    return false;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Click(window, 664, 78);
  if (!WaitFor([&] { return !LightAt(window, 660, 340); }, std::chrono::seconds(30)))
    return false;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  return true;
}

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
