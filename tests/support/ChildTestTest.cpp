// A test that reads what a child test program prints reads the same whatever GoogleTest settings its
// caller's environment holds; the caller's other variables reach the child.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/ChildTest.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace {

using testsupport::ProgramRun;
using testsupport::RunChildTest;

// A name that SetsUpATestRun does not match, so the child should see the value the caller sets and
// print it.
constexpr const char* kChildProbe = "BRINDLEWICK_CHILD_PROBE";

// Targets run in a child; disabled, they never run by themselves.
TEST(ChildTestTarget, DISABLED_PassesAndSaysWhatItGot) {
  // Prints "(unset)" when the variable is absent, so a child that lost it shows up in the
  // comparison.
  const char* probe = ::getenv(kChildProbe);
  std::cout << "probe: " << (probe != nullptr ? probe : "(unset)") << "\n";
}
TEST(ChildTestTarget, DISABLED_Fails) {
  // ADD_FAILURE lets the test run on but marks it failed, which gives the child's "exit 1".
  ADD_FAILURE() << "a failure of the child's";
}

// What a child printed, its times (which differ from run to run) made alike.
std::string WithoutTimes(const ProgramRun& run) {
  // "(12 ms)" becomes "(some ms)" and "(34 ms total)" becomes "(some ms total)", because $1 keeps
  // the optional " total".
  static const std::regex times(R"(\(\d+ ms( total)?\))");
  // The exit code is added, and the problem too when the child never started, so two runs match
  // only if these match as well.
  return std::regex_replace(run.out, times, "(some ms$1)") + "\nexit " + std::to_string(run.exitCode) +
         (run.started ? "" : "\nnot started: " + run.problem);
}

TEST(ChildTestTest, AChildPrintsTheSameWhateverGoogleTestSettingsItsCallerHolds) {
  testsupport::TempFolder folder;
  const std::filesystem::path report = folder.Host("caller's report.xml");
  // Asks for colour, brief output and two repeats, for the GTEST_FLAGFILE case below.
  folder.Write("flags", std::string("--gtest_color=yes\n--gtest_brief=1\n--gtest_repeat=2\n"));
  const testsupport::ScopedEnvironment probe{{kChildProbe, "it's the caller's"}};

  // Plain: no GoogleTest setting at all.
  std::string passed;
  std::string failed;
  {
    // Any GoogleTest or runner variables this process already holds are collected and unset for
    // this block, so the baseline runs see none of them.
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (testsupport::SetsUpATestRun(text))
        names.push_back(text.substr(0, text.find('=')));
    }
    testsupport::ScopedEnvironment plain;
    for (const std::string& name : names)
      plain.Unset(name);
    passed = WithoutTimes(RunChildTest("ChildTestTarget.DISABLED_PassesAndSaysWhatItGot"));
    failed = WithoutTimes(RunChildTest("ChildTestTarget.DISABLED_Fails"));
  }
  for (const char* line :
       {"[ RUN      ] ChildTestTarget.DISABLED_PassesAndSaysWhatItGot\nprobe: it's the caller's\n",
        "[       OK ] ChildTestTarget.DISABLED_PassesAndSaysWhatItGot (some ms)\n", "[  PASSED  ] 1 test.\n",
        "\nexit 0"})
    EXPECT_NE(passed.find(line), std::string::npos) << line << "\nnot in:\n" << passed;
  for (const char* line :
       {"a failure of the child's\n", "[  FAILED  ] ChildTestTarget.DISABLED_Fails (some ms)\n",
        "[  FAILED  ] 1 test, listed below:\n", "\nexit 1"})
    EXPECT_NE(failed.find(line), std::string::npos) << line << "\nnot in:\n" << failed;

  // Each inner list is applied as one set, all of its variables at once.
  const std::vector<std::vector<std::pair<std::string, std::string>>> callers = {
      {{"GTEST_COLOR", "yes"}},
      {{"GTEST_COLOR", "1"}},
      {{"GTEST_BRIEF", "1"}},
      {{"GTEST_PRINT_TIME", "0"}},
      {{"GTEST_SHUFFLE", "1"}, {"GTEST_RANDOM_SEED", "7"}},
      {{"GTEST_REPEAT", "2"}},
      {{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "1"}},
      {{"GTEST_BREAK_ON_FAILURE", "1"}},
      {{"GTEST_THROW_ON_FAILURE", "1"}},
      {{"GTEST_OUTPUT", "xml:" + report.string()}, {"XML_OUTPUT_FILE", report.string()}},
      {{"GTEST_FLAGFILE", folder.Host("flags").string()}},
      // A continuous integration service's usual set, at once.
      {{"GTEST_COLOR", "yes"},
       {"GTEST_BRIEF", "1"},
       {"GTEST_PRINT_TIME", "0"},
       {"GTEST_SHUFFLE", "1"},
       {"GTEST_OUTPUT", "xml:" + report.string()}},
  };
  for (const auto& settings : callers) {
    std::string shown;
    // Made inside the loop, so each set's variables apply only to that set's two runs.
    testsupport::ScopedEnvironment caller;
    for (const auto& [name, value] : settings) {
      caller.Set(name, value);
      shown += name + "=" + value + " ";
    }
    // Names the settings in any failure below.
    SCOPED_TRACE(shown);
    // Must equal the plain baseline exactly.
    EXPECT_EQ(WithoutTimes(RunChildTest("ChildTestTarget.DISABLED_PassesAndSaysWhatItGot")), passed);
    EXPECT_EQ(WithoutTimes(RunChildTest("ChildTestTarget.DISABLED_Fails")), failed);
    // The child gets no report variable, so a file here would mean a report setting still reached
    // it.
    EXPECT_FALSE(std::filesystem::exists(report)) << "the caller's report is its own";
  }
}

}  // namespace
