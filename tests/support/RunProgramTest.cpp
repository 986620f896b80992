// The tests' way of running a program: its arguments reach it untouched by any shell, its output and
// end are read back, and a program that cannot be run is never taken for one that succeeded.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace {

using testsupport::FindOnPath;
using testsupport::ProgramRun;
using testsupport::RunProgram;

// Names a shell would split, unquote, expand or redirect.
const std::vector<std::string> kAwkwardNames = {
    "a b", "Bob's Projekte", "\"quoted\"", "$HOME", "`id`", "*", "brindle wück", "", "a;b|c>d", "\\n", "-x",
};

TEST(RunProgramTest, HandsEachArgumentOverAsItIs) {
  std::vector<std::string> command = {"printf", "[%s]\\n"};
  std::string expected;
  for (const std::string& name : kAwkwardNames) {
    command.push_back(name);
    expected += "[" + name + "]\n";
  }
  const ProgramRun run = RunProgram(command);
  EXPECT_TRUE(run.started) << run.problem;
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

// A program and a file whose paths hold such names: the program is a link to printf in a folder named
// like the others (a link, so that a temporary folder mounted noexec still runs it).
TEST(RunProgramTest, RunsAProgramAndReadsAFileWhosePathsAShellWouldBreak) {
  const std::string printf = FindOnPath("printf");
  ASSERT_FALSE(printf.empty());
  testsupport::TempFolder temp;
  const std::filesystem::path folder = temp.Host("Bob's Projekte/brindle wück $HOME `id`");
  temp.Write("Bob's Projekte/brindle wück $HOME `id`/it's a file.txt", std::string("inside"));
  std::filesystem::create_symlink(printf, folder / "my \"printf\" $PATH");
  const ProgramRun run = RunProgram({(folder / "my \"printf\" $PATH").string(), "%s", "it's there"});
  EXPECT_TRUE(run.started) << run.problem;
  EXPECT_EQ(run.out, "it's there");

  const ProgramRun cat = RunProgram({"cat", (folder / "it's a file.txt").string()});
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
  EXPECT_EQ(cat.out, "inside");
}

TEST(RunProgramTest, GivesTheExitStatusAndTheOutputsApart) {
  const struct {
    std::vector<std::string> command;
    int exitCode;
    const char* out;
    const char* err;
  } cases[] = {
      {{"true"}, 0, "", ""},
      {{"sh", "-c", "echo out; echo err >&2; exit 3"}, 3, "out\n", "err\n"},
      {{"sh", "-c", "kill -TERM $$"}, 128 + 15, "", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.command.back());
    const ProgramRun run = RunProgram(row.command);
    EXPECT_TRUE(run.started) << run.problem;
    EXPECT_EQ(run.exitCode, row.exitCode);
    EXPECT_EQ(run.out, row.out);
    EXPECT_EQ(run.err, row.err);
  }
  // Much more on the standard error than a pipe holds, then a line on the standard output: both are
  // read as they come, so neither the program nor the test waits for ever.
  const ProgramRun much = RunProgram({"sh", "-c", "head -c 300000 /dev/zero >&2; echo done"});
  EXPECT_EQ(much.exitCode, 0);
  EXPECT_EQ(much.out, "done\n");
  EXPECT_EQ(much.err.size(), 300000u);
}

TEST(RunProgramTest, AProgramThatCannotBeRunIsAFailureNotASuccess) {
  testsupport::TempFolder temp;
  temp.Write("not executable", std::string("#!/bin/sh\nexit 0\n"));
  const struct {
    const char* why;
    std::vector<std::string> command;
  } cases[] = {
      {"a path to nothing", {temp.Host("it's missing").string()}},
      {"a name that is not in PATH", {"brindlewick-no-such-program"}},
      {"a file without execute permission", {temp.Host("not executable").string()}},
      {"a folder", {temp.Root().string()}},
      {"no program at all", {}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.why);
    const ProgramRun run = RunProgram(row.command);
    EXPECT_FALSE(run.started);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.problem.empty());
  }
}

// The first executable file of the name along PATH, past folders that are missing, files that may not
// be run and folders of that name; folder names with blanks and quotes are taken as they are.
TEST(RunProgramTest, FindOnPathFindsTheFirstProgramOfTheName) {
  const std::string printf = FindOnPath("printf");
  ASSERT_FALSE(printf.empty());
  testsupport::TempFolder temp;
  if (temp.Root().string().find(':') != std::string::npos)
    GTEST_SKIP() << "PATH cannot name a folder under " << temp.Root();
  temp.Write("plain/tool", std::string("not a program"));
  std::filesystem::create_directories(temp.Host("folder/tool"));
  std::filesystem::create_directories(temp.Host("Bob's \"tools\" ü"));
  std::filesystem::create_directories(temp.Host("later"));
  std::filesystem::create_symlink(printf, temp.Host("Bob's \"tools\" ü/tool"));
  std::filesystem::create_symlink(printf, temp.Host("later/tool"));
  std::string path;
  for (const char* folder : {"missing", "plain", "folder", "Bob's \"tools\" ü", "later"})
    path += (path.empty() ? "" : ":") + temp.Host(folder).string();
  const testsupport::ScopedEnvironment environment{{"PATH", path}};
  EXPECT_EQ(FindOnPath("tool"), temp.Host("Bob's \"tools\" ü/tool").string());
  EXPECT_EQ(FindOnPath("none"), "");
  EXPECT_EQ(FindOnPath(""), "");
  EXPECT_EQ(FindOnPath("later/tool"), "") << "a name, not a path";
}

}  // namespace
