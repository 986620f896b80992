#pragma once
// Tests of files the player cannot read or write. The root user reads and writes every file whatever
// its permission bits, so under root (as CI runs) such a test runs again in a child process of the
// same executable that has given up, for good, every capability: root then meets the bits of the files
// it made, and may change no other user's file, as any ordinary user does. The child's result is the
// test's (a failure, a skip with its reason, or a child that ran no test, could not be waited for or
// ran past the time limit, which fail), and its output goes where the test's goes. Run by an ordinary
// user, the test runs in place.
//
//   TEST_F(SuitePermissionsTest, Name) {
//     if (testsupport::RanHeldToPermissions())
//       return;  // a child process ran the test
//     ... chmod, and what the code does with the files ...
//   }
//
// A test that needs something only root can make (a file of another user) names it and makes it in
// a preparation: under root the child runs it with root's powers and gives them up after; an ordinary
// user's run is skipped with that reason.
//
//   if (testsupport::RanHeldToPermissions("another user's file", [&] { ... chown ... }))
//     return;
//
// Every such test is in a suite whose name ends in "PermissionsTest": CI runs those as an unprivileged
// user too (scripts/test-unprivileged), and the harness fails a test of a suite not so named.
// Restore the bits before the test ends (ScopedPermissions), or its temporary folder stays behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/ChildTest.h"
#include "support/HeldChildMarker.h"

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

// Whether this process holds no capability at all (effective, permitted or inheritable).
inline bool HoldsNoCapability() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0)
    return false;
  for (const __user_cap_data_struct& part : data) {
    if (part.effective != 0 || part.permitted != 0 || part.inheritable != 0)
      return false;
  }
  return true;
}

// Gives up every capability for good: none comes back at exec (root's own included: the securebits
// that grant them to root are locked off, the bounding set is empty, new privileges are refused), and
// the process may only do what its user's own rights allow. Answers 0, or the errno of the first
// step that failed. Only system calls: it may run between fork and exec. A process without
// CAP_SETPCAP (an ordinary user's) cannot change the securebits or the bounding set and needs not:
// refusing new privileges keeps exec from granting any. Capabilities are per thread: the process must
// have only the calling thread.
inline int DropEveryCapability() {
  int failure = 0;
  const auto note = [&failure](long result) {
    if (result != 0 && failure == 0)
      failure = errno != 0 ? errno : EPERM;
  };
  if (HasCapability(CAP_SETPCAP)) {
    note(::prctl(PR_SET_SECUREBITS,
                 SECBIT_KEEP_CAPS_LOCKED | SECBIT_NO_SETUID_FIXUP | SECBIT_NO_SETUID_FIXUP_LOCKED |
                     SECBIT_NOROOT | SECBIT_NOROOT_LOCKED | SECBIT_NO_CAP_AMBIENT_RAISE |
                     SECBIT_NO_CAP_AMBIENT_RAISE_LOCKED,
                 0, 0, 0));
    // Every capability up to the kernel's last: past it, EINVAL.
    for (int capability = 0; capability < 64; ++capability) {
      if (::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0 && errno != EINVAL)
        note(-1);
    }
  }
  note(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0));
  note(::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0));
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[2] = {};
  note(::syscall(SYS_capset, &header, none));
  if (failure == 0 && !HoldsNoCapability())
    failure = EPERM;
  return failure;
}

// How a test run in a held child process ended.
struct HeldRun {
  enum Outcome {
    kPassed,
    kFailed,      // a failure in the test, or the child ended badly
    kSkipped,     // `message` holds the child's reason
    kRanNoTest,   // the child exited without running the test (a filter, shards, an early exit)
    kNotStarted,  // no child process could be made, or it could not give up its capabilities
    kWaitFailed,  // waiting for the child failed
    kTimedOut,    // the child ran past the time limit and was killed
  };
  Outcome outcome = kNotStarted;
  std::string message;
  pid_t child = -1;
};

#ifndef BRINDLEWICK_TEST_TIMEOUT
#error "BRINDLEWICK_TEST_TIMEOUT (the test's time limit in seconds) is defined by brindlewick_test"
#endif

// The held child's default time limit, three quarters of the test's own (CTest's, which is longer in
// the sanitizer builds and for the tests given one of their own): a child that hangs is stopped, and
// told, by the harness rather than by CTest, whose limit ends the whole test without saying which child
// hung. The last quarter is the parent's, for its own part of the test: the fixture, starting the child
// and reading its report.
inline constexpr std::chrono::milliseconds kHeldChildLimit{BRINDLEWICK_TEST_TIMEOUT * 750};

struct HeldRunOptions {
  // For a child that hangs.
  std::chrono::milliseconds limit = kHeldChildLimit;
  // The child starts with the parent's powers and gives them up itself once the test's preparation
  // has run (RanHeldToPermissions with a preparation); otherwise it gives them up before exec.
  bool prepareInChild = false;
  // Where the child's output goes instead of the parent's (the harness's own tests: the output of a child
  // that skips would mark the parent skipped for CTest).
  std::string outputFile;
};

namespace held_detail {

inline std::string FullName(const testing::TestInfo& test) {
  return std::string(test.test_suite_name()) + "." + test.name();
}

inline std::string DecodeXml(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      plain += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    if (end == std::string::npos) {
      plain += text.substr(i);
      break;
    }
    const std::string name = text.substr(i + 1, end - i - 1);
    if (name == "lt")
      plain += '<';
    else if (name == "gt")
      plain += '>';
    else if (name == "amp")
      plain += '&';
    else if (name == "quot")
      plain += '"';
    else if (name == "apos")
      plain += '\'';
    else if (name.size() > 2 && name[0] == '#' && name[1] == 'x')
      plain += static_cast<char>(std::strtol(name.c_str() + 2, nullptr, 16));
    else if (name.size() > 1 && name[0] == '#')
      plain += static_cast<char>(std::strtol(name.c_str() + 1, nullptr, 10));
    else
      plain += "&" + name + ";";
    i = end;
  }
  return plain;
}

// The decoded value of attribute `name` in the element that starts at `element`, or "" .
inline std::string Attribute(const std::string& xml, std::size_t element, const std::string& name) {
  const std::size_t close = xml.find('>', element);
  const std::string key = " " + name + "=\"";
  const std::size_t at = xml.find(key, element);
  if (at == std::string::npos || at > close)
    return {};
  const std::size_t start = at + key.size();
  const std::size_t end = xml.find('"', start);
  return end == std::string::npos ? std::string() : DecodeXml(xml.substr(start, end - start));
}

// Reads GoogleTest's XML report of a child that exited 0: which test it ran and how that ended.
inline HeldRun ReadReport(const std::string& report, const std::string& test, HeldRun run) {
  std::ifstream in(report, std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::size_t> cases;
  for (std::size_t at = xml.find("<testcase "); at != std::string::npos; at = xml.find("<testcase ", at + 1))
    cases.push_back(at);
  const auto ranNone = [&](const std::string& why) {
    run.outcome = HeldRun::kRanNoTest;
    run.message = "the child process ran no test (" + why + ")";
    return run;
  };
  if (xml.empty())
    return ranNone("it left no report");
  if (cases.empty())
    return ranNone("its report lists none");
  const std::size_t element = cases.front();
  const std::string ran = Attribute(xml, element, "classname") + "." + Attribute(xml, element, "name");
  if (cases.size() != 1 || ran != test) {
    run.outcome = HeldRun::kFailed;
    run.message = "the child process ran " + std::to_string(cases.size()) + " tests (the first " + ran +
                  "), not just " + test;
    return run;
  }
  if (Attribute(xml, element, "status") != "run")
    return ranNone(test + " was not run");
  const std::size_t next = xml.find("</testcase>", element);
  const std::string body =
      xml.substr(element, next == std::string::npos ? std::string::npos : next - element);
  const std::size_t failure = body.find("<failure ");
  if (failure != std::string::npos) {
    run.outcome = HeldRun::kFailed;
    run.message = "the test failed in its child process held to permission bits: " +
                  Attribute(body, failure, "message");
    return run;
  }
  if (Attribute(xml, element, "result") == "skipped") {
    run.outcome = HeldRun::kSkipped;
    const std::size_t skipped = body.find("<skipped ");
    std::string reason = skipped == std::string::npos ? std::string() : Attribute(body, skipped, "message");
    // "file:line\nreason"
    const std::size_t line = reason.find('\n');
    run.message = line == std::string::npos ? reason : reason.substr(line + 1);
    return run;
  }
  run.outcome = HeldRun::kPassed;
  return run;
}

inline void SleepMilliseconds(long milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// The number of threads of this process, or -1.
inline int ThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 8, "Threads:") == 0)
      return std::atoi(line.c_str() + 8);
  }
  return -1;
}

}  // namespace held_detail

// Runs test `test` ("Suite.Name") of this executable in a child process held to permission bits, with
// an environment that cannot change which tests it runs, and tells how it ended. The child has its own
// process group; at the time limit the whole group is killed.
inline HeldRun RunHeldChild(const std::string& test, const HeldRunOptions& options = {}) {
  HeldRun run;
  std::string report = (std::filesystem::temp_directory_path() / "brindlewick-held-XXXXXX.xml").string();
  const int reportFile = ::mkstemps(report.data(), 4);
  if (reportFile < 0) {
    run.message = std::string("no file for the child's report could be made: ") + std::strerror(errno);
    return run;
  }
  ::close(reportFile);
  const auto forgetReport = [&report] {
    std::error_code ignored;
    std::filesystem::remove(report, ignored);
  };

  std::vector<std::string> arguments = {"/proc/self/exe", "--gtest_filter=" + test,
                                        "--gtest_also_run_disabled_tests", "--gtest_repeat=1",
                                        "--gtest_output=xml:" + report};
  // How the parent prints, the child prints.
  if (GTEST_FLAG_GET(brief))
    arguments.push_back("--gtest_brief=1");
  arguments.push_back("--gtest_color=" + GTEST_FLAG_GET(color));
  std::vector<std::string> environment = ChildTestEnvironment();
  environment.push_back(std::string(held_detail::kChildMarker) + "=" + test);
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);

  int output = -1;
  if (!options.outputFile.empty()) {
    output = ::open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (output < 0) {
      run.message = "the child's output file cannot be made: " + std::string(std::strerror(errno));
      forgetReport();
      return run;
    }
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    // Only system calls between fork and exec. The child dies with the parent (a test runner's time
    // limit kills the parent) and leads its own group, which the time limit here kills whole.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::getppid() != parent)
      ::_exit(99);
    ::setpgid(0, 0);
    if (output >= 0 && (::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0))
      ::_exit(98);
    if (!options.prepareInChild && DropEveryCapability() != 0)
      ::_exit(97);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(98);
  }
  if (output >= 0)
    ::close(output);
  if (child < 0) {
    run.message = std::string("no child process could be made to run the test held to permission bits: ") +
                  std::strerror(errno);
    forgetReport();
    return run;
  }
  run.child = child;

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + options.limit;
  long pause = 1;
  while (true) {
    const pid_t waited = ::waitpid(child, &status, WNOHANG);
    if (waited == child)
      break;
    if (waited < 0 && errno != EINTR) {
      const int error = errno;
      if (error != ECHILD)
        ::kill(-child, SIGKILL);
      run.outcome = HeldRun::kWaitFailed;
      run.message =
          std::string("the child process running the test could not be waited for: ") + std::strerror(error);
      forgetReport();
      return run;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-child, SIGKILL);
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      run.outcome = HeldRun::kTimedOut;
      run.message = "the child process running the test was still running after " +
                    std::to_string(options.limit.count()) + " ms and was killed";
      forgetReport();
      return run;
    }
    held_detail::SleepMilliseconds(pause);
    pause = std::min(pause * 2, 50L);
  }

  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    run = held_detail::ReadReport(report, test, run);
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 97) {
    run.outcome = HeldRun::kNotStarted;
    run.message = "the child process could not give up its capabilities";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == 98) {
    run.outcome = HeldRun::kNotStarted;
    run.message = "the child process could not start the test executable again";
  } else {
    run = held_detail::ReadReport(report, test, run);
    if (run.outcome != HeldRun::kFailed) {
      run.outcome = HeldRun::kFailed;
      run.message = "the test failed in its child process held to permission bits";
    }
    run.message += WIFSIGNALED(status) ? " (killed by signal " + std::to_string(WTERMSIG(status)) + ")"
                                       : " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  }
  forgetReport();
  return run;
}

// False when the caller is to run the test itself: the permission bits hold for this process (an
// ordinary user's, or the held child's). Otherwise the current test runs in a held child process, its
// result is recorded here, and the answer is true. With a preparation, `needs` names what it makes
// that only root can (run by an ordinary user, the test is skipped for it, and the answer is true);
// the held child runs it with root's powers and gives them up before the test goes on.
inline bool RanHeldToPermissions(const char* needs, const std::function<void()>& prepare,
                                 const HeldRunOptions& options = {}) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string suite = test->test_suite_name();
  const std::string suffix = "PermissionsTest";
  if (suite.size() < suffix.size() ||
      suite.compare(suite.size() - suffix.size(), suffix.size(), suffix) != 0) {
    ADD_FAILURE()
        << "a test held to permission bits belongs in a suite whose name ends in \"PermissionsTest\" "
        << "(CI runs those as an unprivileged user too), not in " << suite;
    return true;
  }
  const std::string name = held_detail::FullName(*test);
  const char* marker = ::getenv(held_detail::kChildMarker);
  if (marker != nullptr && name == marker) {
    // The held child.
    ::unsetenv(held_detail::kChildMarker);
    if (prepare) {
      const int threads = held_detail::ThreadCount();
      if (threads != 1) {
        ADD_FAILURE() << "the held child has " << threads
                      << " threads: capabilities are each thread's, and only one can give them up";
        return true;
      }
      prepare();
      if (const int error = DropEveryCapability(); error != 0) {
        ADD_FAILURE() << "the held child could not give up its capabilities: " << std::strerror(error);
        return true;
      }
    }
    if (!HoldsNoCapability()) {
      ADD_FAILURE() << "the held child still holds capabilities";
      return true;
    }
    return false;
  }
  if (PermissionsHold()) {
    if (prepare) {
      [needs] {
        GTEST_SKIP() << needs << " can be made only by root, and this user cannot pass over permission bits";
      }();
      return true;
    }
    return false;
  }
  HeldRunOptions held = options;
  held.prepareInChild = static_cast<bool>(prepare);
  const HeldRun run = RunHeldChild(name, held);
  switch (run.outcome) {
    case HeldRun::kPassed:
      break;
    case HeldRun::kSkipped:
      [&run] { GTEST_SKIP() << "skipped in the child process held to permission bits: " << run.message; }();
      break;
    default:
      ADD_FAILURE() << run.message << "; the child's output is above";
      break;
  }
  return true;
}

inline bool RanHeldToPermissions() {
  return RanHeldToPermissions("", nullptr);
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
