// The game started where there is no display: with DISPLAY unset, with DISPLAY naming an X server that
// does not run, with one that takes the connection but never answers (a stopped or hung server), and
// with one that refuses the game's authorization. It must say so on stderr and end with a failure code
// within a few seconds, before it logs or writes anything into the user folder; and a stop signal ends it
// at once while it waits. The Wayland compositor of the session the tests run in is never reached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/GameProcess.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using apptest::Clock;
using apptest::FinishGame;
using apptest::Home;
using apptest::Outcome;
using apptest::Running;
using apptest::StartGame;
namespace fs = std::filesystem;

// Far more than the check takes; a game that found no display and ran on would hit it.
constexpr auto kBound = std::chrono::seconds(20);

Outcome RunGame(const fs::path& home, const std::vector<std::string>& extra) {
  return FinishGame(StartGame(home, extra), kBound);
}

// An X server that takes connections and never says a word, as a stopped or hung one does: it listens
// on a free display's socket (in the file system and in the abstract namespace, which the X library
// tries first), once asked to.
class SilentServer {
 public:
  SilentServer() {
    // Made as X servers make it, should this machine have none yet.
    if (fs::create_directories(kSocketFolder))
      fs::permissions(kSocketFolder, fs::perms::all | fs::perms::sticky_bit);
    for (int number = 150; number < 400 && display_.empty(); ++number) {
      const std::string path = std::string(kSocketFolder) + "/X" + std::to_string(number);
      if (fs::exists(path) || fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        continue;
      const int onDisk = Bind(path, false);
      if (onDisk < 0)
        continue;
      const int abstract = Bind(path, true);
      if (abstract < 0) {
        close(onDisk);
        unlink(path.c_str());
        continue;
      }
      sockets_ = {onDisk, abstract};
      path_ = path;
      display_ = ":" + std::to_string(number);
    }
  }
  ~SilentServer() {
    for (int socket : sockets_)
      close(socket);
    for (int connection : connections_)
      close(connection);
    if (!path_.empty())
      unlink(path_.c_str());
  }
  // The DISPLAY value; empty when no socket could be made.
  const std::string& Display() const { return display_; }
  // From now on connections are taken; until then they are refused.
  void Listen() {
    for (int socket : sockets_)
      listen(socket, 8);
  }
  // Waits up to `bound` for a client to connect; true when one did.
  bool TakeConnection(std::chrono::milliseconds bound) {
    std::vector<pollfd> waiting;
    for (int socket : sockets_)
      waiting.push_back({socket, POLLIN, 0});
    if (poll(waiting.data(), waiting.size(), static_cast<int>(bound.count())) <= 0)
      return false;
    for (const pollfd& socket : waiting) {
      if ((socket.revents & POLLIN) != 0) {
        const int connection = accept4(socket.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
          connections_.push_back(connection);
      }
    }
    return !connections_.empty();
  }

 private:
  static constexpr const char* kSocketFolder = "/tmp/.X11-unix";

  static int Bind(const std::string& path, bool abstract) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
      return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t at = abstract ? 1 : 0;  // an abstract name starts with a zero byte
    std::memcpy(address.sun_path + at, path.data(), path.size());
    const auto size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + path.size() + (abstract ? 0 : 1));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  std::vector<int> sockets_;
  std::vector<int> connections_;
  std::string path_;
  std::string display_;
};

// An X display number no server listens on.
std::string DeadDisplay() {
  for (int number = 97; number < 200; ++number) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
        !fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
      return ":" + std::to_string(number);
  }
  return ":199";
}

TEST(GameStartTest, WithoutADisplayTheGameSaysSoAndEndsAtOnce) {
  struct Row {
    const char* why;
    std::vector<std::string> extra;
  };
  const Row rows[] = {{"DISPLAY unset", {}}, {"DISPLAY names no server", {"DISPLAY=" + DeadDisplay()}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Home home;
    ASSERT_FALSE(home.Path().empty());
    const auto started = Clock::now();
    const Outcome outcome = RunGame(home.Path(), row.extra);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    ASSERT_TRUE(outcome.ended) << "the game still ran after " << seconds << " s; stderr:\n" << outcome.err;
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_NE(outcome.err.find("needs a display"), std::string::npos) << outcome.err;
    // Nothing started, so nothing was written for the player.
    EXPECT_FALSE(fs::exists(home.Path() / "data")) << "the user folder was made";
  }
}

// A Wayland compositor of a desktop session, as the game would find it: its socket, wayland-0, in a
// runtime folder (the user's alone) of the test's own. The socket takes connections and never answers;
// Connected says whether a client came.
class StandInCompositor {
 public:
  StandInCompositor() {
    if (folder_.Path().empty())
      return;
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Socket().string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (socket_ < 0 || bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_, 8) != 0) {
      close(socket_);
      socket_ = -1;
    }
  }
  ~StandInCompositor() {
    for (int connection : connections_)
      close(connection);
    if (socket_ >= 0)
      close(socket_);
  }
  bool Listening() const { return socket_ >= 0; }
  // The runtime folder, and the socket in it.
  const fs::path& Folder() const { return folder_.Path(); }
  fs::path Socket() const { return folder_.Path() / "wayland-0"; }
  // Takes the connections made since the last call; true when there was one.
  bool Connected() {
    bool any = false;
    for (int connection; (connection = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; any = true)
      connections_.push_back(connection);
    return any;
  }

 private:
  const apptest::RuntimeFolder folder_{std::strlen("/wayland-0")};
  int socket_ = -1;
  std::vector<int> connections_;
};

// The two ends of a connection, closed when the object goes.
struct SocketPair {
  SocketPair() {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
      ends[0] = ends[1] = -1;
  }
  ~SocketPair() {
    for (int end : ends) {
      if (end >= 0)
        close(end);
    }
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  int ends[2];
};

// Whether data waits on `fd`, at once.
bool Readable(int fd) {
  pollfd readable{fd, POLLIN, 0};
  return poll(&readable, 1, 0) > 0;
}

// However the caller's session points at its Wayland compositor, the game started without a display (or
// with one where no server runs) never reaches it: it says it needs a display and ends. Had it connected,
// it would wait for the compositor's answer (or, on a desktop, open its window there).
TEST(GameStartTest, TheCallersWaylandCompositorIsNeverReached) {
  StandInCompositor compositor;
  ASSERT_TRUE(compositor.Listening()) << "no socket could be made in " << compositor.Folder();
  // A connection to the compositor handed down open, as WAYLAND_SOCKET names one: the game's end, which
  // it inherits, and the compositor's.
  const SocketPair pair;
  const int* const handed = pair.ends;
  ASSERT_GE(handed[0], 0);
  fcntl(handed[1], F_SETFD, FD_CLOEXEC);
  const std::string folder = compositor.Folder().string();
  const std::string socket = compositor.Socket().string();
  const std::string fd = std::to_string(handed[0]);
  struct Row {
    const char* why;
    std::vector<std::pair<std::string, const char*>> session;  // the caller's variables; null unsets one
  };
  const Row rows[] = {
      {"a desktop's: WAYLAND_DISPLAY names the socket in XDG_RUNTIME_DIR, SDL is asked for Wayland",
       {{"XDG_RUNTIME_DIR", folder.c_str()},
        {"WAYLAND_DISPLAY", "wayland-0"},
        {"SDL_VIDEODRIVER", "wayland"}}},
      {"XDG_RUNTIME_DIR alone, where SDL tries wayland-0 by itself",
       {{"XDG_RUNTIME_DIR", folder.c_str()}, {"WAYLAND_DISPLAY", nullptr}}},
      {"WAYLAND_DISPLAY the socket's whole path",
       {{"XDG_RUNTIME_DIR", nullptr}, {"WAYLAND_DISPLAY", socket.c_str()}}},
      {"WAYLAND_SOCKET a connection handed down",
       {{"WAYLAND_SOCKET", fd.c_str()}, {"WAYLAND_DISPLAY", nullptr}}},
  };
  for (const Row& row : rows) {
    for (const std::string& display : {std::string(), DeadDisplay()}) {
      SCOPED_TRACE(std::string(row.why) +
                   (display.empty() ? ", DISPLAY unset" : ", DISPLAY names no server"));
      testsupport::ScopedEnvironment session;
      for (const auto& [name, value] : row.session)
        session.Set(name, value);
      Home home;
      ASSERT_FALSE(home.Path().empty());
      const Running game =
          StartGame(home.Path(), display.empty() ? std::vector<std::string>{}
                                                 : std::vector<std::string>{"DISPLAY=" + display});
      ASSERT_GT(game.child, 0);
      // A game that connects is stopped there and then: it would wait for an answer that never comes.
      bool reached = false;
      const auto deadline = Clock::now() + kBound;
      siginfo_t ended{};
      while (Clock::now() < deadline && !reached &&
             waitid(P_PID, game.child, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0) {
        reached = compositor.Connected() || Readable(handed[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      reached = reached || compositor.Connected() || Readable(handed[1]);
      if (reached)
        kill(game.child, SIGKILL);
      const Outcome outcome = FinishGame(game, std::chrono::seconds(15));
      EXPECT_FALSE(reached) << "the game connected to the compositor; stderr:\n" << outcome.err;
      ASSERT_TRUE(outcome.ended) << outcome.err;
      EXPECT_NE(outcome.exitCode, 0);
      EXPECT_NE(outcome.err.find("needs a display"), std::string::npos) << outcome.err;
      EXPECT_FALSE(fs::exists(home.Path() / "data")) << "the user folder was made";
      // What a game that connected wrote goes, so that the next row starts clean.
      char buffer[4096];
      while (Readable(handed[1]) && read(handed[1], buffer, sizeof buffer) > 0) {
      }
    }
  }
}

TEST(GameStartTest, ADisplayThatNeverAnswersIsReportedWithinAFewSeconds) {
  SilentServer server;
  ASSERT_FALSE(server.Display().empty());
  server.Listen();
  Home home;
  const auto started = Clock::now();
  const Running game = StartGame(home.Path(), {"DISPLAY=" + server.Display()});
  EXPECT_TRUE(server.TakeConnection(std::chrono::seconds(10))) << "the game never knocked";
  const Outcome outcome = FinishGame(game, std::chrono::seconds(15));
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  ASSERT_TRUE(outcome.ended) << "the game still waited after " << seconds << " s; stderr:\n" << outcome.err;
  EXPECT_LT(seconds, 8.0) << "the bound is 5 s";
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.err.find("needs a display and cannot open one (the X server at DISPLAY " +
                             server.Display() + " does not answer"),
            std::string::npos)
      << outcome.err;
  EXPECT_FALSE(fs::exists(home.Path() / "data")) << "the user folder was made";
}

TEST(GameStartTest, AStopSignalEndsAStartThatWaitsOnTheDisplay) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    SilentServer server;
    ASSERT_FALSE(server.Display().empty());
    server.Listen();
    Home home;
    const Running game = StartGame(home.Path(), {"DISPLAY=" + server.Display()});
    ASSERT_TRUE(server.TakeConnection(std::chrono::seconds(10))) << "the game never knocked";
    // It is waiting for the server's answer now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto sent = Clock::now();
    kill(game.child, signal);
    const Outcome outcome = FinishGame(game, std::chrono::seconds(15));
    const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    ASSERT_TRUE(outcome.ended);
    EXPECT_LT(seconds, 2.0) << "ended by the display's bound, not by the signal";
    EXPECT_EQ(outcome.exitCode, 128 + signal) << outcome.err;
  }
}

TEST(GameStartTest, ADisplayThatRefusesAtFirstIsTriedAgain) {
  // The socket is there but takes no connection for the first moments, as a server busy after a client
  // was killed may refuse one.
  SilentServer server;
  ASSERT_FALSE(server.Display().empty());
  Home home;
  const Running game = StartGame(home.Path(), {"DISPLAY=" + server.Display()});
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  server.Listen();
  const bool knocked = server.TakeConnection(std::chrono::seconds(4));
  kill(game.child, SIGTERM);
  const Outcome outcome = FinishGame(game, std::chrono::seconds(15));
  EXPECT_TRUE(knocked) << outcome.err;
  EXPECT_EQ(outcome.err.find("needs a display"), std::string::npos) << outcome.err;
}

// One entry of an X authority file.
struct AuthEntry {
  unsigned short family;  // 256 a local connection to the named host, 0xFFFF any host
  std::string address;
  std::string number;  // the display number
  std::string cookie;  // an MIT-MAGIC-COOKIE-1, 16 bytes
};
constexpr unsigned short kFamilyLocal = 256;
constexpr unsigned short kFamilyWild = 0xFFFF;

// Writes an X authority file: each field a 16-bit length, most significant byte first, then its bytes.
bool WriteAuthority(const fs::path& path, const std::vector<AuthEntry>& entries) {
  std::string bytes;
  const auto put16 = [&](std::size_t value) {
    bytes += static_cast<char>(value >> 8);
    bytes += static_cast<char>(value & 0xFF);
  };
  const auto putText = [&](const std::string& text) {
    put16(text.size());
    bytes += text;
  };
  for (const AuthEntry& entry : entries) {
    put16(entry.family);
    putText(entry.address);
    putText(entry.number);
    putText("MIT-MAGIC-COOKIE-1");
    putText(entry.cookie);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// An X server that is there but refuses the game is reported as such, not as a missing server, with
// the server's answer to the authorization the game has (the one the X library sends): a wrong cookie,
// none. With the right one the game starts.
TEST(GameStartTest, ADisplayThatRefusesTheGameIsReportedWithTheServersAnswer) {
  if (testsupport::FindOnPath("Xvfb").empty())
    GTEST_SKIP() << "Xvfb is not installed";
  Home folder;
  ASSERT_FALSE(folder.Path().empty());
  const std::string right = "0123456789abcdef";
  const std::string wrong = "fedcba9876543210";
  // An Xvfb that takes only clients with the right cookie: every cookie of its file, whatever host and
  // display the entry names.
  const fs::path serverCookies = folder.Path() / "server-cookies";
  ASSERT_TRUE(WriteAuthority(serverCookies, {{kFamilyLocal, "x", "0", right}}));
  const apptest::XServer server({"-auth", serverCookies.string()});
  const std::string& number = server.Number();
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  char name[256] = {};
  ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
  const std::string host = name;
  const std::string other = std::to_string(std::stoi(number) + 1);

  // The X server's own words.
  const std::string invalid = "Invalid MIT-MAGIC-COOKIE-1 key";
  const std::string none = "Authorization required, but no authorization protocol specified";
  struct Row {
    const char* why;
    std::vector<AuthEntry> entries;
    std::string refusal;     // empty: the game starts
    std::string zeros = "";  // before the number in DISPLAY
  };
  const Row rows[] = {
      {"a wrong cookie for this host", {{kFamilyLocal, host, number, wrong}}, invalid},
      {"a wrong cookie for any host", {{kFamilyWild, "", number, wrong}}, invalid},
      {"a wrong cookie, DISPLAY's number with leading zeros",
       {{kFamilyLocal, host, number, wrong}},
       invalid,
       "00"},
      {"a wrong cookie for this display before the right one for another display",
       {{kFamilyLocal, host, other, right}, {kFamilyLocal, host, number, wrong}},
       invalid},
      {"an empty authority file", {}, none},
      {"the right cookie for another display and another host only",
       {{kFamilyLocal, host, other, right}, {kFamilyLocal, "elsewhere", number, right}},
       none},
      {"the right cookie for this host", {{kFamilyLocal, host, number, right}}, ""},
  };
  // The games start together: each that is refused tries the display a few times, a second or two.
  Home homes[std::size(rows)];
  Running games[std::size(rows)];
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    ASSERT_FALSE(homes[i].Path().empty());
    const fs::path authority = homes[i].Path() / "authority";
    ASSERT_TRUE(WriteAuthority(authority, rows[i].entries));
    games[i] = StartGame(homes[i].Path(),
                         {"DISPLAY=:" + rows[i].zeros + number, "XAUTHORITY=" + authority.string()});
  }
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.why);
    const fs::path data = homes[i].Path() / "data";
    if (row.refusal.empty()) {
      // Past the display the game makes its user folder; then it is stopped.
      const auto deadline = Clock::now() + kBound;
      siginfo_t ended{};
      while (!fs::exists(data) && Clock::now() < deadline &&
             waitid(P_PID, games[i].child, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      kill(games[i].child, SIGTERM);
      const Outcome outcome = FinishGame(games[i], std::chrono::seconds(15));
      EXPECT_EQ(outcome.err.find("needs a display"), std::string::npos) << outcome.err;
      EXPECT_TRUE(fs::exists(data)) << "the game did not get past the display\n" << outcome.err;
      continue;
    }
    const Outcome outcome = FinishGame(games[i], kBound);
    ASSERT_TRUE(outcome.ended) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("(the X server at DISPLAY :" + row.zeros + number +
                               " refused the connection: " + row.refusal + "):"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.err.find("no X server answers"), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(data)) << "the user folder was made";
  }
}

}  // namespace
