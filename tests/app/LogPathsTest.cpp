// The game names files as the system does wherever people read its log: in the HTML log and, when the
// log cannot be written, on stderr. A save file that cannot be read (a folder in its place) makes the
// game log an error that names it.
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
using apptest::ReadText;
namespace fs = std::filesystem;

// Text as the HTML log writes it: a temporary folder's path may hold & or a quote.
std::string AsHtml(const std::string& text) {
  std::string html;
  for (const char c : text) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

// Starts the game on the display, waits until it has read its save files and stops it; its stderr.
std::string RunUntilStarted(const fs::path& home, const fs::path& user) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr)
    return "no DISPLAY";
  const apptest::Running game =
      apptest::StartGame(home, {std::string("DISPLAY=") + display, "SDL_AUDIODRIVER=dummy"});
  if (game.child <= 0)
    return "the game did not start";
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!fs::exists(user / "profiles.pmf") && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  kill(game.child, SIGTERM);
  const apptest::Outcome outcome = apptest::FinishGame(game, std::chrono::seconds(30));
  EXPECT_TRUE(outcome.ended);
  return outcome.err;
}

TEST(GameLogPathsTest, TheLogAndStderrNameSaveFilesAsTheSystemDoes) {
  apptest::Home home;
  ASSERT_FALSE(home.Path().empty());
  const fs::path user = home.Path() / "data" / "Pellucan Games" / "Brindlewick";
  const std::string scores = (user / "high_scores.hsf").string();
  fs::create_directories(scores);

  RunUntilStarted(home.Path(), user);
  const std::string log = ReadText(user / "Brindlewick.html");
  EXPECT_NE(log.find("Error: &quot;" + AsHtml(scores) + "&quot; cannot be read"), std::string::npos) << log;
  EXPECT_EQ(log.find(":\\"), std::string::npos) << log;

  // A folder where the log should be: the errors go to stderr. The list goes too, so that the second
  // start is waited for as the first was (the list is written just before the scores are read).
  fs::remove(user / "profiles.pmf");
  fs::remove(user / "Brindlewick.html");
  fs::create_directories(user / "Brindlewick.html");
  const std::string err = RunUntilStarted(home.Path(), user);
  EXPECT_NE(err.find("Error: \"" + scores + "\" cannot be read"), std::string::npos) << err;
  EXPECT_EQ(err.find(":\\"), std::string::npos) << err;
}

}  // namespace
