// The programs a test of the game starts beside it (an X server, a window manager) and the folders it
// hands them. One that has died is what a failed check of the game blames, with how it ended and what it
// printed; a runtime folder has room for the program's sockets wherever the temporary folder lies.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/app/GameProcess.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;

TEST(HelperProgramTest, AProgramThatDiedIsBlamedWithHowItEndedAndWhatItPrinted) {
  const apptest::Home home;
  ASSERT_FALSE(home.Path().empty());
  const std::string state = "the window is not full screen";
  struct Row {
    const char* why;
    const char* script;  // no core is dumped for the crash
    std::string ended;
  };
  const Row rows[] = {
      {"a crash", "echo the path of the socket is too long; ulimit -c 0; kill -SEGV $$",
       "killed by signal " + std::to_string(SIGSEGV) + " (" + strsignal(SIGSEGV) + ")"},
      {"an exit", "echo cannot open the display; exit 3", "exited with status 3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    const fs::path said = home.Path() / (std::string(row.why) + ".log");
    const apptest::Helper helper({"sh", "-c", row.script}, {}, -1, said.string());
    ASSERT_TRUE(apptest::WaitFor([&] { return !helper.Running(); }, std::chrono::seconds(10)));
    const std::string printed = apptest::ReadText(said);
    ASSERT_FALSE(printed.empty());
    // The X server of a row without a window manager runs on; the missing manager is passed over.
    const apptest::Helper running({"sleep", "30"}, {});
    const std::string blamed = apptest::Blame({&running, nullptr, &helper}, state);
    EXPECT_EQ(blamed.rfind("sh died while the test needed it (" + row.ended + "), saying:\n" + printed, 0),
              0u)
        << blamed;
    EXPECT_NE(blamed.find(state), std::string::npos) << blamed;
    EXPECT_EQ(blamed.find("sleep"), std::string::npos) << blamed;
  }

  // While every program runs, the game's state is what failed.
  const apptest::Helper running({"sleep", "30"}, {});
  EXPECT_EQ(apptest::Blame({&running, nullptr}, state), state);
}

// A socket's path holds at most 107 bytes. Under a temporary folder long enough to leave no room for a
// socket's name, the runtime folder lies in /tmp instead; elsewhere below the temporary folder.
TEST(HelperProgramTest, ARuntimeFolderHasRoomForItsSocketsWhereverTheTemporaryFolderLies) {
  const apptest::Home home;
  ASSERT_FALSE(home.Path().empty());
  // A temporary folder 150 bytes long or more, blanks and letters beyond ASCII among them.
  fs::path longer = home.Path() / "tmp \u00e9 (1)";
  while (longer.string().size() < 150)
    longer /= "w\u00fcck x";
  fs::create_directories(longer);
  constexpr std::size_t kMostInPath = sizeof(sockaddr_un::sun_path) - 1;
  for (const fs::path& temporary : {fs::temp_directory_path(), longer}) {
    SCOPED_TRACE("TMPDIR " + temporary.string());
    const testsupport::ScopedEnvironment variable{{"TMPDIR", temporary.string()}};
    for (const std::size_t room : {std::size_t{10}, std::size_t{29}, std::size_t{60}}) {
      SCOPED_TRACE("a socket's name of " + std::to_string(room) + " bytes");
      fs::path made;
      {
        const apptest::RuntimeFolder folder(room);
        made = folder.Path();
        ASSERT_FALSE(made.empty());
        const bool fits =
            temporary.string().size() + std::strlen("/brindlewick-runtime-XXXXXX") + room <= kMostInPath;
        EXPECT_EQ(made.parent_path(), ((fits ? temporary : fs::path("/tmp")) / "x").parent_path());
        struct stat status {};
        ASSERT_EQ(::stat(made.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0700u) << "the folder is the user's alone";
        // A socket of that name binds there, as the program's would.
        const std::string socketPath = (made / std::string(room - 1, 's')).string();
        ASSERT_LE(socketPath.size(), kMostInPath);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(socket, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0)
            << std::strerror(errno);
        ::close(socket);
      }
      EXPECT_FALSE(fs::exists(made)) << "the folder stays after its object";
    }
  }
}

}  // namespace
