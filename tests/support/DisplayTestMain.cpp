// Entry point of the test programs that need a display: the real SDL back end answers their platform
// calls.
#include <gtest/gtest.h>

#include "platform/sdl/SdlBackend.h"
#include "support/EnvironmentGuard.h"
#include "support/SoundDefault.h"

int main(int argc, char** argv) {
  testsupport::UseDummySoundUnlessChosen();
  testing::InitGoogleTest(&argc, argv);
  testsupport::InstallEnvironmentGuard();
  platform::sdl::InstallBackend();
  return RUN_ALL_TESTS();
}
