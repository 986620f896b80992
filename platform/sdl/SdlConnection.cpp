// The display connection's watch, its protocol errors, the windows another client destroyed, and the
// window's name as X clients read it. Xlib lives in this file alone,
// included last: its headers define macros (None, Bool, Status, CursorShape) that clash with the
// Windows-shaped names the layer uses.
#include "platform/sdl/SdlWindow_Local.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WindowDriver.h"

// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform::sdl {

namespace {

// Xlib calls this when a read or write on the connection fails and exits when it returns; it never
// returns.
int ConnectionBroken(Display*) {
  platform::NotifyDisplayLost();
}

// One kind of X protocol error: its code and the request that met it.
struct ErrorKind {
  int code = 0;
  int major = 0;
  int minor = 0;
  unsigned long resource = 0;  // the first error's resource
  bool told = false;
};

// The protocol errors met, kept by kind until the message pump tells them, and the X windows found gone.
// Xlib's error handler may run on any thread that uses the connection, and it runs inside Xlib: it only
// records here, under the lock, and never calls Xlib back.
struct ErrorRecord {
  std::mutex mutex;
  std::array<ErrorKind, 32> kinds;
  std::size_t kindCount = 0;
  bool overflow = false;  // an error of a kind beyond the table's room was met
  bool overflowTold = false;
  std::array<Window, 8> gone{};  // destroyed windows, the oldest dropped first
  std::size_t goneCount = 0;
  Display* display = nullptr;
  std::atomic<bool> untold{false};
  std::atomic<bool> anyGone{false};
};

ErrorRecord& Errors() {
  static ErrorRecord* record = new ErrorRecord;  // never destroyed: Xlib may report at the process's exit
  return *record;
}

// Under the record's lock.
void NoteGone(ErrorRecord& record, Window window) {
  for (std::size_t i = 0; i < record.goneCount; ++i) {
    if (record.gone[i] == window)
      return;
  }
  if (record.goneCount == record.gone.size()) {
    std::copy(record.gone.begin() + 1, record.gone.end(), record.gone.begin());
    --record.goneCount;
  }
  record.gone[record.goneCount++] = window;
  record.anyGone = true;
}

// Xlib's default handler prints the error and exits; here it is recorded and the program goes on. A
// request that names a window which is not there (BadWindow, BadDrawable) tells that it is gone.
int ProtocolError(Display* display, XErrorEvent* error) {
  ErrorRecord& record = Errors();
  std::lock_guard lock(record.mutex);
  record.display = display;
  if (error->error_code == BadWindow || error->error_code == BadDrawable)
    NoteGone(record, error->resourceid);
  for (std::size_t i = 0; i < record.kindCount; ++i) {
    const ErrorKind& kind = record.kinds[i];
    if (kind.code == error->error_code && kind.major == error->request_code &&
        kind.minor == error->minor_code)
      return 0;
  }
  if (record.kindCount == record.kinds.size()) {
    if (!record.overflow)
      record.untold = true;
    record.overflow = true;
    return 0;
  }
  record.kinds[record.kindCount++] = {error->error_code, error->request_code, error->minor_code,
                                      error->resourceid, false};
  record.untold = true;
  return 0;
}

// The name of the extension whose requests have `major` as their major opcode; empty when none has.
std::string ExtensionOf(Display* display, int major) {
  int count = 0;
  char** names = XListExtensions(display, &count);
  std::string found;
  for (int i = 0; i < count && found.empty(); ++i) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (XQueryExtension(display, names[i], &opcode, &event, &error) && opcode == major)
      found = names[i];
  }
  if (names != nullptr)
    XFreeExtensionList(names);
  return found;
}

// "BadWindow (invalid Window parameter), request 131.55 (XInputExtension), resource 0x200006".
std::string DescribeError(Display* display, const ErrorKind& kind) {
  char text[256] = {};
  XGetErrorText(display, kind.code, text, sizeof text);
  std::string request = std::to_string(kind.major);
  std::string name;
  if (kind.major < 128) {
    char core[128] = {};
    XGetErrorDatabaseText(display, "XRequest", request.c_str(), "", core, sizeof core);
    name = core;
  } else {
    request += "." + std::to_string(kind.minor);
    name = ExtensionOf(display, kind.major);
  }
  char resource[32];
  std::snprintf(resource, sizeof resource, "0x%lx", kind.resource);
  return std::string(text) + ", request " + request + (name.empty() ? "" : " (" + name + ")") +
         ", resource " + resource;
}

// The UTF-8 text in Latin-1, false when a character lies beyond it (or the text is not UTF-8).
bool ToLatin1(const char* text, std::string& out) {
  for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    if (*c < 0x80) {
      out.push_back(static_cast<char>(*c));
    } else if ((*c == 0xC2 || *c == 0xC3) && (c[1] & 0xC0) == 0x80) {
      out.push_back(static_cast<char>(((*c & 0x03) << 6) | (c[1] & 0x3F)));
      ++c;
    } else {
      return false;
    }
  }
  return true;
}

// The X connection and window behind an SDL window; false for a video driver other than X11.
bool X11Of(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

}  // namespace

void WatchDisplayConnection() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0)
    return;
  XSetIOErrorHandler(ConnectionBroken);
  XSetErrorHandler(ProtocolError);
  // The X events come through too: a window's DestroyNotify, which SDL does not report.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ForgetDisplayErrors() {
  ErrorRecord& record = Errors();
  std::lock_guard lock(record.mutex);
  record.kindCount = 0;
  record.overflow = false;
  record.overflowTold = false;
  record.goneCount = 0;
  record.untold = false;
  record.anyGone = false;
}

void NoteSystemEvent(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
    return;
  const XEvent& event = message->msg.x11.event;
  if (event.type != DestroyNotify)
    return;
  ErrorRecord& record = Errors();
  std::lock_guard lock(record.mutex);
  NoteGone(record, event.xdestroywindow.window);
}

bool NativeWindowGone(SDL_Window* window) {
  ErrorRecord& record = Errors();
  Display* display = nullptr;
  Window xwindow = 0;
  if (!record.anyGone || !X11Of(window, display, xwindow))
    return false;
  std::lock_guard lock(record.mutex);
  return std::find(record.gone.begin(), record.gone.begin() + record.goneCount, xwindow) !=
         record.gone.begin() + record.goneCount;
}

void ReportUnmapped(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow))
    return;
  // What the server sends of a window unmapped, put where SDL reads its events next.
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.serial = LastKnownRequestProcessed(display);
  event.xunmap.display = display;
  event.xunmap.event = xwindow;
  event.xunmap.window = xwindow;
  XPutBackEvent(display, &event);
}

void ReportDisplayErrors() {
  ErrorRecord& record = Errors();
  if (!record.untold.exchange(false))
    return;
  // Described outside the lock: the description asks the server, and an error in between comes back here.
  std::vector<ErrorKind> untold;
  bool overflow = false;
  Display* display = nullptr;
  {
    std::lock_guard lock(record.mutex);
    for (std::size_t i = 0; i < record.kindCount; ++i) {
      if (!record.kinds[i].told)
        untold.push_back(record.kinds[i]);
      record.kinds[i].told = true;
    }
    overflow = record.overflow && !record.overflowTold;
    record.overflowTold = record.overflow;
    display = record.display;
  }
  for (const ErrorKind& kind : untold) {
    platform::Note("X protocol error " + DescribeError(display, kind) +
                   ": ignored; further errors of this kind are not logged");
  }
  if (overflow)
    platform::Note("X protocol errors of further kinds are ignored and not logged");
}

bool WindowManagerRuns(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Of(window, display, xwindow))
    return true;
  // A window manager that follows the desktop conventions names its check window on the root.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0)
    return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                      &type, &format, &count, &after, &data);
  const bool found = read == Success && type == XA_WINDOW && format == 32 && count == 1;
  if (data != nullptr)
    XFree(data);
  return found;
}

void WriteWindowTitle(SDL_Window* window, const char* title) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (title == nullptr || !X11Of(window, display, xwindow))
    return;
  // STRING is Latin-1; a title with other characters goes as COMPOUND_TEXT, as the ICCCM asks.
  std::string latin1;
  if (ToLatin1(title, latin1)) {
    const auto* text = reinterpret_cast<const unsigned char*>(latin1.data());
    const int size = static_cast<int>(latin1.size());
    XChangeProperty(display, xwindow, XA_WM_NAME, XA_STRING, 8, PropModeReplace, text, size);
    XChangeProperty(display, xwindow, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace, text, size);
  } else {
    char* list[] = {const_cast<char*>(title)};
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &name) >= Success) {
      XSetWMName(display, xwindow, &name);
      XSetWMIconName(display, xwindow, &name);
      XFree(name.value);
    }
  }
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(title);
  const int length = static_cast<int>(std::strlen(title));
  XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  bytes, length);
  XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_ICON_NAME", False), utf8, 8,
                  PropModeReplace, bytes, length);
  XFlush(display);
}

bool PutPictureInWindow(SDL_Window* window, int width, int height, const PictureRows& fill) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (width <= 0 || height <= 0 || !X11Of(window, display, xwindow))
    return false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0 || attributes.visual == nullptr)
    return false;
  const Visual* visual = attributes.visual;
  if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
      (attributes.depth != 24 && attributes.depth != 32))
    return false;
  constexpr int kBandRows = 32;
  std::vector<std::uint32_t> band(static_cast<std::size_t>(width) * kBandRows);
  // The image only points at the band, which is never given to Xlib to free.
  XImage* image = XCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                               0, reinterpret_cast<char*>(band.data()), static_cast<unsigned>(width),
                               kBandRows, 32, width * 4);
  if (image == nullptr)
    return false;
  // The words' bytes as this machine orders them.
  const bool fits = image->bits_per_pixel == 32 &&
                    (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
  if (fits) {
    GC gc = XCreateGC(display, xwindow, 0, nullptr);
    for (int top = 0; top < height; top += kBandRows) {
      const int rows = std::min(kBandRows, height - top);
      fill(top, rows, band.data());
      XPutImage(display, xwindow, gc, image, 0, 0, 0, top, static_cast<unsigned>(width),
                static_cast<unsigned>(rows));
    }
    XFreeGC(display, gc);
    // Shown once the server has it.
    XSync(display, False);
  }
  image->data = nullptr;
  XDestroyImage(image);
  return fits;
}

}  // namespace platform::sdl
