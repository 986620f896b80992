// The SDL window driver and the message pump's translation of SDL events.
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/sdl/SdlPresentation.h"
#include "platform/sdl/SdlStopSignals.h"
#include "platform/sdl/SdlWindow_Local.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinDialog.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinResources.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinWindow.h"
#include "platform/win32/WindowDriver.h"

namespace platform::sdl {

namespace {

SDL_SystemCursor SystemCursor(int id) {
  switch (id) {
    case 32513:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514:
      return SDL_SYSTEM_CURSOR_WAIT;
    case 32515:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 32646:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case 32648:
      return SDL_SYSTEM_CURSOR_NO;
    case 32649:
      return SDL_SYSTEM_CURSOR_HAND;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

SDL_Surface* SurfaceOf(const ResourceImage& image, std::vector<std::uint32_t>& pixels) {
  pixels = ResourcePixels(image);
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), image.width, image.height, 32, image.width * 4,
                                            SDL_PIXELFORMAT_ARGB8888);
}

std::vector<EventListener>& Listeners() {
  static std::vector<EventListener> listeners;
  return listeners;
}

class SdlWindowDriver;
SdlWindowDriver* g_driver = nullptr;  // the installed driver, for WindowFromHandle

class SdlWindowDriver final : public WindowDriver {
 public:
  SdlWindowDriver() {
    g_driver = this;
    ForgetDisplayErrors();
  }

  ~SdlWindowDriver() override {
    if (g_driver == this)
      g_driver = nullptr;
    for (auto& [handle, window] : windows_)
      DestroySdlWindow(window);
    for (auto& [key, cursor] : cursors_)
      SDL_FreeCursor(cursor);
    // SDL's video stays up for the rest of the process: quitting it unloads the X libraries, which keep
    // a few allocations of their own that then show as leaks, and the next driver would start it again.
  }

  SDL_Window* Find(HWND window) {
    // A child draws into its top-level ancestor's window.
    for (int depth = 0; window && depth < 64; ++depth) {
      auto it = windows_.find(window);
      if (it != windows_.end())
        return it->second;
      window = GetParent(window);
    }
    return nullptr;
  }

  bool CreateNativeWindow(const WindowRecord& record) override {
    if (record.parent)
      return true;
    if (!StartVideo())
      return false;
    Uint32 flags = SDL_WINDOW_OPENGL | (record.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!(record.style & WS_CAPTION))
      flags |= SDL_WINDOW_BORDERLESS;
    if (record.minimised)
      flags |= SDL_WINDOW_MINIMIZED;
    int width = std::max(1, static_cast<int>(record.rect.right - record.rect.left));
    int height = std::max(1, static_cast<int>(record.rect.bottom - record.rect.top));
    // The window's own framebuffer in the device's target format (8-bit channels with alpha, 24-bit depth,
    // 8-bit stencil), so that the display driver can draw straight into it; a system without such a
    // framebuffer gets its default one, and the driver then draws off-screen and copies.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window =
        SDL_CreateWindow(record.title.c_str(), record.rect.left, record.rect.top, width, height, flags);
    if (!window) {
      SDL_GL_ResetAttributes();
      window =
          SDL_CreateWindow(record.title.c_str(), record.rect.left, record.rect.top, width, height, flags);
    }
    if (!window) {
      std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
      return false;
    }
    WriteWindowTitle(window, record.title.c_str());
    if (const ResourceImage* icon = FindIconImage(record.iconId)) {
      std::vector<std::uint32_t> pixels;
      if (SDL_Surface* surface = SurfaceOf(*icon, pixels)) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
      }
    }
    SDL_SetWindowAlwaysOnTop(window, record.topmost ? SDL_TRUE : SDL_FALSE);
    windows_[record.handle] = window;
    origins_[record.handle] = {record.rect.left, record.rect.top};
    byId_[SDL_GetWindowID(window)] = record.handle;
    WatchDisplayConnection();
    SDL_StartTextInput();
    ApplyCursor();
    return true;
  }

  void DestroyNativeWindow(HWND handle) override {
    auto it = windows_.find(handle);
    if (it == windows_.end())
      return;
    byId_.erase(SDL_GetWindowID(it->second));
    DestroySdlWindow(it->second);
    windows_.erase(it);
    origins_.erase(handle);
    gone_.erase(handle);
    leftFullScreen_.erase(handle);
  }

  void UpdateNativeWindow(const WindowRecord& record) override {
    auto it = windows_.find(record.handle);
    if (it == windows_.end() || NativeWindowGone(it->second))
      return;
    SDL_Window* window = it->second;
    origins_[record.handle] = {record.rect.left, record.rect.top};
    if (record.title != SDL_GetWindowTitle(window)) {
      SDL_SetWindowTitle(window, record.title.c_str());
      WriteWindowTitle(window, record.title.c_str());
    }
    // A window the display keeps over the desktop keeps its frame, size and place.
    if (SDL_GetWindowData(window, kCoversDesktopKey) == nullptr) {
      SDL_SetWindowBordered(window, (record.style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
      int x, y, w, h;
      SDL_GetWindowPosition(window, &x, &y);
      SDL_GetWindowSize(window, &w, &h);
      int width = std::max(1, static_cast<int>(record.rect.right - record.rect.left));
      int height = std::max(1, static_cast<int>(record.rect.bottom - record.rect.top));
      if (w != width || h != height)
        SDL_SetWindowSize(window, width, height);
      if (x != record.rect.left || y != record.rect.top)
        SDL_SetWindowPosition(window, record.rect.left, record.rect.top);
    }
    SDL_SetWindowAlwaysOnTop(window, record.topmost ? SDL_TRUE : SDL_FALSE);
    bool shown = (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
    if (record.visible && !shown)
      SDL_ShowWindow(window);
    if (!record.visible && shown)
      SDL_HideWindow(window);
  }

  // SDL's X11 driver takes a full-screen window out of full screen before it asks the window manager to
  // iconify it, and brings full screen back only when the window is restored. A window manager that does
  // not iconify the window never restores it, so the window is made full screen again once the layer has
  // given up on the minimise (BringBackFullScreen). Other drivers minimise a full-screen window as it is.
  void MinimiseNativeWindow(HWND handle) override {
    SDL_Window* window = Find(handle);
    if (!window || NativeWindowGone(window))
      return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 && driver != nullptr &&
        std::strcmp(driver, "x11") == 0)
      leftFullScreen_.insert(handle);
    SDL_MinimizeWindow(window);
  }

  void RestoreNativeWindow(HWND handle) override {
    if (SDL_Window* window = Find(handle); window && !NativeWindowGone(window))
      SDL_RestoreWindow(window);
  }

  void RaiseNativeWindow(HWND handle) override {
    if (SDL_Window* window = Find(handle); window && !NativeWindowGone(window))
      SDL_RaiseWindow(window);
  }

  void PumpEvents() override {
    if (TakeStopRequest(!windows_.empty()))
      NotifyQuitRequest();
    if (!SDL_WasInit(SDL_INIT_EVENTS))
      return;
    // Minimises that ended since the last pump (waited for too long, or withdrawn), then those that the
    // events end (the user's input in the still shown window).
    BringBackFullScreen();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      for (EventListener listener : Listeners())
        listener(event);
      Translate(event);
    }
    BringBackFullScreen();
    ReportDisplayErrors();
    CloseGoneWindows();
  }

  RECT DesktopRect() override {
    SDL_DisplayMode mode;
    if (StartVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0)
      return {0, 0, mode.w, mode.h};
    return {0, 0, 1024, 768};
  }

  bool IsKeyDown(int vk) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
      return false;
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    switch (vk) {
      case VK_LBUTTON:
        return buttons & SDL_BUTTON(SDL_BUTTON_LEFT);
      case VK_RBUTTON:
        return buttons & SDL_BUTTON(SDL_BUTTON_RIGHT);
      case VK_MBUTTON:
        return buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE);
      default:
        break;
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    auto down = [keys](SDL_Scancode code) { return keys[code] != 0; };
    switch (vk) {
      case VK_LSHIFT:
        return down(SDL_SCANCODE_LSHIFT);
      case VK_RSHIFT:
        return down(SDL_SCANCODE_RSHIFT);
      case VK_LCONTROL:
        return down(SDL_SCANCODE_LCTRL);
      case VK_RCONTROL:
        return down(SDL_SCANCODE_RCTRL);
      case VK_LMENU:
        return down(SDL_SCANCODE_LALT);
      case VK_RMENU:
        return down(SDL_SCANCODE_RALT);
      default:
        break;
    }
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
      if (keys[code] && VirtualKeyFromScancode(code) == vk)
        return true;
    }
    return false;
  }

  // Over a full-screen window that scales its back buffer to the desktop, the cursor is reported in
  // the back buffer's pixels placed at the window's own origin, as a real change of display mode would.
  //
  // While the pointer is over one of the program's windows its place is SDL's record of the pointer in
  // that window, which every motion event keeps up to date: relative or absolute, with or without a
  // button, after another program's grab or a change of focus. SDL's desktop-wide state is refreshed
  // only by raw device events, which an absolute pointer (a tablet, a remote desktop, a virtual machine,
  // a warp) need not send, so it is read only while the pointer is over none of them.
  POINT CursorPos() override {
    int x = 0, y = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
      return {x, y};
    const Presented p = FindPresented();
    if (SDL_Window* over = SDL_GetMouseFocus(); over != nullptr) {
      auto id = byId_.find(SDL_GetWindowID(over));
      if (id != byId_.end()) {
        SDL_GetMouseState(&x, &y);
        if (over == p.window) {
          WindowToSource(p.area, p.size.width, p.size.height, x, y);
          return {p.origin.x + x, p.origin.y + y};
        }
        auto origin = origins_.find(id->second);
        const POINT at = origin != origins_.end() ? origin->second : POINT{0, 0};
        return {at.x + x, at.y + y};
      }
    }
    SDL_GetGlobalMouseState(&x, &y);
    if (p.window != nullptr) {
      int left = 0, top = 0;
      SDL_GetWindowPosition(p.window, &left, &top);
      x -= left;
      y -= top;
      WindowToSource(p.area, p.size.width, p.size.height, x, y);
      return {p.origin.x + x, p.origin.y + y};
    }
    return {x, y};
  }

  void SetCursorPos(POINT screen) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
      return;
    if (const Presented p = FindPresented(); p.window != nullptr) {
      int x = screen.x - p.origin.x;
      int y = screen.y - p.origin.y;
      SourceToWindow(p.area, p.size.width, p.size.height, x, y);
      SDL_WarpMouseInWindow(p.window, x, y);
      return;
    }
    SDL_WarpMouseGlobal(screen.x, screen.y);
  }

  void ShowCursor(bool visible) override {
    cursorVisible_ = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }

  void SetCursorShape(const CursorShape& shape) override {
    shape_ = shape;
    ApplyCursor();
  }

  bool RestoreDisplayMode() override {
    for (auto& [handle, window] : windows_) {
      if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) && !NativeWindowGone(window))
        SDL_SetWindowFullscreen(window, 0);
    }
    return true;
  }

  int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & 0xF0) == MB_ICONERROR)
      flags = SDL_MESSAGEBOX_ERROR;
    if ((type & 0xF0) == MB_ICONWARNING)
      flags = SDL_MESSAGEBOX_WARNING;
    // An error is written to stderr as well: the box may go unseen, and a terminal shows what ended
    // the program.
    const bool error = flags == SDL_MESSAGEBOX_ERROR;
    if (error)
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    if ((!StartVideo() || !ShowBoxInChild(flags, caption.c_str(), text.c_str(), Find(owner))) && !error) {
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    UINT buttons = type & 0xF;
    if (buttons == MB_YESNO)
      return IDYES;
    return IDOK;
  }

 private:
  // SDL hides a window before it destroys it, and it waits for the unmap of a window it takes for shown.
  // A window another program destroyed is never unmapped again, and the server answers no question
  // about it (SDL may have read a failed answer as shown), so SDL is told of an unmap first. Were SDL to
  // take it for shown all the same, it is left to SDL as it is: the process ends soon after such a
  // window is closed.
  static void DestroySdlWindow(SDL_Window* window) {
    if (NativeWindowGone(window)) {
      ReportUnmapped(window);
      SDL_PumpEvents();
      if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0)
        return;
    }
    SDL_DestroyWindow(window);
  }

  bool StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
      return true;
    if (videoFailed_)
      return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
      videoFailed_ = true;
      return false;
    }
    return true;
  }

  void ApplyCursor() {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
      return;
    auto key = std::make_pair(shape_.own, shape_.id);
    SDL_Cursor*& cursor = cursors_[key];
    if (!cursor) {
      const ResourceImage* image = shape_.own ? FindCursorImage(shape_.id) : nullptr;
      if (image) {
        std::vector<std::uint32_t> pixels;
        if (SDL_Surface* surface = SurfaceOf(*image, pixels)) {
          cursor = SDL_CreateColorCursor(surface, image->hotX, image->hotY);
          SDL_FreeSurface(surface);
        }
      }
      if (!cursor)
        cursor = SDL_CreateSystemCursor(shape_.own ? SDL_SYSTEM_CURSOR_ARROW : SystemCursor(shape_.id));
    }
    if (cursor)
      SDL_SetCursor(cursor);
    SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
  }

  HWND HandleOf(Uint32 windowId) {
    auto it = byId_.find(windowId);
    return it == byId_.end() ? nullptr : it->second;
  }

  // Key messages go to the window with the keyboard focus, as on Windows.
  HWND KeyTarget(Uint32 windowId) {
    HWND focus = GetFocus();
    return focus ? focus : HandleOf(windowId);
  }

  // A full-screen window whose minimise has ended without the system carrying it out is full screen
  // again, unless the program has taken it out of full screen meanwhile. One the system minimised gets
  // full screen back from SDL when it is restored.
  void BringBackFullScreen() {
    for (auto it = leftFullScreen_.begin(); it != leftFullScreen_.end();) {
      const HWND handle = *it;
      if (IsMinimiseAsked(handle)) {
        ++it;
        continue;
      }
      it = leftFullScreen_.erase(it);
      auto found = windows_.find(handle);
      if (found == windows_.end() || NativeWindowGone(found->second))
        continue;
      SDL_Window* window = found->second;
      const Uint32 flags = SDL_GetWindowFlags(window);
      if ((flags & SDL_WINDOW_FULLSCREEN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0)
        continue;
      // SDL still counts the window full screen and would not ask for it again.
      const Uint32 mode = flags & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window, 0);
      SDL_SetWindowFullscreen(window, mode);
    }
  }

  // A window another program destroyed is closed as the window manager closes it, once: the program
  // ends as it does on a close, and its last calls on the window are refused harmlessly.
  void CloseGoneWindows() {
    for (const auto& [handle, window] : windows_) {
      if (gone_.count(handle) != 0 || !NativeWindowGone(window))
        continue;
      gone_.insert(handle);
      platform::Note("The window was destroyed by another program: it is closed");
      PostMessageA(handle, WM_CLOSE, 0, 0);
    }
  }

  void Translate(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        NotifyQuitRequest();
        break;
      case SDL_SYSWMEVENT:
        NoteSystemEvent(event.syswm.msg);
        break;
      case SDL_WINDOWEVENT: {
        HWND window = HandleOf(event.window.windowID);
        if (!window)
          break;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            NotifyMinimised(window, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            NotifyMinimised(window, false);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            NotifyFocusGained(window);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            NotifyFocusLost(window);
            break;
          case SDL_WINDOWEVENT_MOVED:
            NotifyMoved(window, event.window.data1, event.window.data2);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            NotifyResized(window, event.window.data1, event.window.data2);
            break;
          default:
            break;
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (HWND window = HandleOf(event.button.windowID))
          NotifyInput(window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (event.type == SDL_KEYDOWN && !event.key.repeat) {
          if (HWND shown = HandleOf(event.key.windowID))
            NotifyInput(shown);
        }
        HWND window = KeyTarget(event.key.windowID);
        int vk = VirtualKeyFromScancode(event.key.keysym.scancode);
        if (!window || !vk)
          break;
        bool up = event.type == SDL_KEYUP;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        bool system = alt || vk == 0x79;  // F10
        LPARAM lParam = 1 | (static_cast<LPARAM>(event.key.keysym.scancode & 0xFF) << 16);
        if (alt)
          lParam |= KF_ALTDOWN_BIT;
        if (event.key.repeat || up)
          lParam |= LPARAM{1} << 30;
        if (up)
          lParam |= LPARAM{1} << 31;
        UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
        PostMessageA(window, message, static_cast<WPARAM>(vk), lParam);
        int control = up || system || (event.key.keysym.mod & KMOD_CTRL) ? 0 : ControlCharacter(vk);
        if (control)
          PostMessageA(window, WM_CHAR, static_cast<WPARAM>(control), lParam);
        break;
      }
      case SDL_TEXTINPUT: {
        HWND window = KeyTarget(event.text.windowID);
        if (!window)
          break;
        for (char16_t unit : Utf16(event.text.text))
          PostMessageA(window, WM_CHAR, static_cast<WPARAM>(unit), 1);
        break;
      }
      default:
        break;
    }
  }

  struct Presented {
    SDL_Window* window = nullptr;
    POINT origin{0, 0};
    PresentedSize size;
    PresentedArea area;
  };

  // The window, if any, whose back buffer the display scales to a larger window (full screen).
  Presented FindPresented() const {
    for (const auto& [handle, window] : windows_) {
      const PresentedSize size = DecodePresentedSize(SDL_GetWindowData(window, kPresentedSizeKey));
      if (size.width <= 0 || size.height <= 0)
        continue;
      int w = 0, h = 0;
      SDL_GetWindowSize(window, &w, &h);
      auto origin = origins_.find(handle);
      return {window, origin != origins_.end() ? origin->second : POINT{0, 0}, size,
              FitArea(size.width, size.height, w, h)};
    }
    return {};
  }

  std::map<HWND, SDL_Window*> windows_;  // owned
  std::map<HWND, POINT> origins_;        // each window's place as the program set it
  std::map<Uint32, HWND> byId_;
  std::set<HWND> gone_;            // windows another program destroyed, closed already
  std::set<HWND> leftFullScreen_;  // full-screen windows SDL took out of full screen to minimise them
  std::map<std::pair<bool, int>, SDL_Cursor*> cursors_;  // owned
  CursorShape shape_;
  bool cursorVisible_ = true;
  bool videoFailed_ = false;
};

}  // namespace

void InstallWindowDriver() {
  platform::InstallWindowDriver(std::make_unique<SdlWindowDriver>());
}

SDL_Window* WindowFromHandle(HWND window) {
  return g_driver ? g_driver->Find(window) : nullptr;
}

void AddEventListener(EventListener listener) {
  auto& listeners = Listeners();
  if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
    listeners.push_back(listener);
  }
}

void RemoveEventListener(EventListener listener) {
  std::erase(Listeners(), listener);
}

}  // namespace platform::sdl
