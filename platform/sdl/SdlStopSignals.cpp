// Everything the handlers touch is a sig_atomic_t, and everything they call is async-signal-safe.
#include "platform/sdl/SdlStopSignals.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include "platform/win32/WinSystem.h"

namespace platform::sdl {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t installed = 0;
volatile sig_atomic_t pumping = 0;  // the pump has run with a window up
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t taken = 0;  // the pump has seen stopSignal

[[noreturn]] void EndAsSignalDoes(int signal) {
  // What is open is finished first (the log gets its end).
  platform::RunSuddenEnd();
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

void OnStop(int signal) {
  if (pumping == 0 || stopSignal != 0)
    EndAsSignalDoes(signal);
  stopSignal = signal;
  ::alarm(kStopGraceSeconds);
}

void OnGraceOver(int) {
  EndAsSignalDoes(stopSignal != 0 ? static_cast<int>(stopSignal) : SIGTERM);
}

}  // namespace

void HandleStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action = {};
  action.sa_handler = OnStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals)
    sigaddset(&action.sa_mask, signal);
  for (int signal : kStopSignals)
    ::sigaction(signal, &action, nullptr);
  action.sa_handler = OnGraceOver;
  ::sigaction(SIGALRM, &action, nullptr);
  installed = 1;
}

bool TakeStopRequest(bool windowUp) {
  if (installed == 0)
    return false;
  if (windowUp)
    pumping = 1;
  if (stopSignal == 0 || taken != 0)
    return false;
  taken = 1;
  return true;
}

void EndAfterStopRequest() {
  if (stopSignal != 0)
    EndAsSignalDoes(stopSignal);
}

}  // namespace platform::sdl
