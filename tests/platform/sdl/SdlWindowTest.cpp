#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "XConnection.h"
#include "engine/config/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "engine/window/Window.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinWindow.h"
#include "platform/win32/WindowDriver.h"

namespace CorvantisEngine {
namespace {

namespace fs = std::filesystem;

std::vector<Uint32> g_heard;

void Listen(const SDL_Event& event) {
  g_heard.push_back(event.type);
}

class RealWindow : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("sdl-window-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    platform::sdl::InstallWindowDriver();
    log_ = std::make_unique<MessageManager>("Test", 0, 0, "", "test");
    files_ = std::make_unique<FileManager>(log_.get(), folder_.string(), "");
    config_ = std::make_unique<Config>(log_.get(), files_.get(), folder_.string(), "test", false,
                                       "640x480x32", false, false);
    POINT position{0, 0};
    window_ = std::make_unique<Window>(log_.get(), config_.get(), "Brindlewick 1.00", nullptr, 101, false,
                                       640, 480, false, true, &position);
    g_heard.clear();
  }
  void TearDown() override {
    platform::sdl::RemoveEventListener(Listen);
    window_.reset();
    config_.reset();
    files_.reset();
    log_.reset();
    fs::remove_all(folder_);
  }

  // Runs the main loop's message side until the queue is empty.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  fs::path folder_;
  std::unique_ptr<MessageManager> log_;
  std::unique_ptr<FileManager> files_;
  std::unique_ptr<Config> config_;
  std::unique_ptr<Window> window_;
};

TEST_F(RealWindow, IsAnOpenGLWindowOfTheRequestedSize) {
  SDL_Window* sdl = platform::sdl::WindowFromHandle(window_->GetHandle());
  ASSERT_NE(sdl, nullptr);
  EXPECT_EQ(platform::sdl::WindowFromHandle(reinterpret_cast<HWND>(std::uintptr_t{0x999})), nullptr);
  EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Brindlewick 1.00");
  window_->SetTitle("Other");
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Other");
}

TEST_F(RealWindow, TheTitleIsWrittenInTheStandardTextTypes) {
  SDL_Window* sdl = platform::sdl::WindowFromHandle(window_->GetHandle());
  ASSERT_NE(sdl, nullptr);
  if (sdltest::XConnectionSocket(sdl) < 0)
    GTEST_SKIP() << "not an X display";
  struct Row {
    const char* title;
    const char* nameType;  // of WM_NAME
    std::string nameBytes;
  };
  // Latin-1 goes as STRING (its bytes Latin-1), anything beyond it as COMPOUND_TEXT.
  const Row rows[] = {{"Brindlewick 1.00", "STRING", "Brindlewick 1.00"},
                      {"Caf\xC3\xA9", "STRING", "Caf\xE9"},
                      {"\xE2\x98\x85 Stars", "COMPOUND_TEXT", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title);
    window_->SetTitle(row.title);
    const sdltest::XTextValue name = sdltest::ReadXProperty(sdl, "WM_NAME");
    EXPECT_EQ(name.type, row.nameType);
    if (!row.nameBytes.empty())
      EXPECT_EQ(name.bytes, row.nameBytes);
    else
      EXPECT_FALSE(name.bytes.empty());
    EXPECT_EQ(sdltest::ReadXProperty(sdl, "WM_ICON_NAME").type, row.nameType);
    const sdltest::XTextValue netName = sdltest::ReadXProperty(sdl, "_NET_WM_NAME");
    EXPECT_EQ(netName.type, "UTF8_STRING");
    EXPECT_EQ(netName.bytes, row.title);
  }
}

TEST_F(RealWindow, QuitEventFiresExit) {
  platform::sdl::AddEventListener(Listen);
  Pump();
  ASSERT_TRUE(config_->GetBool("exit"));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  Pump();
  EXPECT_FALSE(config_->GetBool("exit")) << "exit issued";
  EXPECT_NE(std::find(g_heard.begin(), g_heard.end(), Uint32{SDL_QUIT}), g_heard.end())
      << "the listener heard the event first";
  EXPECT_TRUE(IsWindow(window_->GetHandle())) << "the window stays until the engine lets it go";
}

TEST_F(RealWindow, CloseAndKeyEventsBecomeMessages) {
  Pump();
  SDL_Window* sdl = platform::sdl::WindowFromHandle(window_->GetHandle());
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(sdl);
  ASSERT_EQ(SDL_PushEvent(&close), 1);
  Pump();
  EXPECT_FALSE(config_->GetBool("exit"));

  SetFocus(window_->GetHandle());
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.windowID = SDL_GetWindowID(sdl);
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  key.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  text.text.windowID = SDL_GetWindowID(sdl);
  SDL_strlcpy(text.text.text, "\xc3\xa9", sizeof text.text.text);
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  window_->ClearKeyEvents();
  MSG msg;
  std::vector<MSG> seen;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    seen.push_back(msg);
    DispatchMessageA(&msg);
  }
  auto find = [&](UINT message, WPARAM wParam) {
    return std::any_of(seen.begin(), seen.end(),
                       [&](const MSG& m) { return m.message == message && m.wParam == wParam; });
  };
  EXPECT_TRUE(find(WM_KEYDOWN, VK_ESCAPE));
  EXPECT_TRUE(find(WM_CHAR, 0x1B)) << "Escape types its control character";
  EXPECT_TRUE(find(WM_CHAR, 0xE9)) << "text arrives as UTF-16 units";
  EXPECT_EQ(window_->GetKeyEvent().isCharacter, 1);
  EXPECT_EQ(window_->GetKeyEvent().code, 0xE9);
}

// The connection breaks under the program as when the X server goes away: the child of the death test
// closes its copy of the connection's socket, so the server and this process's connection stay as they are.
TEST_F(RealWindow, ABrokenDisplayConnectionEndsTheProgramAtOnceWithTheLogsLine) {
  window_.reset();
  MessageManager fileLog("Test", 1, 0, folder_.string(), "lost");
  POINT position{0, 0};
  window_ = std::make_unique<Window>(&fileLog, config_.get(), "Brindlewick 1.00", nullptr, 101, false, 640,
                                     480, false, true, &position);
  const int connection = sdltest::XConnectionSocket(platform::sdl::WindowFromHandle(window_->GetHandle()));
  if (connection < 0) {
    window_.reset();
    GTEST_SKIP() << "not an X display";
  }
  Pump();
  EXPECT_EXIT(
      {
        std::atexit([] { std::_Exit(7); });
        ::close(connection);
        // The next look at the queue reads the connection; give up after a few seconds.
        for (int i = 0; i < 500; ++i) {
          Pump();
          SDL_Delay(10);
        }
        std::_Exit(3);
      },
      testing::ExitedWithCode(EXIT_FAILURE), "connection to the display is lost");
  std::ifstream in(folder_ / "lost.html");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("The display or the session has gone"), std::string::npos) << text;
  window_.reset();
}

// Xlib's own handler of a refused request ends the process through exit(), whose teardown then waits
// on the display for good. While one of these lives, such an end is made at once, so that it shows as a
// failure and not as a hang.
class EndAtOnceOnExit {
 public:
  EndAtOnceOnExit() {
    static const bool registered = std::atexit([] {
                                     if (armed)
                                       std::_Exit(3);
                                   }) == 0;
    armed = registered;
  }
  ~EndAtOnceOnExit() { armed = false; }

 private:
  static inline bool armed = false;
};

// The log's warnings that hold `text`.
int CountWarnings(const MessageManager& log, const std::string& text) {
  int count = 0;
  for (int i = 0; i < log.GetRecordCount(); ++i) {
    const LogRecord record = log.GetRecord(i);
    if (record.type == LogRecord::kWarning && record.text.find(text) != std::string::npos)
      ++count;
  }
  return count;
}

// Every warning of the log, a line each, for a failure's message.
std::string Warnings(const MessageManager& log) {
  std::string text;
  for (int i = 0; i < log.GetRecordCount(); ++i) {
    const LogRecord record = log.GetRecord(i);
    if (record.type == LogRecord::kWarning)
      text += record.text;
  }
  return text;
}

// Xlib's own handler of a refused request ends the process; here each kind of refusal is logged once,
// however often it comes, and the program goes on.
TEST_F(RealWindow, ARefusedRequestIsLoggedOncePerKindAndTheProgramGoesOn) {
  SDL_Window* sdl = platform::sdl::WindowFromHandle(window_->GetHandle());
  ASSERT_NE(sdl, nullptr);
  if (sdltest::XConnectionSocket(sdl) < 0)
    GTEST_SKIP() << "not an X display";
  const EndAtOnceOnExit endAtOnce;
  Pump();
  const char* const kinds[] = {
      "X protocol error BadWindow (invalid Window parameter), request 3 (X_GetWindowAttributes)",
      "X protocol error BadAtom (invalid Atom parameter), request 17 (X_GetAtomName)"};
  ASSERT_TRUE(sdltest::MakeRefusedRequests(sdl, 3));
  Pump();
  for (const char* kind : kinds)
    EXPECT_EQ(CountWarnings(*log_, kind), 1) << Warnings(*log_);
  // Met again in a later frame: nothing more.
  ASSERT_TRUE(sdltest::MakeRefusedRequests(sdl, 2));
  Pump();
  for (const char* kind : kinds)
    EXPECT_EQ(CountWarnings(*log_, kind), 1) << Warnings(*log_);
  EXPECT_TRUE(config_->GetBool("exit")) << "a refused request is no close";
  EXPECT_TRUE(IsWindow(window_->GetHandle()));
}

// Another program destroys the window: it is closed as a close from the window manager closes it, once,
// and the engine then lets it go without anything waiting for the window that is not there.
TEST_F(RealWindow, AWindowDestroyedByAnotherProgramIsClosedAsTheWindowManagerClosesIt) {
  SDL_Window* sdl = platform::sdl::WindowFromHandle(window_->GetHandle());
  ASSERT_NE(sdl, nullptr);
  if (sdltest::XConnectionSocket(sdl) < 0)
    GTEST_SKIP() << "not an X display";
  const EndAtOnceOnExit endAtOnce;
  Pump();
  ASSERT_TRUE(config_->GetBool("exit"));
  ASSERT_TRUE(sdltest::DestroyFromAnotherClient(sdl));
  for (int i = 0; i < 500 && config_->GetBool("exit"); ++i) {
    Pump();
    SDL_Delay(10);
  }
  EXPECT_FALSE(config_->GetBool("exit")) << "exit issued";
  // The window's later changes and frames ask nothing of the window that is gone.
  const HWND handle = window_->GetHandle();
  window_->SetTitle("Other");
  SetWindowLongA(handle, GWL_STYLE, GetWindowLongA(handle, GWL_STYLE) ^ static_cast<LONG>(WS_CAPTION));
  SetWindowPos(handle, nullptr, 10, 20, 320, 240, SWP_NOZORDER | SWP_FRAMECHANGED);
  ShowWindow(handle, SW_MINIMIZE);
  ShowWindow(handle, SW_RESTORE);
  for (int i = 0; i < 10; ++i) {
    Pump();
    SDL_Delay(10);
  }
  EXPECT_EQ(CountWarnings(*log_, "The window was destroyed by another program"), 1);
  window_.reset();
}

// With no window manager on the display, a minimise request is left undone and nothing says so: the
// window gets the keyboard back, unminimised, as after a restore. A window manager that minimises by
// unmapping the window is heard, and its restore too.
TEST_F(RealWindow, AMinimiseCountsOnlyOnceTheSystemHasCarriedItOut) {
  SDL_Window* sdl = platform::sdl::WindowFromHandle(window_->GetHandle());
  ASSERT_NE(sdl, nullptr);
  if (sdltest::XConnectionSocket(sdl) < 0)
    GTEST_SKIP() << "not an X display";
  const HWND handle = window_->GetHandle();
  constexpr char kNotMinimised[] = "The system did not minimise the window: it stays on the screen";
  // Pumps for at most two seconds until `done` holds.
  auto pumpUntil = [&](auto done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      Pump();
      SDL_Delay(10);
    }
    return done();
  };

  SetFocus(handle);
  Pump();
  window_->Minimize();
  Pump();
  EXPECT_EQ(GetFocus(), nullptr) << "the keyboard leaves a window being minimised";
  EXPECT_TRUE(pumpUntil([&] { return GetFocus() == handle; })) << "the keyboard never came back";
  EXPECT_FALSE(IsIconic(handle));
  EXPECT_FALSE(window_->IsMinimised());
  EXPECT_EQ(CountWarnings(*log_, kNotMinimised), 1) << Warnings(*log_);

  // A click in the window, which is still on the screen, shows the request refused at once.
  window_->Minimize();
  Pump();
  ASSERT_EQ(GetFocus(), nullptr);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = SDL_GetWindowID(sdl);
  click.button.button = SDL_BUTTON_LEFT;
  click.button.state = SDL_PRESSED;
  ASSERT_EQ(SDL_PushEvent(&click), 1);
  Pump();
  EXPECT_EQ(GetFocus(), handle) << "the click did not end the request";
  EXPECT_EQ(CountWarnings(*log_, kNotMinimised), 2);

  window_->Minimize();
  Pump();
  ASSERT_TRUE(sdltest::MapFromAnotherClient(sdl, false));
  EXPECT_TRUE(pumpUntil([&] { return window_->IsMinimised(); })) << "the unmapped window is minimised";
  EXPECT_TRUE(IsIconic(handle));
  SDL_Delay(platform::kMinimiseWait + 100);
  Pump();
  EXPECT_TRUE(window_->IsMinimised()) << "a minimise carried out stays";
  EXPECT_EQ(GetFocus(), nullptr);
  ASSERT_TRUE(sdltest::MapFromAnotherClient(sdl, true));
  EXPECT_TRUE(pumpUntil([&] { return !window_->IsMinimised(); })) << "mapped again, it is restored";
  EXPECT_EQ(CountWarnings(*log_, kNotMinimised), 2);
}

TEST_F(RealWindow, ScancodesAndVirtualKeysRoundTrip) {
  for (int vk : {int('A'), int('Z'), int('0'), int('9'), VK_F1, VK_F12, VK_RETURN, VK_ESCAPE, VK_SPACE,
                 VK_LEFT, VK_NUMPAD0, VK_NUMPAD0 + 9, VK_OEM_2, VK_DELETE}) {
    EXPECT_EQ(platform::sdl::VirtualKeyFromScancode(platform::sdl::ScancodeFromVirtualKey(vk)), vk) << vk;
  }
  EXPECT_EQ(platform::sdl::VirtualKeyFromScancode(SDL_SCANCODE_RALT), VK_MENU);
}

}  // namespace
}  // namespace CorvantisEngine
