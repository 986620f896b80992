#pragma once
// A program run by a test with its arguments handed over one by one, never through a shell: a path
// with blanks, quotes, '$' or letters of any language reaches the program as it is. Its standard output
// and error are read back apart, and how it ended.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

struct ProgramRun {
  bool started = false;  // false when the program could not be run at all (`problem` says why)
  int exitCode = -1;     // its exit status; 128 + the signal's number when a signal ended it
  std::string out;       // what it wrote to its standard output
  std::string err;       // and to its standard error
  std::string problem;
};

namespace run_detail {

inline ProgramRun Run(const std::vector<std::string>& arguments, char* const* environment) {
  ProgramRun run;
  if (arguments.empty()) {
    run.problem = "no program given";
    return run;
  }
  int out[2];
  int err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.problem = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    run.problem = std::string("pipe: ") + std::strerror(errno);
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    run.problem = arguments[0] + ": " + std::strerror(spawned);
    return run;
  }
  // Both pipes are read as they fill: a program that writes much to one never waits on the other.
  pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (::poll(ends, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0)
        continue;
      char buffer[4096];
      const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(ends[i].fd);
        ends[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& end : ends) {
    if (end.fd >= 0)
      ::close(end.fd);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      run.problem = std::string("waitpid: ") + std::strerror(errno);
      return run;
    }
  }
  run.started = true;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace run_detail

// Runs `arguments` (the program first: a path, or a name looked up in PATH) with this process's
// environment and waits for it to end.
inline ProgramRun RunProgram(const std::vector<std::string>& arguments) {
  return run_detail::Run(arguments, environ);
}

// The same with `environment` ("NAME=value" entries) in place of this process's.
inline ProgramRun RunProgram(const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
  std::vector<char*> entries;
  for (const std::string& entry : environment)
    entries.push_back(const_cast<char*>(entry.c_str()));
  entries.push_back(nullptr);
  return run_detail::Run(arguments, entries.data());
}

// Where the program `name` lies in PATH, as a shell's `command -v` finds it: the first executable file
// of that name (an empty entry standing for the current folder; without PATH, the C library's default
// one); empty when there is none.
inline std::string FindOnPath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos)
    return "";
  const char* variable = std::getenv("PATH");
  const std::string path = variable != nullptr ? variable : "/bin:/usr/bin";
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find(':', at), path.size());
    const std::string folder = path.substr(at, end - at);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    at = end + 1;
  }
  return "";
}

}  // namespace testsupport
