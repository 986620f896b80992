// Cursors, icons, the cursor's display counter and position, and message boxes.
#include "platform/win32/WinCursor.h"

#include "platform/win32/WinDialog.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinResources.h"
#include "platform/win32/WindowLayer_Local.h"

using namespace platform::window_layer;

namespace {

// The cursor that own-cursor lookups fall back to when the name is a string or no image is found.
constexpr int kArrow = 32512;

// Only these ids give a handle when no instance is passed; any other gives null.
bool IsSystemCursor(int id) {
  switch (id) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32646:
    case 32648:
    case 32649:
      return true;
    default:
      return false;
  }
}

// Makes one handle per (own, id) pair on first request and keeps it, so repeated loads return the
// same handle. cursorShapes maps it back for SetCursor.
HCURSOR CursorHandle(bool own, int id) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  auto key = std::make_pair(own, id);
  auto it = s.cursorHandles.find(key);
  if (it != s.cursorHandles.end())
    return it->second;
  auto handle = reinterpret_cast<HCURSOR>(NextHandle());
  s.cursorHandles[key] = handle;
  s.cursorShapes[handle] = platform::CursorShape{own, id};
  return handle;
}

}  // namespace

// A string name is not looked up. It gives the arrow when an instance is passed and null
// otherwise.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name))
    return instance ? CursorHandle(false, kArrow) : nullptr;
  int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  if (!instance)
    return IsSystemCursor(id) ? CursorHandle(false, id) : nullptr;
  if (platform::FindCursorImage(id))
    return CursorHandle(true, id);
  return CursorHandle(false, kArrow);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  // Icon handles carry their resource id (0 for the application icon) above 0x60000.
  int id = 0;
  if (instance && IS_INTRESOURCE(name)) {
    int wanted = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    // An id without an image falls back to 0, so it shares the application icon's handle 0x60000.
    if (platform::FindIconImage(wanted))
      id = wanted;
  }
  return reinterpret_cast<HICON>(std::uintptr_t{0x60000} + static_cast<std::uintptr_t>(id));
}

// A handle CursorHandle never made changes nothing and returns the current cursor. The driver is
// called after the lock is released.
HCURSOR SetCursor(HCURSOR cursor) {
  LayerState& s = State();
  HCURSOR previous;
  platform::CursorShape shape;
  {
    std::lock_guard lock(s.mutex);
    previous = s.cursor;
    auto it = s.cursorShapes.find(cursor);
    if (it == s.cursorShapes.end())
      return previous;
    s.cursor = cursor;
    shape = it->second;
  }
  s.driver->SetCursorShape(shape);
  return previous;
}

HCURSOR GetCursor() {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  return s.cursor;
}

// The cursor shows while the counter is 0 or more, and the driver is told only when the counter
// crosses that line. For example, from 0, a hide gives -1 and calls the driver, a second hide
// gives -2 without a call, and a show gives -1 without a call.
int ShowCursor(BOOL show) {
  LayerState& s = State();
  int count;
  bool changed;
  {
    std::lock_guard lock(s.mutex);
    bool wasVisible = s.cursorCount >= 0;
    s.cursorCount += show ? 1 : -1;
    count = s.cursorCount;
    changed = wasVisible != (count >= 0);
  }
  if (changed)
    s.driver->ShowCursor(count >= 0);
  return count;
}

BOOL GetCursorPos(LPPOINT point) {
  // A null point gives FALSE without asking the driver.
  if (!point)
    return FALSE;
  *point = State().driver->CursorPos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  State().driver->SetCursorPos(POINT{x, y});
  return TRUE;
}

// A null text is shown as empty and a null caption as "Error". The result is whatever button the
// driver reports.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // People read the box (and its copy on stderr): files are named as the host names them.
  return State().driver->MessageBox(owner, platform::win32::HostPathsInText(text ? text : ""),
                                    platform::win32::HostPathsInText(caption ? caption : "Error"), type);
}
