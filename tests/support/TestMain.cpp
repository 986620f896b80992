// Entry point of the test programs that need no display.
#include <gtest/gtest.h>

#include "support/EnvironmentGuard.h"
#include "support/SoundDefault.h"

int main(int argc, char** argv) {
  testsupport::UseDummySoundUnlessChosen();
  testing::InitGoogleTest(&argc, argv);
  testsupport::InstallEnvironmentGuard();
  return RUN_ALL_TESTS();
}
