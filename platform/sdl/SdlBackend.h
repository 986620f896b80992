#pragma once
// The real back end over SDL2 and OpenGL. A program (the game, the display tests, the benchmarks) calls
// InstallBackend() once at start-up, before any platform call; until then, and in every program that
// never calls it, the headless back end answers. Installing needs no display: SDL itself starts on the
// first call that needs it (a window, an audio device).

#include <string>

namespace platform::sdl {

void InstallBackend();

// How long OpenDisplay waits for a display to answer.
constexpr int kDisplayAnswerSeconds = 5;

// Told why there is no display just before the process ends; called on a thread of its own.
using NoAnswer = void (*)(const std::string& reason);

// Starts SDL's video now: true when there is a display to open windows on. Otherwise `reason` says why
// (no DISPLAY, one that names no running server, SDL's own account) and nothing is left started. SDL's
// drivers that show nothing (offscreen, dummy) count as no display unless SDL_VIDEODRIVER names them.
// A display that refuses is tried again a few times. One that has not answered within
// kDisplayAnswerSeconds (a server that is stopped or hung keeps the connection waiting) ends the
// process: `noAnswer` is told why, then the process ends with EXIT_FAILURE at once, while this call
// still waits. A program that cannot run without a window asks this before anything else.
bool OpenDisplay(std::string& reason, NoAnswer noAnswer);

}  // namespace platform::sdl
