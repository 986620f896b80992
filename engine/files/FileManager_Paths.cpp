/*
 * Static path helpers resolve relative names against the executable's folder, split and rewrite
 * names by their last part and extension, and query the disk through the C runtime's access and
 * find calls and through std::filesystem. Listing walks folders with _findfirst/_findnext and
 * lower-cases each name behind the prefix it was given. The recursive file listing carries a stack
 * of canonical folder paths so that a link back to a folder already being searched is not
 * followed. DeleteFolder is the only member here that reads instance state: it checks the target
 * and both permitted roots through HostCanonical before handing the path to the shell's delete
 * operation.
 */
#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FileManager.h"
#include "engine/files/FilePaths.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinShell.h"

namespace CorvantisEngine {

namespace {

// A path in drive form is used as it is; anything else is joined to the executable's folder, so
// "save\x.dat" becomes "<exe folder>\save\x.dat".
std::string AgainstExecutable(const std::string& path) {
  return files::IsDriveForm(path) ? path : files::JoinPath(GetExecutableFolder(), path);
}

// The index just after the last separator: where the last path part starts.
std::size_t LastPartStart(const std::string& path) {
  // Both separators count here, unlike GetFolder and GetFileName, which split on backslashes only.
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

// A dot that lies before the last separator belongs to a folder name: "dir.v2\readme" has no
// extension, and "a.tar.gz" answers the dot before "gz".
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return (dot == std::string::npos || dot < LastPartStart(path)) ? std::string::npos : dot;
}

// The host form of a path with symbolic links and "." resolved as far as the path exists.
std::filesystem::path HostCanonical(const std::string& path) {
  std::error_code error;
  std::filesystem::path host = platform::win32::MapPath(path);
  // When canonicalising fails, the mapped path is only normalised lexically, so links in it stay
  // unresolved.
  std::filesystem::path canonical = std::filesystem::weakly_canonical(host, error);
  return (error ? host.lexically_normal() : canonical.lexically_normal());
}

// True when `inner` lies strictly below `outer`.
bool IsStrictlyInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  // A root such as "C:\" has no relative part and is refused as an outer folder.
  if (outer.empty() || !outer.has_relative_path()) {
    return false;  // never the whole file system
  }
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o) {
    if (o->empty()) {
      continue;  // a trailing separator
    }
    // Each non-empty component of outer must match the next component of inner, in order.
    if (i == inner.end() || *i != *o) {
      return false;
    }
    ++i;
  }
  // Trailing empty components of inner are skipped so that a path equal to outer, with or without
  // a trailing separator, answers false; at least one further component is required.
  while (i != inner.end() && i->empty()) {
    ++i;
  }
  return i != inner.end();
}

constexpr std::size_t kMaxFolderDepth = 64;

// Folder links may loop back to a folder being searched: such a folder is not entered again, and the
// depth is bounded as well.
void ListFilesBelow(const std::string& path, const std::string& mask, std::vector<std::string>& out,
                    std::vector<std::filesystem::path>& ancestors) {
  // The depth counts only the folders whose canonical path could be found, since only those are
  // pushed.
  if (ancestors.size() > kMaxFolderDepth) {
    return;
  }
  std::string root = FileManager::GetFullPath(path);
  if (root.empty() || root.back() != '\\') {
    root += '\\';
  }
  std::error_code error;
  // A folder whose canonical path cannot be had is still searched, but it is not recorded and
  // cannot be recognised when it is reached again.
  const std::filesystem::path real = std::filesystem::canonical(platform::win32::MapPath(root), error);
  if (!error) {
    if (std::find(ancestors.begin(), ancestors.end(), real) != ancestors.end()) {
      return;
    }
    ancestors.push_back(real);
  }
  _finddata_t data;
  const std::intptr_t handle = _findfirst((root + mask).c_str(), &data);
  // On a failed search the folder is popped only when it was pushed, which keeps the ancestors
  // stack matched to the current recursion.
  if (handle == -1) {
    if (!error) {
      ancestors.pop_back();
    }
    return;
  }
  // Names in this folder are listed behind the path as passed to this call, with one backslash
  // added when it does not already end in one.
  const std::string prefix = (!path.empty() && path.back() == '\\') ? path : path + "\\";
  do {
    const std::string name = data.name;
    if ((data.attrib & _A_SUBDIR) == 0) {
      out.push_back(StringToLowerCopy(prefix + name));
    } else if (name != "." && name != "..") {
      // A sub-folder is entered only when its own name matches the mask, because the same search
      // returns both files and folders.
      ListFilesBelow(root + name, mask, out, ancestors);
    }
  } while (_findnext(handle, &data) == 0);
  _findclose(handle);
  if (!error) {
    ancestors.pop_back();
  }
}

}  // namespace

bool FileManager::IsFileOnDisk(const std::string& path) {
  return _access(AgainstExecutable(path).c_str(), 0) == 0;
}

bool FileManager::IsMissingOnDisk(const std::string& path) {
  if (_access(AgainstExecutable(path).c_str(), 0) == 0) {
    return false;
  }
  // Only "not found" answers true; a permission error (EACCES) leaves errno elsewhere and answers
  // false.
  return errno == ENOENT || errno == ENOTDIR;
}

bool FileManager::IsFolderUnlistable(const std::string& path, const std::string& mask) {
  const std::filesystem::path host(platform::win32::MapPath(AgainstExecutable(path)));
  std::error_code error;
  if (!std::filesystem::is_directory(host, error)) {
    return false;
  }
  // The names are read with the folder's read permission, but every entry is examined through its search
  // permission: without that, a listing that opens finds each name failing as a dangling link would.
  if (!std::filesystem::is_directory(host / ".", error)) {
    return true;
  }
  std::filesystem::directory_iterator names(host, error);
  // An error from opening the folder or from stepping to the next entry ends the loop, and the
  // final return reports it as unlistable.
  for (const std::filesystem::directory_iterator end; !error && names != end; names.increment(error)) {
    const std::string name = names->path().filename().string();
    // The mask is matched case-insensitively, with backslashes taken literally.
    if (::fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) != 0) {
      continue;
    }
    // A link to nothing is skipped by the listing as it always was; one whose target cannot be reached
    // may name a file that is there.
    std::error_code examined;
    const std::filesystem::file_status target = names->status(examined);
    // status reports type none only when the examination fails for a reason other than a missing
    // target; a dangling link gives not_found and is passed over, and a link loop is excluded
    // explicitly.
    if (target.type() == std::filesystem::file_type::none &&
        examined != std::errc::too_many_symbolic_link_levels) {
      return true;
    }
  }
  return static_cast<bool>(error);
}

std::string FileManager::GetFullPath(const std::string& path) {
  return files::HasColon(path) ? path : files::JoinPath(GetExecutableFolder(), path);
}

void FileManager::CreateFolders(const std::string& path) {
  // Each prefix ending before a backslash is created in turn, so "a\b\c.txt" creates "a" and then
  // "a\b"; the part after the last backslash is never created.
  for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
    if (at > 0) {
      // The result is not checked, so folders that already exist are passed over silently.
      CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    }
  }
}

bool FileManager::DeleteFolder(const std::string& path) const {
  auto refuse = [&](const char* why) {
    if (log_ != nullptr) {
      log_->Warning("Folder \"" + path + "\" not deleted: " + why);
    }
    return false;
  };
  if (path.empty()) {
    return refuse("empty path");
  }
  if (path.find_first_of("*?") != std::string::npos) {
    return refuse("wildcards");
  }
  // Each component between separators is compared with ".." exactly, so "save\..\x" is refused
  // while a name like "..." is not.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) {
      end = path.size();
    }
    if (path.compare(start, end - start, "..") == 0) {
      return refuse("parent folder reference");
    }
    start = end + 1;
  }
  const std::string full = AgainstExecutable(path);
  const std::filesystem::path target = HostCanonical(full);
  if (target.empty() || !target.has_relative_path()) {
    return refuse("root folder");
  }
  const std::string userFolder = GetUserDataFolder();
  // The target must lie strictly inside one of the two roots; naming a root itself answers false
  // from IsStrictlyInside and is refused.
  const bool inUserFolder = !userFolder.empty() && IsStrictlyInside(target, HostCanonical(userFolder));
  const bool inBaseFolder = IsStrictlyInside(target, HostCanonical(AgainstExecutable(baseFolder_)));
  if (!inUserFolder && !inBaseFolder) {
    return refuse("outside the user and data folders");
  }
  // The name list ends in two zero bytes; it is built to the path's length, whatever that is.
  std::string from = full;
  from.push_back('\0');
  from.push_back('\0');
  SHFILEOPSTRUCTA operation{};
  operation.hwnd = nullptr;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.pTo = nullptr;
  // No progress window and no confirmation prompt are shown; any non-zero result from the shell
  // answers false.
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  operation.lpszProgressTitle = nullptr;
  return SHFileOperationA(&operation) == 0;
}

std::string FileManager::MakeDataPath(const std::string& path) {
  // Any name holding a colon is taken as already placed; every other name is put below "data\".
  return files::HasColon(path) ? path : "data\\" + path;
}

std::string FileManager::GetFolder(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  // With no backslash there is no folder part, so "x.bmp" gives an empty folder and the whole text
  // as the file name.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FileManager::GetFileName(const std::string& path) {
  const std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileManager::GetExtension(const std::string& path) {
  const std::size_t dot = ExtensionDot(path);
  return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool FileManager::HasExtension(const std::string& path, const std::string& extension) {
  return StringToLowerCopy(GetExtension(path)) == StringToLowerCopy(extension);
}

void FileManager::ChangeExtension(std::string& path, const std::string& extension) {
  const std::size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) {
    // A name without an extension gains one only when the new extension is not empty: "a" with
    // "png" becomes "a.png".
    if (!extension.empty()) {
      path += "." + extension;
    }
    return;
  }
  if (extension.empty()) {
    // An empty extension removes the dot as well, so "a.txt" becomes "a"; "a." with "png" becomes
    // "a.png".
    path.resize(dot);
  } else {
    path.replace(dot + 1, std::string::npos, extension);
  }
}

std::string FileManager::GetUserDataFolder() {
  char buffer[MAX_PATH] = {};
  // CSIDL_FLAG_CREATE asks the shell to create the folder when it is missing; the answer is
  // limited to MAX_PATH characters.
  if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, buffer) !=
      S_OK) {
    return {};
  }
  return buffer;
}

void FileManager::ListFilesOnDisk(const std::string& path, const std::string& mask,
                                  std::vector<std::string>& out) {
  std::vector<std::filesystem::path> ancestors;
  ListFilesBelow(path, mask, out, ancestors);
}

void FileManager::ListFoldersOnDisk(const std::string& path, std::vector<std::string>& out) {
  std::string root = GetFullPath(path);
  if (root.empty() || root.back() != '\\') {
    root += '\\';
  }
  _finddata_t data;
  // Only this one folder is searched, without recursion, and only entries marked as sub-folders
  // are kept.
  const std::intptr_t handle = _findfirst((root + "*.*").c_str(), &data);
  if (handle == -1) {
    return;
  }
  const std::string prefix = (!path.empty() && path.back() == '\\') ? path : path + "\\";
  do {
    const std::string name = data.name;
    if ((data.attrib & _A_SUBDIR) != 0 && name != "." && name != "..") {
      out.push_back(StringToLowerCopy(prefix + name));
    }
  } while (_findnext(handle, &data) == 0);
  _findclose(handle);
}

}  // namespace CorvantisEngine
