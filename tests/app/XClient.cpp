/*
 * Drives and inspects the game's window from outside over Xlib. It finds the window through the
 * process id the game publishes, sends it synthetic keys, clicks and close requests, destroys it,
 * and reads back its size, pixels and window-manager state. Each exported call opens and closes
 * its own Connection, so no display or state is shared between calls, and they can be made in any
 * order. Calls that send requests end with XSync, so the server has handled them before the call
 * returns.
 */
#include "tests/app/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace apptest {

namespace {

// Returning 0 lets Xlib carry on after a refused request, so the call that caused it reports its
// own result.
int Ignore(Display*, XErrorEvent*) {
  return 0;
}

// A connection of its own, closed at the end of the scope. A request the server refuses (the game's window
// gone meanwhile) fails that call only: Xlib's own handler would end the test.
struct Connection {
  // The error handler is process-wide, not per display; the previous one is kept so the destructor
  // can put it back.
  Connection() : display(XOpenDisplay(nullptr)), previous(XSetErrorHandler(Ignore)) {}
  ~Connection() {
    if (display != nullptr)
      XCloseDisplay(display);
    // Restored only after closing, so errors flushed while the display closes still reach Ignore.
    XSetErrorHandler(previous);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Display* display;
  int (*previous)(Display*, XErrorEvent*);
};

// The first 32-bit value of a window's property of the given type; false when it has none.
bool ReadWord(Display* display, Window window, const char* property, Atom type, unsigned long& value) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // Asks for one item at offset 0. A property of another type comes back with no items, so found
  // is false. Xlib hands format-32 items back as longs, which is why the value is read as unsigned
  // long.
  const bool found = XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1, False,
                                        type, &actual, &format, &count, &after, &data) == Success &&
                     data != nullptr && format == 32 && count == 1;
  // On failure `value` is left as the caller set it.
  if (found)
    value = *reinterpret_cast<unsigned long*>(data);
  if (data != nullptr)
    XFree(data);
  return found;
}

unsigned long ProcessOf(Display* display, Window window) {
  unsigned long pid = 0;
  return ReadWord(display, window, "_NET_WM_PID", XA_CARDINAL, pid) ? pid : 0;
}

// A client message of `type` about `window` with `first` as its first value (the time second), sent to
// `to` for the clients that select `mask` there.
void SendMessage(Display* display, Window to, long mask, Window window, const char* type, long first) {
  // Zero-initialised, so the unused data fields go out as 0.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = CurrentTime;
  // With propagate False the event reaches only clients selecting `mask` on `to`. With NoEventMask
  // it goes to the client that created `to`.
  XSendEvent(display, to, False, mask, &event);
  XSync(display, False);
}

// A key or button event as the server would send it to the window, sent to the window.
void Send(Display* display, Window window, XEvent& event, long mask) {
  // Propagate True lets the event climb to ancestor windows when no client selects the mask on
  // this one.
  XSendEvent(display, window, True, mask, &event);
}

void Key(Display* display, Window window, KeySym symbol) {
  XEvent event{};
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.time = CurrentTime;
  event.xkey.x = 1;
  event.xkey.y = 1;
  event.xkey.same_screen = True;
  // The same keycode serves the press and the release. A keysym missing from the keyboard map
  // gives keycode 0.
  event.xkey.keycode = XKeysymToKeycode(display, symbol);
  event.xkey.type = KeyPress;
  Send(display, window, event, KeyPressMask);
  event.xkey.type = KeyRelease;
  Send(display, window, event, KeyReleaseMask);
}

}  // namespace

namespace {

// The mapped window of process `pid` among `parent`'s children, or their children (a window manager puts
// each top-level window into a frame of its own); 0 when there is none.
Window FindMappedOf(Display* display, Window parent, unsigned long pid, int depth) {
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
    return 0;
  Window found = 0;
  // All direct children are checked before any is searched. A frame with no _NET_WM_PID is thus
  // passed over, and the game's window inside it is found by the second loop.
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (ProcessOf(display, children[i]) == pid &&
        XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
      found = children[i];
  }
  for (unsigned int i = 0; i < count && found == 0 && depth > 0; ++i)
    found = FindMappedOf(display, children[i], pid, depth - 1);
  // Freed on every path once a list was returned, including after an early find.
  if (children != nullptr)
    XFree(children);
  return found;
}

}  // namespace

unsigned long FindWindowOf(pid_t pid) {
  Connection x;
  if (x.display == nullptr)
    return 0;
  // A depth of 1 covers the root's children and one level below them, which is where a window
  // manager's frame puts the game's window.
  return FindMappedOf(x.display, DefaultRootWindow(x.display), static_cast<unsigned long>(pid), 1);
}

bool DestroyWindow(unsigned long window) {
  Connection x;
  if (x.display == nullptr)
    return false;
  // XSync makes the destroy happen before the test waits for the game to end. This returns true
  // even when the window was already gone, because the error is ignored.
  XDestroyWindow(x.display, window);
  XSync(x.display, False);
  return true;
}

bool AskToClose(unsigned long window) {
  Connection x;
  if (x.display == nullptr)
    return false;
  // The message a window manager sends on a close. NoEventMask delivers it to the window's
  // creator, the game.
  SendMessage(x.display, window, NoEventMask, window, "WM_PROTOCOLS",
              static_cast<long>(XInternAtom(x.display, "WM_DELETE_WINDOW", False)));
  return true;
}

bool TypeInto(unsigned long window, const std::string& text) {
  Connection x;
  if (x.display == nullptr)
    return false;
  for (const char c : text) {
    const char name[2] = {c, '\0'};
    // Newline is sent as Return; any other character is looked up by its one-letter keysym name.
    Key(x.display, window, c == '\n' ? XK_Return : XStringToKeysym(name));
  }
  XSync(x.display, False);
  return true;
}

bool ClickIn(unsigned long window, int x, int y) {
  Connection c;
  if (c.display == nullptr)
    return false;
  // The pointer is moved to the point first so that it really is where the click says.
  XWarpPointer(c.display, 0, window, 0, 0, 0, 0, x, y);
  XSync(c.display, False);
  XEvent event{};
  event.xbutton.display = c.display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(c.display);
  event.xbutton.time = CurrentTime;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.same_screen = True;
  event.xbutton.button = Button1;
  event.xbutton.type = ButtonPress;
  Send(c.display, window, event, ButtonPressMask);
  event.xbutton.type = ButtonRelease;
  // A real release reports the button as still held in its state; the press has none.
  event.xbutton.state = Button1Mask;
  Send(c.display, window, event, ButtonReleaseMask);
  XSync(c.display, False);
  return true;
}

bool WindowSize(unsigned long window, int& width, int& height) {
  Connection x;
  XWindowAttributes attributes{};
  if (x.display == nullptr || XGetWindowAttributes(x.display, window, &attributes) == 0)
    return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

bool PixelAt(unsigned long window, int x, int y, unsigned& rgb) {
  Connection c;
  if (c.display == nullptr)
    return false;
  // A 1×1 image of the one pixel, or null when the point cannot be read.
  XImage* image = XGetImage(c.display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr)
    return false;
  // Keeps the low 24 bits, which are red, green and blue on a 24-bit TrueColor visual.
  rgb = static_cast<unsigned>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return true;
}

bool WindowManagerRunning() {
  Connection x;
  unsigned long check = 0;
  // A window manager that follows the extended hints sets this on the root, so its presence
  // answers the question.
  return x.display != nullptr &&
         ReadWord(x.display, DefaultRootWindow(x.display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, check);
}

bool IsIconic(unsigned long window) {
  Connection x;
  unsigned long state = 0;
  return x.display != nullptr &&
         ReadWord(x.display, window, "WM_STATE", XInternAtom(x.display, "WM_STATE", False), state) &&
         state == IconicState;
}

// Sent to the root with the redirect and notify masks so the window manager receives it. The first
// value, 2, marks the request as coming from a pager.
bool Activate(unsigned long window) {
  Connection x;
  if (x.display == nullptr)
    return false;
  // As a task bar asks (the request's source: a pager).
  SendMessage(x.display, DefaultRootWindow(x.display), SubstructureRedirectMask | SubstructureNotifyMask,
              window, "_NET_ACTIVE_WINDOW", 2);
  return true;
}

bool IsOnScreen(unsigned long window) {
  Connection x;
  // IsViewable needs the window and all its ancestors mapped, so a minimised window is not on
  // screen.
  XWindowAttributes attributes{};
  return x.display != nullptr && XGetWindowAttributes(x.display, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

bool IsFullScreen(unsigned long window) {
  Connection x;
  if (x.display == nullptr)
    return false;
  const Atom fullScreen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // Reads up to 64 atoms, and the window counts as full screen when any of them is the full-screen
  // state.
  if (XGetWindowProperty(x.display, window, XInternAtom(x.display, "_NET_WM_STATE", False), 0, 64, False,
                         XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const auto* states = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i)
      found = states[i] == fullScreen;
  }
  if (data != nullptr)
    XFree(data);
  return found;
}

bool CoversScreen(unsigned long window) {
  Connection x;
  XWindowAttributes attributes{};
  if (x.display == nullptr || XGetWindowAttributes(x.display, window, &attributes) == 0)
    return false;
  int left = 0;
  int top = 0;
  Window child = 0;
  // The origin is translated into root coordinates because the attributes' position is relative to
  // the parent, a frame under a window manager. For example, a 1920×1080 window at root 0,0 on a
  // 1920×1080 screen covers it.
  if (XTranslateCoordinates(x.display, window, attributes.root, 0, 0, &left, &top, &child) == 0)
    return false;
  return left == 0 && top == 0 && attributes.width == WidthOfScreen(attributes.screen) &&
         attributes.height == HeightOfScreen(attributes.screen);
}

}  // namespace apptest
