/*
 * Keeps one list of high scores for all categories, sorted by score and then entry order, and
 * persists it through a versioned saved file in the save folder. The constructor loads at once,
 * and the read outcome decides whether the file is adopted, replaced by a freshly written empty
 * table, or left alone with saving disabled for the session through keepFile_. AddScore appends,
 * re-sorts, trims only the new entry's category to limit_ and saves. ReadBody and WriteBody are
 * mirror images, passed as callbacks to the saved-file helpers.
 */
#include "framework/HighScoresTable.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/files/FileBinary.h"
#include "framework/SaveProblems.h"
#include "framework/SavedFile.h"

namespace GameFramework {

namespace {

// A name byte and its terminating unit, then category, score and sequence number.
constexpr std::uint32_t kSmallestEntryBytes = 1 + 2 + 3 * 4;

// Higher score first, then lower sequence. Two entries scoring 500 with sequences 3 and 1 order as
// sequence 1, then 3.
bool ComesBefore(const std::unique_ptr<HighScoreEntry>& a, const std::unique_ptr<HighScoreEntry>& b) {
  if (a->score != b->score)
    return a->score > b->score;
  return a->sequence < b->sequence;
}

}  // namespace

HighScoresTable::HighScoresTable(CorvantisEngine::Engine* engine, std::uint32_t limit,
                                 const std::string& saveFolder)
    : engine_(engine),
      log_(engine->GetMessageManager()),
      files_(engine->GetFileManager()),
      file_(engine, kMagic, kVersion),
      limit_(limit),
      saveFolder_(saveFolder) {
  // Because loading happens here, a missing or damaged file may already be rewritten by the time
  // construction ends.
  Load();
}

HighScoresTable::~HighScoresTable() = default;

std::string HighScoresTable::GetFilePath() const {
  return saveFolder_ + "\\" + kFileName;
}

void HighScoresTable::Load() {
  if (saveFolder_.empty()) {
    // No folder to keep the table in: this session's scores live in memory only.
    nextSequence_ = 0;
    entries_.clear();
    return;
  }
  const std::string path = GetFilePath();
  // Clears what an interrupted earlier save left beside the path before the real file is read.
  RemoveUnfinishedSave(files_, log_, path);
  const SavedFileReading reading = TryReadSavedFile(
      file_, files_, path, [this](CorvantisEngine::FileBinary& stream) { ReadBody(stream); });
  switch (reading.state) {
    case SavedFileState::kRead:
      break;
    case SavedFileState::kMissing:
      // Clear empties the table and writes it, so a fresh file exists from the first session.
      Clear();
      break;
    case SavedFileState::kDamaged: {
      // A file that cannot be trusted is replaced by an empty table once its bytes are safe beside it;
      // without a copy it stays as it is, and this session's scores are not saved.
      const std::string copy = KeepDamagedCopy(files_, path);
      // An empty string means no copy of the damaged bytes could be made.
      if (copy.empty()) {
        // Once set, keepFile_ makes every Save return false for the rest of the session, so the
        // existing file is never overwritten.
        keepFile_ = true;
        log_->Error("\"" + path + "\" is damaged (" + reading.reason +
                    ") and no copy of it could be made; it is left as it is and the high scores of this "
                    "session are not saved");
        SaveProblems::Get().AddUnreadFile(HostPath(path));
        nextSequence_ = 0;
        entries_.clear();
        break;
      }
      log_->Warning("\"" + path + "\" is damaged (" + reading.reason +
                    "); an empty table replaces it, the old bytes are kept in \"" + copy + "\"");
      // The empty table is written over the damaged file, whose bytes now live in the copy.
      Clear();
      break;
    }
    case SavedFileState::kUnopenable:
      // It may be whole: another user's file, or one without read permission.
      keepFile_ = true;
      log_->Error("\"" + path + "\" cannot be read (" + reading.reason +
                  "); it is left as it is and the high scores of this session are not saved");
      SaveProblems::Get().AddUnreadFile(HostPath(path));
      nextSequence_ = 0;
      entries_.clear();
      break;
  }
}

void HighScoresTable::ReadBody(CorvantisEngine::FileBinary& stream) {
  std::uint32_t sequence = 0;
  stream.ReadUInt(sequence);
  const std::uint32_t count = ReadCount(stream, kSmallestEntryBytes, "high scores");
  // Entries go into a local vector and replace entries_ and nextSequence_ only after the whole
  // loop has read them.
  std::vector<std::unique_ptr<HighScoreEntry>> entries;
  entries.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<HighScoreEntry>();
    stream.ReadWString(entry->name);
    stream.ReadUInt(entry->category);
    stream.ReadUInt(entry->score);
    stream.ReadUInt(entry->sequence);
    entries.push_back(std::move(entry));
  }
  nextSequence_ = sequence;
  entries_ = std::move(entries);
}

void HighScoresTable::WriteBody(CorvantisEngine::FileBinary& stream) const {
  // The field order must match ReadBody exactly: sequence, count, then name, category, score and
  // sequence for each entry.
  stream.WriteUInt(nextSequence_);
  stream.WriteUInt(static_cast<std::uint32_t>(entries_.size()));
  for (const auto& entry : entries_) {
    stream.WriteWString(entry->name);
    stream.WriteUInt(entry->category);
    stream.WriteUInt(entry->score);
    stream.WriteUInt(entry->sequence);
  }
}

void HighScoresTable::Clear() {
  nextSequence_ = 0;
  entries_.clear();
  Save();
}

bool HighScoresTable::Save() {
  // Returns false without writing when the file is kept or there is no save folder.
  if (keepFile_ || saveFolder_.empty())
    return false;
  return WriteSavedFile(file_, log_, GetFilePath(),
                        [this](CorvantisEngine::FileBinary& stream) { WriteBody(stream); });
}

const HighScoreEntry* HighScoresTable::AddScore(const std::wstring& name, std::uint32_t category,
                                                std::uint32_t score) {
  auto added = std::make_unique<HighScoreEntry>();
  added->name = LimitSavedName(name);
  added->category = category;
  added->score = score;
  // Post-increment stamps the entry with the current counter and advances it, so among equal
  // scores a later entry sorts after earlier ones.
  added->sequence = nextSequence_++;
  const HighScoreEntry* result = added.get();
  entries_.push_back(std::move(added));
  // The stable sort restores the order after the append.
  std::stable_sort(entries_.begin(), entries_.end(), ComesBefore);

  // Only the new entry's category is trimmed to the limit; the others stay as they are.
  std::vector<std::unique_ptr<HighScoreEntry>> kept;
  kept.reserve(entries_.size());
  std::uint32_t inCategory = 0;
  for (auto& entry : entries_) {
    // The counter is compared before it increments. With limit_ 3, category entries at counts 0, 1
    // and 2 are kept and the fourth (3 >= 3) is dropped; because the list is sorted, the lowest
    // ones go. With limit_ 0, every entry of the category goes.
    if (entry->category == category && inCategory++ >= limit_) {
      // Dropped entries are not moved and are destroyed when entries_ is replaced. Nulling result
      // first keeps the caller from receiving a pointer to a destroyed entry.
      if (entry.get() == result)
        result = nullptr;
      continue;
    }
    kept.push_back(std::move(entry));
  }
  entries_ = std::move(kept);
  Save();
  // The pointer refers to an entry owned through unique_ptr, so it survives later sorts but not
  // that entry's removal.
  return result;
}

}  // namespace GameFramework
