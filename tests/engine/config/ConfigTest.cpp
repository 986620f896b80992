/*
 * Tests Config, the engine's table of named variables backed by an ini file: parsing single lines,
 * commands, watched and removed variables, load and save, read-only values, failed or withheld
 * saves, where a relative folder points, and ParseMode. Each fixture test builds a Config with
 * Make over a TempFolder. Win gives that folder in the backslash form Config and FileManager take,
 * and Host gives the same place as a local path for std::filesystem checks. The tests count
 * MessageManager records to prove that each failure logs exactly one line. A save writes a
 * temporary file named with the process id, so tests check that this file is gone afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/config/Config.h"
#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FileManager.h"
#include "support/HeldToPermissions.h"
#include "support/TempFolder.h"

namespace CorvantisEngine {
namespace {

// A Config over a fresh folder: the ini is <folder>\cfg\Game.ini, the log keeps records only.
class ConfigTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (temp_, log_, files_), so the folder exists before
  // temp_.Win() is called and log_ exists before files_ takes its address.
  ConfigTest() : log_("Game", 0, 0, "", ""), files_(&log_, temp_.Win(), "") {}

  // The arguments are forceMode, mode, forceFull and full. With the defaults the ini is
  // temp_/cfg/Game.ini, the mode is 1024x768x32 and v_fullscreen starts at 1, as the first test
  // checks.
  std::unique_ptr<Config> Make(bool forceMode = false, const std::string& mode = "1024x768x32",
                               bool forceFull = false, bool full = true) {
    return std::make_unique<Config>(&log_, &files_, temp_.Win("cfg"), "Game", forceMode, mode, forceFull,
                                    full);
  }
  // The whole file's text, line ends included, so comparisons see the \r\n that Save writes.
  std::string Ini() const { return temp_.Read("cfg/Game.ini"); }
  // Saving writes this process's temporary file first.
  static std::string Temporary() { return "cfg/Game.ini." + std::to_string(::getpid()) + ".tmp"; }

  testsupport::TempFolder temp_;
  MessageManager log_;
  FileManager files_;
};

// GetValueText ignores case in the name and prints floats with six decimals. Commands and unknown
// names both give empty text.
TEST_F(ConfigTest, EngineVariablesStartAtTheirDefaults) {
  auto config = Make();
  EXPECT_EQ(config->GetIniPath(), temp_.Win("cfg") + "\\Game.ini");
  EXPECT_EQ(config->v_mode, "1024x768x32");
  EXPECT_EQ(config->v_fullscreen, 1);
  EXPECT_EQ(config->v_vsync, 1);
  EXPECT_FLOAT_EQ(config->v_gamma, 1.0f);
  EXPECT_EQ(config->r_texture_anisotropy, 1);
  EXPECT_EQ(config->GetValueText("v_brightness"), "1.000000");
  EXPECT_EQ(config->GetValueText("V_MODE"), "1024x768x32");
  EXPECT_EQ(config->GetValueText("exit"), "");
  EXPECT_EQ(config->GetValueText("nothing"), "");
  EXPECT_EQ(config->GetString("v_mode"), "1024x768x32") << "GetString is the default text";
  EXPECT_TRUE(config->GetBool("exit")) << "commands start armed";

  // With an empty folder, name and mode, the ini falls back to the engine's own file name in the
  // current place and the mode to 800x600x32; full=false starts windowed.
  Config bare(&log_, &files_, "", "", true, "", false, false);
  EXPECT_EQ(bare.GetIniPath(), "Corvantis Engine.ini");
  EXPECT_EQ(bare.v_mode, "800x600x32");
  EXPECT_EQ(bare.v_fullscreen, 0);
}

// AddVariable's flags are read-only, saved and watched, in that order, as IniRoundTrip and the
// read-only test bear out.
TEST_F(ConfigTest, ExecuteLineResults) {
  auto config = Make();
  std::int32_t level = 0;
  std::string text;
  config->AddVariable("g_level", ConfigVariable::kInteger, false, true, &level, "3", false);
  config->AddVariable("g_locked", ConfigVariable::kText, true, true, &text, "fixed", false);
  struct Row {
    const char* line;
    std::int32_t result;
    const char* name;
    const char* why;
  };
  // In the C++ text "\\\\" is two backslashes, the ini's comment mark. A doubled space is erased
  // rather than collapsed, so "v_mode  800x600x32" becomes the single unknown name
  // "v_mode800x600x32".
  const Row rows[] = {
      {"  \\\\V_VSYNC 0  ", Config::kLineDone, "v_vsync", "leading backslashes, outer blanks and case"},
      {"v_vsync", Config::kLineNoValue, "v_vsync", "no value"},
      {"v_vsync   \\\\ note", Config::kLineNoValue, "v_vsync", "only a comment"},
      {"exit whatever follows", Config::kLineDone, "exit", "a command ignores its value"},
      {"v_mode 1280x1024x32 \\\\ comment", Config::kLineDone, "v_mode", "comment cut"},
      {"v_mode  800x600x32", Config::kLineUnknown, "v_mode800x600x32", "a doubled space joins"},
      {"g_locked other", Config::kLineReadOnly, "g_locked", "read-only"},
      {"nothing 1", Config::kLineUnknown, "nothing", "unknown"},
      {"   ", Config::kLineEmpty, "", "blank"},
      {"\\\\", Config::kLineEmpty, "", "only backslashes"},
      {"\\ g_level 7", Config::kLineDone, "g_level", "blank after backslash before the name"},
  };
  for (const Row& row : rows) {
    // Preset to "stale" so each row proves ExecuteLine overwrites the name, even with "" for blank
    // lines.
    std::string name = "stale";
    EXPECT_EQ(config->ExecuteLine(row.line, &name), row.result) << row.why;
    EXPECT_EQ(name, row.name) << row.why;
  }
  // The "no value" rows leave v_vsync alone, so the first row's 0 is still in place. v_mode holds
  // the comment-cut row's value.
  EXPECT_EQ(config->v_vsync, 0);
  EXPECT_EQ(config->v_mode, "1280x1024x32");
  EXPECT_FALSE(config->GetBool("exit"));
  EXPECT_EQ(text, "fixed");
  EXPECT_EQ(level, 7) << "the value is taken right after the parsed name";
  // A null name pointer is accepted.
  EXPECT_EQ(config->ExecuteLine("g_level", nullptr), Config::kLineNoValue);
}

// SetBool matches the name as given, while GetBool lower-cases it first. A name that was never
// registered reads false.
TEST_F(ConfigTest, CommandsAreIssuedAndReArmedByExactName) {
  auto config = Make();
  config->SetBool("EXIT", false);
  EXPECT_TRUE(config->GetBool("exit")) << "SetBool does not lower-case";
  config->SetBool("exit", false);
  EXPECT_FALSE(config->GetBool("EXIT")) << "GetBool does";
  config->SetBool("exit", true);
  EXPECT_TRUE(config->GetBool("exit"));
  config->SetBool("unknown", false);
  EXPECT_FALSE(config->GetBool("unknown"));
}

// g_locked is read-only and not saved. The reset is checked only after Update. Read-only storage
// keeps the "b" written into it directly.
TEST_F(ConfigTest, ResetConfigRestoresDefaultsButNotReadOnly) {
  auto config = Make();
  std::string locked;
  config->AddVariable("g_locked", ConfigVariable::kText, true, false, &locked, "a", false);
  locked = "b";
  config->v_gamma = 1.7f;
  config->SetBool("exit", false);
  config->ExecuteLine("reset_config", nullptr);
  config->Update();
  EXPECT_TRUE(config->GetBool("reset_config")) << "re-armed by Update";
  EXPECT_FLOAT_EQ(config->v_gamma, 1.0f);
  EXPECT_TRUE(config->GetBool("exit")) << "a reset re-arms commands";
  EXPECT_EQ(locked, "b");
}

// The last AddVariable argument turns on change tracking. Float changes are compared with a
// tolerance: 0.50005 against 0.5 differs by 0.00005 and is not reported, while 0.6 is.
TEST_F(ConfigTest, WatchedVariablesReportChangesUntilCleared) {
  auto config = Make();
  float volume = 0;
  std::string name;
  config->AddVariable("g_volume", ConfigVariable::kFloat, false, true, &volume, "0.5", true);
  config->AddVariable("g_name", ConfigVariable::kText, false, true, &name, "x", true);
  EXPECT_TRUE(config->IsChanged("g_volume")) << "starts equal to the watch flag";
  config->Update();
  // Clearing and then running Update with nothing changed must leave the flag down.
  config->ClearChangedFlags();
  config->Update();
  EXPECT_FALSE(config->IsChanged("g_volume"));
  volume = 0.50005f;
  config->Update();
  EXPECT_FALSE(config->IsChanged("G_VOLUME")) << "within the tolerance";
  volume = 0.6f;
  name = "y";
  config->Update();
  EXPECT_TRUE(config->IsChanged("g_volume"));
  EXPECT_TRUE(config->IsChanged("g_name"));
  EXPECT_FALSE(config->IsChanged("v_mode")) << "not watched";
  EXPECT_TRUE(config->IsReadOnly("g_name")) << "the framework's name for IsChanged";
  config->ClearChangedFlags();
  EXPECT_FALSE(config->IsChanged("g_name"));
}

// RemoveVariable lower-cases its name too. The variable stops answering lines and listings but
// keeps its value text for a later registration.
TEST_F(ConfigTest, RemovedVariablesHideAndComeBackWithTheirValue) {
  auto config = Make();
  std::int32_t first = 0;
  config->AddVariable("g_n", ConfigVariable::kInteger, false, true, &first, "1", false);
  config->ExecuteLine("g_n 42", nullptr);
  config->RemoveVariable("G_N");
  EXPECT_EQ(config->GetValueText("g_n"), "42") << "kept text";
  EXPECT_EQ(config->ExecuteLine("g_n 5", nullptr), Config::kLineUnknown);
  std::vector<std::string> names;
  config->GetVariableNames(names);
  EXPECT_EQ(std::count(names.begin(), names.end(), "g_n"), 0);
  std::int32_t second = 0;
  // A fresh registration takes the kept text 42 instead of its default 9 and writes it into the
  // new storage.
  config->AddVariable("g_n", ConfigVariable::kInteger, false, true, &second, "9", false);
  EXPECT_EQ(second, 42);
  EXPECT_EQ(first, 42) << "the old storage is left alone";
}

// Save writes only variables marked as saved. Here that excludes G_Unsaved, the command g_cmd and
// g_secret, a read-only variable the file never gave.
TEST_F(ConfigTest, IniRoundTrip) {
  {
    auto config = Make();
    float half = 0;
    std::int32_t secret = 5;
    std::uint8_t flag = 0;
    config->AddVariable("g_half", ConfigVariable::kFloat, false, true, &half, "0.5", false);
    config->AddVariable("g_secret", ConfigVariable::kInteger, true, true, &secret, "5", false);
    config->AddVariable("G_Unsaved", ConfigVariable::kBool, false, false, &flag, "1", false);
    config->AddVariable("g_cmd", ConfigVariable::kCommand, false, true, nullptr, "", false);
    config->ExecuteLine("v_mode 640x480x16", nullptr);
    config->Save();
  }
  // One "name value\r\n" line per variable, sorted by name, with floats to six decimals. The
  // built-in commands such as exit are absent.
  const std::string expected =
      "c_invert_mouse 0\r\n"
      "g_half 0.500000\r\n"
      "r_show_faces_edges 0\r\n"
      "r_show_faces_normals 0\r\n"
      "r_show_mip_maps 0\r\n"
      "r_show_octree_nodes 0\r\n"
      "r_texture_anisotropy 1\r\n"
      "r_use_mip_mapping 1\r\n"
      "sc_take_screenshot_format 0\r\n"
      "v_brightness 1.000000\r\n"
      "v_contrast 1.000000\r\n"
      "v_fullscreen 1\r\n"
      "v_gamma 1.000000\r\n"
      "v_mode 640x480x16\r\n"
      "v_vsync 1\r\n";
  EXPECT_EQ(Ini(), expected);
  // A successful save leaves no temporary file behind.
  EXPECT_FALSE(std::filesystem::exists(temp_.Host(Temporary())));

  // Lines for variables that do not exist yet wait for their registration.
  auto config = Make();
  // Lines for names not yet registered are kept: g_half, added later, takes the file's 0.5 over
  // its 0.25 default, while g_other, with no line, keeps 0.25.
  config->Load();
  EXPECT_EQ(config->v_mode, "640x480x16");
  float half = 0;
  config->AddVariable("g_half", ConfigVariable::kFloat, false, true, &half, "0.25", false);
  EXPECT_FLOAT_EQ(half, 0.5f);
  float other = 0;
  config->AddVariable("g_other", ConfigVariable::kFloat, false, true, &other, "0.25", false);
  EXPECT_FLOAT_EQ(other, 0.25f);
}

// Read-only variables are set by the ini file alone, before or after their registration; the console's
// lines are refused, and a save writes back what the file gave, even when the field was changed since, the
// variable removed or reset, and nothing when the file gave nothing.
TEST_F(ConfigTest, ReadOnlyVariablesTakeTheirValueFromTheIniFileAlone) {
  // "g_late  7" has a doubled space, so it reads as the unknown name "g_late7". Only "g_late 5"
  // reaches g_late.
  temp_.Write("cfg/Game.ini", "g_early 2\r\ng_late  7\r\ng_late 5\r\n");
  auto config = Make();
  std::int32_t early = 0;
  std::int32_t late = 0;
  std::int32_t unset = 0;
  config->AddVariable("g_early", ConfigVariable::kInteger, true, true, &early, "1", false);
  config->Load();
  config->AddVariable("g_late", ConfigVariable::kInteger, true, true, &late, "1", false);
  config->AddVariable("g_unset", ConfigVariable::kInteger, true, true, &unset, "4", false);
  EXPECT_EQ(early, 2) << "registered before the file was read";
  EXPECT_EQ(late, 5) << "registered after: the file's last line for it";
  EXPECT_EQ(unset, 4);

  EXPECT_EQ(config->ExecuteLine("g_early 9", nullptr), Config::kLineReadOnly);
  EXPECT_EQ(config->ExecuteLine("g_unset 9", nullptr), Config::kLineReadOnly);
  EXPECT_EQ(early, 2);
  EXPECT_EQ(unset, 4);
  config->ExecuteLine("reset_config", nullptr);
  config->Update();
  EXPECT_EQ(early, 2) << "a reset leaves it alone";

  // The field is changed directly, yet the save below must still write the file's 2.
  early = 3;
  config->RemoveVariable("g_late");
  config->Save();
  const std::string ini = Ini();
  EXPECT_NE(ini.find("g_early 2\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("g_late 5\r\n"), std::string::npos) << "removed, still the file's value";
  EXPECT_EQ(ini.find("g_unset"), std::string::npos);

  // A file read again without the line gives the default back.
  temp_.Write("cfg/Game.ini", "v_vsync 0\r\n");
  // Load first puts variables back to their defaults, so early returns to 1 when the new file
  // omits g_early. The missing-file case below shows the same reset.
  config->Load();
  EXPECT_EQ(early, 1);
  config->Save();
  EXPECT_EQ(Ini().find("g_early"), std::string::npos);
}

TEST_F(ConfigTest, LoadToleratesHandWrittenFilesAndForcedModes) {
  // The file mixes LF, a lone CR and CR LF line ends, a "//" that is not the ini's comment mark, a
  // variable registered only later, and an unknown line.
  temp_.Write("cfg/Game.ini",
              "v_mode 1280x1024x32 // set by hand\n"
              "\n"
              "v_fullscreen 0\r"
              "g_later 12\r\n"
              "garbage line\r\n");
  // A forced mode overrides the file's v_mode. Fullscreen is not forced, so the file's
  // v_fullscreen 0 stands.
  auto config = Make(/*forceMode=*/true, "1024x768x32", /*forceFull=*/false, true);
  config->Load();
  EXPECT_EQ(config->v_mode, "1024x768x32") << "forced back to the default";
  EXPECT_EQ(config->v_fullscreen, 0) << "a lone CR ends a line";
  std::int32_t later = 0;
  config->AddVariable("g_later", ConfigVariable::kInteger, false, true, &later, "1", false);
  EXPECT_EQ(later, 12);

  // The folder "none" is never created, so Load finds no file.
  auto missing = std::make_unique<Config>(&log_, &files_, temp_.Win("none"), "Game", false, "", false, false);
  missing->v_vsync = 0;
  missing->Load();
  EXPECT_EQ(missing->v_vsync, 1) << "no file: defaults";
}

// A failed write is logged, keeps the old file and is handed to the owner once, with the error's text;
// a write that succeeds has nothing to hand out.
TEST_F(ConfigTest, FailedSaveIsLoggedKeepsTheOldFileAndIsHandedOutOnce) {
  temp_.Write("cfg/Game.ini", "v_vsync 0\r\n");
  auto config = Make();
  std::string failure;
  // A clean save returns true and leaves no failure to take.
  EXPECT_TRUE(config->Save());
  EXPECT_FALSE(config->TakeSaveFailure(failure));
  const std::string written = Ini();
  // Each row puts an obstacle at the temporary file's path. One is a folder, so opening fails with
  // EISDIR. The other is a symlink to /dev/full, where writes fail with ENOSPC.
  const struct {
    const char* what;
    std::function<void()> block;
    int systemError;  // handed out with the text: why, in the system's terms
  } rows[] = {
      {"a folder in the temporary file's place",
       [this] { std::filesystem::create_directories(temp_.Host(Temporary())); }, EISDIR},
      {"a full disk", [this] { std::filesystem::create_symlink("/dev/full", temp_.Host(Temporary())); },
       ENOSPC},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.block();
    const int before = log_.GetRecordCount();
    // Flipping v_vsync gives each save new content, so an unchanged Ini() proves the old file
    // survived the failed write.
    config->v_vsync = config->v_vsync == 0 ? 1 : 0;
    EXPECT_FALSE(config->Save());
    EXPECT_EQ(Ini(), written);
    ASSERT_EQ(log_.GetRecordCount(), before + 1);
    EXPECT_EQ(log_.GetRecord(before).type, LogRecord::kError);
    int systemError = 0;
    ASSERT_TRUE(config->TakeSaveFailure(failure, &systemError));
    EXPECT_EQ(systemError, row.systemError);
    // The temporary file is named (the folder part in whichever form the log shows paths).
    EXPECT_NE(failure.find(Temporary().substr(4)), std::string::npos) << failure;
    // substr(4) drops "cfg/", so only "Game.ini.<pid>.tmp" has to appear.
    EXPECT_NE(log_.GetRecord(before).text.find(Temporary().substr(4)), std::string::npos);
    EXPECT_FALSE(config->TakeSaveFailure(failure)) << "handed out once";
    // Clears the obstacle so the next row, and the final save, start from a free path.
    std::filesystem::remove(temp_.Host(Temporary()));
  }
  config->v_vsync = 0;
  EXPECT_TRUE(config->Save());
  EXPECT_FALSE(config->TakeSaveFailure(failure));
}

// An ini left as it is (here a folder in its place) is written never, and that is no failed write.
TEST_F(ConfigTest, AnIniLeftAsItIsIsNoFailedWrite) {
  // A folder where the ini should be makes Load keep it. Save then returns false without recording
  // a failure, and the folder is untouched.
  std::filesystem::create_directories(temp_.Host("cfg/Game.ini"));
  auto config = Make();
  config->Load();
  ASSERT_TRUE(config->IsIniKept());
  EXPECT_FALSE(config->Save());
  std::string failure;
  EXPECT_FALSE(config->TakeSaveFailure(failure));
  EXPECT_TRUE(std::filesystem::is_directory(temp_.Host("cfg/Game.ini")));
}

// The player's settings in a file the game cannot read (no permission, another user's file, a folder
// that cannot be searched) play on defaults and are never replaced; a missing file is still written.
struct UnreadableIni {
  // Gives the instantiated test's name suffix and its printed form.
  const char* what;
  // Made with root's powers before the test goes on (a file of another user): root only.
  bool theirs;
  // Closes the ini for the test's user; the bits come back when the result goes.
  std::function<std::unique_ptr<testsupport::ScopedPermissions>(const std::filesystem::path& ini)> block;
};
// GoogleTest calls this to print the parameter in failure messages, instead of dumping the
// struct's bytes.
void PrintTo(const UnreadableIni& row, std::ostream* out) {
  *out << row.what;
}
class ConfigPermissionsTest : public ConfigTest, public ::testing::WithParamInterface<UnreadableIni> {};

TEST_P(ConfigPermissionsTest, AnIniThatCannotBeReadIsNeverWrittenOver) {
  const std::string settings = "r_texture_anisotropy 4\r\nv_fullscreen 0\r\nv_mode 800x600x32\r\n";
  const std::filesystem::path ini = temp_.Host("cfg/Game.ini");
  const auto theirs = [&] {
    temp_.Write("cfg/Game.ini", settings);
    // 65534 is used as an owner id other than the test's own user. Owner-only read and write then
    // keeps the test's user out once the helper drops root.
    ASSERT_EQ(::chown(ini.c_str(), 65534, 65534), 0);
    std::filesystem::permissions(ini,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  };
  // When the helper reports true, the case cannot or need not run here, and the body ends.
  if (GetParam().theirs ? testsupport::RanHeldToPermissions("another user's file", theirs)
                        : testsupport::RanHeldToPermissions())
    return;
  if (!GetParam().theirs)
    temp_.Write("cfg/Game.ini", settings);
  // Inode, size and modification time are compared afterwards. Replacing the file through a
  // temporary and a rename would give a new inode.
  struct stat before {};
  ASSERT_EQ(::stat(ini.c_str(), &before), 0);
  auto config = Make();
  const int records = log_.GetRecordCount();
  {
    // Held for this scope only. Both saves run while the file is unreadable, so the single log
    // line below proves the reason is logged once.
    const auto blocked = GetParam().block ? GetParam().block(ini) : nullptr;
    config->Load();
    EXPECT_EQ(config->v_fullscreen, 1) << "the defaults are played";
    EXPECT_EQ(config->r_texture_anisotropy, 1);
    EXPECT_TRUE(config->IsIniKept());
    config->v_vsync = 0;
    config->Save();
    config->Save();
  }
  struct stat after {};
  ASSERT_EQ(::stat(ini.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  if (!GetParam().theirs) {
    EXPECT_EQ(Ini(), settings);
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.Host(Temporary())));
  ASSERT_EQ(log_.GetRecordCount(), records + 1) << "one line says why, however often it is saved";
  EXPECT_EQ(log_.GetRecord(records).type, LogRecord::kError);
  EXPECT_NE(log_.GetRecord(records).text.find("Game.ini\" cannot be read ("), std::string::npos);
  EXPECT_NE(log_.GetRecord(records).text.find("it is left as it is and the settings are not saved"),
            std::string::npos);
  if (GetParam().theirs)
    return;  // it stays theirs
  // Readable again: the next start reads it and saves as before.
  config->Load();
  EXPECT_FALSE(config->IsIniKept());
  EXPECT_EQ(config->v_fullscreen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConfigPermissionsTest,
    ::testing::Values(UnreadableIni{"NoReadPermission", false,
                                    [](const std::filesystem::path& ini) {
                                      return std::make_unique<testsupport::ScopedPermissions>(
                                          ini, std::filesystem::perms::none);
                                    }},
                      UnreadableIni{"AnotherUsersFile", true, nullptr},
                      UnreadableIni{"AFolderThatCannotBeSearched", false,
                                    [](const std::filesystem::path& ini) {
                                      // Owner write without execute takes away search permission
                                      // on cfg, so Game.ini inside cannot be reached even though
                                      // its own bits allow it.
                                      return std::make_unique<testsupport::ScopedPermissions>(
                                          ini.parent_path(), std::filesystem::perms::owner_write);
                                    }}),
    [](const ::testing::TestParamInfo<UnreadableIni>& row) { return std::string(row.param.what); });

TEST_F(ConfigTest, AMissingIniIsWritten) {
  // The folder stays, only the file goes. Load must then treat the settings as nobody's and allow
  // the save.
  std::filesystem::remove(temp_.Host("cfg/Game.ini"));
  auto fresh = Make();
  fresh->Load();
  EXPECT_FALSE(fresh->IsIniKept()) << "a missing file is no one's settings";
  fresh->v_vsync = 0;
  fresh->Save();
  EXPECT_NE(Ini().find("v_vsync 0\r\n"), std::string::npos);
}

// A relative data folder lies beside the executable, wherever the current folder is: the finished ini
// must replace the old one there too.
TEST(ConfigSave, RelativeBaseFolderLiesBesideTheExecutable) {
  testsupport::TempFolder elsewhere;
  const std::string relative = "brindlewick-config-" + std::to_string(::getpid());
  const std::filesystem::path beside = std::filesystem::path(GetExecutableFolder()) / relative;
  const std::filesystem::path current = std::filesystem::current_path();
  // Moving the current folder away from the executable's folder shows whether the relative data
  // folder is resolved against the executable or against the current folder.
  std::filesystem::current_path(elsewhere.Root());
  {
    MessageManager log("Game", 0, 0, "", "");
    FileManager files(&log, relative, "");
    Config config(&log, &files, "", "Game", false, "", false, false);
    config.v_vsync = 0;
    const int before = log.GetRecordCount();
    config.Save();
    EXPECT_EQ(log.GetRecordCount(), before) << "no error";
  }
  // Restored before reading, so the rest of the test binary runs in the original folder.
  std::filesystem::current_path(current);
  std::ifstream in(beside / "Game.ini", std::ios::binary);
  const std::string ini{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The folder beside the executable is removed before the check, so a failure leaves nothing
  // behind.
  std::filesystem::remove_all(beside);
  EXPECT_NE(ini.find("v_vsync 0\r\n"), std::string::npos);
}

TEST(ConfigParseMode, Table) {
  struct Row {
    const char* text;
    std::uint32_t width, height, bits;
  };
  // "X" is accepted as a separator and blanks are skipped. Text with only two fields, or empty
  // text, yields 640x480x16 for all three outputs. "axbxc" yields zeros, and a trailing "x" with
  // no digits gives 0 bits.
  const Row rows[] = {
      {"800x600x32", 800, 600, 32},
      {"1280X1024x32", 1280, 1024, 32},
      {"1024x768", 640, 480, 16},
      {"", 640, 480, 16},
      {"axbxc", 0, 0, 0},
      {"1024x768x", 1024, 768, 0},
      {" 640 x 480 x 8", 640, 480, 8},
  };
  for (const Row& row : rows) {
    // Preset to 1 so each row proves that all three outputs are written.
    std::uint32_t w = 1, h = 1, b = 1;
    Config::ParseMode(row.text, &w, &h, &b);
    EXPECT_EQ(w, row.width) << row.text;
    EXPECT_EQ(h, row.height) << row.text;
    EXPECT_EQ(b, row.bits) << row.text;
  }
  std::uint32_t h = 0;
  // Null outputs are skipped, and the height is still written.
  Config::ParseMode("320x200x8", nullptr, &h, nullptr);
  EXPECT_EQ(h, 200u);
}

}  // namespace
}  // namespace CorvantisEngine
