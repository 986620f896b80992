#pragma once
// The sound driver of every test program: SDL's dummy one unless the caller chose one.

#include <stdlib.h>

namespace testsupport {

// SDL's sound goes to its dummy driver unless SDL_AUDIODRIVER names one, in this program and in the
// programs its tests start: a sound server's client leaves a folder in TMPDIR (pulse-...) and a link to
// it in HOME where the session has no runtime folder, and a machine that runs the tests may have no sound
// device. Called before the first test, so that it is the environment every test finds and gives back.
inline void UseDummySoundUnlessChosen() {
  const char* chosen = ::getenv("SDL_AUDIODRIVER");
  if (chosen == nullptr || *chosen == '\0')
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace testsupport
