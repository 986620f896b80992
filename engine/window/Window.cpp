/*
 * Creates and runs the engine's one Win32 window. The constructor registers a class whose
 * procedure forwards each message, through a file-wide pointer, to this object's WindowProc. It
 * then builds either a top-level window placed by ModeRect or a child that fills its host.
 * WindowProc turns close requests and system commands into console commands or configuration
 * changes, and it queues keys and characters for the frame. Update, called each frame, handles
 * minimising on focus loss, Alt+Enter and a host that has gone. Update and WindowProc share the
 * minimised_ and minimisePending_ flags across frames, and SetMode reuses ModeRect to restyle the
 * window later.
 */
#include "engine/window/Window.h"

#include <algorithm>

#include "engine/config/Config.h"
#include "engine/core/MessageManager.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinWindow.h"

namespace CorvantisEngine {

namespace {

// The one window the class procedure serves.
Window* g_currentWindow = nullptr;

// Each message of the class arrives here; before the constructor sets the pointer, or after the
// destructor clears it, the default procedure handles it.
LRESULT CALLBACK ForwardingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_currentWindow)
    return g_currentWindow->WindowProc(window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

constexpr DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kWindowedExStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;

bool KeyDown(int virtualKey) {
  // Tests the top bits of the result, where the held-down bit is, and ignores the low bit that
  // means pressed since the last call.
  return (GetAsyncKeyState(virtualKey) & 0xF000) != 0;
}

// Centres a size in a desktop size. Signed, and clamped at 0: a window larger than the desktop keeps its
// top-left corner on the screen.
std::int32_t Centred(std::uint32_t desktop, std::uint32_t size) {
  // Example: desktop 1920 and size 800 give 560; desktop 800 and size 1024 give -112, which is
  // clamped to 0. The 64-bit subtraction keeps the unsigned values from wrapping.
  return std::max<std::int64_t>(0, (static_cast<std::int64_t>(desktop) - size) / 2);
}

}  // namespace

Window::Window(MessageManager* log, Config* config, const std::string& title, HWND hostWindow,
               std::uint32_t iconId, bool minimiseOnFocusLoss, std::uint32_t width, std::uint32_t height,
               bool fullScreen, bool centre, const POINT* position)
    : log_(log),
      config_(config),
      minimiseOnFocusLoss_(minimiseOnFocusLoss ? 1 : 0),
      centre_(centre ? 1 : 0),
      x_(position ? position->x : 0),
      y_(position ? position->y : 0),
      width_(width),
      height_(height),
      fullScreen_(fullScreen ? 1 : 0),
      hostWindow_(hostWindow) {
  log_->Message(" ");
  log_->Message("Window creation:");
  // Set before CreateWindowExA, because the window gets messages during its creation and
  // ForwardingProc must already reach this object.
  g_currentWindow = this;

  instance_ = GetModuleHandleA(nullptr);
  cursor_ = LoadCursorA(nullptr, IDC_ARROW);

  log_->Message("...Registering the window class...");
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ForwardingProc;
  wc.hInstance = instance_;
  wc.hIcon = iconId == 0 ? LoadIconA(nullptr, IDI_APPLICATION)
                         : LoadIconA(instance_, MAKEINTRESOURCEA(static_cast<WORD>(iconId)));
  wc.hCursor = cursor_;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  // FailCreation never returns, so nothing below runs after a failure.
  if (!RegisterClassA(&wc))
    FailCreation("Failed to register the window class");
  classRegistered_ = true;

  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect{};
  if (hostWindow_) {
    // An embedded window is never full screen: it is a child at the host's origin, as large as the
    // host's outer rectangle.
    fullScreen_ = 0;
    exStyle = WS_EX_TOOLWINDOW;
    style = WS_CHILD;
    RECT host{};
    GetWindowRect(hostWindow_, &host);
    width_ = static_cast<std::uint32_t>(std::max<LONG>(0, host.right - host.left));
    height_ = static_cast<std::uint32_t>(std::max<LONG>(0, host.bottom - host.top));
    rect = {0, 0, static_cast<LONG>(width_), static_cast<LONG>(height_)};
  } else {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    rect = ModeRect(static_cast<std::uint32_t>(std::max<LONG>(0, desktop.right)),
                    static_cast<std::uint32_t>(std::max<LONG>(0, desktop.bottom)), style, exStyle);
  }
  // Grows the rectangle by the frame of the chosen style so the client area stays width_ by
  // height_; a window at 560,240 with a caption ends up starting left of and above that point.
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);

  window_ = CreateWindowExA(exStyle, kClassName, title.c_str(), style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, hostWindow_,
                            nullptr, instance_, nullptr);
  if (!window_)
    FailCreation("Failed to create window");
  SetWindowPos(window_, fullScreen_ ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

  log_->Message("...Creating a device context...");
  deviceContext_ = GetDC(window_);
  if (!deviceContext_)
    FailCreation("Failed to create a device context");

  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  if (!hostWindow_)
    SetFocus(window_);
  if (fullScreen_ && !hostWindow_)
    ApplyGamma();

  if (hostWindow_) {
    // Up to 64 ancestors, nearest first, so HasFocus can also accept the focus on the host or any
    // of them.
    for (HWND parent = GetParent(window_); parent && hostChain_.size() < 64; parent = GetParent(parent)) {
      hostChain_.push_back(parent);
    }
  }
}

Window::~Window() {
  log_->Message("\nWindow destroying:");
  log_->Message("...Releasing device context...");
  // The device context is released before its window is destroyed, and the class is unregistered
  // only after that, because a class that still has windows cannot be unregistered.
  if (deviceContext_)
    ReleaseDC(window_, deviceContext_);
  log_->Message("...Releasing window...");
  if (window_)
    DestroyWindow(window_);
  log_->Message("...Unregistering class...");
  if (classRegistered_)
    UnregisterClassA(kClassName, instance_);
  if (g_currentWindow == this)
    g_currentWindow = nullptr;
}

void Window::FailCreation(const std::string& text) {
  // Undoes only what exists; getting the device context is the last step, so a failure never
  // leaves one to release.
  if (window_)
    DestroyWindow(window_);
  window_ = nullptr;
  if (classRegistered_)
    UnregisterClassA(kClassName, instance_);
  classRegistered_ = false;
  if (g_currentWindow == this)
    g_currentWindow = nullptr;
  log_->Abort(text);
}

RECT Window::ModeRect(std::uint32_t desktopWidth, std::uint32_t desktopHeight, DWORD& style,
                      DWORD& exStyle) const {
  std::int32_t x = 0;
  std::int32_t y = 0;
  // Full screen is a borderless popup at (0, 0) with the mode's size; windowed gets the caption
  // style and is either centred or put at the stored position.
  if (fullScreen_) {
    exStyle = WS_EX_APPWINDOW;
    style = WS_POPUP;
  } else {
    exStyle = kWindowedExStyle;
    style = kWindowedStyle;
    x = centre_ ? Centred(desktopWidth, width_) : x_;
    y = centre_ ? Centred(desktopHeight, height_) : y_;
  }
  return {x, y, static_cast<LONG>(x + static_cast<std::int64_t>(width_)),
          static_cast<LONG>(y + static_cast<std::int64_t>(height_))};
}

void Window::Update() {
  // Only one minimise is posted; minimisePending_ stops each later frame from posting another
  // until the window is minimised or gets the focus back.
  if (!HasFocus()) {
    if (minimiseOnFocusLoss_ && !hostWindow_ && !minimised_ && !minimisePending_)
      Minimize();
  } else {
    minimisePending_ = false;
  }

  // Alt+Enter flips the configured value, not the window's flag, and only on the frame when Return
  // goes down, so holding the keys switches once.
  if (!hostWindow_ && !minimised_ && HasFocus()) {
    bool alt = KeyDown(VK_MENU) || KeyDown(VK_LMENU) || KeyDown(VK_RMENU);
    bool enter = KeyDown(VK_RETURN);
    if (alt && enter && !returnWasDown_)
      SwitchFullScreenVariable(config_->v_fullscreen == 0);
    returnWasDown_ = enter;
  }

  if (hostWindow_ && !IsWindow(hostWindow_))
    config_->ExecuteLine("exit", nullptr);
}

void Window::SwitchFullScreenVariable(bool fullScreen) {
  config_->v_fullscreen = fullScreen ? 1 : 0;
  config_->Save();
  config_->SetBool("v_window_change_mode", false);
}

bool Window::HasFocus() const {
  HWND focus = GetFocus();
  if (!focus)
    return false;
  if (focus == window_)
    return true;
  if (!hostWindow_)
    return false;
  return std::find(hostChain_.begin(), hostChain_.end(), focus) != hostChain_.end();
}

void Window::Minimize() {
  // A failed post leaves nothing pending, so Update tries again on the next frame.
  if (PostMessageA(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0))
    minimisePending_ = true;
}

void Window::SetTitle(const std::string& text) {
  SetWindowTextA(window_, text.c_str());
}

HCURSOR Window::LoadCursor(std::uint32_t resourceId) {
  return LoadCursorA(instance_, MAKEINTRESOURCEA(static_cast<WORD>(resourceId)));
}

void Window::SetCursor(HCURSOR cursor) {
  // Kept so that WM_SETCURSOR applies it again whenever the system would reset the pointer.
  cursor_ = cursor;
  ::SetCursor(cursor);
}

void Window::SetMode(std::uint32_t width, std::uint32_t height, bool fullScreen, std::uint32_t desktopWidth,
                     std::uint32_t desktopHeight) {
  if (hostWindow_)
    return;
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen ? 1 : 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect = ModeRect(desktopWidth, desktopHeight, style, exStyle);
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  // The new styles take effect only through the SWP_FRAMECHANGED move that follows.
  SetWindowLongA(window_, GWL_EXSTYLE, static_cast<LONG>(exStyle));
  SetWindowLongA(window_, GWL_STYLE, static_cast<LONG>(style));
  SetWindowPos(window_, fullScreen_ ? HWND_TOPMOST : HWND_NOTOPMOST, rect.left, rect.top,
               rect.right - rect.left, rect.bottom - rect.top, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  SetFocus(window_);
  if (fullScreen_) {
    ApplyGamma();
  } else {
    // Windowed mode puts the display back to its registry settings.
    ChangeDisplaySettingsA(nullptr, 0);
  }
}

void Window::ApplyGamma() {
  // Example: 2.5 becomes 2, -0.3 becomes 0, and 1.4 stays as it is.
  for (float* value : {&config_->v_brightness, &config_->v_contrast, &config_->v_gamma}) {
    // NaN fails both comparisons; it becomes the neutral 1.
    if (!(*value >= 0.0f && *value <= 2.0f))
      *value = *value > 2.0f ? 2.0f : (*value < 0.0f ? 0.0f : 1.0f);
  }
}

void Window::QueueKeyEvent(bool isCharacter, WPARAM code) {
  // Events past kMaxKeyEvents are dropped; present is set to 1 so that a queued event differs from
  // GetKeyEvent's empty default.
  if (keyEvents_.size() < kMaxKeyEvents)
    keyEvents_.push_back(
        {1, static_cast<std::uint8_t>(isCharacter ? 1 : 0), static_cast<std::uint16_t>(code & 0xFFFF)});
}

LRESULT Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Close requests become the exit command and never reach the default procedure, which would
    // destroy the window.
    case WM_CLOSE:
    case WM_QUIT:
      config_->ExecuteLine("exit", nullptr);
      return 0;
    case WM_ENDSESSION:
      // The process ends as soon as this returns, with no teardown: the log's line is all that is left.
      if (wParam)
        log_->Error("The display or the session has gone: the program ends at once");
      return 0;
    case WM_SETCURSOR:
      ::SetCursor(cursor_);
      // Returning 1 keeps the default handling from replacing the cursor with the class cursor.
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      QueueKeyEvent(false, wParam);
      break;
    case WM_CHAR:
      // The layer delivers characters as UTF-16 units, so the unit is the character.
      if (wParam > 0x1F)
        QueueKeyEvent(true, wParam);
      break;
    case WM_SYSKEYUP:
      // Not passing releases on keeps the default handling from turning a lone Alt or F10 into a
      // menu command.
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command belong to the system and are masked off.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          config_->ExecuteLine("exit", nullptr);
          return 0;
        case SC_MINIMIZE:
          if (hostWindow_) {
            minimisePending_ = false;
            return 0;
          }
          // The default handling asks the system. The window counts as minimised once the system has
          // carried that out, which comes back as this same command; a system that refuses says nothing.
          DefWindowProcA(window, message, wParam, lParam);
          minimised_ = IsIconic(window) ? 1 : 0;
          if (minimised_)
            minimisePending_ = false;
          return 0;
        case SC_MAXIMIZE:
          // Maximising asks for full screen through the configuration instead; in full screen or
          // when embedded it does nothing.
          if (!hostWindow_ && !fullScreen_)
            SwitchFullScreenVariable(true);
          return 0;
        case SC_RESTORE:
          if (window_) {
            minimised_ = 0;
            minimisePending_ = false;
            if (fullScreen_ && !hostWindow_)
              ApplyGamma();
          }
          break;
        case SC_TASKLIST:
        case SC_SCREENSAVE:
        case SC_HOTKEY:
        case SC_MONITORPOWER:
          // Swallowed, so the task list, the screen saver, hot keys and display power-off are not
          // started through this window.
          return 0;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace CorvantisEngine
