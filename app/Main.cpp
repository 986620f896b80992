// The game's executable: the SDL back end under the Windows-shaped layer, then the game's loader, which
// runs the whole game. The exit code is 0 after a normal quit and 1 after the error box or when there is
// no display to show the game on (said on stderr before anything else starts), also when the display
// does not answer within a few seconds.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "game/GameLoader.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlStopSignals.h"

namespace {

void SayNoDisplay(const std::string& reason) {
  std::fprintf(stderr,
               "Brindlewick needs a display and cannot open one (%s): run it in a desktop session, or set "
               "DISPLAY (and XAUTHORITY) to an X server it may use.\n",
               reason.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // A stop signal ends the game at every stage, a start that waits on the display included.
  platform::sdl::HandleStopSignals();
  platform::sdl::InstallBackend();
  std::string noDisplay;
  if (!platform::sdl::OpenDisplay(noDisplay, SayNoDisplay)) {
    SayNoDisplay(noDisplay);
    return EXIT_FAILURE;
  }
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1)
      commandLine += ' ';
    commandLine += argv[i];
  }
  std::unique_ptr<Puzzle::GameLoader> loader(new (std::nothrow)
                                                 Puzzle::GameLoader(nullptr, nullptr, commandLine, 1));
  const bool failed = loader == nullptr || loader->HasFailed();
  loader.reset();
  platform::sdl::EndAfterStopRequest();
  if (failed)
    return EXIT_FAILURE;
  return EXIT_SUCCESS;
}
