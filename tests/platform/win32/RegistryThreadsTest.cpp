/*
 * Tests the registry and thread calls that this platform layer provides in Windows form. For the
 * registry tests, the fixture sets XDG_CONFIG_DIRS and XDG_CONFIG_HOME to per-test temporary
 * folders. Registry files are written under corvantis/registry.ini, and the tests open keys
 * through the registry calls. The thread tests cover creation, waiting, exit codes, suspension,
 * and closing handles while threads are still running. A death test checks that a process still
 * exits normally when it never closes its thread handles.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/WinRegistry.h"
#include "platform/win32/WinThreads.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Points both registry roots at fresh temporary folders for one test.
class RegistryFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The pid and test name make the folder unique, so parallel runs and separate tests never
    // share registry files; remove_all clears any leftovers first.
    root_ = fs::temp_directory_path() / ("registry-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    // The machine root is the first folder of the list, as checked against MachineRegistryPath
    // below; the second entry is a folder that does not exist.
    environment_.Set("XDG_CONFIG_DIRS", (root_ / "machine").string() + ":/nonexistent");
    environment_.Set("XDG_CONFIG_HOME", (root_ / "user").string());
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const char* which, const std::string& text) {
    fs::create_directories(root_ / which / "corvantis");
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before any key is opened.
    std::ofstream(root_ / which / "corvantis" / "registry.ini") << text;
  }

  testsupport::ScopedEnvironment environment_;
  fs::path root_;
};

TEST_F(RegistryFiles, ReadsStringsAndNumbersOfTheRightRoot) {
  Write("machine",
        "; installed by the package\n"
        "[SOFTWARE\\Pellucan Games\\Brindlewick]\n"
        "InstallPath = /opt/brindlewick \n"
        "Players=dword:0000000a\n"
        "Broken=dword:zz\n");
  EXPECT_EQ(platform::MachineRegistryPath(), (root_ / "machine/corvantis/registry.ini").string());

  HKEY key;
  // The path differs in case and separators from the section name and has a trailing backslash,
  // yet the call still finds the section.
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "software/pellucan games\\BRINDLEWICK\\", &key), ERROR_SUCCESS)
      << "paths compare without case, either separator";
  char buffer[64];
  DWORD type = 0, size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(key, "installpath", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The spaces around the equals sign and after the value are trimmed.
  EXPECT_STREQ(buffer, "/opt/brindlewick");
  // 16 characters plus the terminator give 17.
  EXPECT_EQ(size, 17u) << "the size counts the terminator";

  // A 4-byte buffer is too small: the call fails with ERROR_MORE_DATA and still reports the needed
  // 17.
  size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "InstallPath", nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 17u);

  DWORD players = 0;
  size = sizeof players;
  ASSERT_EQ(RegQueryValueExA(key, "Players", nullptr, &type, reinterpret_cast<LPBYTE>(&players), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // The dword value is hexadecimal, so 0000000a reads as 10.
  EXPECT_EQ(players, 10u);
  // A dword with bad digits is reported the same way as a name that is not there.
  EXPECT_EQ(RegQueryValueExA(key, "Broken", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "closed twice";
  EXPECT_EQ(RegQueryValueExA(key, "Players", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);

  // The same key is absent per user (no file) and in the roots without a file.
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Pellucan Games\\Brindlewick", &key),
            ERROR_FILE_NOT_FOUND);
  // HKEY_USERS has no file in this fixture, so even its top key is absent.
  EXPECT_EQ(RegOpenKeyA(HKEY_USERS, "SOFTWARE", &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryFiles, KeysOpenByParentAndSubKey) {
  // The value named @ is the key's default, read below by passing a null value name.
  Write("user", "[SOFTWARE\\Maker\\Game]\n@=default\nName=x\n");
  HKEY software, game;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE", &software), ERROR_SUCCESS) << "a key above a section";
  // A prefix only matches at a whole component of the key path.
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFT", &game), ERROR_FILE_NOT_FOUND) << "not a whole key name";
  ASSERT_EQ(RegOpenKeyA(software, "maker\\game", &game), ERROR_SUCCESS);
  char buffer[16];
  DWORD size = sizeof buffer;
  ASSERT_EQ(RegQueryValueExA(game, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(buffer, "default");
  RegCloseKey(game);
  RegCloseKey(software);
}

// Adds 1000 to the shared counter and returns 42, which becomes the thread's exit code.
DWORD Count(LPVOID parameter) {
  auto* counter = static_cast<std::atomic<int>*>(parameter);
  for (int i = 0; i < 1000; ++i)
    ++*counter;
  return 42;
}

// Spins until the flag is set, then ends with code 7.
DWORD WaitForFlag(LPVOID parameter) {
  auto* flag = static_cast<std::atomic<bool>*>(parameter);
  while (!*flag)
    std::this_thread::yield();
  return 7;
}

TEST(Threads, RunWaitAndExitCode) {
  std::atomic<int> counter{0};
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, Count, &counter, 0, &id);
  ASSERT_NE(thread, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  // After a successful wait, all of the thread's increments are visible.
  EXPECT_EQ(counter, 1000);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
  EXPECT_TRUE(CloseHandle(thread));
  EXPECT_FALSE(CloseHandle(thread));
  // A closed handle is no longer valid, so waiting on it fails.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
}

TEST(Threads, TimeOutSuspendAndCloseWhileRunning) {
  // Static: the thread outlives this test's frame once its handle is closed.
  static std::atomic<bool> flag;
  // The static flag keeps its value between repeated runs, so it is reset here.
  flag = false;
  HANDLE thread = CreateThread(nullptr, 0, WaitForFlag, &flag, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(thread, nullptr);
  // A suspended thread has not ended, so it is not signalled.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(thread, 10), WAIT_TIMEOUT);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // ResumeThread returns the previous suspend count, which is 1 after CREATE_SUSPENDED.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_TRUE(CloseHandle(thread)) << "closing a running thread lets it run on";
  // Setting the flag lets the thread end even though its handle is gone.
  flag = true;
}

// A program that never closes its thread handles (one thread ended, one still running) still ends normally.
TEST(ThreadsDeathTest, HandlesLeftOpenAtExit) {
  // The threadsafe style re-runs the test binary for the child instead of forking a process that
  // already has threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static std::atomic<int> counter{0};
        static std::atomic<bool> never{false};
        WaitForSingleObject(CreateThread(nullptr, 0, Count, &counter, 0, nullptr), INFINITE);
        CreateThread(nullptr, 0, WaitForFlag, &never, 0, nullptr);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
