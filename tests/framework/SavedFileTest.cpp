// Reading a save file at start-up: a file whose folder cannot be searched is no proof that it is
// missing, and is never read as a first start's (which would write a new one over it). Writing one: a
// save that cannot take its file's place is kept for the player with the failed write's own reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "engine/Engine.h"
#include "engine/files/FileBinary.h"
#include "framework/SavedFile.h"
#include "tests/support/HeldToPermissions.h"
#include "tools/game/VersionedFile.h"

namespace GameFramework {

void PrintTo(SavedFileState state, std::ostream* out) {
  const char* const names[] = {"kRead", "kMissing", "kUnopenable", "kDamaged"};
  *out << names[static_cast<int>(state)];
}

namespace {

using frameworktest::U32;
using frameworktest::WithHeader;

class SavedFilePermissionsTest : public frameworktest::SaveFolderTest,
                                 public testing::WithParamInterface<std::filesystem::perms> {
 protected:
  SavedFileReading TryRead(const std::string& name) {
    GameTools::VersionedFile file(engine_, "GFSVF", 1);
    return TryReadSavedFile(file, engine_->GetFileManager(), Save() + "\\" + name,
                            [](CorvantisEngine::FileBinary& stream) {
                              std::uint32_t value = 0;
                              stream.ReadUInt(value);
                            });
  }
};

TEST_P(SavedFilePermissionsTest, AFileInAFolderThatCannotBeSearchedCannotBeOpened) {
  if (testsupport::RanHeldToPermissions())
    return;
  const std::string bytes = WithHeader("GFSVF", 1, U32(7));
  Write("kept.svf", bytes);
  ASSERT_EQ(TryRead("kept.svf").state, SavedFileState::kRead);
  {
    const testsupport::ScopedPermissions closed(rig_.Folder().Host("save"), GetParam());
    const SavedFileReading reading = TryRead("kept.svf");
    EXPECT_EQ(reading.state, SavedFileState::kUnopenable) << "not missing: it is there, behind the folder";
    EXPECT_FALSE(reading.reason.empty());
    EXPECT_EQ(TryRead("never_saved.svf").state, SavedFileState::kUnopenable)
        << "whether it is there cannot be known";
  }
  EXPECT_EQ(Read("kept.svf"), bytes);
  EXPECT_EQ(TryRead("never_saved.svf").state, SavedFileState::kMissing);
}

INSTANTIATE_TEST_SUITE_P(
    FolderModes, SavedFilePermissionsTest,
    testing::Values(std::filesystem::perms::none,
                    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                        std::filesystem::perms::group_read | std::filesystem::perms::others_read),
    [](const testing::TestParamInfo<std::filesystem::perms>& mode) {
      const auto bits = static_cast<unsigned>(mode.param);
      return "Mode0" + std::to_string(bits >> 6 & 7) + std::to_string(bits >> 3 & 7) +
             std::to_string(bits & 7);
    });

// A folder where the saved file should be: the new file is written beside it but cannot take its place.
// The player learns why from that failure itself (a test write into the folder would succeed).
using SavedFileWriteTest = frameworktest::SaveFolderTest;

TEST_F(SavedFileWriteTest, AFileThatCannotTakeItsPlaceIsToldWithTheWritesOwnReason) {
  std::filesystem::create_directories(rig_.Folder().Host("save/scores.svf/inside"));
  GameTools::VersionedFile file(engine_, "GFSVF", 1);
  EXPECT_FALSE(WriteSavedFile(file, engine_->GetMessageManager(), Save() + "\\scores.svf",
                              [](CorvantisEngine::FileBinary& stream) { stream.WriteUInt(7); }));
  EXPECT_FALSE(Exists("scores.svf.tmp")) << "the new file is not left behind";
  std::vector<SaveProblems::WriteFailure> failures;
  ASSERT_TRUE(SaveProblems::Get().TakeWriteFailures(failures));
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].loss, SaveProblems::Loss::kProgress);
  EXPECT_EQ(failures[0].folder, SaveOnHost());
  EXPECT_EQ(failures[0].reason, "a folder stands where a file must go");
}

}  // namespace
}  // namespace GameFramework
