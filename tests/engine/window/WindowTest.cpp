/*
 * Tests the engine's Window over a headless window system, and the registry lookups that read from
 * per-machine and per-user folders. WindowFixture builds a log, a file manager and a configuration
 * over a fresh temporary folder, in that order, since each takes a pointer to the one before. Make
 * then builds the Window over them. Commands such as "exit" and "v_window_change_mode" count as
 * issued when their configuration boolean reads false. Rearm sets both to true before each check.
 * Frame stands in for one main-loop pass: it dispatches the queued messages, then calls Update.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "engine/config/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Registry.h"
#include "engine/files/FileManager.h"
#include "engine/window/Window.h"
#include "platform/headless/HeadlessClock.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinRegistry.h"
#include "platform/win32/WinWindow.h"
#include "platform/win32/WindowDriver.h"
#include "tests/support/HeadlessTest.h"
#include "tests/support/LogProbe.h"
#include "tests/support/ScopedEnvironment.h"

namespace CorvantisEngine {
namespace {

namespace fs = std::filesystem;

// The folder name joins the process id, a tag and the running test's name, so concurrent test
// processes and separate tests never share a folder. It must be called while a test is running,
// because it asks gtest for the current test's info.
fs::path FreshFolder(const std::string& tag) {
  fs::path folder =
      fs::temp_directory_path() / ("window-" + std::to_string(::getpid()) + "-" + tag + "-" +
                                   testing::UnitTest::GetInstance()->current_test_info()->name());
  // Clears anything left over under the same name before recreating the folder empty.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A log, files and configuration over a temporary folder, and a fresh headless window system.
class WindowFixture : public testsupport::HeadlessTest {
 protected:
  // The log must exist before the file manager and the file manager before the config, because
  // each constructor receives the previous object's raw pointer.
  void SetUp() override {
    folder_ = FreshFolder("ini");
    system_ = &platform_.Windows();
    log_ = std::make_unique<MessageManager>("Test", 0, 0, "", "test");
    files_ = std::make_unique<FileManager>(log_.get(), folder_.string(), "");
    config_ = std::make_unique<Config>(log_.get(), files_.get(), folder_.string(), "test", false,
                                       "1024x768x32", false, false);
  }
  // Teardown runs in reverse order of construction: the window goes first because it holds
  // pointers to the log and the config, and the folder is deleted only after nothing can write to
  // it.
  void TearDown() override {
    window_.reset();
    config_.reset();
    files_.reset();
    log_.reset();
    fs::remove_all(folder_);
  }

  // v_fullscreen is set before construction so the config agrees with the requested mode.
  // Assigning to window_ builds the new Window before the old one is destroyed, so tests reset
  // window_ first when two windows must not coexist. position is a local copy whose address is
  // valid only during the constructor call.
  Window& Make(bool fullScreen, HWND host = nullptr, bool minimiseOnFocusLoss = true,
               std::uint32_t width = 640, std::uint32_t height = 480, bool centre = true,
               POINT position = {0, 0}) {
    config_->v_fullscreen = fullScreen ? 1 : 0;
    window_ = std::make_unique<Window>(log_.get(), config_.get(), "Test 1.00", host, 101, minimiseOnFocusLoss,
                                       width, height, fullScreen, centre, &position);
    return *window_;
  }

  // Issued is true when the boolean has been flipped to false; without a preceding Rearm, a value
  // left false by an earlier command would read as issued again.
  bool Issued(const char* command) const { return !config_->GetBool(command); }
  void Rearm() {
    config_->SetBool("exit", true);
    config_->SetBool("v_window_change_mode", true);
  }

  // The saved ini's value of a variable; empty when the file or the line is missing.
  std::string SavedValue(const std::string& name) const {
    std::ifstream in(folder_ / "test.ini");
    std::string line;
    while (std::getline(in, line)) {
      // The value is the text after "name " up to the last character that is not a carriage
      // return. For "v_fullscreen 1\r" (length 15), find_last_not_of gives 13 and 13 - 12 = 1, so
      // the result is "1". Without the "\r" the length is 14 and the count is still 1.
      if (line.rfind(name + " ", 0) == 0)
        return line.substr(name.size() + 1, line.find_last_not_of("\r") - name.size());
    }
    return "";
  }

  // One frame of the main loop: every waiting message dispatched, then the window's frame step.
  void Frame() {
    MSG msg;
    // Draining the whole queue first lets Update see the state changed by messages the headless
    // driver posted, such as focus changes or a minimise.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    window_->Update();
  }

  // The matching WM_SYSCOMMAND messages are removed, not only counted, so they are never
  // dispatched and a second call counts only commands queued since. Masking with 0xFFF0 drops the
  // four low bits that the system may set in the command.
  int CountMinimiseCommands() const {
    int count = 0;
    MSG msg;
    while (PeekMessageA(&msg, window_->GetHandle(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) {
      count += (msg.wParam & 0xFFF0) == SC_MINIMIZE;
    }
    return count;
  }

  fs::path folder_;
  // A non-owning pointer to the inherited headless driver. It pushes focus, key and close events,
  // injects faults and reports counts.
  platform::headless::HeadlessWindowDriver* system_ = nullptr;
  std::unique_ptr<MessageManager> log_;
  std::unique_ptr<FileManager> files_;
  std::unique_ptr<Config> config_;
  std::unique_ptr<Window> window_;
};

// One window-procedure message and everything expected after it. The int fields compare directly
// against the key event's fields.
struct ProcCase {
  const char* why;
  UINT message;
  WPARAM wParam;
  bool fullScreen;
  LRESULT result;  // -1: not checked (the default handling answers)
  bool exit;
  bool changeMode;
  int fullScreenAfter;
  int keyPresent;
  int keyIsCharacter;
  int keyCode;
};

// Each case gets a fresh window and a deleted ini, so the ini's existence afterwards shows whether
// that single message saved it.
TEST_F(WindowFixture, WindowProcTable) {
  const ProcCase cases[] = {
      {"WM_CLOSE issues exit, never destroys", WM_CLOSE, 0, false, 0, true, false, 0, 0, 0, 0},
      {"WM_QUIT issues exit", WM_QUIT, 0, false, 0, true, false, 0, 0, 0, 0},
      {"SC_CLOSE (Alt+F4) issues exit", WM_SYSCOMMAND, SC_CLOSE, false, 0, true, false, 0, 0, 0, 0},
      {"SC_CLOSE with the system's low bits", WM_SYSCOMMAND, SC_CLOSE | 3, false, 0, true, false, 0, 0, 0, 0},
      {"maximise windowed switches to full screen", WM_SYSCOMMAND, SC_MAXIMIZE, false, 0, false, true, 1, 0,
       0, 0},
      {"maximise in full screen does nothing", WM_SYSCOMMAND, SC_MAXIMIZE, true, 0, false, false, 1, 0, 0, 0},
      {"screen saver swallowed", WM_SYSCOMMAND, SC_SCREENSAVE, false, 0, false, false, 0, 0, 0, 0},
      {"monitor power-down swallowed", WM_SYSCOMMAND, SC_MONITORPOWER, false, 0, false, false, 0, 0, 0, 0},
      {"task list swallowed", WM_SYSCOMMAND, SC_TASKLIST, false, 0, false, false, 0, 0, 0, 0},
      {"a control character makes no key event", WM_CHAR, 0x1F, false, -1, false, false, 0, 0, 0, 0},
      {"a character", WM_CHAR, 'a', false, -1, false, false, 0, 1, 1, 'a'},
      {"a character beyond Latin-1 stays whole", WM_CHAR, 0x0416, false, -1, false, false, 0, 1, 1, 0x0416},
      {"a key", WM_KEYDOWN, VK_ESCAPE, false, -1, false, false, 0, 1, 0, VK_ESCAPE},
      {"a system key", WM_SYSKEYDOWN, VK_RETURN, false, -1, false, false, 0, 1, 0, VK_RETURN},
      {"system key up is swallowed", WM_SYSKEYUP, VK_MENU, false, 0, false, false, 0, 0, 0, 0},
      {"the cursor is set by the window", WM_SETCURSOR, 0, false, 1, false, false, 0, 0, 0, 0},
  };
  for (const ProcCase& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(folder_ / "test.ini");
    Window& window = Make(c.fullScreen);
    Rearm();
    // WindowProc is called directly with lParam 0, not through the queue, so all its effects are
    // visible at once.
    LRESULT result = window.WindowProc(window.GetHandle(), c.message, c.wParam, 0);
    // A result of -1 skips the check for messages left to the default handling.
    if (c.result != -1) {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(Issued("exit"), c.exit);
    EXPECT_EQ(Issued("v_window_change_mode"), c.changeMode);
    EXPECT_EQ(config_->v_fullscreen, c.fullScreenAfter);
    // Among the cases, only maximising a windowed window issues a mode change, and that case is
    // the only one expected to write the ini, with v_fullscreen 1.
    EXPECT_EQ(fs::exists(folder_ / "test.ini"), c.changeMode) << "the ini is saved with a mode switch only";
    if (c.changeMode) {
      EXPECT_EQ(SavedValue("v_fullscreen"), "1");
    }
    EXPECT_EQ(window.GetKeyEvent().present, c.keyPresent);
    EXPECT_EQ(window.GetKeyEvent().isCharacter, c.keyIsCharacter);
    EXPECT_EQ(window.GetKeyEvent().code, c.keyCode);
    // Even WM_CLOSE and SC_CLOSE leave the native window alive; closing only issues "exit".
    EXPECT_TRUE(IsWindow(window.GetHandle()));
    // Destroys this case's window so the next Make does not briefly run two windows.
    window_.reset();
  }
}

TEST_F(WindowFixture, MinimiseAndRestoreCommandsTrackTheState) {
  Window& window = Make(true);
  // An out-of-range gamma makes the later clamp to 2.0 show that restoring applied the gamma.
  config_->v_gamma = 5.0f;
  window.WindowProc(window.GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(window.IsMinimised()) << "asked of the system, not carried out yet";
  // The default handling only queues the minimise; dispatching it in Frame is what makes the
  // window iconic.
  Frame();
  EXPECT_TRUE(window.IsMinimised()) << "the system has minimised it";
  EXPECT_TRUE(IsIconic(window.GetHandle())) << "the default handling asks the system";
  window.WindowProc(window.GetHandle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(window.IsMinimised());
  EXPECT_FALSE(IsIconic(window.GetHandle()));
  EXPECT_EQ(config_->v_gamma, 2.0f) << "restoring in full screen applies the gamma";
}

// The expected rectangles match a 1024 by 768 desktop: a centred 640x480 window lands at
// (1024-640)/2 = 192 and (768-480)/2 = 144. A 1280x1024 window is pulled back to (0,0), and full
// screen ignores both the position and centring.
TEST_F(WindowFixture, CreationPlacesWindowedFullScreenAndEmbeddedWindows) {
  struct PlaceCase {
    const char* why;
    bool fullScreen;
    std::uint32_t width, height;
    bool centre;
    POINT position;
    RECT expected;
    DWORD style;
    bool topmost;
  };
  const PlaceCase cases[] = {
      {"centred windowed", false, 640, 480, true, {0, 0}, {192, 144, 832, 624}, WS_CAPTION, false},
      {"larger than the desktop stays on screen",
       false,
       1280,
       1024,
       true,
       {0, 0},
       {0, 0, 1280, 1024},
       WS_CAPTION,
       false},
      {"at the given position", false, 640, 480, false, {30, 40}, {30, 40, 670, 520}, WS_CAPTION, false},
      {"full screen at the corner", true, 800, 600, true, {30, 40}, {0, 0, 800, 600}, WS_POPUP, true},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.why);
    Window& window = Make(c.fullScreen, nullptr, true, c.width, c.height, c.centre, c.position);
    RECT r;
    ASSERT_TRUE(GetWindowRect(window.GetHandle(), &r));
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    LONG style = GetWindowLongA(window.GetHandle(), GWL_STYLE);
    // Only the style bits named by the case are compared; other bits the window may set are
    // ignored.
    EXPECT_EQ(style & c.style, LONG(c.style));
    EXPECT_NE(style & WS_VISIBLE, 0);
    EXPECT_EQ((GetWindowLongA(window.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, c.topmost);
    EXPECT_EQ(GetFocus(), window.GetHandle());
    EXPECT_NE(window.GetDeviceContext(), nullptr);
    window_.reset();
    // After the reset, the destructor must have removed every native window the headless driver
    // knows of.
    EXPECT_EQ(system_->NativeWindowCount(), 0);
  }
}

TEST_F(WindowFixture, CreationFailuresAbortAndUndo) {
  struct FailCase {
    const char* why;
    platform::WindowDriver::Step fault;
    const char* text;
  };
  const FailCase cases[] = {
      {"class", platform::WindowDriver::Step::RegisterClass, "Failed to register the window class"},
      {"window", platform::WindowDriver::Step::CreateWindow, "Failed to create window"},
      {"device context", platform::WindowDriver::Step::GetDC, "Failed to create a device context"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The faults are cleared before each case so only this case's step fails, and with kEveryCall
    // any retry of that step fails too.
    system_->Faults() = {};
    system_->Faults().Fail(c.fault, platform::headless::kEveryCall);
    try {
      Make(false);
      ADD_FAILURE() << "no abort";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.GetMessage(), c.text);
    }
    EXPECT_EQ(system_->NativeWindowCount(), 0) << "no window left behind";
    // The faults must be cleared before the check below; otherwise the injected RegisterClass
    // fault would make the re-registration fail whatever the window did.
    system_->Faults() = {};
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = Window::kClassName;
    // A successful re-registration shows that the failed creation unregistered the class.
    EXPECT_NE(RegisterClassA(&wc), 0) << "the class was unregistered";
    // Frees the class name so the next case's Make can register it.
    UnregisterClassA(Window::kClassName, nullptr);
  }
}

TEST_F(WindowFixture, LogsCreationAndDestructionSteps) {
  // Earlier records are cleared so the exact-text comparison covers only this window's creation
  // and destruction.
  log_->ClearRecords();
  Make(false);
  window_.reset();
  const std::string all = testsupport::LogProbe(*log_).Text();
  EXPECT_EQ(all,
            " \nWindow creation:\n...Registering the window class...\n...Creating a device context...\n"
            "\nWindow destroying:\n...Releasing device context...\n...Releasing window...\n"
            "...Unregistering class...\n");
}

TEST_F(WindowFixture, FocusLossMinimisesOnceUntilRestored) {
  Window& window = Make(true);
  HWND handle = window.GetHandle();
  system_->PushFocus(nullptr);
  Frame();
  EXPECT_FALSE(window.HasFocus());
  window.Update();
  window.Update();
  // CountMinimiseCommands swallows the queued minimise, so the test performs it itself on the next
  // line to reach the minimised state.
  EXPECT_EQ(CountMinimiseCommands(), 1) << "one minimise while it is on its way";
  window.WindowProc(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Frame();
  ASSERT_TRUE(window.IsMinimised());
  window.Update();
  EXPECT_EQ(CountMinimiseCommands(), 0) << "none while minimised";

  // Restoring gives the focus back, and no new minimise may follow while the window regains it.
  system_->PushRestore(handle);
  Frame();
  EXPECT_FALSE(window.IsMinimised());
  EXPECT_TRUE(window.HasFocus());
  EXPECT_EQ(CountMinimiseCommands(), 0);

  // Without the flag the window stays as it is.
  window_.reset();
  // minimiseOnFocusLoss is false here, so losing the focus over two frames must queue no minimise.
  Window& keeper = Make(false, nullptr, false);
  system_->PushFocus(nullptr);
  Frame();
  Frame();
  EXPECT_EQ(CountMinimiseCommands(), 0);
  EXPECT_FALSE(keeper.IsMinimised());
}

// A window manager that does not iconify (a tiling one, or none) leaves the request undone and says
// nothing: the window is not minimised, gets the keyboard back, and answers keys and focus loss as before.
TEST_F(WindowFixture, AMinimiseTheSystemLeavesUndoneLeavesTheWindowAnswering) {
  Window& window = Make(true);
  // From here the headless system takes minimise requests but never carries them out.
  system_->RefuseMinimise(true);
  Frame();
  ASSERT_TRUE(window.HasFocus());
  window.Minimize();
  Frame();
  EXPECT_FALSE(window.HasFocus()) << "the keyboard leaves a window being minimised";
  EXPECT_FALSE(window.IsMinimised());
  for (int frame = 0; frame < 3; ++frame)
    Frame();
  EXPECT_EQ(system_->MinimiseRequests(), 1) << "no second request while the first waits";

  // Advancing the headless clock by kMinimiseWait lets the window give up waiting and take the
  // keyboard back.
  platform::headless::StepClockMilliseconds(platform::kMinimiseWait);
  Frame();
  EXPECT_TRUE(window.HasFocus()) << "the keyboard is back, as after a restore";
  EXPECT_FALSE(window.IsMinimised());
  Rearm();
  system_->SetKeyDown(VK_LMENU, true);
  system_->SetKeyDown(VK_RETURN, true);
  window.Update();
  // Pressing Alt then Return must work after the abandoned minimise, as in a normal windowed
  // state.
  EXPECT_TRUE(Issued("v_window_change_mode")) << "Alt+Enter answers";
  system_->SetKeyDown(VK_LMENU, false);
  system_->SetKeyDown(VK_RETURN, false);

  // Focus lost to another program starts a second request. Once that one is also refused and the
  // wait passes, the window must not take the focus back or ask again.
  system_->PushFocus(nullptr);
  Frame();
  Frame();
  EXPECT_EQ(system_->MinimiseRequests(), 2) << "a later focus loss asks once more";
  platform::headless::StepClockMilliseconds(platform::kMinimiseWait);
  for (int frame = 0; frame < 3; ++frame)
    Frame();
  EXPECT_FALSE(window.HasFocus()) << "the focus went to another program: it stays there";
  EXPECT_EQ(system_->MinimiseRequests(), 2) << "and the refused request is not asked again meanwhile";
}

// Alt+Enter reacts to Return going down while Alt is held: one switch per press, none for a held
// press and none without focus. Each switch toggles v_fullscreen and writes it to the ini.
TEST_F(WindowFixture, AltEnterSwitchesOncePerPress) {
  Window& window = Make(true);
  Rearm();
  system_->SetKeyDown(VK_RETURN, true);
  window.Update();
  EXPECT_FALSE(Issued("v_window_change_mode")) << "Return alone";
  system_->SetKeyDown(VK_RETURN, false);
  system_->SetKeyDown(VK_LMENU, true);
  window.Update();
  system_->SetKeyDown(VK_RETURN, true);
  window.Update();
  EXPECT_TRUE(Issued("v_window_change_mode"));
  EXPECT_EQ(config_->v_fullscreen, 0) << "full screen to windowed";
  // The switch saves the ini at once, so the new mode reads back from disk.
  EXPECT_EQ(SavedValue("v_fullscreen"), "0");
  Rearm();
  for (int frame = 0; frame < 5; ++frame)
    window.Update();
  EXPECT_FALSE(Issued("v_window_change_mode")) << "a held press switches once";
  EXPECT_EQ(config_->v_fullscreen, 0);
  system_->SetKeyDown(VK_RETURN, false);
  window.Update();
  system_->SetKeyDown(VK_RETURN, true);
  window.Update();
  EXPECT_TRUE(Issued("v_window_change_mode")) << "a second press switches back";
  EXPECT_EQ(config_->v_fullscreen, 1);

  // Held Return, then Alt: Return did not go down while Alt was held.
  Rearm();
  system_->SetKeyDown(VK_LMENU, false);
  window.Update();
  system_->SetKeyDown(VK_RMENU, true);
  window.Update();
  EXPECT_FALSE(Issued("v_window_change_mode"));

  // Without the focus nothing switches.
  system_->SetKeyDown(VK_RETURN, false);
  window.Update();
  system_->PushFocus(nullptr);
  Frame();
  system_->SetKeyDown(VK_RETURN, true);
  window.Update();
  EXPECT_FALSE(Issued("v_window_change_mode"));
}

TEST_F(WindowFixture, EmbeddedWindowFollowsItsHost) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "host";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // The outer top-level window owns a 320x240 child at (10,10), which becomes the embedding host.
  HWND outer = CreateWindowExA(0, "host", "", WS_CAPTION, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  HWND host = CreateWindowExA(0, "host", "", WS_CHILD, 10, 10, 320, 240, outer, nullptr, nullptr, nullptr);
  // The outer window takes focus before Make, so the test can see that embedding did not move it.
  SetFocus(outer);
  Window& window = Make(true, host);
  EXPECT_FALSE(window.IsFullScreen()) << "an embedded window is never full screen";
  // The size comes from the host's client area, not from the 640x480 passed by Make.
  EXPECT_EQ(window.GetWidth(), 320u);
  EXPECT_EQ(window.GetHeight(), 240u);
  EXPECT_EQ(GetParent(window.GetHandle()), host);
  EXPECT_EQ(GetFocus(), outer) << "embedding takes no focus";
  EXPECT_TRUE(window.HasFocus()) << "the host chain holds the focus";
  SetFocus(window.GetHandle());
  EXPECT_TRUE(window.HasFocus()) << "so does the window itself";

  RECT before;
  GetWindowRect(window.GetHandle(), &before);
  // SetMode is asked for full screen on an embedded window; the unchanged width shows it is
  // ignored.
  window.SetMode(1024, 768, true, 1024, 768);
  RECT after;
  GetWindowRect(window.GetHandle(), &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left) << "SetMode leaves an embedded window";
  // SC_MINIMIZE is answered with 0 and does not minimise an embedded window.
  EXPECT_EQ(window.WindowProc(window.GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
  EXPECT_FALSE(window.IsMinimised());

  Rearm();
  window.Update();
  EXPECT_FALSE(Issued("exit"));
  system_->PushFocus(nullptr);
  Frame();
  EXPECT_EQ(CountMinimiseCommands(), 0) << "an embedded window never minimises itself";
  // The window must outlive its host record here, as an embedding program would destroy only its own.
  HWND own = window.GetHandle();
  ASSERT_TRUE(IsWindow(own));
  DestroyWindow(outer);
  window.Update();
  // Once the host chain is destroyed, Update issues "exit".
  EXPECT_TRUE(Issued("exit")) << "the host has gone";
  // Frees the "host" class name for later tests; window_ itself is released in TearDown.
  UnregisterClassA("host", nullptr);
}

TEST_F(WindowFixture, SetModeSwitchesStyleAndPlace) {
  Window& window = Make(true, nullptr, true, 800, 600);
  // Going from full screen 800x600 to windowed 640x480 restores the display mode once. The window
  // is centred in the 1024 by 768 area: (1024-640)/2 = 192 and (768-480)/2 = 144.
  window.SetMode(640, 480, false, 1024, 768);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_EQ(system_->DisplayModeRestores(), 1) << "windowed returns to the desktop's mode";
  RECT r;
  GetWindowRect(window.GetHandle(), &r);
  EXPECT_EQ(r.left, 192);
  EXPECT_EQ(r.top, 144);
  EXPECT_EQ(r.right - r.left, 640);
  LONG style = GetWindowLongA(window.GetHandle(), GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
            LONG(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_EQ(GetWindowLongA(window.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  // Brightness is set below range so the clamp to 0.0 shows that entering full screen applied the
  // gamma.
  config_->v_brightness = -1.0f;
  window.SetMode(1024, 768, true, 1024, 768);
  GetWindowRect(window.GetHandle(), &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 1024);
  EXPECT_NE(GetWindowLongA(window.GetHandle(), GWL_STYLE) & WS_POPUP, 0);
  EXPECT_NE(GetWindowLongA(window.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(config_->v_brightness, 0.0f) << "full screen applies the gamma";
  EXPECT_EQ(GetFocus(), window.GetHandle());
}

TEST_F(WindowFixture, GammaClampsIntoRange) {
  Window& window = Make(false);
  // Clamping shown: brightness 2.5 becomes 2.0 and contrast -0.5 becomes 0.0, while gamma 1.25 is
  // within range and kept.
  config_->v_brightness = 2.5f;
  config_->v_contrast = -0.5f;
  config_->v_gamma = 1.25f;
  window.ApplyGamma();
  EXPECT_EQ(config_->v_brightness, 2.0f);
  EXPECT_EQ(config_->v_contrast, 0.0f);
  EXPECT_EQ(config_->v_gamma, 1.25f);
}

TEST_F(WindowFixture, TitleAndCursor) {
  Window& window = Make(false);
  window.SetTitle("Brindlewick 1.00");
  // 32 bytes hold the 16-character title and its terminator; GetWindowTextA truncates anything
  // longer.
  char title[32];
  GetWindowTextA(window.GetHandle(), title, sizeof title);
  EXPECT_STREQ(title, "Brindlewick 1.00");
  HCURSOR hand = window.LoadCursor(107);
  EXPECT_NE(hand, LoadCursorA(nullptr, IDC_ARROW));
  // An unknown cursor id falls back to the standard arrow.
  EXPECT_EQ(window.LoadCursor(9999), LoadCursorA(nullptr, IDC_ARROW));
  window.SetCursor(hand);
  EXPECT_EQ(system_->CursorShown().id, 107);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // After something else sets the arrow, WM_SETCURSOR puts the window's chosen cursor back.
  window.WindowProc(window.GetHandle(), WM_SETCURSOR, 0, 0);
  EXPECT_EQ(GetCursor(), hand) << "the window's cursor comes back over the client area";
}

TEST_F(WindowFixture, CloseFromTheSystemReachesTheWindowThroughTheQueue) {
  Window& window = Make(false);
  Rearm();
  // The close arrives through the queue and is dispatched by Frame; it issues "exit" but leaves
  // the window alive.
  system_->PushClose(window.GetHandle());
  Frame();
  EXPECT_TRUE(Issued("exit"));
  EXPECT_TRUE(IsWindow(window.GetHandle()));
  Rearm();
  system_->SetKeyDown(VK_MENU, true);
  // F4 pressed with Alt held issues "exit" and is still recorded as the key event.
  system_->PushKey(window.GetHandle(), VK_F4);
  Frame();
  EXPECT_TRUE(Issued("exit")) << "Alt+F4";
  EXPECT_EQ(window.GetKeyEvent().code, VK_F4);
}

TEST_F(WindowFixture, LosingTheDisplayLogsTheLastLineAndEndsWithoutTeardown) {
  // This log writes its records to the "lost" file in the test folder, which the child process
  // below appends to.
  MessageManager fileLog("Test", 1, 0, folder_.string(), "lost");
  window_ = std::make_unique<Window>(&fileLog, config_.get(), "Test 1.00", nullptr, 101, false, 640, 480,
                                     false, true, nullptr);
  // An exit handler that ran would change the status: the end runs none, nor any static destructor.
  EXPECT_EXIT(
      {
        std::atexit([] { std::_Exit(7); });
        platform::NotifyDisplayLost();
      },
      testing::ExitedWithCode(EXIT_FAILURE), "connection to the display is lost");
  // The file written by the child stays on disk, so the parent reads the last logged line from it.
  std::ifstream in(folder_ / "lost.html");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("The display or the session has gone"), std::string::npos) << text;

  // A session end the program may refuse (wParam FALSE) is not the end.
  const std::int32_t records = fileLog.GetRecordCount();
  // WM_ENDSESSION with wParam FALSE must add no log record, unlike losing the display.
  SendMessageA(window_->GetHandle(), WM_ENDSESSION, FALSE, 0);
  EXPECT_EQ(fileLog.GetRecordCount(), records);
  // The window holds a pointer to fileLog, a local of this test body, so it must be destroyed here
  // rather than later in TearDown.
  window_.reset();
}

// Both registry roots in temporary folders.
class RegistryPrecedence : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = FreshFolder("registry");
    // The machine-wide root is read from XDG_CONFIG_DIRS and the per-user root from
    // XDG_CONFIG_HOME, both pointed into the test folder.
    environment_.Set("XDG_CONFIG_DIRS", (folder_ / "machine").string());
    environment_.Set("XDG_CONFIG_HOME", (folder_ / "user").string());
  }
  void TearDown() override { fs::remove_all(folder_); }
  void Write(const char* root, const std::string& text) {
    fs::create_directories(folder_ / root / "corvantis");
    // The temporary ofstream is closed at the end of the statement, so the file is complete before
    // any lookup reads it.
    std::ofstream(folder_ / root / "corvantis" / "registry.ini") << text;
  }

  fs::path folder_;
  testsupport::ScopedEnvironment environment_;
};

TEST_F(RegistryPrecedence, MachineWideWinsOverPerUser) {
  const std::string key = "SOFTWARE\\Pellucan Games\\Brindlewick";
  std::string text = "untouched";
  // With no files at all, the lookup fails and leaves the output string unchanged.
  EXPECT_FALSE(ReadRegistryStringAnyRoot(key, "Language", text)) << "no files at all";
  EXPECT_EQ(text, "untouched");

  Write("user", "[" + key + "]\nLanguage=French\nInstallPath=/home/me/game\nPlayers=dword:3\n");
  ASSERT_TRUE(ReadRegistryStringAnyRoot(key, "Language", text));
  EXPECT_EQ(text, "French") << "per-user when no machine-wide value exists";

  Write("machine", "[" + key + "]\nLanguage=English\nVersion=100\n");
  ASSERT_TRUE(ReadRegistryStringAnyRoot(key, "Language", text));
  EXPECT_EQ(text, "English");
  ASSERT_TRUE(ReadRegistryStringAnyRoot(key, "InstallPath", text));
  // Precedence is per value: the machine-wide file wins for Language but has no InstallPath, so
  // that value comes from the user file.
  EXPECT_EQ(text, "/home/me/game") << "a value missing machine-wide still comes from the user";

  text = "untouched";
  // A dword-typed value is not returned as a string, and the output stays unchanged.
  EXPECT_FALSE(ReadRegistryStringAnyRoot(key, "Players", text)) << "not a string";
  EXPECT_EQ(text, "untouched");
  EXPECT_FALSE(ReadRegistryString(4, key, "Language", text)) << "HKEY_USERS holds nothing";
  // Root index 99 is out of range and reads as the current user, which holds French.
  ASSERT_TRUE(ReadRegistryString(99, key, "Language", text)) << "an unknown root index is the current user";
  EXPECT_EQ(text, "French");

  // A 5000-character machine-wide value does not fit the 4096-byte read, so the lookup falls back
  // to the per-user value.
  Write("machine", "[" + key + "]\nLanguage=" + std::string(5000, 'x') + "\n");
  text = "untouched";
  ASSERT_TRUE(ReadRegistryStringAnyRoot(key, "Language", text)) << "too long for 4096 bytes: per-user";
  EXPECT_EQ(text, "French");
}

TEST(RegistryRoots, IndexTable) {
  EXPECT_EQ(RootKeyFromIndex(0), HKEY_CLASSES_ROOT);
  EXPECT_EQ(RootKeyFromIndex(1), HKEY_CURRENT_CONFIG);
  EXPECT_EQ(RootKeyFromIndex(2), HKEY_CURRENT_USER);
  EXPECT_EQ(RootKeyFromIndex(3), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(RootKeyFromIndex(4), HKEY_USERS);
  // A negative index falls back to the current user, like the out-of-range 99 above.
  EXPECT_EQ(RootKeyFromIndex(-1), HKEY_CURRENT_USER);
}

}  // namespace
}  // namespace CorvantisEngine
