#pragma once
// Another X client's view of the game's window: found by the process that made it, then closed,
// destroyed or typed into as a window manager, another program or the keyboard would. Kept apart because
// Xlib's headers define macros (None, Bool, Status) that clash with the test framework's names.

#include <sys/types.h>

#include <string>

namespace apptest {

// The mapped top-level window that process `pid` made (its _NET_WM_PID), on the display of DISPLAY, also
// inside a window manager's frame; 0 when there is none (yet).
unsigned long FindWindowOf(pid_t pid);

// Each from a connection of this process's own, and false when the display cannot be opened.
// Destroys the window, as another program may.
bool DestroyWindow(unsigned long window);
// Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
bool AskToClose(unsigned long window);
// Presses and releases the keys that type `text` (lower-case letters and digits; '\n' is Return) in
// the window.
bool TypeInto(unsigned long window, const std::string& text);
// Moves the pointer to (x, y) in the window and clicks the left button there.
bool ClickIn(unsigned long window, int x, int y);

// The window's size in pixels; false when it cannot be read.
bool WindowSize(unsigned long window, int& width, int& height);
// The colour the window shows at (x, y) as 0xRRGGBB; false when it cannot be read.
bool PixelAt(unsigned long window, int x, int y, unsigned& rgb);

// Whether a window manager runs on the display (it has named its check window on the root).
bool WindowManagerRunning();
// Whether the window manager holds the window iconic (its WM_STATE).
bool IsIconic(unsigned long window);
// Asks the window manager to bring the window back and give it the keyboard, as a task bar does.
bool Activate(unsigned long window);
// Whether the window is mapped and all its ancestors are.
bool IsOnScreen(unsigned long window);
// Whether the window manager holds the window full screen (_NET_WM_STATE_FULLSCREEN in its
// _NET_WM_STATE).
bool IsFullScreen(unsigned long window);
// Whether the window covers its screen exactly: placed at the screen's top-left corner, the screen's size.
bool CoversScreen(unsigned long window);

}  // namespace apptest
