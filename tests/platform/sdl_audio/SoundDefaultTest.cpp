// A display test program plays its sound on SDL's dummy driver unless its caller chose one.
#include <gtest/gtest.h>

#include "support/SoundDefaultCheck.h"

namespace {

TEST(SoundDefault, ADisplayTestProgramPlaysOnTheDummyDriverUnlessItsCallerChoseOne) {
  testsupport::CheckTestProgramSoundDriver();
}

}  // namespace
