// Why a folder takes no files: a folder that takes them has no reason, one that is missing is made, a
// file in the path is named, and a refused write gives the system's reason in plain words, whether the
// folder is tried or a failed write's own error is given. (A read-only folder cannot be shown to the
// root user the tests may run as.)
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/WinFiles.h"
#include "platform/win32/WinWriteCheck.h"

namespace fs = std::filesystem;

namespace {

class WinWriteCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "writecheck-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string Win(const std::string& relative) const {
    return platform::win32::ToWindowsPath(root_.string()) + "\\" + relative;
  }

  fs::path root_;
};

TEST_F(WinWriteCheckTest, AWritableFolderHasNoProblemAndKeepsNoTestFile) {
  EXPECT_EQ(platform::win32::FindWriteProblem(Win("save\\profiles")), "");
  EXPECT_TRUE(fs::is_directory(root_ / "save" / "profiles"));
  EXPECT_TRUE(fs::is_empty(root_ / "save" / "profiles"));
}

TEST_F(WinWriteCheckTest, AFileInThePathIsNamed) {
  std::ofstream(root_ / "save") << "a file";
  const std::string expected = "\"" + (root_ / "save").string() + "\" is a file, not a folder";
  EXPECT_EQ(platform::win32::FindWriteProblem(Win("save")), expected);
  EXPECT_EQ(platform::win32::FindWriteProblem(Win("save\\profiles")), expected);
}

TEST_F(WinWriteCheckTest, ARefusedWriteGivesItsReason) {
  // No file may grow past 100 bytes: the test block cannot be written.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  const sighandler_t handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  limit.rlim_cur = 100;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const std::string reason = platform::win32::FindWriteProblem(Win("save"));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, handler);
  EXPECT_EQ(reason, "the files would be larger than the system allows");
  EXPECT_TRUE(fs::is_empty(root_ / "save"));
}

TEST_F(WinWriteCheckTest, AWritesOwnErrorIsToldInTheSameWordsWithoutTryingTheFolder) {
  std::ofstream(root_ / "save") << "a file";
  const std::string blocked = "\"" + (root_ / "save").string() + "\" is a file, not a folder";
  const struct {
    int error;
    const char* folder;
    std::string reason;
  } rows[] = {
      {ENOSPC, "save", "the disk is full"},
      {EDQUOT, "save", "the disk is full"},
      {EROFS, "save", "the disk is read-only"},
      {EACCES, "save", "the folder may not be written to"},
      {EPERM, "save", "the folder may not be written to"},
      {EFBIG, "save", "the files would be larger than the system allows"},
      {EISDIR, "save", "a folder stands where a file must go"},
      {ENOTDIR, "save\\profiles", blocked},
      {EIO, "save", "input/output error"},  // the system's own words, from a small letter
  };
  for (const auto& row : rows) {
    EXPECT_EQ(platform::win32::DescribeWriteError(row.error, Win(row.folder)), row.reason) << row.error;
  }
  EXPECT_EQ(fs::file_size(root_ / "save"), 6u) << "nothing is tried on the disk";
}

}  // namespace
