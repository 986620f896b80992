/*
 * Checks the Windows file layer on a case-sensitive Unix host: MapPath turning Windows names into
 * host paths (drives, separators, case variants, registered caseless folders, remembered answers
 * that must follow renames), HostPathsInText rewriting paths inside messages, and the C runtime,
 * shell and CreateDirectoryA calls that rest on that mapping. Most tests work in the fixture's
 * fresh temporary folder, make files there with Touch and name them through Win, so every Windows
 * name goes through ToWindowsPath and back. The caseless-folder test removes every folder it
 * registers, so the tests after it see the plain look-up again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/WinFiles.h"
#include "platform/win32/WinShell.h"
#include "tests/support/ScopedEnvironment.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards; `Win` gives its Windows form.
class WinFilesTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the trailing XXXXXX in place, hence the writable string; a fatal failure here
  // keeps the test body from running at all.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "winfiles-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  // The whole tree goes, including anything a test made or left behind after a failed expectation.
  void TearDown() override { fs::remove_all(root_); }

  // Parent folders are made first, so a nested name such as "Data/UI/Texts.xml" needs no setup of
  // its own; the one-byte default content is what the size check in the find test expects.
  void Touch(const std::string& relative, const std::string& content = "x") {
    fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << content;
  }
  // Example: with root_ at /tmp/winfiles-ab12cd, Win("a\\b") gives
  // "Z:\\tmp\\winfiles-ab12cd\\a\\b", following the ToWindowsPath rule checked below; with no
  // argument it gives the root alone, with no trailing backslash. Relative parts are written with
  // backslashes so the whole name stays in Windows form.
  std::string Win(const std::string& relative = "") const {
    std::string w = platform::win32::ToWindowsPath(root_.string());
    return relative.empty() ? w : w + "\\" + relative;
  }
  // Runs the full _findfirst, _findnext, _findclose cycle for one mask and collects each name,
  // adding a slash to folders so the expected sets tell them from files. A handle of -1 means
  // nothing matched or the folder is missing, and then nothing is closed.
  std::set<std::string> Find(const std::string& pattern) {
    std::set<std::string> names;
    _finddata_t data;
    std::intptr_t handle = _findfirst(pattern.c_str(), &data);
    if (handle == -1) {
      return names;
    }
    do {
      names.insert(std::string(data.name) + ((data.attrib & _A_SUBDIR) ? "/" : ""));
    } while (_findnext(handle, &data) == 0);
    // EXPECT rather than ASSERT, since a fatal assertion cannot return from a function that
    // returns a value.
    EXPECT_EQ(_findclose(handle), 0);
    return names;
  }

  // Host path of this test's temporary folder, set in SetUp and removed in TearDown.
  fs::path root_;
};

TEST_F(WinFilesTest, MapPathTurnsWindowsNamesIntoHostPaths) {
  struct Row {
    const char* in;
    const char* out;
    const char* why;
  };
  // Each row carries its reason, which is printed when that row's expectation fails.
  const Row rows[] = {
      {"data\\ui\\x.xml", "data/ui/x.xml", "backslashes become slashes, relative stays relative"},
      {"C:\\games\\a.txt", "/games/a.txt", "a drive is the root"},
      {"z:/games", "/games", "lower-case drive, forward slash"},
      {"\\\\share\\\\a", "/share/a", "doubled separators collapse"},
      {"/tmp/a\\b", "/tmp/a/b", "host and Windows separators mixed"},
      {"data\\ui\\", "data/ui/", "a trailing separator is kept"},
      {"", "", "empty stays empty"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::win32::MapPath(row.in), row.out) << row.why;
  }
  // The host root becomes drive Z:, and going there and back through MapPath gives the host path
  // unchanged.
  EXPECT_EQ(platform::win32::ToWindowsPath("/home/a/b"), "Z:\\home\\a\\b");
  EXPECT_EQ(platform::win32::MapPath(platform::win32::ToWindowsPath("/home/a/b")), "/home/a/b");
}

TEST(WinFilesTextTest, HostPathsInTextNameFilesAsTheHostDoes) {
  struct Row {
    const char* in;
    const char* out;
    const char* why;
  };
  // A rewrite starts only at a single drive letter that begins a word, or at an absolute host path
  // joined with backslashes, and ends at a quote, a colon before a reason or the end of a line;
  // relative names and pack entry names stay as they are.
  const Row rows[] = {
      {"Failed to save \"Z:\\home\\a\\Pellucan Games\\Brindlewick.ini\": disk full",
       "Failed to save \"/home/a/Pellucan Games/Brindlewick.ini\": disk full", "a quoted path with a space"},
      {"Loading Z:\\tmp\\b\\pack0.pak", "Loading /tmp/b/pack0.pak", "a path at the end of the text"},
      {"Cannot open Z:\\tmp\\x.ini: Permission denied (\\ stays)",
       "Cannot open /tmp/x.ini: Permission denied (\\ stays)", "a path ends at the colon before its reason"},
      {"Copied \"Z:\\a\\b.pmf\" to \"c:\\a\\b.pmf.bad\"", "Copied \"/a/b.pmf\" to \"/a/b.pmf.bad\"",
       "two paths in one line, any drive letter"},
      {"Z:\\a\\b\nnext line \\ kept", "/a/b\nnext line \\ kept", "a path ends at the line's end"},
      {"Pack entry \"data\\audio\\x.ogg\" is damaged", "Pack entry \"data\\audio\\x.ogg\" is damaged",
       "a name inside a pack is no disk path"},
      {"No paths here: a:b, 10:\\x, AB:\\x, key=value", "No paths here: a:b, 10:\\x, AB:\\x, key=value",
       "a drive letter starts a word"},
      {"Folder C:\\ and Z:\\a\\\\b\\ here", "Folder / and /a/b/ here",
       "the root, doubled and trailing separators"},
      {"(D:\\Logs\\x.html)", "(/Logs/x.html)", "a bracket before the drive starts a word"},
      {"Z:\\Data\\UI\\Missing.XML", "/Data/UI/Missing.XML", "the case is kept as given"},
      {"Failed to open \"/tmp/b\\data\\ui\\x.xml\" file", "Failed to open \"/tmp/b/data/ui/x.xml\" file",
       "a host folder joined with Windows names"},
      {"..\\data\\x and ./a\\b and 1 / 2\\3 and a/b\\c", "..\\data\\x and ./a\\b and 1 / 2\\3 and a/b\\c",
       "relative names and a lone slash are no host paths"},
      {"", "", "empty stays empty"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::win32::HostPathsInText(row.in), row.out) << row.why;
  }
  // A name holding a space, put in quotes, survives the trip to Windows form and back out of the
  // text.
  const std::string host = "/tmp/brindlewick-x/Pellucan Games/Brindlewick.ini";
  EXPECT_EQ(platform::win32::HostPathsInText("\"" + platform::win32::ToWindowsPath(host) + "\""),
            "\"" + host + "\"");
}

TEST_F(WinFilesTest, MapPathFindsNamesWhoseCaseDiffers) {
  Touch("Data/UI/Texts.xml");
  const std::string host = (root_ / "Data/UI/Texts.xml").string();
  EXPECT_EQ(platform::win32::MapPath(Win("data\\ui\\texts.XML")), host);
  EXPECT_EQ(platform::win32::MapPath(Win("DATA\\\\Ui\\TEXTS.xml")), host);
  // A missing file under a folder whose case differs: the folder is still found, the new name kept,
  // so a file written there lands beside its siblings.
  EXPECT_EQ(platform::win32::MapPath(Win("data\\ui\\New.xml")), (root_ / "Data/UI/New.xml").string());
  // Nothing under a missing folder is resolved.
  EXPECT_EQ(platform::win32::MapPath(Win("nothing\\ui")), (root_ / "nothing/ui").string());
  // The exact name wins over a case variant.
  Touch("data/ui/texts.xml");
  // Both Data/UI/Texts.xml and data/ui/texts.xml now exist, and the one spelled exactly as asked
  // is taken.
  EXPECT_EQ(platform::win32::MapPath(Win("data\\ui\\texts.xml")), (root_ / "data/ui/texts.xml").string());
}

// Folders that differ only by case are distinct on this host: each is tried until the whole path exists.
TEST_F(WinFilesTest, MapPathTriesEveryFolderThatDiffersOnlyByCase) {
  Touch("install/data/disk.txt");
  Touch("install/Data/pack0.pak");
  // The exact folder "data" holds no pack0.pak, so its case variant "Data", which does, is tried.
  EXPECT_EQ(platform::win32::MapPath(Win("install\\data\\pack0.pak")),
            (root_ / "install/Data/pack0.pak").string());
  EXPECT_EQ(platform::win32::MapPath(Win("INSTALL\\DATA\\DISK.TXT")),
            (root_ / "install/data/disk.txt").string());
  // Here the exact "Data" lacks disk.txt, so the look-up falls back to "data", which has it.
  EXPECT_EQ(platform::win32::MapPath(Win("install\\Data\\disk.txt")),
            (root_ / "install/data/disk.txt").string());
}

// With the program's own folders registered, names differing by case are found below them and
// everywhere else alike; a name below an own folder resolves inside that folder, found on the disk
// whatever the case it was registered in. Every name is asked once before the folders are registered
// and once after they are gone, and answers as a fresh look-up does each time.
TEST_F(WinFilesTest, MapPathFindsCaseAlikeInsideAndOutsideTheProgramsFolders) {
  Touch("Game/Data/X.txt");
  Touch("Saves/Profiles/A.prf");
  Touch("OTHER/y.txt");
  Touch("Install/Data/Z.txt");
  // Music and music are two folders differing only by case; the last row uses them to show
  // registration choosing "Music" even though "music" matches the request exactly.
  Touch("Music/Theme.ogg");
  Touch("music/THEME.OGG");
  struct Row {
    const char* in;
    const char* out;      // with the folders registered
    const char* outside;  // before they are and after they are gone
    const char* why;
  };
  const Row rows[] = {
      {"Game\\data\\x.TXT", "Game/Data/X.txt", "Game/Data/X.txt", "below an own folder"},
      {"Saves\\profiles\\a.PRF", "Saves/Profiles/A.prf", "Saves/Profiles/A.prf",
       "below the other own folder"},
      {"Game\\data\\new.txt", "Game/Data/new.txt", "Game/Data/new.txt", "a new file below an own folder"},
      {"other\\Y.TXT", "OTHER/y.txt", "OTHER/y.txt", "outside every own folder"},
      {"game\\data\\x.txt", "Game/Data/X.txt", "Game/Data/X.txt",
       "an own folder named in other case, as listings give it"},
      {"install\\DATA\\z.TXT", "Install/Data/Z.txt", "Install/Data/Z.txt",
       "below an own folder registered in other case than the disk's"},
      {"INSTALL\\data\\new.txt", "Install/Data/new.txt", "Install/Data/new.txt", "a new file there"},
      {"install", "Install", "Install", "that own folder itself"},
      {"music\\theme.ogg", "Music/Theme.ogg", "music/THEME.OGG",
       "the own folder, not the one beside it that differs only by case, whatever was asked before"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::win32::MapPath(Win(row.in)), (root_ / row.outside).string()) << row.why << ", before";
  }
  // "install" is registered in lower case while the disk has "Install"; the rows still expect the
  // disk's spelling in every answer.
  for (const char* own : {"Game", "Saves", "install", "Music"}) {
    platform::win32::AddCaselessFolder(Win(own));
  }
  for (const Row& row : rows) {
    EXPECT_EQ(platform::win32::MapPath(Win(row.in)), (root_ / row.out).string()) << row.why;
  }
  // Each folder is removed under the same spelling it was added with.
  for (const char* own : {"Game", "Saves", "install", "Music"}) {
    platform::win32::RemoveCaselessFolder(Win(own));
  }
  // Answers after removal must match those before registration, so nothing learned while the
  // folders were registered may linger.
  for (const Row& row : rows) {
    EXPECT_EQ(platform::win32::MapPath(Win(row.in)), (root_ / row.outside).string()) << row.why << ", after";
  }
}

// Names resolved once are remembered, but never past the life of what they named.
TEST_F(WinFilesTest, MapPathForgetsVariantsThatAreGone) {
  Touch("Dir/File.txt");
  const std::string name = Win("dir\\file.txt");
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "Dir/File.txt").string());
  // Both the folder and the file are renamed, so the earlier answer Dir/File.txt no longer exists
  // and must be looked up afresh.
  fs::rename(root_ / "Dir", root_ / "DIR");
  fs::rename(root_ / "DIR/File.txt", root_ / "DIR/FILE.TXT");
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "DIR/FILE.TXT").string());
  // A file named exactly as asked now sits beside the renamed one and is expected in preference.
  Touch("dir/file.txt");
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "dir/file.txt").string()) << "the exact name wins";
}

// Folders untouched for a while are read once and then reused: names added, renamed or put in a new
// folder of the same name afterwards are still found.
TEST_F(WinFilesTest, MapPathSeesChangesToFoldersItHasReadBefore) {
  // Sets a path's access and modification times to the given number of hours back; with 1, both
  // become now minus 3600 seconds. Touch updates the parent folder's time, so it is set back after
  // each change to make the folder look untouched.
  const auto age = [&](const std::string& relative, int hours) {
    const timespec times[2] = {{::time(nullptr) - hours * 3600, 0}, {::time(nullptr) - hours * 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root_ / relative).c_str(), times, 0), 0);
  };
  Touch("Old/a.txt");
  age("Old", 1);
  // An empty relative part ages root_ itself.
  age("", 1);
  const std::string name = Win("old\\B.txt");
  // The name is asked twice while B.txt is absent, the second time after the folder has been read
  // once.
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "Old/B.txt").string()) << "nothing there yet";
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "Old/B.txt").string());
  Touch("Old/b.TXT");
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "Old/b.TXT").string()) << "a name added";
  // After adding b.TXT the folder's time is set back again, so the next answer cannot rest on a
  // newer time stamp.
  age("Old", 1);
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "Old/b.TXT").string());
  fs::rename(root_ / "Old/b.TXT", root_ / "Old/B.tXt");
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "Old/B.tXt").string()) << "a name changed";
  fs::remove_all(root_ / "Old");
  // The replacement folder and root_ are dated two hours back, earlier than the one-hour dates
  // before, so this change shows in no newer time stamp.
  Touch("OLD/b.txt");
  age("OLD", 2);
  age("", 2);
  EXPECT_EQ(platform::win32::MapPath(name), (root_ / "OLD/b.txt").string()) << "a new folder";
}

TEST_F(WinFilesTest, AccessAnswersForFilesAndFolders) {
  // On this host a backslash is an ordinary name character, so this makes one root-level file
  // named "Pack\\a.pak", beside the Pack folder that the next line makes.
  Touch("Pack\\a.pak");
  Touch("Pack/a.pak");
  EXPECT_EQ(_access(Win("pack\\A.PAK").c_str(), 0), 0);
  EXPECT_EQ(_access(Win("pack").c_str(), 0), 0);
  // A trailing backslash on a folder name still counts as present.
  EXPECT_EQ(_access(Win("pack\\").c_str(), 0), 0);
  EXPECT_EQ(_access(Win("pack\\b.pak").c_str(), 0), -1);
  // An empty name is never present.
  EXPECT_EQ(_access("", 0), -1);
  // Mode 6 asks for read and write together, granted for a file the test itself made.
  EXPECT_EQ(_access(Win("pack\\a.pak").c_str(), 6), 0);
}

TEST_F(WinFilesTest, FindMatchesMasksWithoutRegardToCase) {
  Touch("p/one.pak");
  Touch("p/TWO.PAK");
  Touch("p/noext");
  Touch("p/three.pakx");
  fs::create_directories(root_ / "p/sub.pak");
  // The mask ignores case on both sides and also matches the folder sub.pak, shown with its slash;
  // three.pakx is not matched, since the extension must end the name.
  EXPECT_EQ(Find(Win("p\\*.pak")), (std::set<std::string>{"one.pak", "TWO.PAK", "sub.pak/"}));
  // "*.*" also matches a name without a dot, and the listing includes the "." and ".." entries as
  // folders.
  EXPECT_EQ(Find(Win("P\\*.*")),
            (std::set<std::string>{"./", "../", "one.pak", "TWO.PAK", "noext", "three.pakx", "sub.pak/"}));
  // "?" stands for exactly one character, so only TWO.PAK fits "t?o.pak".
  EXPECT_EQ(Find(Win("p\\t?o.pak")), (std::set<std::string>{"TWO.PAK"}));
  EXPECT_TRUE(Find(Win("p\\*.bmp")).empty());
  // A missing folder gives an empty set, the same as no match.
  EXPECT_TRUE(Find(Win("missing\\*.*")).empty());

  _finddata_t data;
  std::intptr_t handle = _findfirst(Win("p\\one.pak").c_str(), &data);
  ASSERT_NE(handle, -1);
  // One byte, Touch's default content.
  EXPECT_EQ(data.size, 1u);
  EXPECT_EQ(data.attrib & _A_SUBDIR, 0u);
  // A name without wildcards matches one entry only, so the next step finds nothing.
  EXPECT_EQ(_findnext(handle, &data), -1);
  EXPECT_EQ(_findclose(handle), 0);
  EXPECT_EQ(_findclose(handle), -1) << "a closed handle is stale";
  // The stale handle is refused by _findnext as well.
  EXPECT_EQ(_findnext(handle, &data), -1);
}

TEST_F(WinFilesTest, CreateDirectoryMakesOneLevel) {
  EXPECT_TRUE(CreateDirectoryA(Win("a").c_str(), nullptr));
  // "a" already exists, so its upper-case spelling counts as the same folder.
  EXPECT_FALSE(CreateDirectoryA(Win("A").c_str(), nullptr)) << "exists under another case";
  EXPECT_FALSE(CreateDirectoryA(Win("x\\y").c_str(), nullptr)) << "parent missing";
  // "A" resolves to the existing "a", so b is made inside it.
  EXPECT_TRUE(CreateDirectoryA(Win("A\\b").c_str(), nullptr));
  EXPECT_TRUE(fs::is_directory(root_ / "a/b"));
}

TEST_F(WinFilesTest, OpenRefusesFoldersAndMapsNames) {
  Touch("Dir/File.txt", "hello");
  // A folder is refused in read mode and in write mode alike.
  EXPECT_EQ(_fsopen(Win("dir").c_str(), "rb", _SH_DENYNO), nullptr);
  EXPECT_EQ(_fsopen(Win("dir").c_str(), "wb", _SH_DENYNO), nullptr);
  std::FILE* f = _fsopen(Win("DIR\\file.TXT").c_str(), "rt", _SH_DENYNO);
  ASSERT_NE(f, nullptr);
  char buffer[8] = {};
  // Eight bytes are asked for, but the file holds only "hello", so five come back.
  EXPECT_EQ(std::fread(buffer, 1, 8, f), 5u);
  std::fclose(f);
  f = _fsopen(Win("dir\\new.txt").c_str(), "wb", _SH_DENYNO);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // The new file keeps the name given, but its folder resolves to the disk's "Dir".
  EXPECT_TRUE(fs::exists(root_ / "Dir/new.txt"));
}

// The home the user database gives the process's user (what an unset HOME falls back to).
std::string DatabaseHome() {
  // Looks up the effective user's entry with a 64 KiB buffer; a failed look-up, no entry or a null
  // home gives an empty string, which the XDG test reads as having no database home.
  std::vector<char> buffer(65536);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
    return {};
  return found->pw_dir != nullptr ? found->pw_dir : "";
}

TEST_F(WinFilesTest, AppDataFolderComesFromTheEnvironment) {
  testsupport::ScopedEnvironment environment;
  const std::string data = (root_ / "share").string();
  environment.Set("XDG_DATA_HOME", data.c_str());
  char path[MAX_PATH];
  // Without CSIDL_FLAG_CREATE, a folder that does not exist yet is a failure.
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
  // With the flag the folder is made and returned in Windows form.
  EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
            S_OK);
  EXPECT_EQ(std::string(path), Win("share"));
  EXPECT_TRUE(fs::is_directory(data));
  // A folder id other than CSIDL_APPDATA is refused as an invalid argument.
  EXPECT_EQ(SHGetFolderPathA(nullptr, 0x0005, nullptr, 0, path), E_INVALIDARG);
}

// The XDG rule, row by row, run from a current folder of its own that must stay empty: a relative
// XDG_DATA_HOME or HOME is never taken (it would name a folder under wherever the program started), an
// unset, empty or relative HOME is the user database's, and a home that is not there is never made.
TEST_F(WinFilesTest, AppDataFolderFollowsTheXdgRuleAndNeverTheCurrentFolder) {
  const std::string home = (root_ / "home").string();
  fs::create_directories(home);
  // A plain file, used both as a HOME that is no folder and as the parent under which
  // XDG_DATA_HOME cannot be made.
  Touch("file");
  const std::string database = DatabaseHome();
  const std::string gone = (root_ / "gone").string();
  // "made": the folder expected, made by the call; "none": the problem expected instead (a part of it).
  struct Row {
    const char* why;
    const char* dataHome;  // null: unset
    const char* home;      // null: unset
    std::string made;
    std::string none;
    bool fromDatabase;  // the expectation follows the user database's home (checked without making it)
  };
  const std::string share = home + "/.local/share";
  const std::string xdg = (root_ / "xdg/share").string();
  const std::string slashed = home + "/";
  const std::string file = (root_ / "file").string();
  const std::string underFile = file + "/share";
  const Row rows[] = {
      {"XDG_DATA_HOME absolute", xdg.c_str(), home.c_str(), xdg, "", false},
      {"XDG_DATA_HOME relative is ignored", "rel/share", home.c_str(), share, "", false},
      {"XDG_DATA_HOME empty is ignored", "", home.c_str(), share, "", false},
      {"HOME set", nullptr, home.c_str(), share, "", false},
      {"HOME with a trailing slash", nullptr, slashed.c_str(), share, "", false},
      {"HOME not there", nullptr, gone.c_str(), "", "the home folder \"" + gone + "\" does not exist", false},
      {"HOME a file", nullptr, file.c_str(), "", "does not exist", false},
      {"XDG_DATA_HOME cannot be made", underFile.c_str(), home.c_str(), "", "cannot be made", false},
      {"HOME unset", nullptr, nullptr, "", "", true},
      {"HOME empty", nullptr, "", "", "", true},
      {"HOME relative", nullptr, "rel", "", "", true},
  };
  // Every row runs from an empty folder of its own, checked still empty after each row, and the
  // previous current folder is restored at the end.
  const fs::path current = root_ / "current";
  fs::create_directories(current);
  const fs::path before = fs::current_path();
  fs::current_path(current);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    testsupport::ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", row.dataHome);
    environment.Set("HOME", row.home);
    char path[MAX_PATH];
    // The expectation follows the real user's home: if its .local/share is already a folder that
    // is the answer; otherwise no folder and some problem, which must name the database home when
    // that home itself is absent.
    if (row.fromDatabase) {
      // Not made here: that would be the real user's home.
      const platform::win32::UserDataFolder found = platform::win32::FindUserDataFolder(false);
      const std::string expected = database + "/.local/share";
      if (!database.empty() && fs::is_directory(expected)) {
        EXPECT_EQ(found.folder, expected);
      } else {
        EXPECT_EQ(found.folder, "");
        EXPECT_NE(found.problem, "");
        if (!database.empty() && !fs::is_directory(database)) {
          EXPECT_NE(found.problem.find(database), std::string::npos) << found.problem;
        }
      }
    } else if (!row.made.empty()) {
      // The folder is made, returned in Windows form, and FindUserDataFolder(false) then gives the
      // same host path.
      ASSERT_EQ(
          SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
          S_OK);
      EXPECT_EQ(std::string(path), platform::win32::ToWindowsPath(row.made));
      EXPECT_TRUE(fs::is_directory(row.made));
      EXPECT_EQ(platform::win32::FindUserDataFolder(false).folder, row.made);
    } else {
      // On failure the call returns E_FAIL with an empty string in the buffer, and
      // FindUserDataFolder(true) gives the reason; the row's text need only appear somewhere
      // within it.
      EXPECT_EQ(
          SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
          E_FAIL);
      EXPECT_STREQ(path, "");
      const platform::win32::UserDataFolder found = platform::win32::FindUserDataFolder(true);
      EXPECT_EQ(found.folder, "");
      EXPECT_NE(found.problem.find(row.none), std::string::npos) << found.problem;
      EXPECT_FALSE(fs::exists(gone)) << "a home is never made";
    }
    // .local is removed so that the next row expecting home's share has it made afresh.
    fs::remove_all(home + "/.local");
    EXPECT_TRUE(fs::is_empty(current)) << "something was made in the current folder";
  }
  fs::current_path(before);
}

TEST_F(WinFilesTest, DeleteRemovesTreesWithoutFollowingLinks) {
  Touch("keep/precious.txt");
  Touch("profiles/a/b/c.prf");
  fs::create_directory_symlink(root_ / "keep", root_ / "profiles/a/link");
  // pFrom is a list of names, each ended by a null character, and the list ends with the extra
  // null that c_str adds after the last one; "Profiles" differs in case from the folder on disk.
  std::string from = Win("Profiles") + std::string(1, '\0') + Win("missing") + std::string(1, '\0');
  SHFILEOPSTRUCTA op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  // The existing folder is still deleted although the other name failed.
  EXPECT_NE(SHFileOperationA(&op), 0) << "one of the names was missing";
  EXPECT_FALSE(fs::exists(root_ / "profiles"));
  // The link under profiles/a goes as a link; the folder it points at and that folder's file stay.
  EXPECT_TRUE(fs::exists(root_ / "keep/precious.txt"));
  op.wFunc = FO_COPY;
  // A copy with no destination set is expected to fail.
  EXPECT_NE(SHFileOperationA(&op), 0);
}

}  // namespace
