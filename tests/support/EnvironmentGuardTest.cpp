// The check every test program makes after each test: a test that leaves the environment changed
// fails, naming what it changed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "support/ChildTest.h"
#include "support/EnvironmentGuard.h"
#include "support/ScopedEnvironment.h"

namespace {

using testsupport::EnvironmentChanges;

// Targets of the guard's own test, run in a child program; disabled, they never run by themselves.
TEST(EnvironmentGuardTarget, DISABLED_LeavesAVariableSet) {
  ::setenv("BRINDLEWICK_GUARD_PROBE", "a test's folder", 1);
}
TEST(EnvironmentGuardTarget, DISABLED_GivesItsVariablesBack) {
  testsupport::ScopedEnvironment environment{{"BRINDLEWICK_GUARD_PROBE", "a test's folder"},
                                             {"HOME", "elsewhere"}};
  environment.Set("HOME", "elsewhere again");
  environment.Unset("PATH");
}

TEST(EnvironmentGuardTest, ChangesNameEachVariableThatDiffers) {
  struct Case {
    const char* why;
    std::vector<std::string> before, after, changes;
  };
  const Case cases[] = {
      {"the same", {"A=1", "B=2"}, {"A=1", "B=2"}, {}},
      {"a new one", {"A=1"}, {"A=1", "B=2"}, {"B: was unset, now \"2\""}},
      {"one gone", {"A=1", "B="}, {"A=1"}, {"B: was \"\", now unset"}},
      {"one changed, one made empty",
       {"A=1", "B=x=y"},
       {"A=2", "B="},
       {"A: was \"1\", now \"2\"", "B: was \"x=y\", now \"\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(EnvironmentChanges(c.before, c.after), c.changes);
  }
}

// Runs one target of this program with the guard and returns what it printed; `status` is its exit
// status. What it printed reads the same whatever GoogleTest settings the caller holds.
std::string RunTarget(const std::string& target, int& status) {
  const testsupport::ScopedEnvironment caller{{"GTEST_COLOR", "yes"}, {"GTEST_BRIEF", "1"}};
  const testsupport::ProgramRun run = testsupport::RunChildTest(target);
  status = run.started ? run.exitCode : -1;
  return run.out + run.err + run.problem;
}

TEST(EnvironmentGuardTest, ATestThatLeavesTheEnvironmentChangedFailsAndOneThatGivesItBackPasses) {
  int status = 0;
  std::string output = RunTarget("EnvironmentGuardTarget.DISABLED_LeavesAVariableSet", status);
  EXPECT_EQ(status, 1) << output;
  EXPECT_NE(output.find("the test left the environment changed"), std::string::npos) << output;
  EXPECT_NE(output.find("BRINDLEWICK_GUARD_PROBE: was unset, now \"a test's folder\""), std::string::npos)
      << output;
  EXPECT_NE(output.find("[  FAILED  ] EnvironmentGuardTarget.DISABLED_LeavesAVariableSet"), std::string::npos)
      << output;

  output = RunTarget("EnvironmentGuardTarget.DISABLED_GivesItsVariablesBack", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
