// SDL's message box shown from a child process, so that a stop signal or the program's end closes it.
#include <SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>

#include "platform/sdl/SdlWindow_Local.h"

namespace platform::sdl {

namespace {

// The box's process group while a box is up, for the stop signals' handler.
volatile sig_atomic_t boxGroup = 0;
volatile sig_atomic_t stopSignal = 0;
constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

void StopBoxAndProgram(int signal) {
  stopSignal = signal;
  if (boxGroup > 0)
    ::kill(-boxGroup, SIGKILL);
}

void EndBoxGroup(int) {
  ::kill(0, SIGKILL);
}

}  // namespace

bool ShowBoxInChild(Uint32 flags, const char* caption, const char* text, SDL_Window* owner) {
  // What SDL changes around a box is settled here first, so that the child sends nothing on the
  // program's own display connection.
  SDL_SetRelativeMouseMode(SDL_FALSE);
  SDL_CaptureMouse(SDL_FALSE);
  SDL_ShowCursor(SDL_ENABLE);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0)
    return SDL_ShowSimpleMessageBox(flags, caption, text, owner) == 0;
  if (child == 0) {
    ::setpgid(0, 0);
    struct sigaction action = {};
    action.sa_handler = EndBoxGroup;
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (int signal : kStopSignals) {
      ::sigaction(signal, &action, nullptr);
      sigaddset(&unblocked, signal);
    }
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
      ::_exit(2);
    if (SDL_ShowSimpleMessageBox(flags, caption, text, owner) != 0) {
      std::fprintf(stderr, "SDL message box: %s\n", SDL_GetError());
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::setpgid(child, child);
  struct sigaction action = {};
  action.sa_handler = StopBoxAndProgram;
  struct sigaction previous[std::size(kStopSignals)];
  stopSignal = 0;
  boxGroup = child;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    ::sigaction(kStopSignals[i], &action, &previous[i]);
  int status = 0;
  pid_t ended;
  do {
    ended = ::waitpid(child, &status, 0);
  } while (ended < 0 && errno == EINTR);
  boxGroup = 0;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
    ::sigaction(kStopSignals[i], &previous[i], nullptr);
  if (stopSignal != 0) {
    // Asked to stop while the box was up: the program ends as the signal's default action ends it.
    const int signal = stopSignal;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  }
  return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::sdl
