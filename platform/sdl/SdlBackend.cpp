#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlClock.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlWindow.h"

namespace platform::sdl {

namespace {

using Clock = std::chrono::steady_clock;

// The waits before each further try of a display that did not open.
constexpr std::chrono::milliseconds kRetryWaits[] = {
    std::chrono::milliseconds(100), std::chrono::milliseconds(300), std::chrono::milliseconds(600)};

std::string DisplayVariable() {
  const char* display = SDL_getenv("DISPLAY");
  return display != nullptr ? display : "";
}

enum class VideoStart { kStarted, kNoDisplay, kRefused };

// One start of SDL's video. kNoDisplay when there is no display to try again (no DISPLAY), kRefused
// when the display named could not be opened this time.
VideoStart StartVideo(std::string& reason) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = SDL_GetError();
    if (reason.empty())
      reason = "no video driver could start";
    return DisplayVariable().empty() ? VideoStart::kNoDisplay : VideoStart::kRefused;
  }
  // When no display answers, SDL falls back to drivers that draw nowhere; a window there is never seen.
  // They serve only a program that asks for them by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool nowhere =
      driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (!nowhere || (asked != nullptr && SDL_strcasecmp(asked, driver) == 0))
    return VideoStart::kStarted;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const std::string display = DisplayVariable();
  if (display.empty()) {
    reason = "DISPLAY is not set";
    return VideoStart::kNoDisplay;
  }
  reason = "no X server answers at DISPLAY " + display;
  return VideoStart::kRefused;
}

// Ends the process when the start of the video is still waiting at the deadline: Xlib waits on a
// server that accepted the connection but never answers (a stopped or hung one) for as long as it
// takes.
class AnswerWatch {
 public:
  AnswerWatch(Clock::time_point deadline, NoAnswer noAnswer) : noAnswer_(noAnswer) {
    watcher_ = std::thread([this, deadline] { Watch(deadline); });
  }
  ~AnswerWatch() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    watcher_.join();
  }

 private:
  void Watch(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (changed_.wait_until(lock, deadline, [this] { return done_; }))
      return;
    // The lock stays held: the waiting thread never gets on.
    const std::string reason = "the X server at DISPLAY " + DisplayVariable() + " does not answer within " +
                               std::to_string(kDisplayAnswerSeconds) + " s";
    if (noAnswer_ != nullptr)
      noAnswer_(reason);
    ::_exit(EXIT_FAILURE);
  }

  NoAnswer noAnswer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace

void InstallBackend() {
  // Each area of the layer installs its SDL driver here.
  InstallClockDriver();
  InstallWindowDriver();
  InstallAudioDriver();
  InstallInputDriver();
  InstallDisplayDriver();
}

bool OpenDisplay(std::string& reason, NoAnswer noAnswer) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    return true;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kDisplayAnswerSeconds);
  const AnswerWatch watch(deadline, noAnswer);
  // A server that refuses a connection now and then (one that is still cleaning up after a client that
  // was killed) is tried again a few times.
  VideoStart start = StartVideo(reason);
  for (const auto wait : kRetryWaits) {
    if (start != VideoStart::kRefused || Clock::now() + wait >= deadline)
      break;
    std::this_thread::sleep_for(wait);
    start = StartVideo(reason);
  }
  return start == VideoStart::kStarted;
}

}  // namespace platform::sdl
