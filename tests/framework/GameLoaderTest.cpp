// The loader: the error box for each kind of error escaping the start-up or a frame (with the game torn
// down before the box and the error in the log), the message loop's end on "exit", and DestroyGame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/window/Window.h"
#include "framework/GameLoaderBase.h"
#include "platform/win32/WinDialog.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinWindow.h"
#include "tests/framework/TestGame.h"

namespace GameFramework {
namespace {

using frameworktest::Events;
using frameworktest::GameFolder;
using frameworktest::TestGame;

// A game whose frames run a test's action first and count themselves.
class ScriptedGame : public TestGame {
 public:
  // The events pointer is kept so the destructor can still record into the test's Events after the
  // base game has been built.
  ScriptedGame(const GameFolder& folder, Events* events, Options options)
      : TestGame(folder, events, std::move(options)), events_(events) {}
  // Whether the engine window took a character from the queue in the last frame.
  ~ScriptedGame() override {
    // The destructor runs during the loader's teardown, so this record shows whether any character
    // reached the window before the loop ended. The exit test expects none.
    if (GetEngine()->GetWindow()->GetKeyEvent().present != 0)
      events_->Add("key event seen");
  }
  // The count goes up before the action runs, so an action sees frames == 1 on the first frame.
  // Because the action runs first, a throw or abort from it skips TestGame::Frame for that frame.
  void Frame() override {
    ++frames;
    if (action)
      action(*this);
    TestGame::Frame();
  }
  int frames = 0;
  // Left empty when the test passes nullptr, and then the frame only counts itself.
  std::function<void(ScriptedGame&)> action;

 private:
  // Not owned: the Events object must outlive the game, which the tests ensure by declaring it
  // before the loader.
  Events* events_;
};

// The whole run happens inside the constructor: start-up, the loop, teardown and any error box. A
// test can therefore read the counters and the folder's boxes as soon as the object exists.
class TestLoader : public GameLoaderBase {
 public:
  TestLoader(GameFolder& folder, Events& events, TestGame::Options options,
             std::function<void(ScriptedGame&)> firstFrame)
      : GameLoaderBase(nullptr, nullptr, "-test", 1),
        folder_(folder),
        events_(events),
        options_(std::move(options)),
        firstFrame_(std::move(firstFrame)) {
    // Members are initialised before the body, so folder_, events_ and firstFrame_ are ready here.
    // Inside the constructor body the dynamic type is already TestLoader, so Run reaches the
    // CreateGame and DestroyGame overrides below.
    Run();
  }

  // Makes the protected DestroyGame callable from a test, for the second call in the
  // double-destroy test.
  void DestroyAgain() { DestroyGame(); }
  // Counts only the calls that found a game, so a call after teardown, or after a start-up that
  // never stored one, leaves it unchanged.
  int destroyed = 0;
  // Stays 99 if no game was ever destroyed, so the check for 0 boxes cannot pass by accident.
  std::size_t boxesWhenDestroyed = 99;
  // Copied from the game at teardown, because the game no longer exists when the test reads it.
  int frames = 0;

 protected:
  // If the ScriptedGame constructor throws, make_unique throws before `game` is assigned. The
  // loader then holds no game and DestroyGame counts nothing.
  void CreateGame() override {
    auto game = std::make_unique<ScriptedGame>(folder_, &events_, options_);
    game->action = firstFrame_;
    // A typed raw pointer, so DestroyGame can read frames. It is read only while `game` is
    // non-null, because it dangles once the base has deleted the game.
    game_ = game.get();
    this->game = std::move(game);
  }
  // Both snapshots are taken before the base deletes the game. boxesWhenDestroyed thereby shows
  // whether the error box came before or after the teardown.
  void DestroyGame() override {
    if (game != nullptr) {
      ++destroyed;
      frames = game_->frames;
      boxesWhenDestroyed = folder_.Windows().MessageBoxes().size();
    }
    // The base is always called, even with no game, so a second call reaches it too; the test
    // checks that the game is still deleted once.
    GameLoaderBase::DestroyGame();
  }

 private:
  GameFolder& folder_;
  Events& events_;
  TestGame::Options options_;
  std::function<void(ScriptedGame&)> firstFrame_;
  ScriptedGame* game_ = nullptr;
};

// The log is an HTML file under the user folder that the game names after its maker and title.
std::string ReadLog(const GameFolder& folder) {
  return folder.Folder().Read("user/Test Maker/Test Game/Test Game.html");
}

// Each case fails on the first frame in a different way, and each must end with the game gone,
// exactly one box and the cause in the log.
TEST(GameLoaderTest, ErrorsEndInOneBoxAfterTheGameIsTornDown) {
  struct Case {
    const char* name;
    std::function<void(ScriptedGame&)> raise;
    const char* boxText;
  };
  // Only the abort through the message manager shows its own text. Every thrown error, whether an
  // engine Error, a FileError or a standard exception, shows the same generic text.
  const Case cases[] = {
      {"fatal", [](ScriptedGame& game) { game.GetEngine()->GetMessageManager()->Abort("Renderer lost"); },
       "Renderer lost"},
      {"error", [](ScriptedGame&) { throw CorvantisEngine::Error("Device refused"); },
       "Unhandled exception!"},
      {"file", [](ScriptedGame&) { throw CorvantisEngine::FileError("Missing list"); },
       "Unhandled exception!"},
      {"other", [](ScriptedGame&) { throw std::runtime_error("Odd failure"); }, "Unhandled exception!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder folder;
    Events events;
    TestLoader loader(folder, events, {}, c.raise);
    EXPECT_TRUE(loader.HasFailed());
    EXPECT_EQ(loader.GetGame(), nullptr);
    EXPECT_EQ(loader.destroyed, 1);
    // Zero boxes at the moment of teardown means the box was raised only after the game was
    // deleted.
    EXPECT_EQ(loader.boxesWhenDestroyed, 0u) << "the game goes before the box";
    EXPECT_EQ(events.Only("delete game_loading").size(), 1u);
    EXPECT_EQ(events.list.back(), "delete game_data") << "the last thing the game deletes";
    const auto& boxes = folder.Windows().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.boxText);
    EXPECT_EQ(boxes[0].caption, "Fatal Error");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONERROR));
    // No owner, because the game's window is already gone when the box appears.
    EXPECT_EQ(boxes[0].owner, nullptr);
    // What went wrong is in the log, whatever the box says.
    const std::string message = std::string(c.name) == "fatal"   ? "Renderer lost"
                                : std::string(c.name) == "error" ? "Device refused"
                                : std::string(c.name) == "file"  ? "Missing list"
                                                                 : "Odd failure";
    // The log keeps the original message even when the box shows only the generic text.
    EXPECT_NE(ReadLog(folder).find(message), std::string::npos);
  }
}

// The options make game_data fail while the game is being built (the log is expected to say
// "Broken game_data"), so the failure comes from start-up rather than from a frame.
TEST(GameLoaderTest, StartUpErrorShowsTheBoxWithNothingLeftToDestroy) {
  GameFolder folder;
  Events events;
  TestLoader loader(folder, events, {"game_data", {}}, nullptr);
  EXPECT_TRUE(loader.HasFailed());
  // The constructor threw, so the loader never held a game to destroy.
  EXPECT_EQ(loader.destroyed, 0) << "the unfinished game tore itself down";
  // Only the parts built before the failure are deleted, in this order.
  EXPECT_EQ(events.Only("delete"),
            (std::vector<std::string>{"delete profile_manager", "delete level_manager"}));
  const auto& boxes = folder.Windows().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unhandled exception!");
  EXPECT_NE(ReadLog(folder).find("Broken game_data"), std::string::npos);
}

TEST(GameLoaderTest, ExitEndsTheLoopAfterTheMessageThatIssuedIt) {
  GameFolder folder;
  Events events;
  HWND window = nullptr;
  // On the first frame a close request goes into the queue ahead of two characters.
  TestLoader loader(folder, events, {}, [&](ScriptedGame& game) {
    if (game.frames == 1) {
      window = game.GetEngine()->GetWindow()->GetHandle();
      folder.Windows().PushClose(window);
      folder.Windows().PushChars(window, u"ab");
    }
  });
  EXPECT_FALSE(loader.HasFailed());
  EXPECT_TRUE(folder.Windows().MessageBoxes().empty());
  EXPECT_EQ(loader.destroyed, 1);
  // The loop must stop at the close message and run no second frame.
  EXPECT_EQ(loader.frames, 1) << "no frame after the close request";
  // The two characters queued after the close must never be taken; the ScriptedGame destructor
  // would record it if one had been.
  EXPECT_TRUE(events.Only("key event seen").empty()) << "the characters behind the close request stay queued";
}

TEST(GameLoaderTest, DestroyGameTwiceDeletesTheGameOnce) {
  GameFolder folder;
  Events events;
  // Asking the engine to exit on the first frame ends the loop normally, with no error.
  TestLoader loader(folder, events, {}, [](ScriptedGame& game) { game.GetEngine()->RequestExit(); });
  EXPECT_EQ(loader.destroyed, 1);
  // The game is already gone, so this call must not count or delete anything.
  loader.DestroyAgain();
  EXPECT_EQ(loader.destroyed, 1);
  EXPECT_EQ(std::count(events.list.begin(), events.list.end(), "delete game"), 1);
}

// A broken install: the game's data only in its pack, and the pack missing or unreadable. The box and
// the log name the pack and what is wrong with it.
TEST(GameLoaderTest, PackThatCannotBeReadIsNamedInTheBoxAndTheLog) {
  // make receives the folder and the pack's host path, and prepares whatever broken state the case
  // needs.
  struct Case {
    const char* name;
    std::function<void(const GameFolder&, const std::string&)> make;
    const char* reason;
  };
  // Builds a `make` that writes the given bytes as the pack, ignoring the path argument.
  const auto write = [](std::string bytes) {
    return
        [bytes](const GameFolder& folder, const std::string&) { folder.Write("base/data/pack0.pak", bytes); };
  };
  // The cut header is 9 bytes, fewer than the 13 the reader asks for. A pipe exists at the path
  // but is not a regular file.
  const Case cases[] = {
      {"missing", [](const GameFolder&, const std::string&) {}, "was not found"},
      {"empty", write(""), "Failed to read 13 bytes"},
      {"cut inside the header", write(std::string("\x40\0\0\0QXPAK", 9)), "Failed to read 13 bytes"},
      {"another format", write("PK\x03\x04 this is no pack of ours"), "Incorrect pack file format"},
      {"a pipe",
       [](const GameFolder&, const std::string& pack) { ASSERT_EQ(::mkfifo(pack.c_str(), 0600), 0); },
       "Not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolder folder;
    // The data folder is emptied and recreated, so the pack is the only place the game's data
    // could come from.
    std::filesystem::remove_all(folder.Folder().Host("base/data"));
    std::filesystem::create_directories(folder.Folder().Host("base/data"));
    const std::string pack = folder.Folder().Host("base/data/pack0.pak").string();
    c.make(folder, pack);
    Events events;
    TestLoader loader(folder, events, {}, nullptr);
    EXPECT_TRUE(loader.HasFailed());
    const auto& boxes = folder.Windows().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box quotes the pack's full host path.
    EXPECT_NE(boxes[0].text.find("\"" + pack + "\""), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << boxes[0].text;
    EXPECT_NE(ReadLog(folder).find(c.reason), std::string::npos);
  }
}

TEST(GameLoaderTest, SecondCopyOnTheSameUserFolderSaysSoAndLeavesTheFirstAlone) {
  GameFolder folder;
  Events events;
  // The first copy is built directly, without a loader, and stays alive while the second one
  // starts.
  auto first = std::make_unique<TestGame>(folder, &events);
  const std::string log = ReadLog(folder);
  ASSERT_FALSE(log.empty());
  // The first copy holds the user folder itself, so the hold needs nothing written there.
  const std::filesystem::path user = folder.Folder().Host("user/Test Maker/Test Game");
  {
    // Opening the user folder itself and asking for a non-blocking exclusive flock must fail while
    // the first copy runs. That shows the lock is held on the directory.
    const int descriptor = ::open(user.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    EXPECT_NE(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
    ::close(descriptor);
  }
  // No lock file is created in the folder.
  EXPECT_FALSE(std::filesystem::exists(user / "running.lock"));
  {
    // Scoped, so the second loader is gone before the first copy is released.
    TestLoader second(folder, events, {}, nullptr);
    EXPECT_TRUE(second.HasFailed());
    // The refusal comes before any game exists, so nothing is destroyed.
    EXPECT_EQ(second.destroyed, 0);
    const auto& boxes = folder.Windows().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Another copy of Test Game is running on the same user folder (\"" +
                                 user.string() + "\"). Close it first.");
    // The refused copy must not write to the log the first copy is using.
    EXPECT_EQ(ReadLog(folder), log) << "the first copy's log is untouched";
  }
  // The lock goes with the first copy: the next start runs.
  first.reset();
  // Once the first copy is destroyed its lock is released, and a new loader runs to a clean exit.
  TestLoader third(folder, events, {}, [](ScriptedGame& game) { game.GetEngine()->RequestExit(); });
  EXPECT_FALSE(third.HasFailed());
}

}  // namespace
}  // namespace GameFramework
