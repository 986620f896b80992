/*
 * Tests FileManager, which resolves backslash-separated game paths against a base folder on disk
 * and against packs. The packs are "*.pak" files in a pack folder and a pack appended to the
 * executable. Each test first writes its loose files, and packs built by packtool, into a
 * temporary folder through the fixture, and only then makes the manager. The tests check
 * precedence between disk and packs, case and doubled separators, merged listings, folder checks,
 * damaged packs, reading pack entries in parts, the path helpers, and the limits on deleting
 * folders. Content reads a returned file completely and frees it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileTextual.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "tests/support/HeldToPermissions.h"
#include "tools/pack/PackBuilder.h"

namespace CorvantisEngine {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Names = std::vector<std::string>;

// Copies the characters of s as bytes, for pack entries and file contents.
Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Takes ownership of the FileBinary that a FileManager call returns, reads all of it into a string
// and deletes it on return, so a single expression can open and check a file.
std::string Content(FileBinary* raw) {
  std::unique_ptr<FileBinary> file(raw);
  std::string text(file->GetSize(), '\0');
  file->Read(text.data(), file->GetSize());
  return text;
}

// A base folder with a pack folder "packs"; the "executable" searched for an appended pack is a file
// the test may write (absent by default).
class FileManagerTest : public ::testing::Test {
 protected:
  FileManagerTest() : log_("test", 0, 0, "", "") {}

  // Writes a pack built from entries at a path relative to the temporary folder.
  void Pack(const std::string& relative, const std::vector<packtool::PackEntry>& entries) {
    temp_.Write(relative, packtool::BuildPack(entries));
  }
  std::unique_ptr<FileManager> Make() {
    // The manager gets the log, the base folder, the pack folder "packs" relative to it, and the
    // path of "game" as the executable to search for an appended pack.
    return std::make_unique<FileManager>(&log_, temp_.Win("base"), "packs", temp_.Win("game"));
  }
  // The full name the manager reports for a file in the base folder, used in the expected names
  // and error messages.
  std::string Base(const std::string& relative) const { return temp_.Win("base") + "\\" + relative; }

  testsupport::TempFolder temp_;
  MessageManager log_;
};

TEST_F(FileManagerTest, DiskBeatsPacksAndEarlierPacksWin) {
  temp_.Write("base/data/both.txt", std::string("disk"));
  Pack("base/packs/a.pak", {{"data\\both.txt", Text("pack-a")}, {"data\\twice.txt", Text("from-a")}});
  Pack("base/packs/b.pak", {{"data\\twice.txt", Text("from-b")}, {"data\\only_b.txt", Text("b")}});
  // An appended pack comes before every "*.pak" file.
  Bytes game = Text(std::string(64, 'E'));
  const Bytes appended =
      packtool::AppendedForm(packtool::BuildPack({{"data\\only_b.txt", Text("appended")}}));
  game.insert(game.end(), appended.begin(), appended.end());
  temp_.Write("game", game);

  auto files = Make();
  // Two "*.pak" files plus the appended pack.
  EXPECT_EQ(files->GetPackCount(), 3u);
  EXPECT_EQ(Content(files->OpenFile("data\\both.txt", false)), "disk");
  // only_b.txt is in both b.pak and the appended pack, and the appended pack's copy wins.
  EXPECT_EQ(Content(files->OpenFile("data\\only_b.txt", false)), "appended");
  // twice.txt is in both "*.pak" files, whose order comes from the folder search, so either
  // content is accepted.
  const std::string twice = Content(files->OpenFile("data\\twice.txt", false));
  EXPECT_TRUE(twice == "from-a" || twice == "from-b");
  // Whichever pack the folder search gave first answers, and always the same one.
  EXPECT_EQ(Content(files->OpenFile("DATA\\TWICE.TXT", false)), twice);

  std::unique_ptr<FileBinary> fromPack(files->OpenFile("data\\only_b.txt", false));
  EXPECT_EQ(fromPack->GetName(), Base("data\\only_b.txt")) << "the full path names a pack entry too";
  // A pack entry opened with OpenFile is served from memory.
  EXPECT_TRUE(fromPack->IsInMemory());
}

TEST_F(FileManagerTest, MixedCaseAndDoubledSeparators) {
  Pack("base/packs/a.pak", {{"data\\ui\\x.xml", Text("pack")}});
  temp_.Write("base/Data/Disk/Y.xml", std::string("disk"));
  auto files = Make();
  // Each "\\\\" in the source is two backslashes. A doubled separator counts as one, and case does
  // not matter for pack entries.
  EXPECT_TRUE(files->FileExists("Data\\\\Ui\\\\x.XML"));
  EXPECT_EQ(Content(files->OpenFile("Data\\\\Ui\\\\x.XML", false)), "pack");
  EXPECT_FALSE(files->FindInPacks("data\\\\\\ui\\x.xml")) << "three backslashes become two";
  std::uint32_t size = 0;
  EXPECT_TRUE(files->FindInPacks("DATA\\UI\\X.XML", &size));
  // size receives the entry's size: 4, for "pack".
  EXPECT_EQ(size, 4u);
  // On disk the name is used as passed; the platform finds names whose case differs.
  EXPECT_EQ(Content(files->OpenFile("data\\disk\\y.XML", false)), "disk");
  EXPECT_TRUE(files->FolderExists("DATA\\DISK"));
  EXPECT_TRUE(files->FolderExists("data\\ui"));
  EXPECT_TRUE(files->FolderExists("ui")) << "a pack folder is found by containment";
  // This folder exists neither on disk nor in a pack.
  EXPECT_FALSE(files->FolderExists("data\\sound"));
}

TEST_F(FileManagerTest, OpenFailuresAndFolders) {
  std::filesystem::create_directories(temp_.Host("base/data/folder"));
  auto files = Make();
  struct Row {
    const char* name;
    bool write;
  };
  for (const Row& row :
       {Row{"data\\missing.xml", false}, Row{"data\\folder", false}, Row{"data\\folder", true}}) {
    try {
      // The delete runs only if the open succeeds, so a failing open leaks nothing, and a success
      // is reported as a failure.
      delete files->OpenFile(row.name, row.write);
      ADD_FAILURE() << row.name << " opened";
    } catch (const FileError& error) {
      // The message names the full path under the base folder, not the name that was passed.
      EXPECT_EQ(error.GetMessage(), "Failed to open \"" + Base(row.name) + "\" file");
    }
  }
  EXPECT_FALSE(files->FileExists("data\\missing.xml"));
  // OpenTextFile throws the same FileError for a missing file.
  EXPECT_THROW(delete files->OpenTextFile("data\\missing.ini", false, 0), FileError);
}

TEST_F(FileManagerTest, WritingCreatesTheFolders) {
  auto files = Make();
  {
    // Opening for writing first creates profiles\\a below the base folder.
    std::unique_ptr<FileTextual> text(files->OpenTextFile("profiles\\a\\b.prf", true, kTextEncodingUtf8));
    text->WriteText("hi");
    text->Close();
  }
  // UTF-8 output starts with the three-byte UTF-8 byte order mark.
  EXPECT_EQ(temp_.Read("base/profiles/a/b.prf"), "\xEF\xBB\xBFhi");
  std::unique_ptr<FileTextual> text(files->OpenTextFile("profiles\\a\\b.prf", false, 0));
  std::string line;
  ASSERT_TRUE(text->ReadLine(line, false));
  // The mark is not part of the line read back.
  EXPECT_EQ(line, "hi");
}

// A finished file replaces another in one rename; both names resolve against the base folder.
TEST_F(FileManagerTest, ReplaceAndRemoveFiles) {
  auto files = Make();
  temp_.Write("base/saves/new.tmp", std::string("new"));
  temp_.Write("base/saves/old", std::string("old"));
  // The source must exist. After the rename the source is gone and the target holds its content.
  EXPECT_TRUE(files->ReplaceFile("saves\\new.tmp", "saves\\old"));
  EXPECT_EQ(temp_.Read("base/saves/old"), "new");
  EXPECT_FALSE(files->FileExists("saves\\new.tmp"));
  EXPECT_FALSE(files->ReplaceFile("saves\\new.tmp", "saves\\old")) << "nothing to rename";
  EXPECT_TRUE(files->RemoveFile("saves\\old"));
  EXPECT_FALSE(files->RemoveFile("saves\\old"));
  // RemoveFile refuses a folder even though one exists at that name.
  EXPECT_FALSE(files->RemoveFile("saves")) << "never a folder";
}

// Disk and pack entries come back in one form, the folder as passed followed by the rest of the name.
TEST_F(FileManagerTest, ListingsMergeDiskAndPacks) {
  temp_.Write("base/data/levels/One.xml", std::string("1"));
  temp_.Write("base/data/levels/sub/two.xml", std::string("2"));
  temp_.Write("base/data/levels/notes.txt", std::string("n"));
  std::filesystem::create_directories(temp_.Host("base/data/levels/empty"));
  Pack("base/packs/a.pak", {{"data\\levels\\three.xml", Text("3")},
                            {"data\\levels\\deep\\x\\four.xml", Text("4")},
                            {"data\\levels\\pk\\five.xml", Text("5")},
                            {"data\\other\\six.xml", Text("6")}});
  Pack("base/packs/b.pak", {{"data\\levels\\three.xml", Text("3")}});
  auto files = Make();

  const std::string disk = "data\\levels";
  Names found;
  // The stale entry shows that ListFiles replaces the list rather than appending to it.
  found.push_back("stale");
  files->ListFiles("data\\levels", "*.xml", found);
  // With "*.xml" the disk folder "sub" is not searched, since its name does not match, while pack
  // entries at any depth under the folder are listed. The disk file One.xml comes back as one.xml,
  // and the list comes back sorted.
  Names expected = {"data\\levels\\deep\\x\\four.xml", "data\\levels\\pk\\five.xml",
                    "data\\levels\\three.xml", disk + "\\one.xml"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected) << "sub-folders on disk are searched only when their names match the mask";

  files->ListFiles("data\\levels", "*.*", found);
  // With "*.*" the name "sub" matches, so sub\\two.xml appears.
  EXPECT_EQ(std::count(found.begin(), found.end(), disk + "\\sub\\two.xml"), 1);
  EXPECT_EQ(std::count(found.begin(), found.end(), disk + "\\notes.txt"), 1);
  // three.xml is in both packs but is listed once.
  EXPECT_EQ(std::count(found.begin(), found.end(), "data\\levels\\three.xml"), 1) << "duplicates removed";
  // Every listed name, whether from disk or from a pack, opens through OpenFile.
  for (const std::string& name : found) {
    std::unique_ptr<FileBinary> file(files->OpenFile(name, false));
    EXPECT_GT(file->GetSize(), 0u) << name;
  }

  files->ListFolders("data\\levels", found);
  // Of the pack folders only pk is expected; deep, whose entries lie under deep\\x, is not. Both
  // disk sub-folders are expected, the empty one included.
  expected = {"data\\levels\\pk", disk + "\\empty", disk + "\\sub"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);

  files->ListFiles("data\\other", "*.xml", found);
  EXPECT_EQ(found, (Names{"data\\other\\six.xml"})) << "a folder only in a pack";
  // A folder found nowhere gives an empty list.
  files->ListFiles("data\\nothing", "*.*", found);
  EXPECT_TRUE(found.empty());
}

// Folder links that lead back up the tree are not followed round and round.
TEST_F(FileManagerTest, ListingEndsOnFolderLinksThatLoop) {
  temp_.Write("base/data/tree/a.xml", std::string("a"));
  temp_.Write("base/data/tree/sub/b.xml", std::string("b"));
  // "up" leads back to tree and "top" leads to data, which holds tree, so following either link
  // would repeat the listing without end.
  std::filesystem::create_directory_symlink(temp_.Host("base/data/tree"),
                                            temp_.Host("base/data/tree/sub/up"));
  std::filesystem::create_directory_symlink(temp_.Host("base/data"), temp_.Host("base/data/tree/sub/top"));
  auto files = Make();
  Names found;
  files->ListFiles("data\\tree", "*.*", found);
  const std::string disk = "data\\tree";
  // Each real file appears once, under its own path.
  EXPECT_EQ(found, (Names{disk + "\\a.xml", disk + "\\sub\\b.xml"}));
}

// A folder whose names can be had but whose entries cannot be examined lists nothing that can be used:
// it counts as one that cannot be listed. Links to nothing stay what they were, names the listing skips.
using FileManagerPermissionsTest = FileManagerTest;

TEST_F(FileManagerPermissionsTest, AFolderIsUnlistableWhenItsNamesOrItsEntriesCannotBeHad) {
  if (testsupport::RanHeldToPermissions())
    return;
  namespace fs = std::filesystem;
  using fs::perms;
  // Each row's folder holds "a.prf" unless it is empty, and what the row adds; its bits are set last.
  enum class Beside { kNothing, kEmpty, kLinkToNothing, kLinkIntoAClosedFolder, kOtherLinkIntoAClosedFolder };
  struct Row {
    const char* what;
    perms bits;
    Beside beside;
    bool unlistable;
  };
  const perms all = perms::owner_all;
  // A folder is unlistable when it cannot be read or searched, or when an entry matching the mask
  // is a link into a folder that cannot be searched. A dangling link does not count, and neither
  // does a link whose name fails "*.prf".
  const Row rows[] = {
      {"an ordinary folder", all, Beside::kNothing, false},
      {"an empty folder", all, Beside::kEmpty, false},
      {"read and search only", perms::owner_read | perms::owner_exec, Beside::kNothing, false},
      {"a link to nothing beside", all, Beside::kLinkToNothing, false},
      {"a link into a closed folder, not named as asked", all, Beside::kOtherLinkIntoAClosedFolder, false},
      {"mode 000", perms::none, Beside::kNothing, true},
      {"mode 0644: read, no search", static_cast<perms>(0644), Beside::kNothing, true},
      {"mode 0600", static_cast<perms>(0600), Beside::kNothing, true},
      {"mode 0600, empty", static_cast<perms>(0600), Beside::kEmpty, true},
      {"mode 0300: search, no read", static_cast<perms>(0300), Beside::kNothing, true},
      {"a link into a folder that cannot be searched", all, Beside::kLinkIntoAClosedFolder, true},
  };
  temp_.Write("closed/b.prf", std::string("b"));
  // closed has read and write but no search bit, so the entries inside it cannot be examined.
  const testsupport::ScopedPermissions closed(temp_.Host("closed"), perms::owner_read | perms::owner_write);
  int number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets its own folder: row1, row2 and so on.
    const std::string folder = "row" + std::to_string(++number);
    fs::create_directories(temp_.Host(folder));
    if (row.beside != Beside::kEmpty)
      temp_.Write(folder + "/a.prf", std::string("a"));
    if (row.beside == Beside::kLinkToNothing)
      fs::create_symlink(temp_.Host("gone.prf"), temp_.Host(folder + "/gone.prf"));
    if (row.beside == Beside::kLinkIntoAClosedFolder)
      fs::create_symlink(temp_.Host("closed/b.prf"), temp_.Host(folder + "/b.prf"));
    if (row.beside == Beside::kOtherLinkIntoAClosedFolder)
      fs::create_symlink(temp_.Host("closed/b.prf"), temp_.Host(folder + "/b.txt"));
    // The bits are applied after the files are made, because a closed folder could not take new
    // entries.
    const testsupport::ScopedPermissions bits(temp_.Host(folder), row.bits);
    EXPECT_EQ(FileManager::IsFolderUnlistable(temp_.Win(folder), "*.prf"), row.unlistable);
  }
  // Only a folder can be unlistable.
  EXPECT_FALSE(FileManager::IsFolderUnlistable(temp_.Win("row1/a.prf")));
  EXPECT_FALSE(FileManager::IsFolderUnlistable(temp_.Win("missing")));
}

TEST_F(FileManagerTest, DamagedPacksAreSkipped) {
  Bytes bad = packtool::BuildPack({{"data\\x.txt", Text("x")}});
  // Flipping one bit of the first byte damages the pack.
  bad[0] ^= 1;
  temp_.Write("base/packs/bad.pak", bad);
  temp_.Write("base/packs/junk.pak", std::string("not a pack"));
  temp_.Write("base/packs/empty.pak", std::string());
  Pack("base/packs/good.pak", {{"data\\y.txt", Text("y")}});
  // "APC" at the end, but the length before it does not match the pack's own.
  Bytes game = Text("EXE");
  Bytes appended = packtool::AppendedForm(packtool::BuildPack({{"data\\z.txt", Text("z")}}));
  appended[appended.size() - 7] += 1;
  game.insert(game.end(), appended.begin(), appended.end());
  temp_.Write("game", game);

  auto files = Make();
  // Only good.pak is kept. bad.pak, junk.pak, the empty pack and the appended pack with the wrong
  // length are all skipped.
  EXPECT_EQ(files->GetPackCount(), 1u);
  EXPECT_TRUE(files->FileExists("data\\y.txt"));
  EXPECT_FALSE(files->FileExists("data\\x.txt"));
  EXPECT_FALSE(files->FileExists("data\\z.txt"));
}

// The engine's own executable with a pack appended: the on-demand reader is used when the copy is
// larger than the memory limit.
TEST_F(FileManagerTest, PackAppendedToACopyOfTheExecutable) {
  // On Linux, /proc/self/exe links to the running test binary. The test copies it so that a pack
  // can be appended without touching the binary.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  std::filesystem::copy_file(self, temp_.Host("game"));
  temp_.Write("base/data/keep.txt", std::string("k"));
  const Bytes appended = packtool::AppendedForm(packtool::BuildPack({{"data\\inside.txt", Text("inside")}}));
  {
    std::ofstream out(temp_.Host("game"), std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(appended.data()), static_cast<std::streamsize>(appended.size()));
  }
  auto files = Make();
  // No "*.pak" files exist here, so the appended pack is the only one counted.
  EXPECT_EQ(files->GetPackCount(), 1u);
  EXPECT_EQ(Content(files->OpenFile("data\\inside.txt", false)), "inside");

  // The test binary itself, with nothing appended.
  auto plain = std::make_unique<FileManager>(&log_, temp_.Win("base"), "packs", self.string());
  EXPECT_EQ(plain->GetPackCount(), 0u) << "an executable without a trailer has no pack";
}

// A file opened in parts reads a pack entry from the archive as it goes, holding none of it; a loose
// file still wins over the packs. An archive too large to be held in memory is read where it lies: when
// it shrinks under the game, the read falls short and the failure is logged.
TEST_F(FileManagerTest, FilesOpenedInPartsReadPackEntriesAsTheyGo) {
  // 9 MiB of letters cycling through 23 values, so the content at any offset is known and a
  // shifted read shows.
  std::string large(9u << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) {
    large[i] = static_cast<char>('a' + i % 23);
  }
  Pack("base/packs/a.pak", {{"data\\large.bin", Text(large)}, {"data\\small.txt", Text("small")}});
  temp_.Write("base/data/loose.txt", std::string("loose"));
  auto files = Make();
  ASSERT_EQ(files->GetPackCount(), 1u);

  EXPECT_EQ(Content(files->OpenFileInParts("data\\loose.txt")), "loose");
  // Case and doubled separators resolve in parts just as they do in OpenFile.
  EXPECT_EQ(Content(files->OpenFileInParts("DATA\\\\SMALL.TXT")), "small");
  EXPECT_THROW(delete files->OpenFileInParts("data\\missing.txt"), FileError);

  std::unique_ptr<FileBinary> file(files->OpenFileInParts("data\\large.bin"));
  // The entry is read from the archive, not held in memory.
  EXPECT_FALSE(file->IsInMemory());
  EXPECT_EQ(file->GetName(), Base("data\\large.bin"));
  ASSERT_EQ(file->GetSize(), large.size());
  std::string part(5, '\0');
  // 1000003 plus the 5 bytes read gives the position 1000008.
  file->Seek(FileBinary::kFromStart, 1000003);
  std::uint32_t got = 0;
  file->Read(part.data(), 5, &got);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(part, large.substr(1000003, 5));
  EXPECT_EQ(file->GetPosition(), 1000008u);
  // kFromEnd with 2 lands two bytes before the end, so a 5-byte read returns only 2 bytes.
  file->Seek(FileBinary::kFromEnd, 2);
  file->Read(part.data(), 5, &got);
  EXPECT_EQ(got, 2u) << "clipped at the end";
  EXPECT_EQ(part.substr(0, 2), large.substr(large.size() - 2));

  // Shrinks the archive to 1 MiB while the file is open, so a read 2 MiB into the entry finds no
  // data.
  std::filesystem::resize_file(temp_.Host("base/packs/a.pak"), 1u << 20);
  const std::int32_t records = log_.GetRecordCount();
  file->Seek(FileBinary::kFromStart, 2u << 20);
  file->Read(part.data(), 5, &got);
  EXPECT_EQ(got, 0u);
  // With a count pointer the failure is logged, as one record holding the message, instead of
  // thrown.
  ASSERT_EQ(log_.GetRecordCount(), records + 1);
  EXPECT_NE(log_.GetRecord(records).text.find("Failed to read 5 bytes"), std::string::npos);
  EXPECT_THROW(file->Read(part.data(), 5), FileError) << "without a count a short read throws";
}

TEST(FileManagerPaths, HelpersTable) {
  struct Row {
    const char* path;
    const char* folder;
    const char* file;
    const char* extension;
  };
  // The extension is the text after the last dot of the file name only. "a.b\\c" has none,
  // "c.tar.gz" gives "gz", and a trailing dot gives none. A path ending in a separator has an
  // empty file name.
  const Row rows[] = {
      {"data\\ui\\logo.jpg", "data\\ui", "logo.jpg", "jpg"},
      {"logo", "", "logo", ""},
      {"a.b\\c", "a.b", "c", ""},
      {"a.b\\c.tar.gz", "a.b", "c.tar.gz", "gz"},
      {"dir\\", "dir", "", ""},
      {"x.", "", "x.", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FileManager::GetFolder(row.path), row.folder) << row.path;
    EXPECT_EQ(FileManager::GetFileName(row.path), row.file) << row.path;
    EXPECT_EQ(FileManager::GetExtension(row.path), row.extension) << row.path;
  }
  struct Change {
    const char* path;
    const char* extension;
    const char* result;
  };
  // An empty extension removes the old one together with its dot. A dot in a folder name is left
  // alone.
  const Change changes[] = {
      {"a.b\\c", "xml", "a.b\\c.xml"}, {"c", "", "c"},        {"c.txt", "", "c"}, {"c.txt", "xml", "c.xml"},
      {"a.b\\c.d", "e", "a.b\\c.e"},   {"c", "prf", "c.prf"},
  };
  for (const Change& change : changes) {
    std::string path = change.path;
    FileManager::ChangeExtension(path, change.extension);
    EXPECT_EQ(path, change.result) << change.path << " + " << change.extension;
  }
  // HasExtension ignores case and compares only the last extension.
  EXPECT_TRUE(FileManager::HasExtension("A.JPG", "jpg"));
  EXPECT_FALSE(FileManager::HasExtension("a.jpg.bak", "jpg"));
  // MakeDataPath puts "data\\" before a relative path and leaves a drive path unchanged.
  EXPECT_EQ(FileManager::MakeDataPath("ui\\x.xml"), "data\\ui\\x.xml");
  EXPECT_EQ(FileManager::MakeDataPath("C:\\x.xml"), "C:\\x.xml");
  EXPECT_EQ(FileManager::GetFullPath("D:\\y"), "D:\\y");
}

TEST_F(FileManagerTest, DeleteFolderStaysInsideTheUserAndDataFolders) {
  // XDG_DATA_HOME points into the temporary folder for this test, so GetUserDataFolder returns
  // that folder in Windows form.
  testsupport::ScopedEnvironment home{{"XDG_DATA_HOME", temp_.Host("share").string()}};
  const std::string user = FileManager::GetUserDataFolder();
  ASSERT_EQ(user, temp_.Win("share"));
  temp_.Write("share/Maker/Game/profiles/p1/a.prf", std::string("a"));
  temp_.Write("share/Maker/Game/keep.txt", std::string("k"));
  temp_.Write("base/data/cache/c.bin", std::string("c"));
  temp_.Write("outside/o.txt", std::string("o"));
  auto files = Make();

  struct Row {
    std::string path;
    const char* why;
  };
  // Each refused path must return false and log exactly one record.
  const Row refused[] = {
      {"", "empty"},
      {"Z:\\", "a root"},
      {"/", "the host root"},
      {user, "the user folder itself"},
      {temp_.Win("base"), "the base folder itself"},
      {user + "\\Maker\\*", "wildcards"},
      {user + "\\Maker\\Game\\profiles\\..\\..\\..\\..\\outside", "parent references"},
      {temp_.Win("outside"), "somewhere else"},
      {"relative\\folder", "beside the executable"},
  };
  for (const Row& row : refused) {
    const int before = log_.GetRecordCount();
    EXPECT_FALSE(files->DeleteFolder(row.path)) << row.why;
    EXPECT_EQ(log_.GetRecordCount(), before + 1) << row.why;
  }
  // The file outside both folders survived all the refusals.
  EXPECT_TRUE(std::filesystem::exists(temp_.Host("outside/o.txt")));

  // Case is ignored when the path is matched under the user folder ("maker" against "Maker"). Only
  // p1 is removed; keep.txt, beside it, stays.
  EXPECT_TRUE(files->DeleteFolder(user + "\\maker\\game\\PROFILES\\p1"));
  EXPECT_FALSE(std::filesystem::exists(temp_.Host("share/Maker/Game/profiles/p1")));
  EXPECT_TRUE(std::filesystem::exists(temp_.Host("share/Maker/Game/keep.txt")));
  // Folders under the base folder may be deleted too.
  EXPECT_TRUE(files->DeleteFolder(temp_.Win("base\\data\\cache")));
  EXPECT_FALSE(std::filesystem::exists(temp_.Host("base/data/cache")));
  EXPECT_FALSE(files->DeleteFolder(user + "\\gone")) << "nothing to delete";

  // Long paths have no fixed-size limit.
  std::string deep = "share/Maker/Game";
  // 30 names of 25 characters, each with a separator, add 780 characters to the path.
  for (int i = 0; i < 30; ++i) {
    deep += "/a_rather_long_folder_name";
  }
  temp_.Write(deep + "/f.txt", std::string("f"));
  // Deleting the first of the nested folders removes the whole chain, with f.txt at its bottom.
  EXPECT_TRUE(files->DeleteFolder(user + "\\Maker\\Game\\a_rather_long_folder_name"));
  EXPECT_FALSE(std::filesystem::exists(temp_.Host("share/Maker/Game/a_rather_long_folder_name")));
}

}  // namespace
}  // namespace CorvantisEngine
