#pragma once
// The game's screen as a player meets it through another X client: points of its windows found in the
// window's pixels, clicks on them, and the way from a first start to the welcome window, the main menu
// or a level.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "tests/app/GameProcess.h"
#include "tests/app/XClient.h"

namespace apptest {

inline bool HasPlayer(const fs::path& user) {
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
inline Point InWindow(unsigned long window, int x, int y) {
  int width = 800;
  int height = 600;
  apptest::WindowSize(window, width, height);
  const double scale = std::min(width / 800.0, height / 600.0);
  return {static_cast<int>((width - 800 * scale) / 2 + x * scale),
          static_cast<int>((height - 600 * scale) / 2 + (600 - y) * scale)};
}

// Whether the window shows a light colour (the cream of the panels and the edit box) at a point given
// in the windows' units.
inline bool LightAt(unsigned long window, int x, int y) {
  const Point at = InWindow(window, x, y);
  unsigned rgb = 0;
  return apptest::PixelAt(window, at.x, at.y, rgb) && (rgb >> 16) >= 225 && ((rgb >> 8) & 0xFF) >= 215 &&
         (rgb & 0xFF) >= 195;
}

inline void Click(unsigned long window, int x, int y) {
  const Point at = InWindow(window, x, y);
  apptest::ClickIn(window, at.x, at.y);
}

enum class Where { Welcome, MainMenu, Level };
// Plays from the start of a first game to `where`, as a new player would; false when it did not come.
inline bool PlayTo(Where where, unsigned long window, const fs::path& user) {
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

}  // namespace apptest
