// The high-score table: its file byte for byte, the order and the per-category limit, damaged files,
// and a save that fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "engine/core/MessageManager.h"
#include "framework/HighScoresTable.h"
#include "framework/SaveProblems.h"
#include "tests/support/HeldToPermissions.h"

namespace GameFramework {
namespace {

using frameworktest::U32;
using frameworktest::WithHeader;
using frameworktest::WStr;

// Open builds a fresh table over the same save folder on each call. A second Open therefore reads
// back what earlier tables wrote.
class HighScoresTableTest : public frameworktest::SaveFolderTest {
 protected:
  std::unique_ptr<HighScoresTable> Open(std::uint32_t limit = 10) {
    return std::make_unique<HighScoresTable>(engine_, limit, Save());
  }
  // One entry as stored: the name as WStr writes it, then category, score and sequence as 32-bit
  // values.
  static std::string Entry(const std::wstring& name, std::uint32_t category, std::uint32_t score,
                           std::uint32_t sequence) {
    return WStr(name) + U32(category) + U32(score) + U32(sequence);
  }
  // The whole file: a header with the given magic and version, the next sequence, the entry count,
  // then the entries.
  std::string File(std::uint32_t next, std::uint32_t count, const std::string& entries) {
    return WithHeader("GFHSF", 101, U32(next) + U32(count) + entries);
  }
  // (name, score) of each entry in list order.
  static std::vector<std::pair<std::wstring, std::uint32_t>> Listing(const HighScoresTable& table) {
    std::vector<std::pair<std::wstring, std::uint32_t>> out;
    for (const auto& e : table.GetEntries())
      out.emplace_back(e->name, e->score);
    return out;
  }
};

// 21 bytes is the 13-byte header (the next sequence sits at offset 13, as another test reads) plus
// 4 bytes each for the next sequence and the count.
TEST_F(HighScoresTableTest, FirstStartWritesAnEmptyTableOf21Bytes) {
  auto table = Open();
  EXPECT_TRUE(table->GetEntries().empty());
  EXPECT_EQ(Read("high_scores.hsf"), File(0, 0, ""));
  EXPECT_EQ(Read("high_scores.hsf").size(), 21u);
}

TEST_F(HighScoresTableTest, ScoresAreSavedInOrderAndReadBack) {
  {
    // Each AddScore rewrites the file, so the bytes can be checked as soon as this table is gone.
    auto table = Open();
    table->AddScore(L"Anna", 0, 300);
    table->AddScore(L"Bo", 1, 500);
    table->AddScore(L"Cy", 0, 300);  // a tie: the older entry stays first
    table->AddScore(L"Di", 0, 0);    // a zero score counts like any other
  }
  // Sequences follow the call order 0 to 3, and the next sequence is 4. The list runs by score
  // from highest to lowest, and a tie keeps the lower sequence first: Bo 500, then Anna 300
  // (sequence 0), Cy 300 (sequence 2), Di 0.
  const std::string expected = File(
      4, 4,
      Entry(L"Bo", 1, 500, 1) + Entry(L"Anna", 0, 300, 0) + Entry(L"Cy", 0, 300, 2) + Entry(L"Di", 0, 0, 3));
  EXPECT_EQ(Read("high_scores.hsf"), expected);

  auto table = Open();
  using L = std::vector<std::pair<std::wstring, std::uint32_t>>;
  EXPECT_EQ(Listing(*table), (L{{L"Bo", 500}, {L"Anna", 300}, {L"Cy", 300}, {L"Di", 0}}));
  EXPECT_EQ(table->GetNextSequence(), 4u);
  EXPECT_EQ(table->GetEntries()[1]->category, 0u);
  EXPECT_EQ(table->GetEntries()[1]->sequence, 0u);
}

TEST_F(HighScoresTableTest, EachCategoryKeepsItsLimit) {
  // With a limit of 3, category 0 starts full at 100, 200 and 300, and category 1 holds one entry.
  auto table = Open(3);
  for (std::uint32_t i = 0; i < 3; ++i)
    table->AddScore(L"n" + std::to_wstring(i), 0, 100 * (i + 1));  // 100, 200, 300
  table->AddScore(L"relax", 1, 50);

  struct Step {
    std::uint32_t category;
    std::uint32_t score;
    bool enters;
    const char* why;
  };
  const Step steps[] = {
      {0, 100, false, "equal to the lowest: the older entry keeps its place"},
      {0, 99, false, "below the lowest of a full category"},
      {0, 150, true, "above the lowest: the lowest goes"},
      {1, 1, true, "another category is not full"},
      {1, 1000, true, "a category-1 score never removes a category-0 entry"},
      {1, 2000, true, "category 1 full now: its lowest goes"},
  };
  std::uint32_t sequence = table->GetNextSequence();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    // AddScore returns null when the score does not enter the table.
    const HighScoreEntry* entry = table->AddScore(L"x", step.category, step.score);
    EXPECT_EQ(entry != nullptr, step.enters);
    if (entry != nullptr) {
      EXPECT_EQ(entry->score, step.score);
    }
    // The sequence moves on and the file is rewritten either way.
    EXPECT_EQ(table->GetNextSequence(), ++sequence);
    // Bytes 13 to 16 of the file hold the next sequence, so this shows the file was rewritten even
    // when the score did not enter.
    EXPECT_EQ(Read("high_scores.hsf").substr(13, 4), U32(sequence));
  }
  using L = std::vector<std::pair<std::wstring, std::uint32_t>>;
  // Category 0 lost 100 and kept 300, 200 and 150. Category 1 lost the score of 1 and kept 2000,
  // 1000 and 50. The list mixes both categories, ordered by score.
  EXPECT_EQ(Listing(*table),
            (L{{L"x", 2000}, {L"x", 1000}, {L"n2", 300}, {L"n1", 200}, {L"x", 150}, {L"relax", 50}}));
}

TEST_F(HighScoresTableTest, LongNamesAreCutToWhatTheFileHolds) {
  auto table = Open();
  // 300 characters go in and 254 are kept.
  const HighScoreEntry* entry = table->AddScore(std::wstring(300, L'z'), 0, 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->name.size(), 254u);
  // 21 bytes for the empty table, plus the stored name field of 1 + 2 × 255 bytes, plus 12 bytes
  // for category, score and sequence: 544 in all.
  EXPECT_EQ(Read("high_scores.hsf").size(), 21u + 1 + 2 * 255 + 12);
  EXPECT_EQ(Open()->GetEntries()[0]->name, std::wstring(254, L'z'));
}

TEST_F(HighScoresTableTest, ADamagedFileGivesAnEmptyTableWrittenAtOnce) {
  const std::string one = Entry(L"Anna", 0, 10, 0);
  const std::string good = File(1, 1, one);
  struct Row {
    std::string bytes;
    const char* why;
  };
  // Each row breaks one rule of the format. The huge count must be rejected before anything is
  // sized from it.
  const Row rows[] = {
      {WithHeader("GFHSX", 101, U32(1) + U32(1) + one), "wrong magic"},
      {WithHeader("GFHSF", 100, U32(1) + U32(1) + one), "older version"},
      {good.substr(0, good.size() - 1), "cut short: the length no longer matches"},
      {good + "x", "one byte too many"},
      {File(1, 2, one), "more entries than the file holds"},
      {File(1, 0xFFFFFFFFu, one), "a count that would exhaust memory"},
      {File(1, 1, one.substr(0, 6)), "an entry cut inside the name"},
      {good.substr(0, 10), "shorter than the header"},
      {"", "empty file"},
  };
  // The log is not cleared between rows, so the expected warning count grows by one per row.
  int warnings = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Write("high_scores.hsf", row.bytes);
    // The previous row's copy is removed, so every row's bytes go to the first copy name.
    std::filesystem::remove(rig_.Folder().Host("save/high_scores.hsf.damaged"));
    auto table = Open();
    EXPECT_TRUE(table->GetEntries().empty());
    EXPECT_EQ(table->GetNextSequence(), 0u);
    // The damaged file is replaced at once by an empty table.
    EXPECT_EQ(Read("high_scores.hsf"), File(0, 0, ""));
    // The old bytes stay beside it, and the log says which file and why.
    EXPECT_EQ(Read("high_scores.hsf.damaged"), row.bytes);
    EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kWarning, "high_scores.hsf\" is damaged ("),
              ++warnings);
    EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kWarning,
                          "kept in \"" + SaveOnHost() + "/high_scores.hsf.damaged\""),
              warnings);
  }
  // The control: the good file reads.
  Write("high_scores.hsf", good);
  EXPECT_EQ(Open()->GetEntries().size(), 1u);
}

TEST_F(HighScoresTableTest, EachDamageKeepsItsOwnCopyUpToAFewAndTheFirstStays) {
  // Seven different damages: the first four keep their copies, the last name holds the latest one.
  std::vector<std::string> damages;
  // Each damage has a different score, so all seven sets of bytes differ. Each also declares two
  // entries while holding one, which makes it damaged.
  for (std::uint32_t i = 0; i < 7; ++i)
    damages.push_back(File(i, 2, Entry(L"Anna", 0, 10 + i, 0)));
  const std::vector<std::string> names = {"high_scores.hsf.damaged", "high_scores.hsf.damaged.2",
                                          "high_scores.hsf.damaged.3", "high_scores.hsf.damaged.4",
                                          "high_scores.hsf.damaged.5"};
  for (std::size_t i = 0; i < damages.size(); ++i) {
    Write("high_scores.hsf", damages[i]);
    Open();
    // Damages 0 to 3 take the first four names, and every later damage reuses the fifth.
    const std::string& name = names[std::min(i, names.size() - 1)];
    // The fifth name is named once for damage 4, twice for damage 5 and three times for damage 6.
    EXPECT_EQ(
        CountLogged(CorvantisEngine::LogRecord::kWarning, "kept in \"" + SaveOnHost() + "/" + name + "\""),
        i < 4 ? 1 : static_cast<int>(i) - 3)
        << "damage " << i;
  }
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(Read(names[i]), damages[i]) << names[i];
  // The fifth copy holds only the latest damage, while the first four keep their own.
  EXPECT_EQ(Read(names[4]), damages[6]);
  EXPECT_FALSE(Exists("high_scores.hsf.damaged.6"));

  // Bytes already kept are not copied again: the log names the copy that holds them.
  Write("high_scores.hsf", damages[1]);
  Open();
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kWarning,
                        "kept in \"" + SaveOnHost() + "/high_scores.hsf.damaged.2\""),
            2);
  EXPECT_EQ(Read(names[4]), damages[6]);
}

TEST_F(HighScoresTableTest, AFileThatCannotBeOpenedIsNeverWrittenOver) {
  // A folder where the file should be: it is there, but it opens as no file (as a file of another user
  // or without read permission does: see the permissions test below).
  std::filesystem::create_directories(rig_.Folder().Host("save/high_scores.hsf"));
  auto table = Open();
  // The table marks the file as kept: it stays untouched, and saves are refused.
  EXPECT_TRUE(table->IsFileKept());
  EXPECT_TRUE(table->GetEntries().empty());
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "high_scores.hsf\" cannot be read"), 1);
  // Scores still enter the table in memory.
  EXPECT_NE(table->AddScore(L"Anna", 0, 10), nullptr);  // kept in memory for this session
  // The refused save returns false, but it is not logged as a failed save.
  EXPECT_FALSE(table->Save());
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "Failed to save"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(rig_.Folder().Host("save/high_scores.hsf")));
  EXPECT_FALSE(Exists("high_scores.hsf.damaged"));
  std::vector<std::string> unread;
  // The unreadable path is passed on through SaveProblems, so the player can be told about it.
  ASSERT_TRUE(SaveProblems::Get().TakeUnreadFiles(unread));
  EXPECT_EQ(unread, (std::vector<std::string>{rig_.Folder().Host("save/high_scores.hsf").string()}));
}

using HighScoresTablePermissionsTest = HighScoresTableTest;

// The file the folder above stands in for: one without read permission. Its scores stay as they are.
TEST_F(HighScoresTablePermissionsTest, AFileWithoutReadPermissionIsNeverWrittenOver) {
  if (testsupport::RanHeldToPermissions())
    return;
  const std::string whole = File(1, 1, Entry(L"Bo", 0, 5, 0));
  Write("high_scores.hsf", whole);
  {
    // Every permission is removed from the file for this block. The block ends before the read
    // below.
    const testsupport::ScopedPermissions closed(rig_.Folder().Host("save/high_scores.hsf"),
                                                std::filesystem::perms::none);
    auto table = Open();
    EXPECT_TRUE(table->IsFileKept());
    EXPECT_TRUE(table->GetEntries().empty());
    EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "high_scores.hsf\" cannot be read"), 1);
    EXPECT_NE(table->AddScore(L"Cy", 0, 7), nullptr);
    EXPECT_FALSE(table->Save());
  }
  // The file is byte for byte what was written before the table was opened.
  EXPECT_EQ(Read("high_scores.hsf"), whole);
  EXPECT_FALSE(Exists("high_scores.hsf.damaged"));
}

TEST_F(HighScoresTableTest, ADamagedFileWhoseBytesCannotBeKeptStaysAsItIs) {
  // A folder where the copy would go: the damaged file is the only place its entries are.
  const std::string damaged = File(1, 2, Entry(L"Anna", 0, 10, 0));
  Write("high_scores.hsf", damaged);
  // A folder at every name a copy could take.
  for (const char* name : {"damaged", "damaged.2", "damaged.3", "damaged.4", "damaged.5"})
    std::filesystem::create_directories(rig_.Folder().Host(std::string("save/high_scores.hsf.") + name));
  auto table = Open();
  EXPECT_TRUE(table->IsFileKept());
  EXPECT_TRUE(table->GetEntries().empty());
  table->AddScore(L"Bo", 0, 5);
  // Adding a score does not overwrite the damaged file, because its entries exist nowhere else.
  EXPECT_EQ(Read("high_scores.hsf"), damaged);
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "no copy of it could be made"), 1);
}

TEST_F(HighScoresTableTest, ASaveCutOffByAKillIsRemovedAtStart) {
  Write("high_scores.hsf", File(0, 0, ""));
  // A 9-byte leftover stands for a save that was cut off.
  Write("high_scores.hsf.tmp", std::string("\0\0\0\0GFHSF", 9));
  Open();
  // The leftover is removed at start and noted with a plain message.
  EXPECT_FALSE(Exists("high_scores.hsf.tmp"));
  EXPECT_EQ(
      CountLogged(CorvantisEngine::LogRecord::kMessage, "high_scores.hsf.tmp\", a save that was cut off"), 1);
}

TEST_F(HighScoresTableTest, AnUnsortedFileIsKeptAsReadUntilTheNextScore) {
  // The file's entries are out of score order, and it holds more than the limit of 2 allows.
  Write("high_scores.hsf", File(9, 3, Entry(L"a", 0, 1, 0) + Entry(L"b", 0, 5, 1) + Entry(L"c", 0, 3, 2)));
  auto table = Open(2);
  using L = std::vector<std::pair<std::wstring, std::uint32_t>>;
  // The entries stay in file order and over the limit while they are only read.
  EXPECT_EQ(Listing(*table), (L{{L"a", 1}, {L"b", 5}, {L"c", 3}}));
  table->AddScore(L"d", 0, 4);
  // The next score sorts the list and applies the limit: of 5, 4, 3 and 1, only 5 and 4 stay.
  EXPECT_EQ(Listing(*table), (L{{L"b", 5}, {L"d", 4}}));
  // The new entry takes the file's next sequence, 9.
  EXPECT_EQ(table->GetEntries()[1]->sequence, 9u);
}

TEST_F(HighScoresTableTest, AFailedSaveIsLoggedAndKeepsTheOldFile) {
  auto table = Open();
  table->AddScore(L"Anna", 0, 10);
  const std::string before = Read("high_scores.hsf");
  {
    // The limit allows only 4 bytes more than the current file, less than the 12 bytes of numbers
    // alone in a new entry, so the write fails.
    frameworktest::FileSizeLimit limit(before.size() + 4);
    // The score still enters the table in memory even though the save fails.
    EXPECT_NE(table->AddScore(L"Bo", 0, 20), nullptr);
  }
  EXPECT_EQ(Read("high_scores.hsf"), before);
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "high_scores.hsf"), 1);
  // The player is to be told once, with the folder and the write's own error.
  std::vector<SaveProblems::WriteFailure> failures;
  ASSERT_TRUE(SaveProblems::Get().TakeWriteFailures(failures));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].loss, SaveProblems::Loss::kProgress);
  EXPECT_EQ(failures[0].folder, rig_.Folder().Host("save").string());
  EXPECT_EQ(failures[0].reason, "the files would be larger than the system allows");
  // Taking the failures empties the list, so a second take finds none.
  EXPECT_FALSE(SaveProblems::Get().TakeWriteFailures(failures));
  // The table in memory is still whole, and the next save succeeds.
  EXPECT_EQ(table->GetEntries().size(), 2u);
  // Once the limit is gone, a save with both entries succeeds and reads back.
  EXPECT_TRUE(table->Save());
  EXPECT_EQ(Open()->GetEntries().size(), 2u);
}

}  // namespace
}  // namespace GameFramework
