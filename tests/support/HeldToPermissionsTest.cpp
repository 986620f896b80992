// The harness that runs a test held to permission bits: the child it runs is checked as an ordinary
// user is, and every way a child can fail to run its test fails the parent.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/HeldToPermissions.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace {

using testsupport::HeldRun;

// Runs a target in a held child whose output goes to a file of its own.
HeldRun RunQuietly(const std::string& test, testsupport::HeldRunOptions options = {}) {
  static testsupport::TempFolder outputs;
  options.outputFile = outputs.Host("output.txt").string();
  return testsupport::RunHeldChild(test, options);
}

// Tests that the harness's tests run in a held child; disabled, they never run by themselves.
TEST(HeldChildTarget, DISABLED_Passes) {
  SUCCEED();
}
TEST(HeldChildTarget, DISABLED_Fails) {
  ADD_FAILURE() << "a failure in the child";
}
TEST(HeldChildTarget, DISABLED_Skips) {
  GTEST_SKIP() << "a reason of the child's";
}
TEST(HeldChildTarget, DISABLED_Hangs) {
  while (true)
    ::pause();
}
TEST(HeldChildTarget, DISABLED_Crashes) {
  ::raise(SIGKILL);
}

TEST(HeldToPermissionsTest, TheChildsResultIsTheParents) {
  EXPECT_EQ(RunQuietly("HeldChildTarget.DISABLED_Passes").outcome, HeldRun::kPassed);
  const HeldRun failed = RunQuietly("HeldChildTarget.DISABLED_Fails");
  EXPECT_EQ(failed.outcome, HeldRun::kFailed);
  EXPECT_NE(failed.message.find("a failure in the child"), std::string::npos) << failed.message;
  const HeldRun skipped = RunQuietly("HeldChildTarget.DISABLED_Skips");
  EXPECT_EQ(skipped.outcome, HeldRun::kSkipped);
  EXPECT_EQ(skipped.message, "a reason of the child's");
  const HeldRun crashed = RunQuietly("HeldChildTarget.DISABLED_Crashes");
  EXPECT_EQ(crashed.outcome, HeldRun::kFailed);
  EXPECT_NE(crashed.message.find("killed by signal 9"), std::string::npos) << crashed.message;
}

// A child that runs no test has passed nothing: a name that matches none, or an environment that
// would choose other tests (shards, a filter, a report of the parent's), which the child does not get.
TEST(HeldToPermissionsTest, AChildThatRunsNoTestFails) {
  const HeldRun none = RunQuietly("HeldChildTarget.DISABLED_NoSuchTest");
  EXPECT_EQ(none.outcome, HeldRun::kRanNoTest);
  EXPECT_NE(none.message.find("ran no test"), std::string::npos) << none.message;

  testsupport::TempFolder folder;
  const testsupport::ScopedEnvironment gtest{{"GTEST_TOTAL_SHARDS", "2"},
                                             {"GTEST_SHARD_INDEX", "1"},
                                             {"GTEST_FILTER", "Nothing.AtAll"},
                                             {"GTEST_OUTPUT", "xml:" + folder.Host("parent.xml").string()}};
  EXPECT_EQ(RunQuietly("HeldChildTarget.DISABLED_Passes").outcome, HeldRun::kPassed);
  EXPECT_EQ(RunQuietly("HeldChildTarget.DISABLED_Fails").outcome, HeldRun::kFailed);
  EXPECT_FALSE(std::filesystem::exists(folder.Host("parent.xml"))) << "the parent's report is its own";
}

// With SIGCHLD ignored the child is reaped by the system: waiting for it fails.
TEST(HeldToPermissionsTest, AChildThatCannotBeWaitedForFails) {
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &old), 0);
  const HeldRun run = RunQuietly("HeldChildTarget.DISABLED_Passes");
  ::sigaction(SIGCHLD, &old, nullptr);
  EXPECT_EQ(run.outcome, HeldRun::kWaitFailed);
  EXPECT_NE(run.message.find("could not be waited for"), std::string::npos) << run.message;
}

TEST(HeldToPermissionsTest, AChildThatHangsIsKilledAtTheLimit) {
  testsupport::HeldRunOptions options;
  options.limit = std::chrono::milliseconds(1500);
  const auto started = std::chrono::steady_clock::now();
  const HeldRun run = RunQuietly("HeldChildTarget.DISABLED_Hangs", options);
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(run.outcome, HeldRun::kTimedOut);
  EXPECT_GE(took, std::chrono::milliseconds(1500));
  EXPECT_LT(took, std::chrono::seconds(20));
  ASSERT_GT(run.child, 0);
  EXPECT_EQ(::kill(run.child, 0), -1) << "killed and reaped";
  EXPECT_EQ(errno, ESRCH);
}

// CTest's limit for a test (BRINDLEWICK_TEST_TIMEOUT) ends the whole test without saying that a child
// hung: the harness's default limit stops the child first, and leaves the parent time for its own part.
// (The stop itself is the test above, with a short limit.)
TEST(HeldToPermissionsTest, TheDefaultLimitStopsAChildWellBeforeTheTestsOwn) {
  const std::chrono::milliseconds testLimit = std::chrono::seconds(BRINDLEWICK_TEST_TIMEOUT);
  const std::chrono::milliseconds limit = testsupport::HeldRunOptions{}.limit;
  EXPECT_GT(limit, std::chrono::milliseconds(0));
  EXPECT_GE(testLimit - limit, std::chrono::seconds(5))
      << "the default limit is " << limit.count() << " ms, the test's own " << testLimit.count() << " ms";
}

// Held, root is an ordinary user: no capability at all, none to regain, and the bits of every file
// hold for it, its own files' included.
TEST(HeldToPermissionsTest, TheHeldChildIsCheckedAsAnOrdinaryUserIs) {
  if (testsupport::RanHeldToPermissions())
    return;
  EXPECT_TRUE(testsupport::HoldsNoCapability());
  EXPECT_TRUE(testsupport::PermissionsHold());
  if (::geteuid() == 0) {
    for (int capability = 0; capability <= CAP_LAST_CAP; ++capability)
      EXPECT_EQ(::prctl(PR_CAPBSET_READ, capability, 0, 0, 0), 0) << "none to regain: " << capability;
  }
  testsupport::TempFolder folder;
  folder.Write("mine", "bytes");
  const std::filesystem::path mine = folder.Host("mine");
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  EXPECT_EQ(::chown(mine.c_str(), other, static_cast<gid_t>(-1)), -1)
      << "another user's file is made only by root";
  EXPECT_EQ(errno, EPERM);
  {
    const testsupport::ScopedPermissions closed(mine, std::filesystem::perms::none);
    EXPECT_FALSE(std::ifstream(mine).is_open());
  }
  EXPECT_EQ(::mknod(folder.Host("device").c_str(), S_IFCHR | 0600, makedev(1, 3)), -1);
  EXPECT_EQ(errno, EPERM);
}

// A preparation runs with root's powers in the child, before the test goes on held; an ordinary user
// cannot make what it makes, and the test is skipped.
TEST(HeldToPermissionsTest, APreparationMakesAnotherUsersFileThatStaysClosed) {
  testsupport::TempFolder folder;
  const std::filesystem::path theirs = folder.Host("theirs");
  if (testsupport::RanHeldToPermissions("another user's file", [&] {
        folder.Write("theirs", "their bytes");
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        std::filesystem::permissions(
            theirs, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
      }))
    return;
  EXPECT_TRUE(testsupport::HoldsNoCapability());
  struct stat info {};
  ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_FALSE(std::ifstream(theirs).is_open());
  EXPECT_EQ(::chmod(theirs.c_str(), 0644), -1);
  EXPECT_EQ(errno, EPERM);
  std::filesystem::remove(theirs);  // the folder is the child's
}

TEST(HeldToPermissionsConvention, ATestOutsideAPermissionsSuiteFails) {
  EXPECT_NONFATAL_FAILURE(testsupport::RanHeldToPermissions(), "ends in \"PermissionsTest\"");
}

}  // namespace
