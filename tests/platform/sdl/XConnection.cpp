/*
 * Reaches the X11 display connection and window behind an SDL window, so tests can read and
 * disturb them as the X server sees them. Each public function first builds an XWindowOf, which
 * gets the display and window from SDL_GetWindowWMInfo and syncs the connection. When the window
 * is not on X, the function returns -1, an empty value or false. Reads and refused requests go
 * over the SDL window's own connection. FromAnotherClient opens a second connection to the same
 * display, so a destroy, map or unmap arrives as if from a separate program.
 */
#include "XConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sdltest {

namespace {

// The window's X connection and window, with what was asked of the connection done; null when the
// window is not on an X display.
struct XWindowOf {
  explicit XWindowOf(SDL_Window* sdl) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs info.version filled with the compiled SDL version before the call.
    SDL_VERSION(&info.version);
    if (sdl == nullptr || SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
      return;
    display = info.info.x11.display;
    window = info.info.x11.window;
    // XSync sends every buffered request and waits until the server has handled them, so later
    // reads see the effect of the test's earlier calls.
    XSync(display, False);
  }
  explicit operator bool() const { return display != nullptr; }

  Display* display = nullptr;
  Window window = 0;
};

}  // namespace

int XConnectionSocket(SDL_Window* window) {
  const XWindowOf x(window);
  return x ? ConnectionNumber(x.display) : -1;
}

XTextValue ReadXProperty(SDL_Window* window, const char* property) {
  XTextValue value;
  const XWindowOf x(window);
  if (!x)
    return value;
  Display* display = x.display;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Reads up to 1024 32-bit units of the property and leaves the property in place; a type of 0
  // means the property is absent, and the value stays empty.
  if (XGetWindowProperty(display, x.window, XInternAtom(display, property, False), 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      type != 0) {
    if (char* name = XGetAtomName(display, type)) {
      value.type = name;
      XFree(name);
    }
    // Only 8-bit data is copied, and with that format count is the number of bytes.
    if (data != nullptr && format == 8)
      value.bytes.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr)
    XFree(data);
  return value;
}

XPicture ReadXWindow(SDL_Window* window) {
  XPicture picture;
  const XWindowOf x(window);
  XWindowAttributes attributes{};
  if (!x || XGetWindowAttributes(x.display, x.window, &attributes) == 0)
    return picture;
  XImage* image = XGetImage(x.display, x.window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  // Pixels are row-major, at index y * width + x; a 640x480 window gives 307200 words.
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      picture.pixels[static_cast<std::size_t>(y) * picture.width + x] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
  }
  XDestroyImage(image);
  return picture;
}

bool MakeRefusedRequests(SDL_Window* window, int times) {
  const XWindowOf x(window);
  if (!x)
    return false;
  // An identifier of the connection's own range that nothing was made with.
  const XID unmade = XAllocID(x.display);
  for (int i = 0; i < times; ++i) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x.display, unmade, &attributes);
    if (char* name = XGetAtomName(x.display, static_cast<Atom>(0x7FFFFFF0)))
      XFree(name);
  }
  // Xlib buffers requests; XSync sends them and waits, so the server's refusals come back to the
  // connection's error handler before this returns.
  XSync(x.display, False);
  return true;
}

namespace {

// Runs `act` on the window's X window from a connection of its own, as another program would.
template <class Act>
bool FromAnotherClient(SDL_Window* window, Act act) {
  const XWindowOf x(window);
  if (!x)
    return false;
  // DisplayString is the name the SDL connection was opened with, so the second connection reaches
  // the same server.
  Display* other = XOpenDisplay(DisplayString(x.display));
  if (other == nullptr)
    return false;
  act(other, x.window);
  // Syncing before closing ensures the server has carried out the request made on the second
  // connection.
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

}  // namespace

bool DestroyFromAnotherClient(SDL_Window* window) {
  return FromAnotherClient(window, [](Display* other, Window target) { XDestroyWindow(other, target); });
}

bool MapFromAnotherClient(SDL_Window* window, bool mapped) {
  return FromAnotherClient(window, [mapped](Display* other, Window target) {
    if (mapped) {
      XMapWindow(other, target);
    } else {
      XUnmapWindow(other, target);
    }
  });
}

}  // namespace sdltest
