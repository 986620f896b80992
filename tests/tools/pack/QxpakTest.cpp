/*
 * Runs the packing tool built at QXPAK_PATH as a separate program, with its arguments passed
 * untouched, and checks the archives it writes by mounting them with FileManager or by reading its
 * --list output. Exit status 0 means written, 1 means the input was refused, and 2 means the
 * command line itself was wrong. -1 stands for a tool that could not be started, so it is never
 * taken for any of these. Each test works in its own TempFolder and builds every path from that
 * folder's root.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/FileBinary.h"
#include "engine/files/FileManager.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using CorvantisEngine::FileBinary;
using CorvantisEngine::FileManager;

// The tool's exit status; -1 when it could not be run.
int RunQxpak(const std::vector<std::string>& arguments) {
  // The tool's path comes first, then the caller's arguments in order.
  std::vector<std::string> command = {QXPAK_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const testsupport::ProgramRun run = testsupport::RunProgram(command);
  // -1 cannot be any exit status the tests expect, so a tool that never started fails every check
  // on the status.
  return run.started ? run.exitCode : -1;
}

// The tool's standard output and exit status.
std::pair<std::string, int> RunQxpakOutput(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {QXPAK_PATH};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const testsupport::ProgramRun run = testsupport::RunProgram(command);
  // Gives the standard output even when the tool failed, so a test can compare output and status
  // in one check.
  return {run.out, run.started ? run.exitCode : -1};
}

// Reads the whole entry at its reported size, so an empty entry gives an empty string.
std::string Content(FileManager& files, const std::string& name) {
  std::unique_ptr<FileBinary> file(files.OpenFile(name, false));
  std::string text(file->GetSize(), '\0');
  file->Read(text.data(), file->GetSize());
  return text;
}

// The tool packs a data folder so that the file manager finds every file under the name it is asked
// for ("data\..." relative to the base folder), whatever the case on disk.
TEST(Qxpak, WritesArchivesTheFileManagerMounts) {
  testsupport::TempFolder temp;
  temp.Write("src/UI/Texts/Texts.XML", std::string("<texts/>"));
  temp.Write("src/levels/levels.xml", std::string("<levels/>"));
  temp.Write("src/empty.bin", std::string());
  const std::string root = temp.Root().string();
  // Without --prefix the entries are stored under data\, which is why the lookups below begin with
  // that folder.
  ASSERT_EQ(RunQxpak({root + "/game/Data/pack0.pak", root + "/src"}), 0);
  // An empty prefix stores the names bare: "levels\levels.xml" is found only in this pack.
  ASSERT_EQ(RunQxpak({"--prefix", "", root + "/game/Data/bare.pak", root + "/src"}), 0);

  // Both archives sit in game/Data, so a pack count of 2 shows the manager mounted each of them.
  // Lookups in mixed case ("Data\Levels") still find the lower-case entries.
  FileManager files(nullptr, temp.Win("game"), "Data", "");
  EXPECT_EQ(files.GetPackCount(), 2u);
  EXPECT_EQ(Content(files, "data\\ui\\texts\\texts.xml"), "<texts/>");
  EXPECT_EQ(Content(files, "Data\\Levels\\levels.xml"), "<levels/>");
  EXPECT_EQ(Content(files, "data\\empty.bin"), "");
  EXPECT_EQ(Content(files, "levels\\levels.xml"), "<levels/>") << "the bare pack";
  std::vector<std::string> folders;
  files.ListFolders("data", folders);
  EXPECT_EQ(folders, (std::vector<std::string>{"data\\levels"})) << "data\\ui holds only a deeper folder";
}

// Packing a folder into an archive inside it, again and again, never packs the previous archive.
TEST(Qxpak, LeavesItsOwnOutputOut) {
  testsupport::TempFolder temp;
  temp.Write("src/a.txt", std::string("a"));
  const std::string root = temp.Root().string();
  // The archive is written inside the folder it packs, so a second run would meet the first run's
  // archive.
  ASSERT_EQ(RunQxpak({root + "/src/Pack0.pak", root + "/src"}), 0);
  const auto first = std::filesystem::file_size(root + "/src/Pack0.pak");
  ASSERT_EQ(RunQxpak({root + "/src/Pack0.pak", root + "/src"}), 0);
  // An equal size shows the second archive holds nothing from the first.
  EXPECT_EQ(std::filesystem::file_size(root + "/src/Pack0.pak"), first);
  FileManager files(nullptr, temp.Win("src"), "", "");
  EXPECT_EQ(Content(files, "data\\a.txt"), "a");
  // The archive itself never appears as an entry.
  EXPECT_FALSE(files.FileExists("data\\pack0.pak"));
}

TEST(Qxpak, AppendsToACopyOfAnExecutable) {
  testsupport::TempFolder temp;
  temp.Write("src/inside.txt", std::string("inside"));
  const std::string root = temp.Root().string();
  // The executable is copied to game and the pack goes after it. The copy being larger than the
  // tool is the first sign the pack was added.
  ASSERT_EQ(RunQxpak({"--append", QXPAK_PATH, root + "/game", root + "/src"}), 0);
  EXPECT_GT(std::filesystem::file_size(root + "/game"), std::filesystem::file_size(QXPAK_PATH));
  // The fourth argument names the executable whose appended pack is mounted; "base" need not exist
  // for that.
  FileManager files(nullptr, temp.Win("base"), "", temp.Win("game"));
  EXPECT_EQ(files.GetPackCount(), 1u);
  EXPECT_EQ(Content(files, "data\\inside.txt"), "inside");

  // Appending to the executable in place keeps the program in front of the pack.
  std::filesystem::copy_file(QXPAK_PATH, root + "/inplace");
  // Source and destination are the same file. Its size ending up equal to the copied game shows
  // the program bytes were kept and the pack added once.
  ASSERT_EQ(RunQxpak({"--append", root + "/inplace", root + "/inplace", root + "/src"}), 0);
  EXPECT_EQ(std::filesystem::file_size(root + "/inplace"), std::filesystem::file_size(root + "/game"));
  FileManager inPlace(nullptr, temp.Win("base"), "", temp.Win("inplace"));
  EXPECT_EQ(inPlace.GetPackCount(), 1u);
  EXPECT_EQ(Content(inPlace, "data\\inside.txt"), "inside");
}

TEST(Qxpak, RefusesWhatCannotBeStored) {
  testsupport::TempFolder temp;
  temp.Write("src/A.txt", std::string("1"));
  temp.Write("src/a.txt", std::string("2"));
  const std::string root = temp.Root().string();
  // Each refusal gives 1, while running the tool with no arguments at all gives 2.
  EXPECT_EQ(RunQxpak({root + "/out.pak", root + "/src"}), 1) << "names that differ only by case collide";
  EXPECT_EQ(RunQxpak({root + "/out.pak", root + "/missing"}), 1);
  temp.Write("long/" + std::string(250, 'n') + ".txt", std::string("x"));
  EXPECT_EQ(RunQxpak({root + "/out.pak", root + "/long"}), 1) << "a name longer than its count byte allows";
  EXPECT_EQ(RunQxpak({}), 2);
}

// With file lists the pack holds exactly the files they name, whatever else lies in the folder, and
// --list shows its entries with their sizes.
TEST(Qxpak, PacksExactlyTheListedFilesAndListsThem) {
  testsupport::TempFolder temp;
  temp.Write("src/a.txt", std::string("a"));
  temp.Write("src/Sub/B.txt", std::string("bb"));
  temp.Write("src/sub/c.txt", std::string("ccc"));
  temp.Write("src/stale.txt", std::string("stale"));
  // Blank lines and a CRLF ending are skipped, and the case of a listed name need not match the
  // folder's own.
  temp.Write("first.txt", std::string("sub/c.txt\n\nSub/B.txt\r\n"));
  temp.Write("second.txt", std::string("a.txt"));
  const std::string root = temp.Root().string();
  ASSERT_EQ(RunQxpak({"--files", root + "/first.txt", "--files", root + "/second.txt",
                      root + "/game/data/pack0.pak", root + "/src"}),
            0);
  // The entries come out lower-cased as "name size", one a line. They are not in the order the two
  // lists gave them.
  EXPECT_EQ(RunQxpakOutput({"--list", root + "/game/data/pack0.pak"}),
            std::make_pair(std::string("data\\a.txt 1\ndata\\sub\\b.txt 2\ndata\\sub\\c.txt 3\n"), 0));
  FileManager files(nullptr, temp.Win("game"), "data", "");
  EXPECT_EQ(Content(files, "data\\sub\\b.txt"), "bb");
  // stale.txt lies in the folder but no list names it, so it is left out.
  EXPECT_FALSE(files.FileExists("data\\stale.txt"));

  temp.Write("empty.txt", std::string());
  // An empty list writes an archive with no entries, and --list prints nothing for it.
  ASSERT_EQ(RunQxpak({"--files", root + "/empty.txt", root + "/empty.pak", root + "/src"}), 0);
  EXPECT_EQ(RunQxpakOutput({"--list", root + "/empty.pak"}), std::make_pair(std::string(), 0));
}

// A list naming a file that is not there, or one outside the folder, or the same file twice is refused,
// and the archive already written stays as it was.
TEST(Qxpak, RefusesListsItCannotFollow) {
  testsupport::TempFolder temp;
  temp.Write("src/a.txt", std::string("a"));
  temp.Write("outside.txt", std::string("o"));
  temp.Write("good.txt", std::string("a.txt\n"));
  const std::string root = temp.Root().string();
  ASSERT_EQ(RunQxpak({"--files", root + "/good.txt", root + "/out.pak", root + "/src"}), 0);
  // Captured before the bad runs, so each refused run can be shown to have left the archive byte
  // for byte as it was.
  const std::string before = temp.Read("out.pak");
  const struct {
    const char* list;
    const char* why;
  } cases[] = {
      {"a.txt\nmissing.txt\n", "a named file that is missing"},
      {"../outside.txt\n", "a path that leaves the folder"},
      {"/etc/hostname\n", "an absolute path"},
      {"a.txt\n./a.txt\n", "the same entry twice"},
      {"sub\n", "a folder"},
  };
  // Created so that the "sub" row names a folder that really exists.
  temp.Write("src/sub/x.txt", std::string("x"));
  for (const auto& row : cases) {
    temp.Write("bad.txt", std::string(row.list));
    EXPECT_EQ(RunQxpak({"--files", root + "/bad.txt", root + "/out.pak", root + "/src"}), 1) << row.why;
    EXPECT_EQ(temp.Read("out.pak"), before) << row.why;
  }
  // A list file that does not exist is refused with 1, unlike a usage error.
  EXPECT_EQ(RunQxpak({"--files", root + "/nolist.txt", root + "/out.pak", root + "/src"}), 1);
  // Two list arguments are fine, but one output and two folders make three positional arguments, a
  // usage error with 2.
  EXPECT_EQ(RunQxpak({"--files", root + "/good.txt", root + "/good.txt", root + "/out.pak", root + "/src"}),
            2)
      << "a third positional argument";
  // A file that is not an archive, or no file at all, fails the listing with 1.
  EXPECT_EQ(RunQxpakOutput({"--list", root + "/good.txt"}).second, 1) << "not an archive";
  EXPECT_EQ(RunQxpakOutput({"--list", root + "/none.pak"}).second, 1);
}

}  // namespace
