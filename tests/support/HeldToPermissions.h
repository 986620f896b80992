#pragma once
// Tests of files the player cannot read or write. The root user reads and writes every file whatever
// its permission bits, so under root (as CI runs) such a test runs again in a child process of the
// same executable that has given up, for good, the two capabilities that pass over the bits
// (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH): root then meets the bits of the files it made as any
// ordinary owner does. The child's result is the test's, and its output goes where the test's goes.
//
//   TEST_F(Suite, Name) {
//     if (testsupport::RanHeldToPermissions())
//       return;  // a child process ran the test
//     ... chmod, and what the code does with the files ...
//   }
//
// Restore the bits before the test ends (ScopedPermissions), or its temporary folder stays behind.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Whether this process's effective capabilities hold `capability`.
inline bool HasCapability(int capability) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0)
    return false;
  return ((data[capability / 32].effective >> (capability % 32)) & 1u) != 0;
}

// Whether files' permission bits hold for this process.
inline bool PermissionsHold() {
  return !HasCapability(CAP_DAC_OVERRIDE) && !HasCapability(CAP_DAC_READ_SEARCH);
}

// False when the bits hold here: the caller runs the test itself. Otherwise runs the current test in a
// child process held to the bits, records a failure when the child fails (or cannot be made), and
// answers true.
inline bool RanHeldToPermissions() {
  if (PermissionsHold())
    return false;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::vector<std::string> arguments = {"/proc/self/exe", filter, "--gtest_also_run_disabled_tests"};
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls between fork and exec. Out of the bounding set, the capabilities cannot come
    // back at exec; out of the inheritable and ambient sets, nothing hands them on either.
    int failed = 0;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      failed |= ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) == 0) {
      for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[capability / 32].inheritable &= ~(1u << (capability % 32));
      failed |= static_cast<int>(::syscall(SYS_capset, &header, data));
    }
    if (failed != 0)
      ::_exit(97);
    ::execv(argv[0], argv.data());
    ::_exit(98);
  }
  if (child < 0) {
    ADD_FAILURE() << "no child process could be made to run the test held to permission bits";
    return true;
  }
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 97) {
    ADD_FAILURE() << "the child process could not give up the capabilities that pass over permission bits";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the test failed in its child process held to permission bits (status " << status
                  << "): its output is above";
  }
  return true;
}

// Sets a path's permission bits and puts the old ones back when it goes.
class ScopedPermissions {
 public:
  ScopedPermissions(std::filesystem::path path, std::filesystem::perms bits)
      : path_(std::move(path)), old_(std::filesystem::status(path_).permissions()) {
    std::filesystem::permissions(path_, bits);
  }
  ~ScopedPermissions() {
    std::error_code ignored;
    std::filesystem::permissions(path_, old_, ignored);
  }
  ScopedPermissions(const ScopedPermissions&) = delete;
  ScopedPermissions& operator=(const ScopedPermissions&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::perms old_;
};

}  // namespace testsupport
