/*
 * Turns a trial or failed write into a short reason for the player. FindWriteProblem maps the
 * Windows-style folder to a host path, creates it, then writes, syncs and deletes a 4096-byte
 * probe file there, handing any errno to DescribeWriteError. DescribeWriteError maps errors to
 * fixed phrases or to the system's text. For ENOTDIR and EEXIST it walks the path to name the file
 * that stands where a folder should be.
 */
#include "platform/win32/WinWriteCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/win32/WinFiles.h"

namespace platform::win32 {

namespace {

// The first part of the path that exists but is no folder, or an empty text.
std::string FindBlockingFile(const std::string& hostFolder) {
  // Builds the path one part at a time: for "/home/a/x/saves" where x is a plain file, it checks
  // "/", "/home" and "/home/a", then returns "/home/a/x".
  std::filesystem::path walked;
  for (const std::filesystem::path& part : std::filesystem::path(hostFolder)) {
    walked /= part;
    struct stat status {};
    if (::stat(walked.c_str(), &status) != 0) {
      // A missing part means nothing below it exists, so no file can be in the way.
      return {};
    }
    if (!S_ISDIR(status.st_mode)) {
      return walked.string();
    }
  }
  return {};
}

}  // namespace

std::string DescribeWriteError(int error, std::string_view windowsFolder) {
  const std::string hostFolder = MapPath(windowsFolder);
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "the disk is full";
    case EROFS:
      return "the disk is read-only";
    case EFBIG:
      return "the files would be larger than the system allows";
    case EISDIR:
      return "a folder stands where a file must go";
    case EACCES:
    case EPERM:
      return "the folder may not be written to";
    case ENOTDIR:
    case EEXIST: {
      const std::string file = FindBlockingFile(hostFolder);
      if (!file.empty()) {
        return "\"" + file + "\" is a file, not a folder";
      }
      break;
    }
    default:
      break;
  }
  std::string text = std::strerror(error);
  // Lower-cases only a capital that is followed by a non-capital, so "Permission denied" becomes
  // "permission denied", while "I/O error" keeps its capital because '/' sorts below 'Z'.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] > 'Z')) {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

std::string FindWriteProblem(std::string_view windowsFolder) {
  const std::string host = MapPath(windowsFolder);
  if (host.empty()) {
    return "the folder has no name";
  }
  std::error_code made;
  std::filesystem::create_directories(host, made);
  if (made) {
    return DescribeWriteError(made.value(), windowsFolder);
  }
  // The process id keeps the probe files of separate processes apart.
  const std::string probe = host + "/.write-check-" + std::to_string(::getpid());
  const int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    return DescribeWriteError(errno, windowsFolder);
  }
  // A block's worth: an empty file can be made on a disk with no room left.
  const std::vector<char> block(4096, 0);
  int error = 0;
  // A short write is followed by another, which says why it stopped.
  for (std::size_t written = 0; written < block.size() && error == 0;) {
    const ssize_t count = ::write(descriptor, block.data() + written, block.size() - written);
    if (count < 0) {
      error = errno;
    } else if (count == 0) {
      // A write of zero bytes makes no progress, so it counts as a full disk instead of looping
      // forever.
      error = ENOSPC;
    } else {
      written += static_cast<std::size_t>(count);
    }
  }
  // Errors the system holds back until the data reaches the disk show up here rather than being
  // lost.
  if (error == 0 && ::fsync(descriptor) != 0) {
    error = errno;
  }
  ::close(descriptor);
  ::unlink(probe.c_str());
  if (error != 0) {
    return DescribeWriteError(error, windowsFolder);
  }
  struct statvfs space {};
  // A failed statvfs is ignored. Zero blocks free to unprivileged users counts as a full disk,
  // even when the probe fit.
  if (::statvfs(host.c_str(), &space) == 0 && space.f_bavail == 0) {
    return DescribeWriteError(ENOSPC, windowsFolder);
  }
  return {};
}

}  // namespace platform::win32
