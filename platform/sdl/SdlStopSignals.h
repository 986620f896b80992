#pragma once
// How a program answers the stop signals (SIGTERM, SIGINT, SIGHUP) once it asks for it: it ends at every
// stage, start-up included, and saves what it can when it is in a state to do so.
//
// Until the message pump has run with a window up, a stop signal ends the program at once, as the
// signal's default action does: start-up may be waiting on a display that never answers, and nothing of
// the player's is open yet. From then on the signal is a quit request, which the next pump turns into
// WM_CLOSE for every top-level window (as a quit from the desktop); a program that still runs
// kStopGraceSeconds later (a pump that never comes again, a teardown that hangs) ends as the default
// action ends it, and so does a second stop signal. After a quit so requested the program ends through
// EndAfterStopRequest, so that its exit status tells which signal ended it, whatever the path.

namespace platform::sdl {

constexpr unsigned kStopGraceSeconds = 5;

// Installs the handlers for the whole process and keeps SDL from installing its own. Call it before
// SDL starts (before OpenDisplay).
void HandleStopSignals();

// Called by the message pump: whether a stop signal has come since the last call (always false
// without HandleStopSignals). `windowUp` says a window of the program is up: the first such call lets
// later signals wait for the pump.
bool TakeStopRequest(bool windowUp);

// When a stop signal has asked the program to quit, ends it as the signal's default action does (the
// program has saved and torn down what it would at a quit); returns otherwise.
void EndAfterStopRequest();

}  // namespace platform::sdl
