/*
 * Finds the per-user application-data folder and deletes named files or folder trees behind the
 * Windows shell calls. FindUserDataFolder takes $XDG_DATA_HOME when it is absolute, else the home
 * from HomeFolder plus "/.local/share", and makes what is missing only below a home that already
 * exists; on failure its folder stays empty and problem says why. SHGetFolderPathA turns that host
 * folder into the layer's Windows form with ToWindowsPath, and SHFileOperationA maps each listed
 * name with MapPath before removing it.
 */
#include "platform/win32/WinShell.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/win32/WinFiles.h"

namespace platform::win32 {

namespace {

bool IsAbsolute(const char* path) {
  return path != nullptr && path[0] == '/';
}

// $HOME when it is an absolute path, else the user database's home of the effective user; empty when
// neither gives one.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home))
    return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system sets no size, so 16384 bytes is then the first buffer.
  if (size <= 0)
    size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r answers ERANGE for a buffer too small; the buffer doubles (16384, 32768, ...) until
  // it reaches 1 MiB, after which found stays null and the home is empty.
  while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || !IsAbsolute(found->pw_dir))
    return {};
  return found->pw_dir;
}

// A lone "/" is kept so the root is not emptied; "/home/a//" becomes "/home/a".
void DropTrailingSlashes(std::string& folder) {
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
}

}  // namespace

UserDataFolder FindUserDataFolder(bool create) {
  UserDataFolder result;
  std::string host;
  std::error_code error;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (IsAbsolute(dataHome)) {
    host = dataHome;
  } else {
    std::string home = HomeFolder();
    if (home.empty()) {
      result.problem = "no home folder is known for this user";
      return result;
    }
    DropTrailingSlashes(home);
    // The home is the system's to make: one that is not there (or is no folder) leaves no place.
    if (!std::filesystem::is_directory(home, error)) {
      result.problem = "the home folder \"" + home + "\" does not exist";
      return result;
    }
    // A home of "/" gives "/.local/share" rather than "//.local/share".
    host = (home == "/" ? std::string() : home) + "/.local/share";
  }
  DropTrailingSlashes(host);
  if (!std::filesystem::is_directory(host, error)) {
    if (!create) {
      result.problem = "\"" + host + "\" does not exist";
      return result;
    }
    // Every missing parent is made; the second is_directory catches a name that exists but is not
    // a folder.
    std::filesystem::create_directories(host, error);
    if (error || !std::filesystem::is_directory(host, error)) {
      result.problem = "\"" + host + "\" cannot be made (" + (error ? error.message() : "not a folder") + ")";
      return result;
    }
  }
  result.folder = host;
  return result;
}

}  // namespace platform::win32

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
  if (path == nullptr) {
    return E_INVALIDARG;
  }
  // The buffer is emptied first, so every failure below leaves an empty string.
  path[0] = '\0';
  // The low byte is the folder id and the flags lie above it: 0x801A is CSIDL_APPDATA with
  // CSIDL_FLAG_CREATE.
  const int id = folder & 0xFF;
  if (id != CSIDL_APPDATA && id != CSIDL_LOCAL_APPDATA) {
    return E_INVALIDARG;
  }
  const platform::win32::UserDataFolder found =
      platform::win32::FindUserDataFolder((folder & CSIDL_FLAG_CREATE) != 0);
  if (found.folder.empty()) {
    return E_FAIL;
  }
  std::string windowsPath = platform::win32::ToWindowsPath(found.folder);
  // A name of MAX_PATH characters or more would leave no room for the terminator.
  if (windowsPath.size() >= MAX_PATH) {
    return E_FAIL;
  }
  std::memcpy(path, windowsPath.c_str(), windowsPath.size() + 1);
  return S_OK;
}

int SHFileOperationA(LPSHFILEOPSTRUCTA operation) {
  constexpr int kFailed = 0x7C;  // "the path is invalid"
  if (operation == nullptr || operation->pFrom == nullptr) {
    return kFailed;
  }
  operation->fAnyOperationsAborted = FALSE;
  if (operation->wFunc != FO_DELETE) {
    return kFailed;
  }
  int result = 0;
  // Each step skips a name and its zero; the empty name after the last one ends the list.
  for (const char* name = operation->pFrom; *name != '\0'; name += std::strlen(name) + 1) {
    std::string host = platform::win32::MapPath(name);
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as present and is
    // removed itself; a missing name marks failure but the remaining names are still tried.
    if (!std::filesystem::exists(std::filesystem::symlink_status(host, error))) {
      result = kFailed;
      continue;
    }
    std::filesystem::remove_all(host, error);
    if (error) {
      result = kFailed;
    }
  }
  return result;
}
