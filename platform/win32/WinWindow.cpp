// Window classes, window records, placement, focus and device contexts.
#include "platform/win32/WinWindow.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/headless/HeadlessWindow.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WindowLayer_Local.h"

namespace platform::window_layer {

namespace {

// Class names are keyed in lower case so lookups ignore case; the conversion is per byte with
// std::tolower.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Fixed handles that are not windows of the table.
const HWND kDesktop = reinterpret_cast<HWND>(std::uintptr_t{0x10});
// Answered by GetModuleHandleA for the process's own module.
const HMODULE kModule = reinterpret_cast<HMODULE>(std::uintptr_t{0x400000});

// Rectangle of a window's parent client area on the screen (the screen itself for a top-level window).
POINT ParentOrigin(LayerState& s, HWND parent) {
  if (WindowEntry* p = FindEntry(parent))
    return {p->record.rect.left, p->record.rect.top};
  return {0, 0};
}

// Collects the root first and then, for each child, the child followed by its own subtree, so a
// parent always comes before what it holds. The caller holds the mutex.
void CollectSubtree(LayerState& s, HWND root, std::vector<HWND>& out) {
  out.push_back(root);
  for (auto& [handle, entry] : s.windows) {
    if (entry.record.parent == root)
      CollectSubtree(s, handle, out);
  }
}

// Children keep their place in their parent's client area: a window that moves carries every window
// below it by the same offset.
void ShiftDescendants(LayerState& s, HWND root, LONG dx, LONG dy) {
  if (dx == 0 && dy == 0)
    return;
  std::vector<HWND> subtree;
  CollectSubtree(s, root, subtree);
  // Index 0 is the root, whose rectangle the caller sets itself.
  for (std::size_t i = 1; i < subtree.size(); ++i) {
    RECT& r = s.windows[subtree[i]].record.rect;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
}

}  // namespace

// The driver is created on first use with the headless one; InstallWindowDriver replaces it later.
LayerState& State() {
  static LayerState state;
  std::lock_guard lock(state.mutex);
  if (!state.driver)
    state.driver = platform::headless::MakeWindowDriver();
  return state;
}

// Windows and device contexts draw from the same counter, 4 apart, so their handles never
// coincide.
std::uintptr_t NextHandle() {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  s.lastHandle += 4;
  return s.lastHandle;
}

// Takes no lock itself; the pointer stays valid until the entry is erased.
WindowEntry* FindEntry(HWND window) {
  LayerState& s = State();
  auto it = s.windows.find(window);
  return it == s.windows.end() ? nullptr : &it->second;
}

HWND DesktopHandle() {
  return kDesktop;
}

// Follows parent links up to a window without a parent; an unknown handle comes back unchanged.
HWND TopLevelOf(HWND window) {
  HWND top = window;
  while (WindowEntry* e = FindEntry(top)) {
    if (!e->record.parent)
      break;
    top = e->record.parent;
  }
  return top;
}

bool IsInside(HWND window, HWND ancestor) {
  // The walk stops after 64 steps, so a deeper chain answers false.
  for (int depth = 0; window && depth < 64; ++depth) {
    if (window == ancestor)
      return true;
    WindowEntry* e = FindEntry(window);
    if (!e)
      return false;
    window = e->record.parent;
  }
  return false;
}

namespace {

// Ends the window's minimise request without a minimise: the keyboard goes back to the window that had
// it, unless the system has given it to something else meanwhile. `refused`: the system never carried
// it out (else the program withdrew it by a restore).
void EndMinimiseRequest(HWND window, bool refused) {
  LayerState& s = State();
  HWND back = nullptr;
  {
    std::lock_guard lock(s.mutex);
    WindowEntry* e = FindEntry(window);
    if (!e || !e->minimiseAsked)
      return;
    const HWND had = e->minimiseAsked->focus;
    e->minimiseAsked.reset();
    // The keyboard returns only when nothing holds it now and the saved window still exists inside
    // the one whose request ends.
    if (had && !s.focus && FindEntry(had) && IsInside(had, window)) {
      s.focus = had;
      back = had;
    }
  }
  if (refused)
    platform::Note("The system did not minimise the window: it stays on the screen");
  if (back)
    PostMessageA(back, WM_SETFOCUS, 0, 0);
}

}  // namespace

void MinimiseWindow(HWND window) {
  LayerState& s = State();
  HWND lostFocus = nullptr;
  {
    std::lock_guard lock(s.mutex);
    WindowEntry* e = FindEntry(window);
    // An already minimised window, or one whose request is still waiting, is left alone, so a
    // repeated minimise does not restart the wait.
    if (!e || e->record.minimised || e->minimiseAsked)
      return;
    // The keyboard leaves a window as soon as it is being minimised, as it does on Windows.
    if (s.focus && IsInside(s.focus, window)) {
      lostFocus = s.focus;
      s.focus = nullptr;
    }
    // askedAt times the request for EndRefusedMinimises; the saved focus is what a refused request
    // gives back.
    e->minimiseAsked = MinimiseRequest{GetTickCount(), lostFocus};
  }
  // The system's answer comes through NotifyMinimised, which ends the request.
  s.driver->MinimiseNativeWindow(window);
  if (lostFocus)
    PostMessageA(lostFocus, WM_KILLFOCUS, 0, 0);
}

void RestoreWindow(HWND window) {
  LayerState& s = State();
  bool wasMinimised = false;
  bool asked = false;
  {
    std::lock_guard lock(s.mutex);
    WindowEntry* e = FindEntry(window);
    if (!e)
      return;
    // The flag is cleared at once, so a later NotifyMinimised(false) finds no change and posts no
    // SC_RESTORE.
    wasMinimised = e->record.minimised;
    asked = e->minimiseAsked.has_value();
    e->record.minimised = false;
  }
  if (wasMinimised) {
    s.driver->RestoreNativeWindow(window);
  } else if (asked) {
    EndMinimiseRequest(window, false);  // withdrawn before the system carried it out
  }
}

void EndRefusedMinimises() {
  LayerState& s = State();
  std::vector<HWND> refused;
  {
    std::lock_guard lock(s.mutex);
    const DWORD now = GetTickCount();
    for (auto& [handle, entry] : s.windows) {
      // The difference of two unsigned tick counts stays right when the counter wraps between
      // them.
      if (entry.minimiseAsked && now - entry.minimiseAsked->askedAt >= kMinimiseWait)
        refused.push_back(handle);
    }
  }
  // Each request is ended outside the lock; EndMinimiseRequest checks again that it is still
  // there.
  for (HWND window : refused)
    EndMinimiseRequest(window, true);
}

}  // namespace platform::window_layer

using namespace platform::window_layer;

namespace platform {

void InstallWindowDriver(std::unique_ptr<WindowDriver> driver) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  // All windows, classes, queued messages, focus and cursor state are dropped without WM_DESTROY
  // or native destruction, so old handles become unknown; lastHandle is kept, so new handles do
  // not reuse old numbers.
  s.windows.clear();
  s.classes.clear();
  s.queue.clear();
  s.focus = nullptr;
  s.cursorCount = 0;
  s.cursor = nullptr;
  s.cursorHandles.clear();
  s.cursorShapes.clear();
  s.driver = std::move(driver);
}

WindowDriver& CurrentWindowDriver() {
  return *State().driver;
}

void NotifyFocusGained(HWND window) {
  LayerState& s = State();
  HWND old = nullptr;
  {
    std::lock_guard lock(s.mutex);
    WindowEntry* e = FindEntry(window);
    if (!e)
      return;
    // A window the system gives the keyboard is not being minimised: a request still waiting was refused.
    e->minimiseAsked.reset();
    // A window that gains the keyboard while a child inside it already has it changes nothing and
    // posts nothing.
    if (s.focus && IsInside(s.focus, window))
      return;  // the focus stays on the child that had it
    old = s.focus;
    s.focus = window;
  }
  if (old)
    PostMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  PostMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void NotifyFocusLost(HWND window) {
  LayerState& s = State();
  HWND old = nullptr;
  {
    std::lock_guard lock(s.mutex);
    if (WindowEntry* e = FindEntry(window); e && e->minimiseAsked)
      e->minimiseAsked->focus = nullptr;  // the keyboard went elsewhere: a refused minimise keeps it there
    // Only a focus inside the window that lost the keyboard is cleared.
    if (!s.focus || !IsInside(s.focus, window))
      return;
    old = s.focus;
    s.focus = nullptr;
  }
  PostMessageA(old, WM_KILLFOCUS, 0, 0);
}

void NotifyMinimised(HWND window, bool minimised) {
  LayerState& s = State();
  {
    std::lock_guard lock(s.mutex);
    WindowEntry* e = FindEntry(window);
    if (!e)
      return;
    // Any report from the system ends the request, whether the window was minimised or not.
    e->minimiseAsked.reset();
    if (e->record.minimised == minimised)
      return;
    e->record.minimised = minimised;
  }
  // The procedure hears the change as WM_SYSCOMMAND; DefWindowProcA then calls MinimiseWindow or
  // RestoreWindow, which find the flag already set and do nothing more.
  PostMessageA(window, WM_SYSCOMMAND, minimised ? SC_MINIMIZE : SC_RESTORE, 0);
}

void NotifyInput(HWND window) {
  HWND asked = nullptr;
  {
    LayerState& s = State();
    std::lock_guard lock(s.mutex);
    // The request lives on the top-level window, so input to any of its children counts.
    const HWND top = TopLevelOf(window);
    if (WindowEntry* e = FindEntry(top); e && e->minimiseAsked)
      asked = top;
  }
  // A window that takes the user's keys and clicks is still on the screen.
  if (asked)
    EndMinimiseRequest(asked, true);
}

bool IsMinimiseAsked(HWND window) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  return e && e->minimiseAsked;
}

void NotifyMoved(HWND window, int x, int y) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  if (!e)
    return;
  RECT& r = e->record.rect;
  // The children move by the same offset as the window, before its rectangle changes: from (10,10)
  // to (30,15) moves them by (20,5). The size is kept.
  ShiftDescendants(s, window, x - r.left, y - r.top);
  r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
}

void NotifyResized(HWND window, int width, int height) {
  LayerState& s = State();
  {
    std::lock_guard lock(s.mutex);
    WindowEntry* e = FindEntry(window);
    if (!e)
      return;
    RECT& r = e->record.rect;
    // A size that did not change posts no WM_SIZE.
    if (r.right - r.left == width && r.bottom - r.top == height)
      return;
    r.right = r.left + width;
    r.bottom = r.top + height;
  }
  // The width goes in the low word and the height in the high word, each cut to 16 bits: 800 by
  // 600 gives 0x02580320.
  PostMessageA(window, WM_SIZE, 0, (static_cast<LPARAM>(height & 0xFFFF) << 16) | (width & 0xFFFF));
}

void NotifyQuitRequest() {
  // DefWindowProcA turns WM_CLOSE into destruction; a procedure can decline by not passing it on.
  for (HWND window : TopLevelWindows())
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void NotifyDisplayLost() {
  static constexpr char kLine[] = "The connection to the display is lost: the program ends.\n";
  // Said before the windows hear of it: a procedure that hangs on the dead connection still leaves the
  // reason behind.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  for (HWND window : TopLevelWindows())
    SendMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_CRITICAL);
  ::_exit(EXIT_FAILURE);
}

bool FindWindowRecord(HWND window, WindowRecord& out) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  if (!e)
    return false;
  // The caller gets a copy, read without holding the lock.
  out = e->record;
  return true;
}

std::vector<HWND> TopLevelWindows() {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<HWND> out;
  for (auto& [handle, entry] : s.windows) {
    if (!entry.record.parent)
      out.push_back(handle);
  }
  return out;
}

}  // namespace platform

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  // Only a null name, the process's own module, has a handle; every named module gives null.
  return lpModuleName ? nullptr : kModule;
}

ATOM RegisterClassA(const WNDCLASSA* wndClass) {
  // A class needs a procedure and a non-empty name.
  if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName || !*wndClass->lpszClassName)
    return 0;
  LayerState& s = State();
  if (!s.driver->Allows(platform::WindowDriver::Step::RegisterClass))
    return 0;
  std::lock_guard lock(s.mutex);
  std::string key = Lower(wndClass->lpszClassName);
  // A name that differs only in case from a registered one is refused.
  if (s.classes.count(key))
    return 0;
  ClassEntry entry;
  entry.name = wndClass->lpszClassName;
  entry.proc = wndClass->lpfnWndProc;
  entry.instance = wndClass->hInstance;
  entry.cursor = wndClass->hCursor;
  auto iconNumber = reinterpret_cast<std::uintptr_t>(wndClass->hIcon);
  // An icon handle strictly between 0x60000 and 0x70000 is read as an icon number: 0x60065 gives
  // 101; any other handle gives 0.
  entry.iconId = (iconNumber > 0x60000 && iconNumber < 0x70000) ? static_cast<int>(iconNumber - 0x60000) : 0;
  s.classes[key] = entry;
  // The atom is 0xC000 plus the number of classes now registered: the first class gets 0xC001.
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  if (!className)
    return FALSE;
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  std::string key = Lower(className);
  auto it = s.classes.find(key);
  if (it == s.classes.end())
    return FALSE;
  // A class that any window still uses cannot be removed; the instance is not checked.
  for (auto& [handle, entry] : s.windows) {
    if (Lower(entry.record.className) == key)
      return FALSE;
  }
  s.classes.erase(it);
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  LayerState& s = State();
  platform::WindowRecord record;
  WNDPROC proc = nullptr;
  {
    std::lock_guard lock(s.mutex);
    if (!className)
      return nullptr;
    auto cls = s.classes.find(Lower(className));
    if (cls == s.classes.end())
      return nullptr;
    // The desktop as parent makes a top-level window.
    if (parent == kDesktop)
      parent = nullptr;
    if (parent && !FindEntry(parent))
      return nullptr;
    if ((style & WS_CHILD) && !parent)
      return nullptr;
    proc = cls->second.proc;
    // CW_USEDEFAULT in x puts the window at (0,0); in width it gives 640 by 480, whatever height
    // was passed.
    if (x == CW_USEDEFAULT)
      x = y = 0;
    if (width == CW_USEDEFAULT) {
      width = 640;
      height = 480;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A child's position is relative to its parent's top-left, while records hold screen
    // coordinates: parent at (100,50), child at (10,20) sized 30 by 40 gives {110,70,140,110}.
    POINT origin = (style & WS_CHILD) ? ParentOrigin(s, parent) : POINT{0, 0};
    record.parent = parent;
    record.className = cls->second.name;
    record.title = windowName ? windowName : "";
    // Visibility, minimise and topmost are held in their own fields; GetWindowLongA puts the bits
    // back.
    record.style = style & ~(WS_VISIBLE | WS_MINIMIZE);
    record.exStyle = exStyle & ~WS_EX_TOPMOST;
    record.rect = {origin.x + x, origin.y + y, origin.x + x + width, origin.y + y + height};
    record.visible = (style & WS_VISIBLE) != 0;
    record.minimised = (style & WS_MINIMIZE) != 0;
    record.topmost = (exStyle & WS_EX_TOPMOST) != 0;
    record.iconId = cls->second.iconId;
  }
  if (!s.driver->Allows(platform::WindowDriver::Step::CreateWindow))
    return nullptr;
  // The handle is assigned before the driver builds the native window, so the driver sees the
  // final record.
  record.handle = reinterpret_cast<HWND>(NextHandle());
  if (!s.driver->CreateNativeWindow(record))
    return nullptr;
  {
    std::lock_guard lock(s.mutex);
    WindowEntry entry;
    entry.record = record;
    entry.proc = proc;
    // The entry exists before WM_CREATE, so the procedure can already use layer calls on its own
    // handle.
    s.windows[record.handle] = entry;
  }
  // A procedure answering -1 to WM_CREATE gets the window destroyed again, WM_DESTROY included,
  // and the caller gets null.
  if (SendMessageA(record.handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
    DestroyWindow(record.handle);
    return nullptr;
  }
  return record.handle;
}

BOOL DestroyWindow(HWND window) {
  LayerState& s = State();
  std::vector<HWND> subtree;
  {
    std::lock_guard lock(s.mutex);
    if (!FindEntry(window))
      return FALSE;
    CollectSubtree(s, window, subtree);
  }
  // The parent hears WM_DESTROY first, then its children, while they all still exist.
  for (HWND h : subtree)
    SendMessageA(h, WM_DESTROY, 0, 0);
  {
    std::lock_guard lock(s.mutex);
    for (HWND h : subtree) {
      s.windows.erase(h);
      if (s.focus == h)
        s.focus = nullptr;
    }
    // Messages still queued for the destroyed windows are dropped, so PeekMessageA never returns
    // them.
    std::erase_if(s.queue, [&](const MSG& m) {
      return std::find(subtree.begin(), subtree.end(), m.hwnd) != subtree.end();
    });
  }
  // Children first, so a native parent never goes before what it holds.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
    s.driver->DestroyNativeWindow(*it);
  return TRUE;
}

BOOL IsWindow(HWND window) {
  if (window == kDesktop)
    return TRUE;
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  return FindEntry(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  return e ? e->record.parent : nullptr;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  // The rectangle stays as it is: window and client area have the same size here, as GetClientRect
  // assumes.
  return rect ? TRUE : FALSE;
}

namespace {

// Applies a change to a window's record and hands the result to the driver.
template <class Change>
BOOL ChangeWindow(HWND window, Change change) {
  LayerState& s = State();
  platform::WindowRecord record;
  {
    std::lock_guard lock(s.mutex);
    WindowEntry* e = FindEntry(window);
    if (!e)
      return FALSE;
    // The change runs under the lock; the driver gets a copy after it is released.
    change(s, *e);
    record = e->record;
  }
  s.driver->UpdateNativeWindow(record);
  return TRUE;
}

}  // namespace

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return ChangeWindow(window, [&](LayerState& s, WindowEntry& e) {
    RECT& r = e.record.rect;
    if (!(flags & SWP_NOMOVE)) {
      // A new position follows the same rule as CreateWindowExA: relative to the parent for a
      // child, with descendants shifted by the same offset and the size kept.
      POINT origin = (e.record.style & WS_CHILD) ? ParentOrigin(s, e.record.parent) : POINT{0, 0};
      ShiftDescendants(s, e.record.handle, origin.x + x - r.left, origin.y + y - r.top);
      r = {origin.x + x, origin.y + y, origin.x + x + (r.right - r.left), origin.y + y + (r.bottom - r.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
      // Negative sizes become 0.
      r.right = r.left + std::max(cx, 0);
      r.bottom = r.top + std::max(cy, 0);
    }
    if (!(flags & SWP_NOZORDER)) {
      // Only HWND_TOPMOST and HWND_NOTOPMOST change anything; no other stacking order is kept.
      if (insertAfter == HWND_TOPMOST)
        e.record.topmost = true;
      if (insertAfter == HWND_NOTOPMOST)
        e.record.topmost = false;
    }
    if (flags & SWP_SHOWWINDOW)
      e.record.visible = true;
    if (flags & SWP_HIDEWINDOW)
      e.record.visible = false;
  });
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  if (index != GWL_STYLE && index != GWL_EXSTYLE)
    return 0;
  // The old value is read first; for an unknown window it is 0 and the change does nothing.
  LONG previous = GetWindowLongA(window, index);
  ChangeWindow(window, [&](LayerState&, WindowEntry& e) {
    if (index == GWL_STYLE) {
      // Visibility, minimise and topmost cannot be set this way; their bits are stripped.
      e.record.style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE);
    } else {
      e.record.exStyle = static_cast<DWORD>(value) & ~WS_EX_TOPMOST;
    }
  });
  return previous;
}

LONG GetWindowLongA(HWND window, int index) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  if (!e)
    return 0;
  if (index == GWL_STYLE) {
    return static_cast<LONG>(e->record.style | (e->record.visible ? WS_VISIBLE : 0) |
                             (e->record.minimised ? WS_MINIMIZE : 0));
  }
  if (index == GWL_EXSTYLE)
    return static_cast<LONG>(e->record.exStyle | (e->record.topmost ? WS_EX_TOPMOST : 0));
  return 0;
}

BOOL ShowWindow(HWND window, int command) {
  bool wasVisible = false;
  bool known = false;
  {
    LayerState& s = State();
    std::lock_guard lock(s.mutex);
    if (WindowEntry* e = FindEntry(window)) {
      wasVisible = e->record.visible;
      known = true;
    }
  }
  if (!known)
    return FALSE;
  switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // A minimise also makes the window visible before it asks the system.
      ChangeWindow(window, [](LayerState&, WindowEntry& e) { e.record.visible = true; });
      MinimiseWindow(window);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      ChangeWindow(window, [](LayerState&, WindowEntry& e) { e.record.visible = true; });
      RestoreWindow(window);
      break;
    case SW_HIDE:
      ChangeWindow(window, [](LayerState&, WindowEntry& e) { e.record.visible = false; });
      break;
    default:
      ChangeWindow(window, [](LayerState&, WindowEntry& e) { e.record.visible = true; });
      break;
  }
  // The answer is the visibility before the call, not success.
  return wasVisible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  return e && e->record.minimised ? TRUE : FALSE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  return ChangeWindow(window, [&](LayerState&, WindowEntry& e) { e.record.title = text ? text : ""; });
}

int GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  if (!e || !text || maxCount <= 0)
    return 0;
  // The title is cut to maxCount - 1 characters; the count copied is returned.
  int n = std::min(static_cast<int>(e->record.title.size()), maxCount - 1);
  std::copy_n(e->record.title.data(), n, text);
  text[n] = '\0';
  return n;
}

BOOL SetForegroundWindow(HWND window) {
  LayerState& s = State();
  HWND top = window;
  bool focusInside;
  {
    std::lock_guard lock(s.mutex);
    if (!FindEntry(window))
      return FALSE;
    top = TopLevelOf(window);
    focusInside = s.focus && IsInside(s.focus, top);
  }
  // The top-level window comes forward; the focus moves to it unless it already lies inside it.
  if (focusInside) {
    s.driver->RaiseNativeWindow(top);
  } else {
    SetFocus(top);
  }
  return TRUE;
}

HWND SetFocus(HWND window) {
  LayerState& s = State();
  HWND old = nullptr;
  HWND top = window;
  {
    std::lock_guard lock(s.mutex);
    old = s.focus;
    if (window && !FindEntry(window))
      return nullptr;
    // Setting the window that already has the focus posts nothing.
    if (window == old)
      return old;
    s.focus = window;
    // A null window clears the focus; there is then nothing to raise.
    top = TopLevelOf(window);
  }
  if (old)
    PostMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window) {
    PostMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    s.driver->RaiseNativeWindow(top);
  }
  return old;
}

HWND GetFocus() {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  return s.focus;
}

HWND GetDesktopWindow() {
  return kDesktop;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  if (!rect)
    return FALSE;
  LayerState& s = State();
  // The desktop's rectangle comes from the driver, without the lock.
  if (window == kDesktop) {
    *rect = s.driver->DesktopRect();
    return TRUE;
  }
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  if (!e)
    return FALSE;
  *rect = e->record.rect;
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  RECT r;
  if (!rect || !GetWindowRect(window, &r))
    return FALSE;
  *rect = {0, 0, r.right - r.left, r.bottom - r.top};
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  RECT r;
  if (!point || !GetWindowRect(window, &r))
    return FALSE;
  // The window's top-left is subtracted: window at (100,50), point (130,80) gives (30,30).
  point->x -= r.left;
  point->y -= r.top;
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  RECT r;
  if (!point || !GetWindowRect(window, &r))
    return FALSE;
  point->x += r.left;
  point->y += r.top;
  return TRUE;
}

HDC GetDC(HWND window) {
  LayerState& s = State();
  if (!s.driver->Allows(platform::WindowDriver::Step::GetDC))
    return nullptr;
  // Each window has one device context, made on its first GetDC and shared after that; dcTaken
  // counts its holders.
  std::uintptr_t fresh = NextHandle();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  if (!e)
    return nullptr;
  if (!e->dc)
    e->dc = reinterpret_cast<HDC>(fresh);
  ++e->dcTaken;
  return e->dc;
}

int ReleaseDC(HWND window, HDC dc) {
  LayerState& s = State();
  std::lock_guard lock(s.mutex);
  WindowEntry* e = FindEntry(window);
  // A release must name the window's own context while it is still held.
  if (!e || !dc || e->dc != dc || e->dcTaken == 0)
    return 0;
  --e->dcTaken;
  return 1;
}

HGDIOBJ GetStockObject(int object) {
  // Only ids 0 to 19 are accepted; each gets its own handle by adding the id to a fixed base.
  if (object < 0 || object > 19)
    return nullptr;
  return reinterpret_cast<HGDIOBJ>(std::uintptr_t{0x70000} + static_cast<std::uintptr_t>(object));
}

LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
  // Only a null mode, going back to the normal display mode, is carried out; any other mode fails.
  if (mode)
    return DISP_CHANGE_FAILED;
  return State().driver->RestoreDisplayMode() ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
}
