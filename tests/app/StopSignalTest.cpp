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

}  // namespace
