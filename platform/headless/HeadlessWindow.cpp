// The headless window driver.
#include "platform/headless/HeadlessWindow.h"

#include <cstdio>

#include "platform/win32/WinDialog.h"
#include "platform/win32/WinMessages.h"

namespace platform::headless {

// A step without a fault is allowed. A positive count is used up one call at a time, and its entry
// is erased at zero, so Fail(step, 2) refuses two calls and then allows the step. A count at or
// below zero is never changed, so the step stays refused.
bool HeadlessWindowDriver::Allows(Step step) {
  auto fault = faults_.steps.find(step);
  if (fault == faults_.steps.end())
    return true;
  if (fault->second > 0 && --fault->second == 0)
    faults_.steps.erase(fault);
  return false;
}

bool HeadlessWindowDriver::CreateNativeWindow(const WindowRecord& window) {
  native_.insert(window.handle);
  return true;
}

void HeadlessWindowDriver::DestroyNativeWindow(HWND window) {
  native_.erase(window);
}

void HeadlessWindowDriver::MinimiseNativeWindow(HWND window) {
  // The request is counted even when it is refused; when it is carried out, the minimised notice
  // waits for the next PumpEvents.
  ++minimiseRequests_;
  if (!refuseMinimise_)
    pending_.push_back([window] { NotifyMinimised(window, true); });
}

void HeadlessWindowDriver::PumpEvents() {
  // Events pushed while these run (a procedure reacting) wait for the next pump.
  auto events = std::move(pending_);
  // Clearing after the move leaves pending_ empty and usable, since the contents of a moved-from
  // vector are not guaranteed.
  pending_.clear();
  for (auto& event : events)
    event();
}

void HeadlessWindowDriver::PushClose(HWND window) {
  pending_.push_back([window] { PostMessageA(window, WM_CLOSE, 0, 0); });
}

void HeadlessWindowDriver::PushQuit() {
  pending_.push_back([] { NotifyQuitRequest(); });
}

void HeadlessWindowDriver::PushKey(HWND window, int virtualKey, bool release) {
  // Alt is read as the key is pushed, as the system reads it when the key goes down.
  bool alt = IsKeyDown(VK_MENU);
  pending_.push_back([window, virtualKey, release, alt] {
    // F10 and Alt combinations are system keys, as on Windows.
    bool system = alt || virtualKey == 0x79;
    // Bit 0 is a repeat count of 1; the key-up message adds bits 30 and 31, the previous-state and
    // transition flags Windows sets on a release.
    LPARAM lParam = 1 | (alt ? KF_ALTDOWN_BIT : 0);
    NotifyInput(window);
    PostMessageA(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(virtualKey), lParam);
    if (release) {
      lParam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
      PostMessageA(window, system ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(virtualKey), lParam);
    }
  });
}

void HeadlessWindowDriver::PushChars(HWND window, const std::u16string& units) {
  // Each UTF-16 unit goes out as its own WM_CHAR with a repeat count of 1, so a surrogate pair
  // gives two messages.
  pending_.push_back([window, units] {
    for (char16_t unit : units)
      PostMessageA(window, WM_CHAR, static_cast<WPARAM>(unit), 1);
  });
}

void HeadlessWindowDriver::PushFocus(HWND window) {
  pending_.push_back([window] {
    if (window) {
      NotifyFocusGained(window);
    } else {
      // A null window means focus left the program, so every top-level window is told it lost
      // focus.
      for (HWND top : TopLevelWindows())
        NotifyFocusLost(top);
    }
  });
}

void HeadlessWindowDriver::PushMinimise(HWND window) {
  pending_.push_back([window] {
    NotifyMinimised(window, true);
    NotifyFocusLost(window);
  });
}

void HeadlessWindowDriver::PushRestore(HWND window) {
  pending_.push_back([window] {
    NotifyMinimised(window, false);
    NotifyFocusGained(window);
  });
}

void HeadlessWindowDriver::SetKeyDown(int virtualKey, bool down) {
  if (down) {
    keysDown_.insert(virtualKey);
  } else {
    keysDown_.erase(virtualKey);
  }
}

bool HeadlessWindowDriver::IsKeyDown(int virtualKey) {
  // The generic Shift, Ctrl and Alt codes read as down when either side is held:
  // SetKeyDown(VK_LSHIFT, true) makes VK_SHIFT and VK_LSHIFT read as down, but not VK_RSHIFT.
  auto held = [this](int vk) { return keysDown_.count(vk) != 0; };
  switch (virtualKey) {
    case VK_SHIFT:
      return held(VK_SHIFT) || held(VK_LSHIFT) || held(VK_RSHIFT);
    case VK_CONTROL:
      return held(VK_CONTROL) || held(VK_LCONTROL) || held(VK_RCONTROL);
    case VK_MENU:
      return held(VK_MENU) || held(VK_LMENU) || held(VK_RMENU);
    default:
      return held(virtualKey);
  }
}

int HeadlessWindowDriver::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                     UINT type) {
  boxes_.push_back({owner, text, caption, type});
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // The low four bits pick the button set. The answer is the declining choice, IDNO or IDCANCEL,
  // and IDOK for any other set.
  UINT buttons = type & 0xF;
  if (buttons == MB_YESNO)
    return IDNO;
  if (buttons == MB_OKCANCEL)
    return IDCANCEL;
  return IDOK;
}

std::unique_ptr<WindowDriver> MakeWindowDriver() {
  return std::make_unique<HeadlessWindowDriver>();
}

HeadlessWindowDriver& InstallHeadlessWindows() {
  auto driver = std::make_unique<HeadlessWindowDriver>();
  // The reference is taken before ownership passes to the layer.
  HeadlessWindowDriver& ref = *driver;
  InstallWindowDriver(std::move(driver));
  return ref;
}

}  // namespace platform::headless
