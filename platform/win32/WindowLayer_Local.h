#pragma once
// Private to the window layer's sources (WinWindow.cpp, WinMessages.cpp, WinCursor.cpp): the one state
// they share. Never included by a public header.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WinWindow.h"
#include "platform/win32/WindowDriver.h"

namespace platform::window_layer {

struct ClassEntry {
  std::string name;  // as registered
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  int iconId = 0;
  HCURSOR cursor = nullptr;
};

// A minimise the program asked of the system, not carried out yet. The system may refuse it without a
// word (an X window manager that does not iconify, or none at all), so the layer waits only so long.
struct MinimiseRequest {
  DWORD askedAt = 0;  // GetTickCount when asked
  // The window (or its child) that had the keyboard when the minimise was asked; null once the system
  // has moved the keyboard elsewhere. A refused minimise gives the keyboard back to it.
  HWND focus = nullptr;
};

struct WindowEntry {
  WindowRecord record;
  WNDPROC proc = nullptr;
  HDC dc = nullptr;
  int dcTaken = 0;
  std::optional<MinimiseRequest> minimiseAsked;
};

struct LayerState {
  // Guards every table below. Never held while a window procedure or the driver runs.
  std::recursive_mutex mutex;
  std::unique_ptr<WindowDriver> driver;
  std::map<std::string, ClassEntry> classes;  // by lower-case name
  std::map<HWND, WindowEntry> windows;
  std::deque<MSG> queue;
  std::uintptr_t lastHandle = 0x10000;
  HWND focus = nullptr;
  int cursorCount = 0;
  HCURSOR cursor = nullptr;
  std::map<std::pair<bool, int>, HCURSOR> cursorHandles;  // (own, id) -> handle
  std::map<HCURSOR, CursorShape> cursorShapes;
};

LayerState& State();
// A fresh handle number, never handed out before in this process.
std::uintptr_t NextHandle();
WindowEntry* FindEntry(HWND window);  // call with the mutex held
HWND DesktopHandle();
// Asks the system to minimise the window. It counts as minimised (IsIconic, SC_MINIMIZE) only once
// the driver reports it done (NotifyMinimised); meanwhile the window has no keyboard focus.
void MinimiseWindow(HWND window);
void RestoreWindow(HWND window);
// Minimise requests that the system has left undone for kMinimiseWait, or that input into the still
// shown window has proved refused, end as a restore ends: the keyboard goes back to the window.
void EndRefusedMinimises();
bool IsInside(HWND window, HWND ancestor);  // window is ancestor or below it; mutex held
// The top-level window that holds `window` (itself when it has no parent, as far as the table knows it);
// mutex held.
HWND TopLevelOf(HWND window);

}  // namespace platform::window_layer
