/*
 * Reads and writes versioned save files around a caller's body function, and sorts read failures
 * into missing, unopenable and damaged. TryReadSavedFile checks that the file is on the disk,
 * reads it through ReadSavedFile, and on a FileError tries a plain open to tell damage from a file
 * that cannot be opened. KeepDamagedCopy puts a damaged file's bytes beside it before the caller
 * replaces it. WriteSavedFile discards a failed write and reports it through ReportWriteFailure
 * into SaveProblems. ReadCount rejects counts that the remaining bytes cannot hold.
 */
#include "framework/SavedFile.h"

#include <memory>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "framework/SaveProblems.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinWriteCheck.h"
#include "tools/game/VersionedFile.h"

namespace GameFramework {

namespace {

constexpr const char* kDamagedSuffix = ".damaged";
constexpr const char* kTemporarySuffix = ".tmp";

// Throws whatever OpenFile throws; both callers catch FileError.
std::vector<std::uint8_t> ReadWholeFile(CorvantisEngine::FileManager* files, const std::string& path) {
  std::unique_ptr<CorvantisEngine::FileBinary> source(files->OpenFile(path, false, true));
  std::vector<std::uint8_t> bytes(source->GetSize());
  if (!bytes.empty())
    source->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

}  // namespace

// The file is closed whether the body succeeds or throws, so a shared VersionedFile is never left
// open for its next use; the original exception is rethrown unchanged.
void ReadSavedFile(GameTools::VersionedFile& file, const std::string& path, const BodyFunction& readBody) {
  try {
    file.Open(path, GameTools::VersionedFile::kRead, false, nullptr);
    readBody(*file.GetStream());
  } catch (...) {
    file.Close();
    throw;
  }
  file.Close();
}

SavedFileReading TryReadSavedFile(GameTools::VersionedFile& file, CorvantisEngine::FileManager* files,
                                  const std::string& path, const BodyFunction& readBody) {
  // A path whose folder cannot be searched is no proof that the file is missing.
  if (CorvantisEngine::FileManager::IsMissingOnDisk(path))
    return {SavedFileState::kMissing, {}};
  try {
    ReadSavedFile(file, path, readBody);
    return {SavedFileState::kRead, {}};
  } catch (const CorvantisEngine::FileError& error) {
    // Whether the bytes could be had at all: a file that will not open is no proof of damage.
    try {
      // The stream is released at once: only whether the open succeeds matters.
      std::unique_ptr<CorvantisEngine::FileBinary> bytes(files->OpenFile(path, false));
    } catch (const CorvantisEngine::FileError&) {
      return {SavedFileState::kUnopenable, error.GetMessage()};
    }
    return {SavedFileState::kDamaged, error.GetMessage()};
  }
}

std::string KeepDamagedCopy(CorvantisEngine::FileManager* files, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ReadWholeFile(files, path);
  } catch (const CorvantisEngine::FileError&) {
    return {};
  }
  // The first free name; bytes kept already need no second copy. With every name taken, the newest
  // copy gives way: the first ones hold what the player had before anything went wrong.
  std::string copy;
  // If ".damaged" holds other bytes and ".damaged.2" is absent, the copy goes to ".damaged.2"; a
  // name holding the same bytes is returned without writing anything.
  for (int number = 1; number <= kDamagedCopies; ++number) {
    const std::string name = DamagedCopyName(path, number);
    if (!CorvantisEngine::FileManager::IsFileOnDisk(name)) {
      copy = name;
      break;
    }
    try {
      if (ReadWholeFile(files, name) == bytes)
        return name;
    } catch (const CorvantisEngine::FileError&) {
      // Not a file of ours to compare with (a folder, say): its name stays taken.
    }
  }
  // Every name is taken and none holds these bytes, so the last numbered copy is written over.
  if (copy.empty())
    copy = DamagedCopyName(path, kDamagedCopies);
  try {
    std::unique_ptr<CorvantisEngine::FileBinary> target(files->OpenFile(copy, true));
    if (!bytes.empty())
      target->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    target->Close();
  } catch (const CorvantisEngine::FileError&) {
    // A partial copy is removed, and the empty result tells the caller that no copy exists.
    files->RemoveFile(copy);
    return {};
  }
  return copy;
}

// For "a.pmf", number 1 gives "a.pmf.damaged" and number 3 gives "a.pmf.damaged.3".
std::string DamagedCopyName(const std::string& path, int number) {
  std::string name = path + kDamagedSuffix;
  if (number > 1)
    name += "." + std::to_string(number);
  return name;
}

bool RemoveUnfinishedSave(CorvantisEngine::FileManager* files, CorvantisEngine::MessageManager* log,
                          const std::string& path) {
  const std::string temporary = path + kTemporarySuffix;
  // Returns true only when the temporary file existed and was removed; a failed removal is not
  // logged.
  if (!CorvantisEngine::FileManager::IsFileOnDisk(temporary) || !files->RemoveFile(temporary))
    return false;
  if (log != nullptr)
    log->Message("Removed \"" + temporary + "\", a save that was cut off");
  return true;
}

bool WriteSavedFile(GameTools::VersionedFile& file, CorvantisEngine::MessageManager* log,
                    const std::string& path, const BodyFunction& writeBody) {
  try {
    file.Open(path, GameTools::VersionedFile::kWrite, false, nullptr);
    writeBody(*file.GetStream());
    file.Close();
    return true;
  } catch (const CorvantisEngine::FileError& error) {
    // A body cut short must never replace the old file.
    file.Discard();
    log->Error("Failed to save \"" + path + "\": " + error.GetMessage());
    // A failure from this helper is always reported as lost progress.
    ReportWriteFailure(path, SaveProblems::Loss::kProgress, error.GetSystemError());
    return false;
  }
}

void ReportWriteFailure(const std::string& path, SaveProblems::Loss loss, int systemError) {
  SaveProblems& problems = SaveProblems::Get();
  const std::string folder = CorvantisEngine::FileManager::GetFolder(path);
  const std::string hostFolder = HostPath(folder);
  // Keyed by the host form of the folder, as AddWriteFailure stores it, so each place's reason is
  // worked out only once.
  if (problems.HasWriteFailure(loss, hostFolder))
    return;
  // With no system error code, the folder itself is probed for a cause.
  std::string reason = systemError != 0 ? platform::win32::DescribeWriteError(systemError, folder)
                                        : platform::win32::FindWriteProblem(folder);
  if (reason.empty())
    reason = "the files could not be written";
  problems.AddWriteFailure(loss, hostFolder, reason);
}

std::uint32_t ReadCount(CorvantisEngine::FileBinary& stream, std::uint32_t smallestElementBytes,
                        const std::string& what) {
  std::uint32_t count = 0;
  stream.ReadUInt(count);
  // The product is taken in 64 bits so that a huge count cannot wrap. For example, 1000 records of
  // at least 19 bytes need 19000 bytes, more than 500 remaining, so it throws before anything is
  // allocated.
  if (std::uint64_t{count} * smallestElementBytes > stream.GetRemaining()) {
    throw CorvantisEngine::FileError(
        "Incorrect \"" + stream.GetName() + "\" file format (impossible count of " + what + ": " +
        std::to_string(count) + ", with " + std::to_string(stream.GetRemaining()) + " bytes left)");
  }
  return count;
}

void ReadUIntList(CorvantisEngine::FileBinary& stream, std::vector<std::uint32_t>& out,
                  const std::string& what) {
  // Each element is one four-byte unsigned value.
  const std::uint32_t count = ReadCount(stream, 4, what);
  out.resize(count);
  for (std::uint32_t& value : out)
    stream.ReadUInt(value);
}

std::wstring LimitSavedName(const std::wstring& name) {
  // Names at or under the limit come back unchanged; longer ones keep only their first units.
  return name.substr(0, CorvantisEngine::FileBinary::kMaxWStringLength);
}

std::string HostPath(const std::string& path) {
  return platform::win32::MapPath(path);
}

}  // namespace GameFramework
