#pragma once
// One test of this program run again in a child process, for a test that reads what the child prints.
// The child prints as GoogleTest does by default, whatever GoogleTest settings the caller's environment
// holds (colour, brief output, no times, shuffling, repeats, shards, a filter, a report, a flag file, a
// break or exception on failure): it gets none of them, and its arguments name how it prints. Every
// other variable of the caller reaches it.

#include <cstring>
#include <string>
#include <vector>

#include "support/HeldChildMarker.h"
#include "support/RunProgram.h"

extern char** environ;

namespace testsupport {

// Variables that choose which tests a GoogleTest program runs, how it prints them or where it writes its
// report, for GoogleTest itself or for the test runners that set them for it; and the mark of a child
// held to permission bits (HeldToPermissions.h), which only the harness hands on.
inline bool SetsUpATestRun(const std::string& entry) {
  for (const char* prefix :
       {"GTEST_", "TESTBRIDGE_", "XML_OUTPUT_FILE=", "TEST_PREMATURE_EXIT_FILE=",
        "TEST_WARNINGS_OUTPUT_FILE=", "TEST_SHARD_STATUS_FILE=", "TEST_TOTAL_SHARDS=", "TEST_SHARD_INDEX="}) {
    if (entry.compare(0, std::strlen(prefix), prefix) == 0)
      return true;
  }
  const std::string marker = std::string(held_detail::kChildMarker) + "=";
  return entry.compare(0, marker.size(), marker) == 0;
}

// This process's environment less the variables SetsUpATestRun names.
inline std::vector<std::string> ChildTestEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (!SetsUpATestRun(*entry))
      environment.emplace_back(*entry);
  }
  return environment;
}

// Runs the test `name` ("Suite.Test"; a disabled one too) of this program in a child, in colour never
// and in full, and waits for it to end.
inline ProgramRun RunChildTest(const std::string& name) {
  return RunProgram({"/proc/self/exe", "--gtest_filter=" + name, "--gtest_also_run_disabled_tests",
                     "--gtest_color=no", "--gtest_brief=0"},
                    ChildTestEnvironment());
}

}  // namespace testsupport
