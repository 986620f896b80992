/*
 * Exercises the Win32 window calls against a headless window driver. SetUp installs that driver
 * and registers "test class" with RecordingProc, which appends every call it receives to g_seen
 * before passing it to DefWindowProcA, so tests can read back what reached the procedures, default
 * handling included. Pump drains the queue with PeekMessageA and DispatchMessageA and returns the
 * calls seen during that drain, while driver hooks push keys, characters, focus changes, minimise,
 * restore and quit requests, plan faults, and a headless clock is stepped by hand. Tests cover
 * handle checks, creation, geometry, filtering, input, system commands, cursors, message boxes and
 * cross-thread posting.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/HeadlessClock.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinDialog.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinResources.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinWindow.h"
#include "platform/win32/WindowDriver.h"

namespace {

// One call to a window procedure, as its four arguments.
struct Seen {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Shared by RecordingProc and the tests; cleared in SetUp, by Pump and before the destroy step, so
// only the calls of the step under test remain.
std::vector<Seen> g_seen;

// Recording comes first, so calls that the default handling makes in turn, such as the WM_CLOSE
// following SC_CLOSE, are recorded after the call that caused them.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back({window, message, wParam, lParam});
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowLayer : public testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    // The driver comes from a reference, so the fixture only points at it and frees nothing.
    system_ = &platform::headless::InstallHeadlessWindows();
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    // Make asks for "Test Class"; that finds this class because class names match without case, as
    // the duplicate check with "TEST CLASS" also shows.
    wc.lpszClassName = "test class";
    ASSERT_NE(RegisterClassA(&wc), 0);
  }

  // Every window is 300 by 200 at (10, 20), a child's position relative to its parent's client
  // area; expectations such as the child at (20, 40) follow from these numbers.
  HWND Make(HWND parent = nullptr, DWORD style = WS_CAPTION) {
    return CreateWindowExA(0, "Test Class", "title", style | (parent ? WS_CHILD : 0), 10, 20, 300, 200,
                           parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  }

  // Dispatches everything waiting and returns the messages the procedures saw.
  std::vector<Seen> Pump() {
    // Clearing first leaves only this drain's calls; the loop runs until the queue is empty, so
    // messages posted while dispatching are dispatched too.
    g_seen.clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    return g_seen;
  }

  // Matches the message and its wParam only, from any window.
  static bool Saw(const std::vector<Seen>& seen, UINT message, WPARAM wParam) {
    for (const Seen& s : seen) {
      if (s.message == message && s.wParam == wParam)
        return true;
    }
    return false;
  }

  platform::headless::HeadlessWindowDriver* system_ = nullptr;
};

TEST_F(WindowLayer, StaleAndInventedHandlesFailEveryCall) {
  HWND window = Make();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  // NativeWindowCount counts the windows the driver holds: one here, none once destroyed.
  EXPECT_EQ(system_->NativeWindowCount(), 1);
  ASSERT_TRUE(DestroyWindow(window));

  // A handle value CreateWindowExA never gave out.
  HWND invented = reinterpret_cast<HWND>(std::uintptr_t{0x12345678});
  // Each call must refuse the destroyed handle and the invented one alike.
  for (HWND stale : {window, invented}) {
    RECT r;
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_FALSE(DestroyWindow(stale));
    EXPECT_FALSE(SetWindowPos(stale, nullptr, 0, 0, 1, 1, 0));
    EXPECT_FALSE(GetWindowRect(stale, &r));
    EXPECT_EQ(GetDC(stale), nullptr);
    EXPECT_FALSE(PostMessageA(stale, WM_USER, 0, 0));
    EXPECT_EQ(SetFocus(stale), nullptr);
  }
  EXPECT_EQ(system_->NativeWindowCount(), 0);
  // A new window never takes the old handle.
  EXPECT_NE(Make(), window);
}

TEST_F(WindowLayer, CreationChecksClassParentAndFaultPlan) {
  EXPECT_EQ(CreateWindowExA(0, "no such class", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(CreateWindowExA(0, "test class", "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr)
      << "a child needs a parent";
  // One planned fault makes only the next creation fail; the one after it succeeds.
  system_->Faults().Fail(platform::WindowDriver::Step::CreateWindow);
  EXPECT_EQ(Make(), nullptr);
  HWND window = Make();
  ASSERT_NE(window, nullptr);
  // g_seen has not been cleared since SetUp, and the successful creation sent WM_CREATE.
  EXPECT_TRUE(Saw(g_seen, WM_CREATE, 0));

  // A class in use cannot go; a second class of the same name (any case) cannot come.
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "TEST CLASS";
  // Refused as a duplicate of "test class", whose name differs only by case.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_FALSE(UnregisterClassA("test class", nullptr));
  DestroyWindow(window);
  // With its last window destroyed, the class may go.
  EXPECT_TRUE(UnregisterClassA("test class", nullptr));
  system_->Faults().Fail(platform::WindowDriver::Step::RegisterClass);
  // The name is free again, yet a planned fault refuses this registration.
  EXPECT_EQ(RegisterClassA(&wc), 0);
}

TEST_F(WindowLayer, DestroyingAParentTakesItsChildrenAndTheirQueuedMessages) {
  HWND parent = Make();
  HWND child = Make(parent);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), parent);
  RECT r;
  ASSERT_TRUE(GetWindowRect(child, &r));
  // Example: the parent is at (10, 20) and its client area is the whole window, the child is
  // offset (10, 20) within it, so it sits at (20, 40) on screen.
  EXPECT_EQ(r.left, 20) << "child positions are relative to the parent's client area";
  EXPECT_EQ(r.top, 40);
  SetFocus(child);
  PostMessageA(child, WM_USER, 1, 0);
  // A thread message, with no window, to show it outlives the destroy.
  PostMessageA(nullptr, WM_USER, 2, 0);
  g_seen.clear();
  DestroyWindow(parent);
  EXPECT_FALSE(IsWindow(child));
  // Focus was in the child, so it is nowhere once the child is gone.
  EXPECT_EQ(GetFocus(), nullptr);
  // Exactly two calls: WM_DESTROY to the parent first, then the child's.
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].window, parent);
  EXPECT_EQ(g_seen[0].message, WM_DESTROY);
  EXPECT_EQ(g_seen[1].window, child);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u) << "the thread message stays, the child's is dropped";
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowLayer, ChildrenKeepTheirPlaceInAMovingParent) {
  HWND parent = Make();
  HWND child = Make(parent);
  HWND grandchild = Make(child);
  auto origin = [](HWND window) {
    // The client origin mapped to the screen gives where the window's client area sits.
    POINT p{0, 0};
    ClientToScreen(window, &p);
    return p;
  };
  struct Move {
    const char* why;
    bool bySystem;
    int x, y;
  };
  const Move moves[] = {{"moved by the program", false, 100, 50},
                        {"moved by the window manager", true, -30, 7}};
  for (const Move& move : moves) {
    SCOPED_TRACE(move.why);
    if (move.bySystem) {
      // NotifyMoved reports a move made outside the program, the way a window manager's move
      // arrives.
      platform::NotifyMoved(parent, move.x, move.y);
    } else {
      ASSERT_TRUE(SetWindowPos(parent, nullptr, move.x, move.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    }
    // Example: the parent moved to (100, 50) puts the child at (110, 70) and the grandchild at
    // (120, 90); after (-30, 7) they are at (-20, 27) and (-10, 47).
    EXPECT_EQ(origin(child).x, move.x + 10);
    EXPECT_EQ(origin(child).y, move.y + 20);
    EXPECT_EQ(origin(grandchild).x, move.x + 20);
    EXPECT_EQ(origin(grandchild).y, move.y + 40);
    RECT r;
    ASSERT_TRUE(GetWindowRect(child, &r));
    EXPECT_EQ(r.right - r.left, 300) << "moving keeps the size";
  }
}

TEST_F(WindowLayer, PeekFiltersByWindowAndRangeAndKeepsOrder) {
  HWND a = Make();
  HWND b = Make();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(a, WM_USER + 3, 0, 0);
  MSG msg;
  // Filtering by window b skips a's earlier message, and PM_NOREMOVE leaves b's queued.
  ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  // A range of just WM_USER + 3 takes a's later message ahead of the two posted before it.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  // The rest come in the order they were posted.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowLayer, SystemEventsArriveAtTheNextPeekAsMessages) {
  HWND window = Make();
  SetFocus(window);
  // Drains what SetFocus caused, so the count below holds only the pushed events.
  Pump();
  system_->PushKey(window, 'A');
  // Three characters give four WM_CHAR calls: a, 0xE9 and the surrogate pair 0xD83D, 0xDE00; with
  // the two keys that makes six calls.
  system_->PushChars(window, u"a\u00e9\U0001F600");
  // Left Alt held makes the next key a system key.
  system_->SetKeyDown(VK_LMENU, true);
  system_->PushKey(window, VK_RETURN);
  auto seen = Pump();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].message, WM_KEYDOWN);
  EXPECT_EQ(seen[0].wParam, WPARAM{'A'});
  EXPECT_EQ(seen[1].message, WM_CHAR);
  EXPECT_EQ(seen[2].wParam, 0xE9u);
  EXPECT_EQ(seen[3].wParam, 0xD83Du) << "characters beyond the BMP come as two UTF-16 units";
  EXPECT_EQ(seen[4].wParam, 0xDE00u);
  EXPECT_EQ(seen[5].message, WM_SYSKEYDOWN) << "keys pressed with Alt held are system keys";
  EXPECT_NE(seen[5].lParam & KF_ALTDOWN_BIT, 0);
  EXPECT_NE(GetAsyncKeyState(VK_MENU) & 0x8000, 0) << "either Alt reads as VK_MENU";
  EXPECT_EQ(GetAsyncKeyState(VK_RMENU), 0);
}

TEST_F(WindowLayer, DefaultHandlingOfCloseAndSystemCommands) {
  HWND window = Make();
  SetFocus(window);
  // Alt+F4 becomes SC_CLOSE, then WM_CLOSE, which the default handling answers by destroying the window.
  system_->SetKeyDown(VK_MENU, true);
  // F4 while Alt is held.
  system_->PushKey(window, VK_F4);
  auto seen = Pump();
  EXPECT_TRUE(Saw(seen, WM_SYSCOMMAND, SC_CLOSE));
  EXPECT_TRUE(Saw(seen, WM_CLOSE, 0));
  EXPECT_FALSE(IsWindow(window));

  HWND other = Make();
  SetFocus(other);
  // A minimise pushed by the system takes the keyboard away with WM_KILLFOCUS; the restore below
  // gives it back to the window.
  system_->PushMinimise(other);
  seen = Pump();
  EXPECT_TRUE(Saw(seen, WM_SYSCOMMAND, SC_MINIMIZE));
  EXPECT_TRUE(Saw(seen, WM_KILLFOCUS, 0));
  EXPECT_TRUE(IsIconic(other));
  EXPECT_EQ(GetFocus(), nullptr);
  system_->PushRestore(other);
  seen = Pump();
  EXPECT_TRUE(Saw(seen, WM_SYSCOMMAND, SC_RESTORE));
  EXPECT_FALSE(IsIconic(other));
  EXPECT_EQ(GetFocus(), other);

  // A posted minimise command (the low bits are the system's own) minimises through the default handling.
  PostMessageA(other, WM_SYSCOMMAND, SC_MINIMIZE | 0x2, 0);
  Pump();
  EXPECT_TRUE(IsIconic(other));
  // The minimised state also shows in the style bits.
  EXPECT_NE(GetWindowLongA(other, GWL_STYLE) & WS_MINIMIZE, 0);
}

// Lines handed to the note receiver set below, cleared for each row.
std::vector<std::string> g_notes;

// A minimise the program asks for counts only once the system has carried it out. One the system leaves
// undone (a window manager that does not iconify, or none) ends after half a second, or at once when the
// still shown window takes a key, as a restore ends: the keyboard is back where it was. One the system
// answers by giving the window the keyboard again ends then, with the keyboard in the window.
TEST_F(WindowLayer, AMinimiseTheSystemLeavesUndoneEndsAsARestore) {
  // What happens during the wait; Waits and SystemCarriesOut add nothing.
  enum class Then { Waits, TypesInto, FocusMovesAway, FocusComesBack, ProgramRestores, SystemCarriesOut };
  // Where the keyboard is once the request has ended: nowhere, back in the child that had it, or in the
  // window the system gave it to.
  enum class Keys { Nowhere, Child, Window };
  struct Row {
    const char* why;
    Then then;
    bool iconic;
    Keys keys;
    bool noted;
  };
  // A note comes only in the three rows where the window stays shown and the request ends by time
  // running out, a key or focus leaving.
  const Row rows[] = {
      {"half a second passes", Then::Waits, false, Keys::Child, true},
      {"the user types into the window, which is still shown", Then::TypesInto, false, Keys::Child, true},
      {"the user picks another program meanwhile", Then::FocusMovesAway, false, Keys::Nowhere, true},
      {"the system gives the window the keyboard back", Then::FocusComesBack, false, Keys::Window, false},
      {"the program restores it first", Then::ProgramRestores, false, Keys::Child, false},
      {"the system minimises it", Then::SystemCarriesOut, true, Keys::Nowhere, false},
  };
  platform::SetNoteReceiver([](const std::string& line) { g_notes.push_back(line); });
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    g_notes.clear();
    // Every row but the last has the driver leave the minimise undone.
    system_->RefuseMinimise(row.then != Then::SystemCarriesOut);
    HWND window = Make();
    HWND child = Make(window);
    // Where the keyboard must be once the request has ended.
    const HWND keys = row.keys == Keys::Child ? child : (row.keys == Keys::Window ? window : nullptr);
    SetFocus(child);
    Pump();
    // The count before asking, so only this row's requests are compared.
    const int requests = system_->MinimiseRequests();
    PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_EQ(GetFocus(), nullptr) << "the keyboard leaves a window being minimised";
    EXPECT_EQ(IsIconic(window), row.iconic);
    EXPECT_EQ(platform::IsMinimiseAsked(window), !row.iconic);
    // A second request while the first waits asks the system nothing more.
    PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_EQ(system_->MinimiseRequests(), requests + 1);

    // One millisecond short of kMinimiseWait, so the wait has not run out when the row's event
    // arrives.
    platform::headless::StepClockMilliseconds(platform::kMinimiseWait - 1);
    switch (row.then) {
      case Then::Waits:
      case Then::SystemCarriesOut:
        break;
      case Then::TypesInto:
        system_->PushKey(window, 'A', true);
        break;
      case Then::FocusMovesAway:
        system_->PushFocus(nullptr);
        break;
      case Then::FocusComesBack:
        system_->PushFocus(window);
        break;
      case Then::ProgramRestores:
        PostMessageA(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    }
    auto seen = Pump();
    // Nothing ends these two rows early; the last millisecond brings the clock to kMinimiseWait
    // and ends the request.
    if (row.then == Then::Waits || row.then == Then::FocusMovesAway) {
      EXPECT_EQ(GetFocus(), nullptr) << "still waiting for the system";
      EXPECT_TRUE(platform::IsMinimiseAsked(window));
      platform::headless::StepClockMilliseconds(1);
      seen = Pump();
    }
    EXPECT_FALSE(platform::IsMinimiseAsked(window)) << "the request has ended";
    EXPECT_EQ(IsIconic(window), row.iconic);
    EXPECT_EQ(GetFocus(), keys);
    // WM_SETFOCUS comes exactly when the keyboard ends up in a window.
    EXPECT_EQ(Saw(seen, WM_SETFOCUS, 0), keys != nullptr);
    EXPECT_EQ(g_notes.size(), row.noted ? 1u : 0u);
    if (row.noted && !g_notes.empty()) {
      EXPECT_EQ(g_notes[0], "The system did not minimise the window: it stays on the screen");
    }
    // A further full wait must bring no late minimise, focus change or second note.
    platform::headless::StepClockMilliseconds(platform::kMinimiseWait);
    Pump();
    EXPECT_EQ(IsIconic(window), row.iconic) << "nothing changes later";
    EXPECT_EQ(GetFocus(), keys);
    EXPECT_EQ(g_notes.size(), row.noted ? 1u : 0u);
    DestroyWindow(window);
  }
  // Cleared so later tests send nothing into g_notes.
  platform::SetNoteReceiver(nullptr);
}

TEST_F(WindowLayer, QuitRequestClosesEveryTopLevelWindow) {
  HWND a = Make();
  HWND b = Make();
  // A child of a, which must get no WM_CLOSE of its own.
  Make(a);
  system_->PushQuit();
  auto seen = Pump();
  int closes = 0;
  for (const Seen& s : seen)
    closes += s.message == WM_CLOSE;
  // One close for each of the two top-level windows.
  EXPECT_EQ(closes, 2);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(WindowLayer, PlacementStylesAndCoordinates) {
  HWND window = Make();
  RECT desktop;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
  // The headless desktop is 1024 by 768.
  EXPECT_EQ(desktop.right, 1024);
  EXPECT_EQ(desktop.bottom, 768);

  // HWND_TOPMOST and SWP_SHOWWINDOW set the WS_EX_TOPMOST and WS_VISIBLE bits read back next.
  ASSERT_TRUE(SetWindowPos(window, HWND_TOPMOST, 100, 50, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW));
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);
  // SetWindowLongA returns the style from before the change, which had the caption.
  EXPECT_EQ(SetWindowLongA(window, GWL_STYLE, WS_POPUP) & WS_CAPTION, LONG(WS_CAPTION));
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  POINT p{110, 40};
  // With the window at (100, 50), screen point (110, 40) is client point (10, -10).
  ASSERT_TRUE(ScreenToClient(window, &p));
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, -10) << "a point above the window is negative in client space";
  ASSERT_TRUE(ClientToScreen(window, &p));
  EXPECT_EQ(p.x, 110);
  EXPECT_EQ(p.y, 40);

  RECT r{0, 0, 640, 480};
  ASSERT_TRUE(AdjustWindowRectEx(&r, WS_CAPTION, FALSE, 0));
  EXPECT_EQ(r.right - r.left, 640) << "the window manager draws the frame, so the client area is the window";
  SetWindowTextA(window, "Brindlewick 1.00");
  char title[8];
  // The 8-byte buffer holds seven characters and the closing null; the count returned leaves the
  // null out.
  EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 7);
  EXPECT_STREQ(title, "Brindle");
}

TEST_F(WindowLayer, DeviceContextIsReleasedOncePerGet) {
  HWND window = Make();
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  // 1 for the one outstanding get, 0 for a release with none left.
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, dc), 0) << "second release";
  system_->Faults().Fail(platform::WindowDriver::Step::GetDC);
  EXPECT_EQ(GetDC(window), nullptr);
}

TEST_F(WindowLayer, ShowCursorCountsAndShowsAtZeroOrMore) {
  struct Step {
    BOOL show;
    int count;
    bool visible;
  };
  // Starting from 0, hide, hide, show, show, show, hide gives -1, -2, -1, 0, 1, 0, and the cursor
  // shows whenever the count is 0 or more.
  const Step steps[] = {{FALSE, -1, false}, {FALSE, -2, false}, {TRUE, -1, false},
                        {TRUE, 0, true},    {TRUE, 1, true},    {FALSE, 0, true}};
  for (const Step& step : steps) {
    EXPECT_EQ(ShowCursor(step.show), step.count);
    EXPECT_EQ(system_->CursorVisible(), step.visible) << "count " << step.count;
  }
  ASSERT_TRUE(SetCursorPos(5, 7));
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 7);
}

TEST_F(WindowLayer, CursorResourcesFallBackToTheArrow) {
  HINSTANCE own = GetModuleHandleA(nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  // An own id with no picture falls back to the arrow; an unknown system id gives nothing.
  EXPECT_EQ(LoadCursorA(own, MAKEINTRESOURCEA(4242)), arrow) << "unknown own id";
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(4242)), nullptr) << "unknown system cursor";
  // The program's three cursor ids, the same ones the picture test checks.
  for (int id : {1000, 107, 106}) {
    HCURSOR cursor = LoadCursorA(own, MAKEINTRESOURCEA(static_cast<WORD>(id)));
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(cursor, arrow);
    // Loading the same id again gives the same handle.
    EXPECT_EQ(LoadCursorA(own, MAKEINTRESOURCEA(static_cast<WORD>(id))), cursor) << "shared handle";
    SetCursor(cursor);
    EXPECT_TRUE(system_->CursorShown().own);
    EXPECT_EQ(system_->CursorShown().id, id);
  }
  // The cursor shown last was the last own one, not the arrow.
  EXPECT_NE(SetCursor(arrow), arrow) << "returns the cursor shown before";
  EXPECT_NE(LoadIconA(own, MAKEINTRESOURCEA(101)), LoadIconA(nullptr, IDI_APPLICATION));
  // An own icon id with no picture falls back to the application icon.
  EXPECT_EQ(LoadIconA(own, MAKEINTRESOURCEA(55)), LoadIconA(nullptr, IDI_APPLICATION));
}

TEST_F(WindowLayer, MessageBoxesNameFilesAsTheHostDoes) {
  // Captures stderr so the line the message box also writes there can be checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "Cannot read \"Z:\\home\\a\\data\\pack0.pak\": entry \"data\\x.ogg\"",
                        "Fatal Error", MB_ICONERROR),
            IDOK);
  const std::string err = testing::internal::GetCapturedStderr();
  // The disk path becomes a host path as HostPathsInText makes it, while the pack entry name keeps
  // its backslash.
  const std::string shown = "Cannot read \"/home/a/data/pack0.pak\": entry \"data\\x.ogg\"";
  ASSERT_EQ(system_->MessageBoxes().size(), 1u);
  EXPECT_EQ(system_->MessageBoxes()[0].text, shown);
  // Written as the caption, a colon and the text, on one line.
  EXPECT_EQ(err, "Fatal Error: " + shown + "\n");
}

// The program's three cursors: 64 x 64 pictures, the pointer's hot spot at its corner, the tip's and the
// magnet's at (10, 10) on the picture, and no two alike.
TEST(CursorResources, EachKindIsItsOwn64PixelPicture) {
  struct Row {
    int id;
    int hotX, hotY;
  };
  // Each cursor id with the hot spot its picture must have.
  const Row rows[] = {{1000, 0, 0}, {107, 10, 10}, {106, 10, 10}};
  std::vector<std::vector<std::uint32_t>> pictures;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    const platform::ResourceImage* image = platform::FindCursorImage(row.id);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 64);
    EXPECT_EQ(image->hotX, row.hotX);
    EXPECT_EQ(image->hotY, row.hotY);
    pictures.push_back(platform::ResourcePixels(*image));
    ASSERT_EQ(pictures.back().size(), 64u * 64u);
    // Opaque pixels near the hot spot (the arrow's tip), transparent ones in the far corner.
    int opaque = 0;
    // Counts pixels in the 6 by 6 block starting at the hot spot whose alpha, the top byte of each
    // 32-bit pixel, exceeds 200; more than 4 of the 36 must pass.
    for (int y = row.hotY; y < row.hotY + 6; ++y) {
      for (int x = row.hotX; x < row.hotX + 6; ++x) {
        opaque += (pictures.back()[static_cast<std::size_t>(y) * 64 + x] >> 24) > 200 ? 1 : 0;
      }
    }
    EXPECT_GT(opaque, 4);
    // The last pixel, at (63, 63), must be fully transparent.
    EXPECT_EQ(pictures.back()[64 * 64 - 1] >> 24, 0u);
  }
  // Each pair of pictures must differ in more than 400 of their 4096 pixels.
  for (std::size_t a = 0; a < pictures.size(); ++a) {
    for (std::size_t b = a + 1; b < pictures.size(); ++b) {
      int differing = 0;
      for (std::size_t i = 0; i < pictures[a].size(); ++i) {
        differing += pictures[a][i] != pictures[b][i] ? 1 : 0;
      }
      EXPECT_GT(differing, 400) << "cursors " << rows[a].id << " and " << rows[b].id;
    }
  }
  EXPECT_EQ(platform::FindCursorImage(4242), nullptr);
}

TEST_F(WindowLayer, MessagesPostedFromOtherThreadsAllArrive) {
  HWND window = Make();
  // Four threads post 500 messages each, 2000 in all; wParam carries the thread's index and lParam
  // its running number.
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([window, t] {
      for (int i = 0; i < kEach; ++i)
        PostMessageA(window, WM_USER, static_cast<WPARAM>(t), i);
    });
  }
  int received = 0;
  // Each thread's last number, starting at -1 so that its first message must carry 0.
  std::vector<LPARAM> last(kThreads, -1);
  bool ordered = true;
  auto drain = [&] {
    MSG msg;
    while (PeekMessageA(&msg, window, WM_USER, WM_USER, PM_REMOVE)) {
      ++received;
      // Each message must follow its thread's previous one by exactly one; once any does not,
      // ordered stays false.
      ordered = ordered && msg.lParam == last[msg.wParam] + 1;
      last[msg.wParam] = msg.lParam;
    }
  };
  // Drain while the threads post; a lost message shows as a short count once the deadline passes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The loop ends at 2000 messages or when ten seconds have passed, whichever comes first.
  while (received < kThreads * kEach && std::chrono::steady_clock::now() < deadline) {
    drain();
    std::this_thread::yield();
  }
  for (auto& poster : posters)
    poster.join();
  // One more drain after the joins takes anything still queued when the loop stopped.
  drain();
  EXPECT_EQ(received, kThreads * kEach);
  EXPECT_TRUE(ordered) << "each thread's messages keep their order";
}

}  // namespace
