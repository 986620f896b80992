#pragma once
// The built game started as a user would start it, in a child process whose stderr and end are read back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace apptest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file's whole text (empty when it cannot be read): the game's log, its settings.
inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits (at most `bound`) until `ready` holds; whether it did.
template <class Ready>
inline bool WaitFor(Ready ready, std::chrono::seconds bound) {
  const auto deadline = Clock::now() + bound;
  while (!ready()) {
    if (Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

struct Outcome {  // a game's end, when it ended within the bound
  bool ended = false;
  int exitCode = -1;
  std::string err;
};

struct Running {
  pid_t child = -1;
  int err = -1;  // the read end of its stderr
};

// The name of an environment entry ("NAME=value").
inline std::string NameOf(const std::string& variable) {
  return variable.substr(0, variable.find('='));
}

// Whether this process's variable `name` is kept from a program the test starts: what names a display
// or how to reach one (DISPLAY, the Wayland display and its socket, SDL's settings but its sound
// driver), the user folders, and the session's runtime folder, in which a Wayland compositor keeps its
// socket (SDL tries the one there, wayland-0, when no X server takes the program).
inline bool Withheld(const std::string& name) {
  return name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "WAYLAND_SOCKET" ||
         (name.rfind("SDL_", 0) == 0 && name != "SDL_AUDIODRIVER") || name == "HOME" ||
         name == "XDG_DATA_HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_CACHE_HOME" ||
         name == "XDG_RUNTIME_DIR";
}

// Makes `folder` an empty runtime folder for a program the test starts, the user's alone (as a
// session's is), in place of what an earlier start left there; false when it cannot be made.
inline bool MakeRuntimeFolder(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder, error);
  if (error || !fs::create_directory(folder, error) || error)
    return false;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return !error;
}

// The environment of a program the test starts: this process's, without the Withheld variables, with
// the user folders in `home`, an empty runtime folder `runtime` of its own, then `extra` (which replaces
// a variable of the same name). The session's sound servers are still found where its runtime folder
// keeps them (PulseAudio's and PipeWire's own variables name it), should the test's sound driver be a
// real one.
inline std::vector<std::string> ProgramEnvironment(const fs::path& home, const fs::path& runtime,
                                                   const std::vector<std::string>& extra) {
  std::vector<std::string> variables;
  std::vector<std::string> added = {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                    "XDG_CONFIG_HOME=" + (home / "config").string(),
                                    "XDG_CACHE_HOME=" + (home / "cache").string(),
                                    "XDG_RUNTIME_DIR=" + runtime.string()};
  const char* session = std::getenv("XDG_RUNTIME_DIR");
  if (session != nullptr && *session != '\0') {
    if (std::getenv("PULSE_RUNTIME_PATH") == nullptr)
      added.push_back("PULSE_RUNTIME_PATH=" + (fs::path(session) / "pulse").string());
    if (std::getenv("PIPEWIRE_RUNTIME_DIR") == nullptr)
      added.push_back(std::string("PIPEWIRE_RUNTIME_DIR=") + session);
  }
  for (const std::string& variable : extra) {
    std::erase_if(added, [&](const std::string& other) { return NameOf(other) == NameOf(variable); });
    added.push_back(variable);
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = NameOf(variable);
    const bool replaced = std::any_of(added.begin(), added.end(),
                                      [&](const std::string& other) { return NameOf(other) == name; });
    if (!replaced && !Withheld(name))
      variables.push_back(variable);
  }
  variables.insert(variables.end(), added.begin(), added.end());
  return variables;
}

// Starts the built game with the environment of this process, minus the display variables, plus
// `extra` (which replaces a variable of the same name); its user folders are a fresh temporary folder,
// `home`, and so is its runtime folder (home/runtime): it reaches no display but the one `extra` names,
// whatever display the session of the test's caller has.
inline Running StartGame(const fs::path& home, const std::vector<std::string>& extra) {
  Running running;
  const fs::path runtime = home / "runtime";
  if (!MakeRuntimeFolder(runtime))
    return running;
  std::vector<std::string> variables = ProgramEnvironment(home, runtime, extra);
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    return running;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = BRINDLEWICK_GAME;
  char* argv[] = {program.data(), nullptr};
  const int spawned = posix_spawn(&running.child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    running.child = -1;
    return running;
  }
  running.err = pipeEnds[0];
  return running;
}

// Reads the game's stderr until it ends or `bound` has passed (then it is killed).
inline Outcome FinishGame(const Running& running, std::chrono::milliseconds bound) {
  Outcome outcome;
  if (running.child < 0)
    return outcome;
  const auto deadline = Clock::now() + bound;
  int status = 0;
  bool open = true;
  while (Clock::now() < deadline) {
    if (open) {
      pollfd readable{running.err, POLLIN, 0};
      if (poll(&readable, 1, 20) > 0) {
        char buffer[4096];
        const ssize_t got = read(running.err, buffer, sizeof buffer);
        if (got > 0)
          outcome.err.append(buffer, static_cast<std::size_t>(got));
        else
          open = false;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (waitpid(running.child, &status, WNOHANG) == running.child) {
      outcome.ended = true;
      break;
    }
  }
  if (!outcome.ended) {
    kill(running.child, SIGKILL);
    waitpid(running.child, &status, 0);
  } else {
    // What is left in the pipe once the game has gone.
    char buffer[4096];
    ssize_t got = 0;
    while (open && (got = read(running.err, buffer, sizeof buffer)) > 0)
      outcome.err.append(buffer, static_cast<std::size_t>(got));
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(running.err);
  return outcome;
}

// A fresh home folder for one start, removed afterwards.
class Home {
 public:
  Home() {
    std::string pattern = (fs::temp_directory_path() / "brindlewick-start-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
  }
  ~Home() {
    if (!path_.empty())
      fs::remove_all(path_);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A runtime folder of the test's own for a program that keeps its sockets there (a window manager, a
// Wayland compositor): the user's alone, as a session's is, and removed with what it holds when the object
// goes. A socket's path holds at most 107 bytes, so the folder lies below the temporary folder only where
// a socket's name of `room` bytes more (its "/" included) fits there; else below /tmp, as a session's own
// lies in a short place (/run/user/ID).
class RuntimeFolder {
 public:
  explicit RuntimeFolder(std::size_t room) {
    for (const fs::path& parent : {fs::temp_directory_path(), fs::path("/tmp")}) {
      std::string pattern = (parent / "brindlewick-runtime-XXXXXX").string();
      if (pattern.size() + room < sizeof(sockaddr_un::sun_path) && mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        break;
      }
    }
  }
  ~RuntimeFolder() {
    std::error_code ignored;
    if (!path_.empty())
      fs::remove_all(path_, ignored);
  }
  RuntimeFolder(const RuntimeFolder&) = delete;
  RuntimeFolder& operator=(const RuntimeFolder&) = delete;
  // Empty when no folder could be made.
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// A program of the test's own (an X server, a window manager), stopped and waited for at the end.
class Helper {
 public:
  Helper() = default;
  // Starts `arguments` (the program first, looked up in PATH) with this process's environment plus
  // `extra` (which replaces a variable of the same name); its output goes to the file `output` (thrown
  // away when empty). `displayFd`, when not negative, becomes its descriptor 3.
  Helper(std::vector<std::string> arguments, const std::vector<std::string>& extra, int displayFd = -1,
         const std::string& output = "") {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string variable = *entry;
      const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& other) {
        return NameOf(other) == NameOf(variable);
      });
      if (!replaced)
        variables.push_back(variable);
    }
    variables.insert(variables.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& variable : variables)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (displayFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, displayFd, 3);
    const char* const sink = output.empty() ? "/dev/null" : output.c_str();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sink, O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, sink, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    name_ = arguments.front();
    output_ = output;
  }
  ~Helper() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  // Whether it still runs; one that has ended is reaped here, and how it ended is kept (Ended).
  bool Running() const {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      ended_ = true;
      status_ = status;
    }
    return pid_ > 0;
  }
  // How it ended ("exited with status 1", "killed by signal 11 (Segmentation fault)"), once Running has
  // found it gone; empty while it runs, and for one that never started.
  std::string Ended() const {
    if (Running() || !ended_)
      return {};
    if (WIFSIGNALED(status_))
      return "killed by signal " + std::to_string(WTERMSIG(status_)) + " (" + strsignal(WTERMSIG(status_)) +
             ")";
    return "exited with status " + std::to_string(WEXITSTATUS(status_));
  }
  // The program as it was started, and the file its output went to (empty when thrown away).
  const std::string& Name() const { return name_; }
  const std::string& Output() const { return output_; }

 private:
  mutable pid_t pid_ = -1;
  mutable bool ended_ = false;
  mutable int status_ = 0;
  std::string name_;
  std::string output_;
};

// What a failed check of the game blames. A program of the test's own that died while the test needed it
// (the X server, the window manager) leaves the game's state telling nothing: the check then names that
// program, how it ended and what it printed. Else it says `what`, the state the game was found in. Null
// helpers (a row without a window manager) are passed over.
inline std::string Blame(std::initializer_list<const Helper*> helpers, const std::string& what) {
  std::string dead;
  for (const Helper* helper : helpers) {
    if (helper == nullptr)
      continue;
    const std::string ended = helper->Ended();
    if (ended.empty())
      continue;
    dead += helper->Name() + " died while the test needed it (" + ended + ")";
    dead += helper->Output().empty() ? std::string(".\n") : ", saying:\n" + ReadText(helper->Output()) + "\n";
  }
  return dead.empty() ? what : dead + "so this tells nothing of the game: " + what;
}

// An Xvfb of the test's own on a display number it picks itself (a free one), with `arguments` added; what
// it prints goes to the file `output` (thrown away when empty).
class XServer {
 public:
  explicit XServer(const std::vector<std::string>& arguments, const std::string& output = "") {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
      return;
    // The server writes its display number to descriptor 3 once it takes clients. It never resets: a
    // server resets whenever its last client leaves, and drops every connection it has just taken as it
    // does, so a program starting while a test's own client comes and goes would be turned away.
    std::vector<std::string> command = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    server_ = std::make_unique<Helper>(command, std::vector<std::string>{}, ends[1], output);
    close(ends[1]);
    std::string said;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (said.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd readable{ends[0], POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0)
        continue;
      char buffer[32];
      const ssize_t got = read(ends[0], buffer, sizeof buffer);
      if (got <= 0)
        break;
      said.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    if (said.find('\n') != std::string::npos)
      number_ = said.substr(0, said.find('\n'));
  }
  // The display number; empty when the server did not start.
  const std::string& Number() const { return number_; }
  // The server's process; null when none was started.
  const Helper* Program() const { return server_.get(); }

 private:
  std::unique_ptr<Helper> server_;
  std::string number_;
};

}  // namespace apptest
