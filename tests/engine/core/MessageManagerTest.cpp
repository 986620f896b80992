/*
 * Tests the engine's log manager, which writes each entry into an HTML page, keeps it as a record,
 * and falls back to stderr for warnings and errors when the page cannot be opened. The fixture
 * pins the time zone to UTC and a stepping clock supplies the times, so the head and footer are
 * fixed text. The page is compared byte for byte against the head, entry and footer constants
 * below. The footer only appears once the log is destroyed, so checks of the finished page come
 * after the log's scope closes. Other tests cover how the log path is resolved, records kept
 * without HTML, platform notes, host-form file names, colour text and writes from two threads.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinSystem.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace CorvantisEngine {
namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes compare exactly as the log wrote them, with no line-ending
// translation.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MessageManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // TZ is set before tzset so the log's local-time formatting reads UTC; TearDown restores the
    // variable first and then calls tzset, so the program's own zone takes effect again.
    utc_.emplace().Set("TZ", "UTC0");
    tzset();
    folder_ = temp_.Root() / "log";
  }
  void TearDown() override {
    utc_.reset();
    tzset();
  }

  // The head reads the epoch, the footer a billion seconds later.
  static MessageManager::Clock SteppingClock() {
    // The counter is shared so every copy of the clock sees the same count: the first call returns
    // 0 (the head's time) and every later call returns 1000000000 (the footer's time).
    auto calls = std::make_shared<int>(0);
    return [calls] { return (*calls)++ == 0 ? std::time_t{0} : std::time_t{1000000000}; };
  }

  // The log's times are read in UTC; the program's own time zone comes back after the test.
  std::optional<testsupport::ScopedEnvironment> utc_;
  testsupport::TempFolder temp_;
  fs::path folder_;
};

// The head's date is in ctime's form, with the day of the month padded to two places.
constexpr const char* kHead =
    "<HTML><HEAD><TITLE>Game Log</TITLE></HEAD><BODY bgcolor=\"#000000\"><FONT color=\"#FFFFFF\">"
    "<FONT color=\"#FFFFFF\">======== </FONT>"
    "<FONT color=\"#00FF00\">Game Log: Thu Jan  1 00:00:00 1970</FONT>"
    "<FONT color=\"#FFFFFF\"> ========<BR><BR></FONT>";
// A message's newline becomes <BR>; warnings are grey and errors red, each wrapped in blank lines
// and ending in "!".
constexpr const char* kEntries =
    "a<BR>b<BR>"
    "<FONT color=\"#7F7F7F\"><BR>Warning: x!<BR><BR></FONT>"
    "<FONT color=\"#FF0000\"><BR>Error: e!<BR><BR></FONT>";
constexpr const char* kFooter =
    "<FONT color=\"#FFFFFF\"><BR>======== </FONT>"
    "<FONT color=\"#00FF00\">Game Log end: Sun Sep  9 01:46:40 2001</FONT>"
    "<FONT color=\"#FFFFFF\"> ========<BR></FONT></FONT></BODY></HTML>";

TEST_F(MessageManagerTest, WritesTheWholeLogByteForByteWithOrWithoutReopening) {
  // The same bytes are expected whether the file stays open or is reopened for each write;
  // remove_all at the end makes the second pass create the folder chain again.
  for (std::uint8_t reopen : {0, 1}) {
    SCOPED_TRACE(reopen ? "reopen after every write" : "file kept open");
    const fs::path file = folder_ / "nested" / "deeper" / "run.html";
    {
      // The folder chain does not exist yet: the log must create it.
      MessageManager log("Game", 1, reopen, (folder_ / "nested" / "deeper").string(), "run", SteppingClock());
      // The head is already on disk right after construction, before any entry.
      EXPECT_EQ(log.GetHostPath(), file.string());
      EXPECT_EQ(ReadFile(file), kHead);
      log.Message("a\nb");
      log.Warning("x");
      log.Error("e");
      // Entries reach the disk while the log is alive (a crash must not lose them).
      EXPECT_EQ(ReadFile(file), std::string(kHead) + kEntries);
    }
    // Only destruction writes the footer.
    EXPECT_EQ(ReadFile(file), std::string(kHead) + kEntries + kFooter);
    fs::remove_all(folder_);
  }
}

TEST_F(MessageManagerTest, AbortLogsInRedAndThrowsTheBareText) {
  const fs::path file = folder_ / "Game.html";
  // An empty log name falls back to the title, hence Game.html.
  MessageManager log("Game", 1, 0, folder_.string(), "", SteppingClock());
  try {
    log.Abort("x");
    FAIL() << "Abort returned";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.GetMessage(), "x");
  }
  // Unlike an error, the abort entry has no blank lines around it; the record keeps the same text
  // ending in a newline.
  EXPECT_EQ(ReadFile(file), std::string(kHead) + "<FONT color=\"#FF0000\">PROGRAM ABORTING: x<BR></FONT>");
  ASSERT_EQ(log.GetRecordCount(), 1);
  EXPECT_EQ(log.GetRecord(0).type, LogRecord::kAbort);
  EXPECT_EQ(log.GetRecord(0).text, "PROGRAM ABORTING: x\n");
}

TEST_F(MessageManagerTest, FatalErrorIsCaughtAsError) {
  // With HTML off and no folder no file is involved; Abort's FatalError must be catchable as
  // Error, and a FileError copied into an Error keeps its message.
  MessageManager log("Game", 0, 0, "", "");
  EXPECT_THROW(log.Abort("stop"), Error);
  FileError fileError("missing.dat");
  Error copy = fileError;
  EXPECT_EQ(copy.GetMessage(), "missing.dat");
}

TEST_F(MessageManagerTest, ResolvesTheLogPath) {
  const std::string exe = platform::ExecutablePath();
  ASSERT_FALSE(exe.empty());
  const std::string exeFolder = fs::path(exe).parent_path().string();
  // The process id keeps the names placed in the executable's folder apart from other runs.
  const std::string unique = "brindlewick_log_" + std::to_string(::getpid());
  const std::string folder = folder_.string();
  struct Case {
    std::string folder;
    std::string logName;
    // Example: folder "x/" with name "run" is named "x/\run.html" by the engine but lands at
    // "x/run.html" on the host.
    std::string path;  // as the engine names it
    std::string host;  // where it lands
    const char* why;
  };
  const Case cases[] = {
      {folder, "", folder + "\\Game.html", folder + "/Game.html", "empty log name falls back to the title"},
      {folder + "/", "run", folder + "/\\run.html", folder + "/run.html", "a doubled separator collapses"},
      {platform::win32::ToWindowsPath(folder) + "\\sub", "run",
       platform::win32::ToWindowsPath(folder) + "\\sub\\run.html", folder + "/sub/run.html",
       "a drive form is absolute"},
      {"", "run_" + unique, exeFolder + "\\run_" + unique + ".html", exeFolder + "/run_" + unique + ".html",
       "empty folder is the executable's"},
      {unique + "\\logs", "run", exeFolder + "\\" + unique + "\\logs\\run.html",
       exeFolder + "/" + unique + "/logs/run.html", "a relative folder lands under the executable's folder"},
      {"\\" + unique + "\\logs", "run", exeFolder + "\\\\" + unique + "\\logs\\run.html",
       exeFolder + "/" + unique + "/logs/run.html", "a leading backslash is not the root of the disk"},
      {"L", "run_" + unique, exeFolder + "\\L\\run_" + unique + ".html",
       exeFolder + "/L/run_" + unique + ".html", "one character is relative"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    {
      MessageManager log("Game", 1, 0, c.folder, c.logName);
      EXPECT_EQ(log.GetPath(), c.path);
      EXPECT_EQ(log.GetHostPath(), c.host);
      EXPECT_TRUE(fs::exists(c.host));
    }
    // Each file is removed once its log has closed, so the next case starts without it.
    fs::remove(c.host);
  }
  fs::remove_all(exeFolder + "/" + unique);
  fs::remove(exeFolder + "/L");  // only if it became empty
}

TEST_F(MessageManagerTest, WithoutHtmlNoFileIsWrittenButRecordsAreKept) {
  {
    // Without HTML the path is the bare log name and there is no host path.
    MessageManager log("Game", 0, 0, folder_.string(), "run");
    EXPECT_EQ(log.GetPath(), "run");
    EXPECT_EQ(log.GetHostPath(), "");
    log.Message("m");
    log.Warning("w");
    log.Error("e");
    // An entry type outside the named kinds is stored as given.
    log.WriteEntry(7, "odd");
    ASSERT_EQ(log.GetRecordCount(), 4);
    EXPECT_EQ(log.GetRecord(0).text, "m\n");
    EXPECT_EQ(log.GetRecord(1).type, LogRecord::kWarning);
    EXPECT_EQ(log.GetRecord(1).text, "\nWarning: w!\n\n");
    EXPECT_EQ(log.GetRecord(2).type, LogRecord::kError);
    EXPECT_EQ(log.GetRecord(3).type, 7u);
    // Out of range reads an empty record instead of running off the list.
    EXPECT_EQ(log.GetRecord(4).text, "");
    // -1 is treated as out of range too, not wrapped around to a valid index.
    EXPECT_EQ(log.GetRecord(-1).text, "");
    log.ClearRecords();
    EXPECT_EQ(log.GetRecordCount(), 0);
  }
  // No folder was created, because the log never touched the disk.
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(MessageManagerTest, AnUnwritableLogSaysSoAndSendsWarningsAndErrorsToStderr) {
  fs::create_directories(folder_);
  // A folder where the file should be: opening fails at construction and at every reopen.
  fs::create_directories(folder_ / "run.html");
  for (std::uint8_t reopen : {0, 1}) {
    SCOPED_TRACE(reopen);
    testing::internal::CaptureStderr();
    {
      MessageManager log("Game", 1, reopen, folder_.string(), "run");
      log.Message("still recorded");
      log.Warning("w");
      log.Error("Failed to save \"x\"");
      EXPECT_EQ(log.GetRecordCount(), 3);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Expected stderr: one notice naming the file, then the warning and the error in plain text;
    // the plain message is recorded but not echoed.
    EXPECT_EQ(err, "Game: the log \"" + (folder_ / "run.html").string() +
                       "\" cannot be written (Is a directory); warnings and errors follow here\n"
                       "Warning: w!\nError: Failed to save \"x\"!\n");
  }
  // A log that can be written keeps stderr quiet.
  testing::internal::CaptureStderr();
  {
    MessageManager log("Game", 1, 0, folder_.string(), "fine");
    log.Error("e");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The platform layer's notes go to the last log made, as warnings; once it is gone they go to stderr.
TEST_F(MessageManagerTest, TheLastLogMadeTakesThePlatformsNotesAsWarnings) {
  // Both logs are alive; notes must go only to the one constructed most recently.
  MessageManager first("Game", 0, 0, "", "first");
  {
    MessageManager last("Game", 0, 0, "", "last");
    platform::Note("X protocol error BadWindow");
    ASSERT_EQ(last.GetRecordCount(), 1);
    EXPECT_EQ(last.GetRecord(0).type, LogRecord::kWarning);
    EXPECT_EQ(last.GetRecord(0).text, "\nWarning: X protocol error BadWindow!\n\n");
    EXPECT_EQ(first.GetRecordCount(), 0);
  }
  testing::internal::CaptureStderr();
  // Once the last log is gone, notes do not fall back to the earlier log but go straight to
  // stderr.
  platform::Note("after the log");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "after the log\n");
  EXPECT_EQ(first.GetRecordCount(), 0);
}

TEST_F(MessageManagerTest, EveryPlaceAnEntryIsShownNamesFilesAsTheHostDoes) {
  // The engine names files in its Windows form; the page, the records, stderr and the thrown text name
  // them as the host does, in the entry's own words.
  const std::string host = (temp_.Root() / "Pellucan Games" / "Brindlewick.ini").string();
  // Entries are written with the engine's Windows form; each output is expected to show the host
  // form instead.
  const std::string engine = platform::win32::ToWindowsPath(host);
  {
    MessageManager log("Game", 1, 0, folder_.string(), "run", SteppingClock());
    log.Error("Failed to save \"" + engine + "\": disk full");
    try {
      log.Abort("Cannot read " + engine);
      FAIL() << "Abort returned";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.GetMessage(), "Cannot read " + host);
    }
    // The executable's folder is a host path; names joined to it are shown in the host's form too.
    log.Message("Failed to open \"" + GetExecutableFolder() + "\\data\\ui\\x.xml\" file");
    ASSERT_EQ(log.GetRecordCount(), 3);
    EXPECT_EQ(log.GetRecord(0).text, "\nError: Failed to save \"" + host + "\": disk full!\n\n");
    EXPECT_EQ(log.GetRecord(1).text, "PROGRAM ABORTING: Cannot read " + host + "\n");
    EXPECT_EQ(log.GetRecord(2).text, "Failed to open \"" + GetExecutableFolder() + "/data/ui/x.xml\" file\n");
  }
  // The page holds the paths as HTML text (the temporary and the build folder may hold &).
  const std::string hostHtml = MessageManager::EscapeHtml(host);
  EXPECT_EQ(ReadFile(folder_ / "run.html"),
            std::string(kHead) + "<FONT color=\"#FF0000\"><BR>Error: Failed to save &quot;" + hostHtml +
                "&quot;: disk full!<BR><BR></FONT><FONT color=\"#FF0000\">PROGRAM ABORTING: Cannot read " +
                hostHtml + "<BR></FONT>Failed to open &quot;" +
                MessageManager::EscapeHtml(GetExecutableFolder()) + "/data/ui/x.xml&quot; file<BR>" +
                kFooter);

  fs::create_directories(folder_ / "blocked.html");
  testing::internal::CaptureStderr();
  {
    MessageManager log("Game", 1, 0, folder_.string(), "blocked");
    log.Warning("\"" + engine + "\" is damaged");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Warning: \"" + host + "\" is damaged!\n"), std::string::npos) << err;
  // No drive-letter form of the path may reach stderr.
  EXPECT_EQ(err.find("Z:\\"), std::string::npos) << err;
}

TEST_F(MessageManagerTest, ColourText) {
  struct Case {
    float r, g, b;
    const char* expected;
  };
  // Channels clamp to 0..1 and are scaled by 255 and truncated: 0.5 gives 127 (7F) and 0.1 gives
  // 25 (19); 2 and -1 clamp to FF and 00.
  const Case cases[] = {
      {1, 1, 1, "#FFFFFF"},
      {0, 0, 0, "#000000"},
      {0, 1, 0, "#00FF00"},
      {1, 0, 0, "#FF0000"},
      {0.5f, 0.5f, 0.5f, "#7F7F7F"},
      {2.0f, -1.0f, 0.1f, "#FF0019"},  // out of range clamps; always two digits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageManager::ColourToHtml(c.r, c.g, c.b), c.expected) << c.r << "," << c.g << "," << c.b;
  }
  struct Rgb {
    float x, y, z;
  };
  // Any type with x, y, z members is accepted as a colour.
  EXPECT_EQ(MessageManager::ColourToHtml(Rgb{0, 0, 1}), "#0000FF");
}

TEST_F(MessageManagerTest, EntriesFromTwoThreadsAreAllKeptWhole) {
  const fs::path file = folder_ / "run.html";
  constexpr int kPerThread = 500;
  {
    MessageManager log("Game", 1, 0, folder_.string(), "run");
    // Each thread writes 500 identical 20-character warnings; the tag shows which thread wrote an
    // entry.
    auto writer = [&log](char tag) {
      for (int i = 0; i < kPerThread; ++i)
        log.Warning(std::string(20, tag));
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    // No record may be lost under concurrent writes.
    EXPECT_EQ(log.GetRecordCount(), 2 * kPerThread);
  }
  const std::string text = ReadFile(file);
  const std::string whole =
      "<FONT color=\"#7F7F7F\"><BR>Warning: " + std::string(20, 'a') + "!<BR><BR></FONT>";
  // Only the 'a' entries are counted: any entry split by interleaved writes would fail to match
  // whole and lower the count below 500.
  std::size_t count = 0;
  for (std::size_t at = text.find(whole); at != std::string::npos; at = text.find(whole, at + 1))
    ++count;
  EXPECT_EQ(count, static_cast<std::size_t>(kPerThread));
}

}  // namespace
}  // namespace CorvantisEngine
