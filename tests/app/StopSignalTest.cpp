// The game in play, ended by a stop signal: it quits as it does from its menu (the settings and the
// log's last line are written) and its exit status names the signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/GameProcess.h"

namespace {

using apptest::Clock;
namespace fs = std::filesystem;

TEST(GameStopTest, AStopSignalInPlayQuitsAsTheMenuDoesAndEndsWithTheSignal) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  apptest::Home home;
  ASSERT_FALSE(home.Path().empty());
  const fs::path user = home.Path() / "data" / "Pellucan Games" / "Brindlewick";
  const apptest::Running game =
      apptest::StartGame(home.Path(), {std::string("DISPLAY=") + display, "SDL_AUDIODRIVER=dummy"});
  ASSERT_GT(game.child, 0);
  // The high scores are written once the window is up and the data is read.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!fs::exists(user / "high_scores.hsf") && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(game.child, SIGTERM);
  const apptest::Outcome outcome = apptest::FinishGame(game, std::chrono::seconds(30));
  ASSERT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 128 + SIGTERM) << outcome.err;
  EXPECT_TRUE(fs::exists(user / "Brindlewick.ini"));
  std::ifstream logFile(user / "Brindlewick.html");
  std::stringstream log;
  log << logFile.rdbuf();
  EXPECT_NE(log.str().find("Log end"), std::string::npos) << "the game was cut off, not quit";
}

// A stop signal early in start-up ends the game at once; its log, whenever there is one by then, is
// whole all the same. The moments: as soon as the log file is there (the engine has just opened it, long
// before the first frame), and at fixed times after the start, from before the log exists to the
// loading of the data.
TEST(GameStopTest, AStopSignalEarlyInStartUpLeavesTheLogWhole) {
  const char* display = std::getenv("DISPLAY");
  ASSERT_NE(display, nullptr);
  struct Row {
    const char* why;
    int afterMilliseconds;  // -1: as soon as the log file exists
  };
  const Row rows[] = {{"as soon as the log exists", -1},
                      {"at once", 0},
                      {"after 50 ms", 50},
                      {"after 150 ms", 150},
                      {"after 250 ms", 250},
                      {"after 400 ms", 400}};
  int logsSeen = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    apptest::Home home;
    ASSERT_FALSE(home.Path().empty());
    const fs::path log = home.Path() / "data" / "Pellucan Games" / "Brindlewick" / "Brindlewick.html";
    const apptest::Running game =
        apptest::StartGame(home.Path(), {std::string("DISPLAY=") + display, "SDL_AUDIODRIVER=dummy"});
    ASSERT_GT(game.child, 0);
    if (row.afterMilliseconds < 0) {
      const auto deadline = Clock::now() + std::chrono::seconds(30);
      while (!fs::exists(log) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(row.afterMilliseconds));
    }
    kill(game.child, SIGTERM);
    const apptest::Outcome outcome = apptest::FinishGame(game, std::chrono::seconds(30));
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, 128 + SIGTERM) << outcome.err;
    if (!fs::exists(log))
      continue;  // ended before it had a log: nothing to close
    ++logsSeen;
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    const std::string bytes = text.str();
    EXPECT_TRUE(bytes.size() >= 7 && bytes.compare(bytes.size() - 7, 7, "</HTML>") == 0)
        << "the log has no end:\n"
        << bytes.substr(bytes.size() > 300 ? bytes.size() - 300 : 0);
    EXPECT_NE(bytes.find("Brindlewick Log end: "), std::string::npos);
  }
  EXPECT_GT(logsSeen, 0) << "no row reached the log";
}

}  // namespace
