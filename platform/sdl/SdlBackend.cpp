#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <X11/Xauth.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The connection set-up Xlib sends to the local display `number` (least significant byte first,
// protocol 11.0), with the authorization it sends: the user's authority file's ($XAUTHORITY, else
// ~/.Xauthority) best MIT-MAGIC-COOKIE-1 entry for this host or any host and that display. Without
// such an entry it carries no authorization.
std::string SetupRequest(const std::string& number) {
  std::string setup = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0)
    return setup;
  char protocol[] = "MIT-MAGIC-COOKIE-1";
  char* protocols[] = {protocol};
  const int lengths[] = {static_cast<int>(sizeof protocol - 1)};
  const std::unique_ptr<Xauth, decltype(&XauDisposeAuth)> entry(
      XauGetBestAuthByAddr(FamilyLocal, static_cast<unsigned short>(std::strlen(host)), host,
                           static_cast<unsigned short>(number.size()), number.data(), 1, protocols, lengths),
      &XauDisposeAuth);
  if (entry == nullptr)
    return setup;
  const auto put = [&setup](std::size_t at, unsigned short length, const char* bytes) {
    setup[at] = static_cast<char>(length & 0xFF);
    setup[at + 1] = static_cast<char>(length >> 8);
    setup.append(bytes, length);
    setup.append((4 - length % 4) % 4, '\0');
  };
  put(6, entry->name_length, entry->name);
  put(8, entry->data_length, entry->data);
  return setup;
}

// Whether an X server listens at `display` (":N", "unix:N" or a bare local number) but refuses this
// client: it takes the connection and answers the set-up, made with the authorization Xlib would send,
// with "failed" (a wrong cookie, none where one is asked for, access control). `why` gets the server's
// own words. A server on another host is not asked.
bool RefusedByServer(const std::string& display, std::string& why) {
  std::size_t colon = display.rfind(':');
  if (colon == std::string::npos)
    return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix")
    return false;
  std::string digits;
  for (std::size_t i = colon + 1; i < display.size() && display[i] >= '0' && display[i] <= '9'; ++i)
    digits += display[i];
  if (digits.empty() || digits.size() > 6)
    return false;
  // Xlib names the display by its number, without leading zeros.
  const std::string number = std::to_string(std::stoul(digits));
  const std::string setup = SetupRequest(number);
  const std::string path = "/tmp/.X11-unix/X" + number;
  for (const bool abstract : {true, false}) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t at = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    std::memcpy(address.sun_path + at, path.data(), path.size());
    const auto size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() + (abstract ? 0 : 1));
    const timeval bound{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
      ::close(fd);
      continue;
    }
    unsigned char reply[8 + 256] = {};
    std::size_t got = 0;
    if (::send(fd, setup.data(), setup.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(setup.size())) {
      for (;;) {
        const ssize_t read = ::recv(fd, reply + got, sizeof reply - got, 0);
        if (read <= 0)
          break;
        got += static_cast<std::size_t>(read);
        if (got >= 8 && (reply[0] != 0 || got >= 8 + static_cast<std::size_t>(reply[1])))
          break;
      }
    }
    ::close(fd);
    if (got < 8 || reply[0] != 0)
      return false;  // no answer, or the set-up was accepted: not a refusal
    why.assign(reinterpret_cast<const char*>(reply + 8), std::min<std::size_t>(reply[1], got - 8));
    while (!why.empty() && (why.back() == '\n' || why.back() == '\0' || why.back() == ' '))
      why.pop_back();
    return true;
  }
  return false;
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
  std::string why;
  if (RefusedByServer(display, why)) {
    reason =
        "the X server at DISPLAY " + display + " refused the connection" + (why.empty() ? "" : ": " + why);
  } else {
    reason = "no X server answers at DISPLAY " + display;
  }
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
