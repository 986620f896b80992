// The held forms of CreateFileA: a lock file and a folder, each taken by one handle at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/win32/WinFileHandles.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinThreads.h"

namespace fs = std::filesystem;

namespace {

HANDLE HoldFolder(const std::string& folder) {
  return CreateFileA(folder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// Whether some other open of `host` can take an exclusive flock on it now.
bool HostCanLock(const fs::path& host) {
  const int descriptor = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0)
    return false;
  const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  ::close(descriptor);
  return locked;
}

TEST(WinFileHandlesTest, AFolderIsHeldByOneHandleAtATimeAndNothingIsMadeInIt) {
  std::string pattern = (fs::temp_directory_path() / "winhandles-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const std::string folder = platform::win32::ToWindowsPath(root.string());

  HANDLE held = HoldFolder(folder);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::is_empty(root)) << "holding a folder writes nothing in it";
  // The hold lies on the folder itself, where any other program asking for it sees it.
  EXPECT_FALSE(HostCanLock(root));
  EXPECT_EQ(HoldFolder(folder), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileLastError(), ERROR_SHARING_VIOLATION);
  char byte = 0;
  DWORD read = 1;
  EXPECT_FALSE(ReadFile(held, &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 0u);

  EXPECT_TRUE(CloseHandle(held));
  EXPECT_TRUE(HostCanLock(root));
  HANDLE again = HoldFolder(folder);
  EXPECT_NE(again, INVALID_HANDLE_VALUE) << "the hold goes with its handle";
  CloseHandle(again);

  // A file is no folder, and a missing folder is not made.
  EXPECT_EQ(HoldFolder(folder + "\\missing"), INVALID_HANDLE_VALUE);
  EXPECT_NE(GetFileLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(fs::exists(root / "missing"));
  ::close(::open((root / "file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  EXPECT_EQ(HoldFolder(folder + "\\file"), INVALID_HANDLE_VALUE);
  fs::remove_all(root);
}

TEST(WinFileHandlesTest, AFolderWhereNothingCanBeMadeIsHeldAllTheSame) {
  // A process's folder under /proc takes no new file whoever asks, the root user included; a
  // lock file could not be made there.
  const fs::path proc = "/proc/" + std::to_string(::getpid());
  ASSERT_EQ(::open((proc / "running.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644), -1);
  const std::string folder = platform::win32::ToWindowsPath(proc.string());
  HANDLE held = HoldFolder(folder);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(HoldFolder(folder), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(HostCanLock(proc));
  CloseHandle(held);
  EXPECT_TRUE(HostCanLock(proc));
}

TEST(WinFileHandlesTest, ALockFileIsHeldByOneHandleAtATime) {
  std::string pattern = (fs::temp_directory_path() / "winhandles-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = pattern;
  const std::string name = platform::win32::ToWindowsPath((root / "held").string());
  auto open = [&name] {
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE held = open();
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::is_regular_file(root / "held"));
  EXPECT_EQ(open(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(held);
  HANDLE again = open();
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
  fs::remove_all(root);
}

}  // namespace
