#pragma once
// The check that a test program plays its sound on SDL's dummy driver unless its caller names another
// (support/SoundDefault.h, called by both entry points). The calling test runs again in a child of the
// same program whose caller named no driver, an empty one, or one of its own, with a temporary folder
// and a home of the child's own and no runtime folder: where a sound server's client would keep its
// files then. The child starts SDL's sound and expects the driver the parent names; the parent expects
// the child to pass and both folders to be left empty.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/ChildTest.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

namespace testsupport {

// Set in the child: the driver it must get.
inline constexpr const char* kSoundDriverProbe = "BRINDLEWICK_SOUND_PROBE";

// What a folder holds, one name a line; "" when it is empty.
inline std::string FolderListing(const std::filesystem::path& folder) {
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names += entry.path().filename().string() + "\n";
  return names;
}

inline void CheckTestProgramSoundDriver() {
  if (const char* expected = ::getenv(kSoundDriverProbe)) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    const char* driver = SDL_GetCurrentAudioDriver();
    EXPECT_STREQ(driver != nullptr ? driver : "(none)", expected);
    SDL_Quit();  // the child ends after this test
    return;
  }
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  struct Case {
    const char* chosen;  // the caller's SDL_AUDIODRIVER; nullptr for none
    const char* expected;
  };
  for (const Case& row : {Case{nullptr, "dummy"}, Case{"", "dummy"}, Case{"disk", "disk"}}) {
    SCOPED_TRACE(row.chosen != nullptr ? "SDL_AUDIODRIVER=\"" + std::string(row.chosen) + "\""
                                       : std::string("no SDL_AUDIODRIVER"));
    TempFolder folder;
    const std::filesystem::path temporary = folder.Host("tmp");
    const std::filesystem::path home = folder.Host("home");
    std::filesystem::create_directories(temporary);
    std::filesystem::create_directories(home);
    ProgramRun run;
    {
      ScopedEnvironment environment{
          {kSoundDriverProbe, row.expected}, {"TMPDIR", temporary.string()}, {"HOME", home.string()}};
      environment.Set("SDL_AUDIODRIVER", row.chosen);
      environment.Unset("XDG_RUNTIME_DIR");
      // Read the same whatever GoogleTest settings the caller holds.
      environment.Set("GTEST_COLOR", "yes");
      environment.Set("GTEST_BRIEF", "1");
      run = RunChildTest(name);
    }
    ASSERT_TRUE(run.started) << run.problem;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test."), std::string::npos) << run.out;
    EXPECT_EQ(FolderListing(temporary), "") << "left in the child's TMPDIR";
    EXPECT_EQ(FolderListing(home), "") << "left in the child's HOME";
  }
}

}  // namespace testsupport
