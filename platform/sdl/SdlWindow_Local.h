#pragma once
// Shared by the SDL window driver's files only.

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform::sdl {

// Once SDL's video has started: a broken connection to the display ends the program at once through
// platform::NotifyDisplayLost instead of through the system library's exit(), whose teardown would
// talk to the dead connection. A protocol error (a request the server refused) does not end the
// program: it is recorded for ReportDisplayErrors, and SDL passes on the system's own events
// (SDL_SYSWMEVENT) for NoteSystemEvent. Nothing for a video driver that has no such connection to watch.
void WatchDisplayConnection();

// Tells each kind of protocol error (its code and request) met since the last call once, through
// platform::Note: an error that recurs every frame gives one line. Main thread.
void ReportDisplayErrors();

// Forgets the errors met and told and the windows found gone, for a window driver that starts afresh.
void ForgetDisplayErrors();

// Takes in one of the system's events (an SDL_SYSWMEVENT's message): a window's destruction is noted.
void NoteSystemEvent(const SDL_SysWMmsg* message);

// Whether `window`'s system window is gone: another client destroyed it (its destruction was reported,
// or a request on it was refused because it no longer exists). False for a video driver other than X11.
bool NativeWindowGone(SDL_Window* window);

// Has SDL hear, at its next reading of events, that `window`'s system window is unmapped, as the server
// tells of a window it unmaps. Nothing for a video driver other than X11.
void ReportUnmapped(SDL_Window* window);

// Whether a window manager looks after `window`'s screen. Without one, SDL's full-screen request is
// never answered and SDL waits for the answer a tenth of a second each time. True for a video
// driver other than X11, where SDL is left to decide.
bool WindowManagerRuns(SDL_Window* window);

// Writes `title` (UTF-8) as `window`'s name in the types every X client reads: WM_NAME and
// WM_ICON_NAME as STRING (COMPOUND_TEXT when a character lies beyond Latin-1), _NET_WM_NAME and
// _NET_WM_ICON_NAME as UTF8_STRING. SDL writes WM_NAME in a type named after the process's locale, which
// tools and older window managers do not read. Nothing for a video driver other than X11.
void WriteWindowTitle(SDL_Window* window, const char* title);

// Puts a picture of the window's size in pixels straight into the window through the X server, without
// OpenGL. `fill` writes `rows` rows of it from row `top` (counted from the window's top) into `out`, as
// 0x00RRGGBB words; the picture is sent in bands of a few rows, so no buffer of the whole picture is
// made. It stays until something draws over it. False, before anything is filled, for a video driver
// other than X11 and for a window whose visual does not take such pixels.
using PictureRows = std::function<void(int top, int rows, std::uint32_t* out)>;
bool PutPictureInWindow(SDL_Window* window, int width, int height, const PictureRows& fill);

// SdlWindow_Box.cpp:
// Shows SDL's box from a child process in a process group of its own and waits for it. SDL's X11 box
// runs in a further process of its own, which neither a signal to the program nor the program's end
// would reach: here a stop signal (SIGTERM, SIGINT, SIGHUP) sent to the program ends the box's group
// and then the program, and the program's death, even by SIGKILL, ends the group (the child is told of
// it by the kernel). False when the box could not be shown.
bool ShowBoxInChild(std::uint32_t flags, const char* caption, const char* text, SDL_Window* owner);

// SdlWindow_Keys.cpp:
// Keys that type a control character on Windows; SDL reports no text for them.
int ControlCharacter(int vk);
// The UTF-16 units of UTF-8 text; a malformed sequence is left out.
std::u16string Utf16(const char* text);

}  // namespace platform::sdl
