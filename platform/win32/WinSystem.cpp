/*
 * Gives the process-level calls over POSIX: the executable's path from /proc/self/exe, the process
 * id, heap trimming through glibc's malloc_trim, and a counted COM bracket. It also holds the hook
 * run when a signal ends the process at once, and the receiver for the back end's notes. The COM
 * depth and the hook are atomics; the note receiver is a plain pointer.
 */
#include "platform/win32/WinSystem.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::atomic<int> g_comDepth{0};

}  // namespace

namespace platform {

std::string ExecutablePath() {
  std::vector<char> buffer(512);
  for (;;) {
    // readlink neither ends the name with a zero nor reports truncation, so a result that fills
    // the buffer is taken as cut short; the buffer doubles from 512 up to 65536 bytes before
    // giving up.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0)
      return {};
    if (static_cast<std::size_t>(length) < buffer.size())
      return std::string(buffer.data(), length);
    if (buffer.size() >= (1u << 16))
      return {};
    buffer.resize(buffer.size() * 2);
  }
}

int ComInitialisationDepth() {
  return g_comDepth.load();
}

}  // namespace platform

DWORD GetCurrentProcessId() {
  return static_cast<DWORD>(::getpid());
}

HANDLE GetProcessHeap() {
  // The address of a static serves as a stable non-null handle; HeapCompact ignores the handle.
  static int heap = 0;
  return &heap;
}

SIZE_T HeapCompact(HANDLE, DWORD) {
#if defined(__GLIBC__)
  // malloc_trim answers 1 when it gave memory back to the system.
  return ::malloc_trim(0) != 0 ? 1 : 0;
#else
  return 0;
#endif
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule != nullptr || lpFilename == nullptr || nSize == 0)
    return 0;
  const std::string path = platform::ExecutablePath();
  if (path.empty())
    return 0;
  // A path that does not fit keeps nSize - 1 characters and the terminator: with nSize 4, "/opt/x"
  // gives "/op" and the call returns 4.
  if (path.size() >= nSize) {
    std::memcpy(lpFilename, path.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    return nSize;
  }
  std::memcpy(lpFilename, path.data(), path.size());
  lpFilename[path.size()] = '\0';
  return static_cast<DWORD>(path.size());
}

HRESULT CoInitialize(LPVOID) {
  // Like COM: the first call initialises (S_OK), nested ones answer S_FALSE.
  return g_comDepth.fetch_add(1) == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  int depth = g_comDepth.load();
  // The depth drops by one only while it is positive, so an extra CoUninitialize leaves it at
  // zero; compare_exchange_weak reloads depth when another thread changed it.
  while (depth > 0 && !g_comDepth.compare_exchange_weak(depth, depth - 1)) {
  }
}

namespace platform {

namespace {

std::atomic<SuddenEnd> g_suddenEnd{nullptr};
// The hook is loaded and exchanged inside a signal handler, so the atomic must not take a lock.
static_assert(std::atomic<SuddenEnd>::is_always_lock_free, "read in a signal handler");

NoteReceiver g_noteReceiver = nullptr;

}  // namespace

void SetSuddenEnd(SuddenEnd end) {
  g_suddenEnd.store(end);
}

void RunSuddenEnd() {
  // Taken once: a second signal during the first one's end does not write it again.
  const SuddenEnd end = g_suddenEnd.exchange(nullptr);
  if (end != nullptr)
    end();
}

void SetNoteReceiver(NoteReceiver receiver) {
  g_noteReceiver = receiver;
}

void Note(const std::string& line) {
  // Without a receiver the line goes to stderr with its line end added.
  if (g_noteReceiver != nullptr)
    g_noteReceiver(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace platform
