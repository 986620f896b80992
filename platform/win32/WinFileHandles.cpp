// File handles are host file descriptors kept in a guarded table; a read looks its descriptor up and
// reads outside the lock with pread, so reads on one handle from several threads never share a file
// position.
#include "platform/win32/WinFileHandles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <unordered_map>

#include "platform/win32/WinFiles.h"

namespace platform::win32 {
namespace {

struct FileTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, int> files;  // handle value -> descriptor
  std::uintptr_t next = 0x46000000;               // apart from the thread handles' values
};

FileTable& Files() {
  static FileTable table;
  return table;
}

// Per thread, and set only by OpenHeld's open and flock failures. A path of the wrong type keeps
// the 0 that CreateFileA stored on entry.
thread_local DWORD lastError = 0;

HANDLE AddHandle(int descriptor) {
  FileTable& table = Files();
  std::lock_guard lock(table.mutex);
  // Pre-incremented, so the first handle given out is 0x46000001 and each later one is one higher.
  const std::uintptr_t handle = ++table.next;
  table.files.emplace(handle, descriptor);
  return reinterpret_cast<HANDLE>(handle);
}

// A lock file (`folder` false) or an existing folder, held with an exclusive flock.
HANDLE OpenHeld(const std::string& host, bool folder) {
  // The lock file is created with mode 0644, less the process umask. O_CLOEXEC keeps the
  // descriptor, and with it the flock, out of child processes.
  const int descriptor = folder ? ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                : ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    lastError = static_cast<DWORD>(errno);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // A path that exists but is of the wrong kind is closed and refused, for example a fifo given as
  // a lock file or a file given as a folder.
  if (::fstat(descriptor, &st) != 0 || (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) {
    ::close(descriptor);
    return INVALID_HANDLE_VALUE;
  }
  int locked;
  // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting. Only an
  // interrupting signal makes it try again.
  do {
    locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    // Every failure path closes the descriptor before returning, so nothing is left holding a
    // lock.
    lastError = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : static_cast<DWORD>(errno);
    ::close(descriptor);
    return INVALID_HANDLE_VALUE;
  }
  return AddHandle(descriptor);
}

// Gives -1 for a handle the table does not hold, such as INVALID_HANDLE_VALUE or an already closed
// handle.
int Descriptor(HANDLE handle) {
  FileTable& table = Files();
  std::lock_guard lock(table.mutex);
  auto it = table.files.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == table.files.end() ? -1 : it->second;
}

}  // namespace

// The entry is erased under the lock and closed outside it. Closing the descriptor also drops any
// flock taken by OpenHeld.
bool CloseFileHandle(HANDLE handle) {
  int descriptor;
  {
    FileTable& table = Files();
    std::lock_guard lock(table.mutex);
    auto it = table.files.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == table.files.end()) {
      return false;
    }
    descriptor = it->second;
    table.files.erase(it);
  }
  ::close(descriptor);
  return true;
}

}  // namespace platform::win32

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD creation,
                   DWORD flags, HANDLE) {
  platform::win32::lastError = 0;
  if (name == nullptr || *name == '\0') {
    return INVALID_HANDLE_VALUE;
  }
  // Access, share mode and creation must match exactly. Any other combination falls through to the
  // plain-read checks below.
  if (access == (GENERIC_READ | GENERIC_WRITE) && shareMode == 0 && creation == OPEN_ALWAYS) {
    return platform::win32::OpenHeld(platform::win32::MapPath(name), false);
  }
  if (access == GENERIC_READ && shareMode == 0 && creation == OPEN_EXISTING &&
      (flags & FILE_FLAG_BACKUP_SEMANTICS) != 0) {
    return platform::win32::OpenHeld(platform::win32::MapPath(name), true);
  }
  // Share mode does not matter for a plain read.
  if (access != GENERIC_READ || creation != OPEN_EXISTING) {
    return INVALID_HANDLE_VALUE;
  }
  const std::string host = platform::win32::MapPath(name);
  const int descriptor = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // Only folders are refused here; other non-regular files still open.
  if (::fstat(descriptor, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(descriptor);
    return INVALID_HANDLE_VALUE;
  }
  return platform::win32::AddHandle(descriptor);
}

DWORD GetFileLastError() {
  return platform::win32::lastError;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
  // Zeroed first, so every FALSE return reports 0 bytes, even after a partial read.
  if (read != nullptr) {
    *read = 0;
  }
  const int descriptor = platform::win32::Descriptor(file);
  if (descriptor < 0 || (buffer == nullptr && count > 0)) {
    return FALSE;
  }
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  // Example: OffsetHigh 1 and Offset 0x10 give 0x100000010, which is 4294967312.
  const off_t start =
      overlapped != nullptr
          ? static_cast<off_t>((std::uint64_t{overlapped->OffsetHigh} << 32) | overlapped->Offset)
          : 0;
  // Short reads are added up until count is reached or the file ends. Without overlapped, each
  // read() moves the descriptor's own position.
  while (done < count) {
    const ssize_t got = overlapped != nullptr
                            ? ::pread(descriptor, out + done, count - done, start + static_cast<off_t>(done))
                            : ::read(descriptor, out + done, count - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return FALSE;
    }
    // End of file ends the loop, but the call still returns TRUE. Done may then be below count, or
    // 0.
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  if (read != nullptr) {
    *read = static_cast<DWORD>(done);
  }
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  const int descriptor = platform::win32::Descriptor(file);
  struct stat st;
  if (descriptor < 0 || size == nullptr || ::fstat(descriptor, &st) != 0) {
    return FALSE;
  }
  // The size comes from fstat on the open descriptor, not from a path lookup.
  size->QuadPart = static_cast<LONGLONG>(st.st_size);
  return TRUE;
}
