// Entry point of the test programs that need no display.
#include <gtest/gtest.h>

#include "support/EnvironmentGuard.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testsupport::InstallEnvironmentGuard();
  return RUN_ALL_TESTS();
}
