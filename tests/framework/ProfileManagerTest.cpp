// The profile manager and "profiles.pmf": first start, the list file's bytes, add, rename and delete,
// best-time records, damaged files, and the volumes handed between profile and audio manager.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FrameworkTestSupport.h"
#include "TestProfiles.h"
#include "engine/core/Random.h"
#include "framework/AudioManager.h"
#include "framework/ProfileManagerBase.h"
#include "framework/SaveProblems.h"
#include "tests/support/HeldToPermissions.h"

namespace GameFramework {
namespace {

using frameworktest::F32;
using frameworktest::TestProfile;
using frameworktest::TestProfileManager;
using frameworktest::U32;
using frameworktest::WithHeader;
using frameworktest::WStr;

// Each test gets its save folder from SaveFolderTest. The audio manager starts with 0.285 and
// 0.315, which a new profile takes as its music and sound volumes.
class ProfileManagerTest : public frameworktest::SaveFolderTest {
 protected:
  ProfileManagerTest() { audio_ = std::make_unique<AudioManager>(engine_, 0.285f, 0.315f); }

  // Each call builds a new manager over the same save folder, so a second Open reads back what the
  // last one wrote. All managers share the one audio manager.
  std::unique_ptr<TestProfileManager> Open() {
    return std::make_unique<TestProfileManager>(engine_, audio_.get(), Save());
  }
  // The list file's bytes exactly as they are on disk, for byte-for-byte comparison.
  std::string List() const { return Read("profiles.pmf"); }
  // The bytes of a whole list: WithHeader's header with magic "QLPMF" and version 100, then the
  // current profile's name, the record count and the records. For example, ListFile(L"zoe", 0, "")
  // names zoe as current and holds no records.
  static std::string ListFile(const std::wstring& current, std::uint32_t count, const std::string& records) {
    return WithHeader("QLPMF", 100, WStr(current) + U32(count) + records);
  }
  // One best-time record as the list stores it: stage, level, holder's name, mode and time, in
  // that order.
  static std::string Record(std::uint32_t stage, std::uint32_t level, const std::wstring& holder,
                            std::uint32_t mode, float time) {
    return U32(stage) + U32(level) + WStr(holder) + U32(mode) + F32(time);
  }

  std::unique_ptr<AudioManager> audio_;
};

TEST_F(ProfileManagerTest, FirstStartWritesAnEmptyListOf20Bytes) {
  auto manager = Open();
  EXPECT_TRUE(manager->GetProfiles().empty());
  EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
  // Built with an explicit length of 20 because the bytes hold zeros, which would end a plain C
  // string early.
  const std::string expected = std::string("\x14\0\0\0QLPMF\x64\0\0\0\x01\0\0\0\0\0\0", 20);
  EXPECT_EQ(List(), expected);
  // It reads back as it is: no error is logged and nothing is written but the same bytes.
  Open();
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "profiles.pmf"), 0);
}

TEST_F(ProfileManagerTest, ProfilesAreAddedSortedAndTheListRemembersTheCurrentOne) {
  {
    auto manager = Open();
    ProfileBase* zoe = manager->AddProfile(L"zoe");
    ProfileBase* anna = manager->AddProfile(L"Anna");
    // "ANNA " matches "Anna" once it is trimmed and compared without case, so AddProfile returns
    // the profile that already exists.
    EXPECT_EQ(manager->AddProfile(L"ANNA "), anna);  // letter case and spaces make no new profile
    // "Anna" comes first although it was added after "zoe". Because "A" sorts before "z" with or
    // without case, this proves sorting but not whether the sort ignores case.
    EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna", L"zoe"}));
    EXPECT_EQ(manager->GetCurrentProfile(), nullptr);  // adding does not choose
    manager->SetCurrentProfile(zoe, true);
    // After zoe becomes current, the list names her and holds no records.
    EXPECT_EQ(List(), ListFile(L"zoe", 0, ""));
    // The new profile holds the audio manager's volumes in its file.
    auto loaded = std::make_unique<TestProfile>(engine_, anna->GetFileName(), Save(), TestProfile::Open{});
    EXPECT_FLOAT_EQ(loaded->GetSettings().musicVolume, 0.285f);
    EXPECT_FLOAT_EQ(loaded->GetSettings().soundVolume, 0.315f);
    EXPECT_EQ(Read("profiles/" + anna->GetFileName()).size(), 117u);
  }
  // A new manager finds zoe as current from the list, and her money reads back as 1500 from her
  // file.
  auto manager = Open();
  EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna", L"zoe"}));
  ASSERT_NE(manager->Current(), nullptr);
  EXPECT_EQ(manager->Current()->GetName(), L"zoe");
  EXPECT_EQ(manager->Current()->money, 1500u);
}

TEST_F(ProfileManagerTest, RenamingRefusesTakenNamesAndKeepsTheListSorted) {
  auto manager = Open();
  manager->AddProfile(L"Anna");
  ProfileBase* bo = manager->AddProfile(L"Bo");
  manager->SetCurrentProfile(bo, true);

  // All three renames are refused and leave the names and the list unchanged: a name that another
  // profile holds in any case, a change of case alone, and an old name that matches no profile.
  manager->RenameProfile(L"Bo", L"anna");  // taken, whatever the case
  manager->RenameProfile(L"Bo", L"BO");    // a change of case alone is refused too
  manager->RenameProfile(L"Nobody", L"Cy");
  EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna", L"Bo"}));

  // The old name "bo" is matched without case and the new name is trimmed. "Aaron" now sorts
  // first, and since Bo was current the list now names Aaron.
  manager->RenameProfile(L"bo", L" Aaron ");
  EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Aaron", L"Anna"}));
  EXPECT_EQ(List(), ListFile(L"Aaron", 0, ""));
  EXPECT_EQ(Open()->Current()->GetName(), L"Aaron");
}

TEST_F(ProfileManagerTest, DeletingTheCurrentProfileChoosesTheFirstAndKeepsTheRecords) {
  auto manager = Open();
  ProfileBase* cy = manager->AddProfile(L"Cy");
  manager->AddProfile(L"Bo");
  manager->AddProfile(L"Anna");
  manager->SetCurrentProfile(cy, true);
  // Records belong to the list, not to a profile, so this record outlives Cy.
  manager->AddRecord({0, 1}, L"Cy", 0, 50.0f);
  const std::string cyFile = cy->GetFileName();

  // Deleting an unknown name changes nothing. "CY" is matched without case, and deleting it
  // removes Cy's file too.
  manager->DeleteProfile(L"nobody");
  manager->DeleteProfile(L"CY");
  EXPECT_FALSE(Exists("profiles/" + cyFile));
  EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna", L"Bo"}));
  // When the current profile is deleted, the first profile in sorted order becomes current.
  EXPECT_EQ(manager->Current()->GetName(), L"Anna");
  manager->DeleteProfile(L"Bo");  // not current: the current one stays
  EXPECT_EQ(manager->Current()->GetName(), L"Anna");
  manager->DeleteProfile(L"Anna");
  // With no profiles left, none is current. The list then stores an empty current name but still
  // keeps Cy's record.
  EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
  EXPECT_EQ(List(), ListFile(L"", 1, Record(0, 1, L"Cy", 0, 50.0f)));
}

TEST_F(ProfileManagerTest, ARecordIsReplacedOnlyByAFasterTime) {
  auto manager = Open();
  struct Step {
    LevelPosition position;
    const wchar_t* holder;
    std::uint32_t mode;
    float time;
    bool isRecord;
    const char* why;
  };
  // Records are kept per level and mode, so the first two steps make two separate records. A
  // record is replaced only by a strictly smaller time: Bo's 40.0 ties and 41.0 is slower, so both
  // are refused, while Cy's 39.5 replaces Anna.
  const Step steps[] = {
      {{0, 2}, L"Anna", 0, 40.0f, true, "first finish"},
      {{0, 2}, L"Bo", 1, 60.0f, true, "the same level in relax mode is its own record"},
      {{0, 2}, L"Bo", 0, 40.0f, false, "an equal time does not replace the holder"},
      {{0, 2}, L"Bo", 0, 41.0f, false, "slower"},
      {{0, 2}, L"Cy", 0, 39.5f, true, "faster"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    EXPECT_EQ(manager->AddRecord(step.position, step.holder, step.mode, step.time), step.isRecord);
  }
  const std::string expected =
      ListFile(L"", 2, Record(0, 2, L"Cy", 0, 39.5f) + Record(0, 2, L"Bo", 1, 60.0f));
  EXPECT_EQ(List(), expected);
  auto reopened = Open();
  ASSERT_EQ(reopened->GetRecords().size(), 2u);
  EXPECT_EQ(reopened->FindRecord({0, 2}, 0)->name, L"Cy");
  EXPECT_EQ(reopened->FindRecord({0, 2}, 1)->time, 60.0f);
  // Reading a whole list back does not change its bytes.
  EXPECT_EQ(List(), expected);
}

TEST_F(ProfileManagerTest, ADamagedListIsReplacedAndTheFirstProfileBecomesCurrent) {
  {
    // The scope ends before the rows, so this manager is gone before the list is overwritten. It
    // leaves two profiles, none of them current, and one record.
    auto manager = Open();
    manager->AddProfile(L"Bo");
    manager->AddProfile(L"Anna");
    manager->AddRecord({0, 0}, L"Bo", 0, 9.0f);
  }
  const std::string records = Record(0, 0, L"Bo", 0, 9.0f);
  struct Row {
    std::string bytes;
    std::uint32_t recordsKept;
    const char* why;
  };
  // Each row writes its bytes over the list. The first five rows are damaged: the manager replaces
  // the list with one naming Anna and holding no records, and keeps the old bytes in
  // "profiles.pmf.damaged". The count 0x7FFFFFFF must be refused rather than read. The last row is
  // whole but names no profile, so its record stays, only the current name changes, and no copy is
  // made.
  const Row rows[] = {
      {WithHeader("QLPMX", 100, WStr(L"Bo") + U32(1) + records), 0, "wrong magic"},
      {WithHeader("QLPMF", 101, WStr(L"Bo") + U32(1) + records), 0, "another version"},
      {WithHeader("QLPMF", 100, WStr(L"Bo") + U32(2) + records), 0, "more records than the file holds"},
      {WithHeader("QLPMF", 100, WStr(L"Bo") + U32(0x7FFFFFFFu) + records), 0,
       "a count that would exhaust memory"},
      {ListFile(L"Bo", 1, records).substr(0, 30), 0, "cut short"},
      {ListFile(L"Nobody", 1, records), 1, "a current name that matches no profile"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    Write("profiles.pmf", row.bytes);
    // The previous row's copy is removed so that each row checks only its own.
    std::filesystem::remove(rig_.Folder().Host("save/profiles.pmf.damaged"));
    auto manager = Open();
    EXPECT_EQ(manager->GetProfiles().size(), 2u);
    ASSERT_NE(manager->GetCurrentProfile(), nullptr);
    // Anna is first in sorted order, so she becomes current whenever the list's current name is
    // lost.
    EXPECT_EQ(manager->Current()->GetName(), L"Anna");
    EXPECT_EQ(manager->GetRecords().size(), row.recordsKept);
    EXPECT_EQ(List(), ListFile(L"Anna", row.recordsKept, row.recordsKept ? records : ""));
    // A damaged list keeps its bytes beside the new one; a whole list needs no copy.
    if (row.recordsKept == 0)
      EXPECT_EQ(Read("profiles.pmf.damaged"), row.bytes);
    else
      EXPECT_FALSE(Exists("profiles.pmf.damaged"));
  }
  // One warning for each of the five damaged rows. The row with an unknown current name logs
  // nothing with this text.
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kWarning, "profiles.pmf\" is damaged ("), 5);
}

TEST_F(ProfileManagerTest, AListThatCannotBeOpenedIsNeverWrittenOver) {
  Open()->AddProfile(L"Anna");
  // A folder now stands where the list file was, so the list can be neither opened nor called
  // missing.
  std::filesystem::remove(rig_.Folder().Host("save/profiles.pmf"));
  std::filesystem::create_directories(rig_.Folder().Host("save/profiles.pmf"));
  auto manager = Open();
  // The list is kept as it is: SaveList refuses, adding Bo logs no "Failed to save", nothing is
  // renamed to ".damaged", and the folder stays.
  EXPECT_TRUE(manager->IsListFileKept());
  ASSERT_NE(manager->Current(), nullptr);  // the first player, for this session
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "profiles.pmf\" cannot be read"), 1);
  EXPECT_FALSE(manager->SaveList());
  manager->AddProfile(L"Bo");
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError, "Failed to save"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(rig_.Folder().Host("save/profiles.pmf")));
  EXPECT_FALSE(Exists("profiles.pmf.damaged"));
}

TEST_F(ProfileManagerTest, AnUnreadableProfileIsLeftOutAndLeftOnDiskButNotUnsaid) {
  std::string boFile;
  {
    auto manager = Open();
    ProfileBase* bo = manager->AddProfile(L"Bo");
    boFile = bo->GetFileName();
    manager->SetCurrentProfile(bo, true);
    manager->AddProfile(L"Anna");
  }
  // Two profile files that cannot be read: one with a name and then the value 0xFFFFFFFF, whose
  // read fails with "Failed to read", and one with a version-104 header and no body.
  Write("profiles/broken.prf", WithHeader("PZPRF", 105, WStr(L"X") + U32(0xFFFFFFFFu)));
  Write("profiles/old.prf", WithHeader("PZPRF", 104, ""));
  {
    auto manager = Open();
    // Both unreadable files are left out of the players but stay on disk unchanged.
    EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna", L"Bo"}));
    EXPECT_EQ(manager->Current()->GetName(), L"Bo");
    EXPECT_TRUE(Exists("profiles/broken.prf"));
    EXPECT_TRUE(Exists("profiles/old.prf"));
    // Each is logged with its folder and the reason, and kept for the player to be told.
    const std::string folder = SaveOnHost() + "/profiles/";
    EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kWarning,
                          "The player \"" + folder +
                              "broken.prf\" could not be read and is left as it is: " + "Failed to read"),
              1);
    EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kWarning, folder + "old.prf\" could not be read"), 1);
    // The manager holds both unread files, and SaveProblems gives their full host paths to be told
    // to the player, in this order.
    EXPECT_EQ(manager->GetUnreadProfiles().size(), 2u);
    std::vector<std::string> unread;
    ASSERT_TRUE(SaveProblems::Get().TakeUnreadFiles(unread));
    EXPECT_EQ(unread, (std::vector<std::string>{rig_.Folder().Host("save/profiles/broken.prf").string(),
                                                rig_.Folder().Host("save/profiles/old.prf").string()}));
  }

  // When the current player is the one that cannot be read, another plays this session, but the list
  // keeps the name for when the file is whole again.
  const std::string list = List();
  const std::string bo = Read("profiles/" + boFile);
  // Cutting the last byte of Bo's file is enough to make it unreadable.
  Write("profiles/" + boFile, bo.substr(0, bo.size() - 1));
  {
    auto manager = Open();
    EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna"}));
    EXPECT_EQ(manager->Current()->GetName(), L"Anna");
    // The list is not rewritten and still names Bo, so once his file is whole again he is current
    // at the next start.
    EXPECT_EQ(List(), list);
  }
  Write("profiles/" + boFile, bo);
  EXPECT_EQ(Open()->Current()->GetName(), L"Bo");
}

TEST_F(ProfileManagerTest, SavesCutOffByAKillAreRemovedAtStart) {
  std::string anna;
  {
    auto manager = Open();
    anna = manager->AddProfile(L"Anna")->GetFileName();
  }
  // At start, a leftover ".tmp" beside a profile file and one beside the list are removed, with
  // one message each. A ".tmp" named after neither is left alone.
  Write("profiles/" + anna + ".tmp", "PZPRF");
  Write("profiles.pmf.tmp", "");
  Write("profiles/notes.txt.tmp", "not ours");
  auto manager = Open();
  EXPECT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna"}));
  EXPECT_FALSE(Exists("profiles/" + anna + ".tmp"));
  EXPECT_FALSE(Exists("profiles.pmf.tmp"));
  EXPECT_TRUE(Exists("profiles/notes.txt.tmp"));
  EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kMessage, "a save that was cut off"), 2);
}

TEST_F(ProfileManagerTest, AFolderThatTakesNoFilesIsToldOnceWithTheReason) {
  // A file stands where the save folder should be: nothing can be saved, and the player is told why.
  Write("blocked", "a file");
  // The save folder given is the file "blocked", so neither the list nor the players' folder can
  // be made there.
  TestProfileManager manager(engine_, audio_.get(), Save() + "\\blocked");
  ProfileBase* anna = manager.AddProfile(L"Anna");
  manager.SetCurrentProfile(anna, true);
  EXPECT_FALSE(anna->Save());
  // Several writes fail and each logs "Failed to save". Only the lower bound of the count is fixed
  // here.
  EXPECT_GE(CountLogged(CorvantisEngine::LogRecord::kError, "Failed to save"), 3);
  // Each place once: the players' folder, and the save folder of the list that names them.
  std::vector<SaveProblems::WriteFailure> failures;
  // Although many writes failed, each folder is handed to the player once, and every failure
  // carries the same reason naming the blocking file.
  ASSERT_TRUE(SaveProblems::Get().TakeWriteFailures(failures));
  std::vector<std::string> folders;
  for (const SaveProblems::WriteFailure& failure : failures) {
    folders.push_back(failure.folder);
    EXPECT_EQ(failure.loss, SaveProblems::Loss::kProgress);
    EXPECT_EQ(failure.reason,
              "\"" + rig_.Folder().Host("save/blocked").string() + "\" is a file, not a folder");
  }
  EXPECT_EQ(folders, (std::vector<std::string>{rig_.Folder().Host("save/blocked").string(),
                                               rig_.Folder().Host("save/blocked/profiles").string()}));
  // Another failure in a folder that has already been reported adds nothing new to tell.
  EXPECT_FALSE(anna->Save());
  EXPECT_FALSE(SaveProblems::Get().TakeWriteFailures(failures)) << "told once";
  // The file standing in the way is never written over.
  EXPECT_EQ(Read("blocked"), "a file");
}

using ProfileManagerPermissionsTest = ProfileManagerTest;

// A players' folder that is there but cannot be listed, or whose names can be read but not searched (a
// "chmod -R 644" does that): its players and the list naming them stay as they are, the folder is named
// for the player, and a new player's save fails like any other.
class PlayersFolderPermissionsTest : public ProfileManagerTest,
                                     public testing::WithParamInterface<std::filesystem::perms> {};

// Three modes for the players' folder: none, 0644 (names readable but not searchable) and 0600.
// The name function prints each mode in octal, so 0644 gives "Mode644".
INSTANTIATE_TEST_SUITE_P(Modes, PlayersFolderPermissionsTest,
                         testing::Values(std::filesystem::perms::none,
                                         static_cast<std::filesystem::perms>(0644),
                                         static_cast<std::filesystem::perms>(0600)),
                         [](const testing::TestParamInfo<std::filesystem::perms>& mode) {
                           // Eight bytes hold "Mode", three octal digits and the terminator. Every
                           // mode up to 0777 fits.
                           char name[8];
                           std::snprintf(name, sizeof name, "Mode%03o", static_cast<unsigned>(mode.param));
                           return std::string(name);
                         });

TEST_P(PlayersFolderPermissionsTest, APlayersFolderThatCannotBeReadIsToldAndNothingInItIsWrittenOver) {
  if (testsupport::RanHeldToPermissions())
    return;
  std::string anna;
  {
    auto manager = Open();
    ProfileBase* profile = manager->AddProfile(L"Anna");
    anna = profile->GetFileName();
    manager->SetCurrentProfile(profile, true);
  }
  const std::string list = List();
  const std::string annaBytes = Read("profiles/" + anna);
  {
    // The closed mode lasts for this block only. The checks after the block read the folder again.
    const testsupport::ScopedPermissions closed(rig_.Folder().Host("save/profiles"), GetParam());
    auto manager = Open();
    // No players can be listed, yet the list is kept as it is instead of being read as naming
    // missing players.
    EXPECT_TRUE(manager->GetProfiles().empty());
    EXPECT_TRUE(manager->IsListFileKept());
    EXPECT_EQ(CountLogged(CorvantisEngine::LogRecord::kError,
                          "The players' folder \"" + SaveOnHost() + "/profiles\" cannot be read"),
              1);
    std::vector<std::string> unread;
    ASSERT_TRUE(SaveProblems::Get().TakeUnreadFiles(unread));
    // The folder is reported with a trailing separator, which tells it apart from a file of the
    // same name.
    EXPECT_EQ(unread, (std::vector<std::string>{rig_.Folder().Host("save/profiles").string() + "/"}));
    // The player types a name at the welcome window.
    ProfileBase* bo = manager->AddProfile(L"Bo");
    manager->SetCurrentProfile(bo, true);
    // Bo's save fails, with the reason "the folder may not be written to" for each of the three
    // modes.
    EXPECT_FALSE(bo->Save());
    std::vector<SaveProblems::WriteFailure> failures;
    ASSERT_TRUE(SaveProblems::Get().TakeWriteFailures(failures));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].folder, rig_.Folder().Host("save/profiles").string());
    EXPECT_EQ(failures[0].reason, "the folder may not be written to");
    EXPECT_EQ(List(), list);
  }
  EXPECT_EQ(Read("profiles/" + anna), annaBytes);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(rig_.Folder().Host("save/profiles")))
    names.push_back(entry.path().filename().string());
  // Once the folder is open again, only Anna's file is in it, so nothing was written or removed
  // there, and the next start makes her current again.
  EXPECT_EQ(names, (std::vector<std::string>{anna}));
  auto manager = Open();
  ASSERT_NE(manager->Current(), nullptr);
  EXPECT_EQ(manager->Current()->GetName(), L"Anna");
}

// A folder the player may not write to (a read-only mount behaves the same): the first failed save is
// kept for the player with the reason, once; the players already there still play.
TEST_F(ProfileManagerPermissionsTest, AProfileThatMayNotBeSavedIsToldOnce) {
  if (testsupport::RanHeldToPermissions())
    return;
  std::string anna;
  {
    auto manager = Open();
    anna = manager->AddProfile(L"Anna")->GetFileName();
  }
  const std::string annaBytes = Read("profiles/" + anna);
  // Read and search only: the folder can be listed, so Anna loads, but it takes no new files.
  const testsupport::ScopedPermissions readOnly(
      rig_.Folder().Host("save/profiles"),
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto manager = Open();
  ASSERT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna"}));
  // Saving an existing player and saving a new one both fail, yet SaveProblems holds only one
  // failure, for the folder.
  EXPECT_FALSE(manager->FindProfile(L"Anna")->Save());
  EXPECT_EQ(manager->AddProfile(L"Bo")->Save(), false);
  std::vector<SaveProblems::WriteFailure> failures;
  ASSERT_TRUE(SaveProblems::Get().TakeWriteFailures(failures));
  ASSERT_EQ(failures.size(), 1u) << "the players' folder, once";
  EXPECT_EQ(failures[0].folder, rig_.Folder().Host("save/profiles").string());
  EXPECT_EQ(failures[0].reason, "the folder may not be written to");
  EXPECT_FALSE(manager->FindProfile(L"Anna")->Save());
  EXPECT_FALSE(SaveProblems::Get().TakeWriteFailures(failures)) << "told once";
  EXPECT_GE(CountLogged(CorvantisEngine::LogRecord::kError, "Failed to save"), 2);
  EXPECT_EQ(Read("profiles/" + anna), annaBytes);
}

TEST_F(ProfileManagerTest, AProfileFileWithoutAStemNeverTakesTheFolderWithIt) {
  std::string anna;
  {
    auto manager = Open();
    anna = manager->AddProfile(L"Anna")->GetFileName();
    // A file named only ".prf", with an empty stem, holding a copy of Anna's bytes.
    Write("profiles/.prf", Read("profiles/" + anna));
    // The copy holds the name "Anna" too; rename the original out of the way first.
    manager->RenameProfile(L"Anna", L"Bo");
  }
  auto manager = Open();
  ASSERT_EQ(manager->Names(), (std::vector<std::wstring>{L"Anna", L"Bo"}));
  // The name stored inside the file is what counts, so ".prf" loads as Anna.
  EXPECT_EQ(manager->FindProfile(L"Anna")->GetFileName(), ".prf");
  // Deleting this Anna removes only ".prf". The profiles folder and the original file, now Bo's,
  // stay.
  manager->DeleteProfile(L"Anna");
  EXPECT_FALSE(Exists("profiles/.prf"));
  EXPECT_TRUE(Exists("profiles/" + anna));
  EXPECT_EQ(Open()->Names(), (std::vector<std::wstring>{L"Bo"}));
}

TEST_F(ProfileManagerTest, VolumesPassBetweenTheCurrentProfileAndTheAudioManager) {
  auto manager = Open();
  ProfileBase* anna = manager->AddProfile(L"Anna");
  manager->SetCurrentProfile(anna, true);
  // The braces set sound to 0.5 and music to 0.125, as the checks below show.
  anna->GetSettings() = {0.5f, 0.125f};
  // The current profile's volumes reach the audio manager only when applied like this or when a
  // profile becomes current.
  manager->ApplyProfileVolumes();
  EXPECT_EQ(audio_->GetSoundVolume(), 0.5f);
  EXPECT_EQ(audio_->GetMusicVolume(), 0.125f);

  // Another player's volumes apply as they become current, and the current one's at the next start.
  ProfileBase* bo = manager->AddProfile(L"Bo");
  bo->GetSettings() = {0.25f, 0.75f};
  bo->Save();
  // Making Bo current sends his volumes to the audio manager at once.
  manager->SetCurrentProfile(bo, true);
  EXPECT_EQ(audio_->GetSoundVolume(), 0.25f);
  EXPECT_EQ(audio_->GetMusicVolume(), 0.75f);
  manager->SetCurrentProfile(anna, true);
  EXPECT_EQ(audio_->GetSoundVolume(), 0.5f);
  anna->Save();
  // Bo is current when the manager is destroyed, so the next Open applies his 0.25 over the 1.0
  // set in between.
  manager->SetCurrentProfile(bo, true);
  manager.reset();
  audio_->SetSoundVolume(1.0f);
  manager = Open();
  EXPECT_EQ(audio_->GetSoundVolume(), 0.25f);
}

TEST_F(ProfileManagerTest, LevelPositionsOfLoadedProfilesAreClampedWhenLevelsAreGiven) {
  // A level manager with two stages of three levels each, built directly without reading level
  // data.
  struct Levels : LevelManagerBase {
    explicit Levels(CorvantisEngine::Engine* engine) : LevelManagerBase(engine) {
      for (std::uint32_t s = 0; s < 2; ++s) {
        stages_.push_back(NewStage());
        levels_.emplace_back();
        for (std::uint32_t l = 0; l < 3; ++l)
          levels_.back().push_back(NewLevel());
      }
    }
    std::unique_ptr<StageRecord> NewStage() override { return std::make_unique<StageRecord>(); }
    std::unique_ptr<LevelRecord> NewLevel() override { return std::make_unique<LevelRecord>(); }
  } levels(engine_);
  {
    auto manager = Open();
    ProfileBase* anna = manager->AddProfile(L"Anna");
    // Neither position exists in the level manager below: there is no stage 7, and stage 1 has no
    // level 9. The first manager is given no levels, so it takes them as they are.
    anna->SetCurrentLevel({7, 1});
    anna->UpdateReachedLevel({1, 9}, false);
  }
  auto manager = std::make_unique<TestProfileManager>(engine_, audio_.get(), Save(), &levels);
  // Both positions clamp to {1, 2}: {7, 1} goes to the last level of the last stage, and {1, 9}
  // goes to stage 1's last level.
  EXPECT_EQ(manager->Current()->GetCurrentLevel(), (LevelPosition{1, 2}));
  EXPECT_EQ(manager->Current()->GetReachedLevel(), (LevelPosition{1, 2}));
}

}  // namespace
}  // namespace GameFramework
