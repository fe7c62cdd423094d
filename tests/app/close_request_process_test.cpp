// The game as a player runs it, in a process of its own, signalled from outside: Ctrl+C
// (SIGINT) closes it through the normal shutdown even while a script's `update` never returns;
// a game stuck where no script budget reaches still ends at the close deadline, with a line;
// a session manager's TERM sent twice is one request, so the settings are still saved; and a
// script looping on library work is stopped, the game goes on to the menu and a TERM closes it;
// a stopped call's message handler does not run, so a TERM during it closes the game promptly.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/private_display.h"
#include "tests/support/temp_folder.h"

namespace {

using ::testing::HasSubstr;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Starts the game in `root` (which holds its GAME folder) with a home of its own there; its
// standard output goes to root/out.txt, or to `outputPipe` when that is given, and its
// standard error to root/err.txt.
pid_t StartGame(const std::filesystem::path& root, int outputPipe = -1) {
  const std::string home = (root / "home").string();
  const std::string out = (root / "out.txt").string();
  const std::string err = (root / "err.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  if (chdir(root.c_str()) != 0) _exit(120);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("KELVARIS_AUDIO_OUTPUT", "loopback", 1);
  // The driver keeps memory until exit; the sanitizer build must not count it as a leak.
  setenv("ASAN_OPTIONS", "allow_user_segv_handler=1:detect_leaks=0", 1);
  const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (outFile < 0 || errFile < 0 || dup2(outputPipe >= 0 ? outputPipe : outFile, 1) < 0 ||
      dup2(errFile, 2) < 0)
    _exit(121);
  execl(KELVARIS_EXECUTABLE, KELVARIS_EXECUTABLE, static_cast<char*>(nullptr));
  _exit(122);
}

// Waits up to `seconds` for the process to end; its wait status, or -1 when it did not end.
int WaitForExit(pid_t child, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

// Puts in `root` a copy of the game's data whose first scene's director, when given, is
// `director`, and settings for a small window.
void CopyGame(const std::filesystem::path& root, const char* director) {
  std::filesystem::copy("GAME", root / "GAME", std::filesystem::copy_options::recursive);
  if (director != nullptr)
    std::ofstream(root / "GAME/Scripts/splash_scene.lua", std::ios::trunc) << director;
  const std::filesystem::path settings = root / "home/data/Corvane/Kelvaris";
  std::filesystem::create_directories(settings);
  std::ofstream(settings / "settings.json")
      << R"({"Fullscreen": false, "WindowedResolution.X": 320, "WindowedResolution.Y": 180})";
}

// Ends a game the test gave up on, and says why with what it printed.
void GiveUp(pid_t game, const std::filesystem::path& root, const std::string& why) {
  kill(game, SIGKILL);
  waitpid(game, nullptr, 0);
  FAIL() << why << "\n" << ReadFile(root / "out.txt") << ReadFile(root / "err.txt");
}

// Waits up to two minutes for the game's standard output (root/out.txt) to hold `text`, or
// for the game to end; returns what the output held last.
std::string WaitForOutput(pid_t game, const std::filesystem::path& root, const std::string& text) {
  std::string output;
  for (int poll = 0; poll < 1200 && output.find(text) == std::string::npos; ++poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    output = ReadFile(root / "out.txt");
    if (waitpid(game, nullptr, WNOHANG) == game) break;
  }
  return output;
}

// Sends one TERM to the running game and checks that it closes through its normal shutdown:
// status 0 and the settings saved again. A game still busy at its own close deadline, five
// seconds after the request, ends there with status 143 and saves nothing.
void TermClosesTheGameAndSavesItsSettings(pid_t game, const std::filesystem::path& root) {
  const std::filesystem::path settings = root / "home/data/Corvane/Kelvaris/settings.json";
  std::filesystem::remove(settings);
  kill(game, SIGTERM);
  const int status = WaitForExit(game, 60);
  if (status == -1) return GiveUp(game, root, "the game did not close after SIGTERM");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                             << ReadFile(root / "err.txt");
  EXPECT_TRUE(std::filesystem::exists(settings)) << "the settings were not saved";
}

TEST(CloseRequestProcessTest, CtrlCEndsAGameWhoseScriptNeverReturns) {
  ASSERT_TRUE(testing_support::UsePrivateDisplay());
  testing_support::TempFolder root;
  // The first scene's director loops for ever in its first update.
  CopyGame(root.path, "return { update = function(dt) while true do end end }\n");

  const pid_t game = StartGame(root.path);
  ASSERT_GT(game, 0);
  // The game is stuck once its first update has begun: wait for the script's first report.
  const std::string output = WaitForOutput(game, root.path, "[**LUA ERROR**]");
  EXPECT_THAT(output, HasSubstr("[**LUA ERROR**]\nIN FILE: "));
  EXPECT_THAT(output, HasSubstr("the script was stopped after 10000000 instructions"));

  kill(game, SIGINT);
  const int status = WaitForExit(game, 60);
  if (status == -1) return GiveUp(game, root.path, "the game did not close after Ctrl+C");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                             << ReadFile(root.path / "err.txt");
}

// The game blocks in a write to its standard output, a pipe nobody reads (a terminal held by
// Ctrl+S does the same): the main loop never comes round to take the request, and no script
// budget can stop a write. The close deadline, counted from the signal, ends it with a line.
TEST(CloseRequestProcessTest, AGameStuckInAnUpdateEndsAtTheCloseDeadlineWithALine) {
  ASSERT_TRUE(testing_support::UsePrivateDisplay());
  // The director prints a long line on every update, until the pipe is full.
  testing_support::TempFolder root;
  CopyGame(root.path, "return { update = function(dt) print(string.rep('x', 4000)) end }\n");
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const pid_t game = StartGame(root.path, output[1]);
  ASSERT_GT(game, 0);
  close(output[1]);
  // Full once what waits in the pipe stops growing for two seconds, well past half its size.
  const int capacity = fcntl(output[0], F_GETPIPE_SZ);
  int pending = 0;
  int steadyPolls = 0;
  for (int poll = 0; poll < 1200 && steadyPolls < 20; ++poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int before = pending;
    ioctl(output[0], FIONREAD, &pending);
    steadyPolls = pending > capacity / 2 && pending == before ? steadyPolls + 1 : 0;
    if (waitpid(game, nullptr, WNOHANG) == game) break;
  }
  if (steadyPolls < 20) return GiveUp(game, root.path, "the game never filled its output");

  kill(game, SIGTERM);
  const int status = WaitForExit(game, 30);
  close(output[0]);
  if (status == -1) return GiveUp(game, root.path, "the game did not end after SIGTERM");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM)
      << "wait status " << status;
  EXPECT_THAT(ReadFile(root.path / "err.txt"),
              HasSubstr("Kelvaris: the game did not close within 5 seconds of the close request; "
                        "it ends now\n"));
}

// TERM, then TERM again a moment later (as a session manager may send them): one request, so
// the game closes through its normal shutdown and saves the settings. Each update of the
// director counts to eight million, within the script budget, so the game is still closing
// when the second TERM comes.
TEST(CloseRequestProcessTest, ASecondTermWithinASecondIsTheSameRequest) {
  ASSERT_TRUE(testing_support::UsePrivateDisplay());
  testing_support::TempFolder root;
  CopyGame(root.path, "return { update = function(dt) for i = 1, 8000000 do end end }\n");
  const pid_t game = StartGame(root.path);
  ASSERT_GT(game, 0);
  // Running once the splash scene has loaded.
  if (WaitForOutput(game, root.path, "splash_scene").find("splash_scene") == std::string::npos)
    return GiveUp(game, root.path, "the game did not start");
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::filesystem::path settings = root.path / "home/data/Corvane/Kelvaris/settings.json";
  std::filesystem::remove(settings);

  kill(game, SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(game, SIGTERM);
  const int status = WaitForExit(game, 60);
  if (status == -1) return GiveUp(game, root.path, "the game did not close");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                             << ReadFile(root.path / "err.txt");
  EXPECT_TRUE(std::filesystem::exists(settings)) << "the settings were not saved";
}

// A director that makes its data over its first updates (each a short call, however busy the
// machine), then loops on library work in one update: each call does its work inside C, a few
// instructions between two checks of the budget, so without charging that work the game froze
// for good and a TERM ended it only at the close deadline. The loop is stopped within its
// update's budget, on its line; the splash still moves on to the menu a second later; and one
// TERM then closes the game through its normal shutdown.
TEST(CloseRequestProcessTest, LibraryWorkInALoopIsStoppedAndTheGameGoesOnAndCloses) {
  ASSERT_TRUE(testing_support::UsePrivateDisplay());
  const struct {
    const char* made;  // true once the data is whole
    const char* make;  // one short piece of it
    const char* loop;
  } loops[] = {
      {"#t >= 1e6", "for i = #t + 1, #t + 1e5 do t[i] = (i * 7919) % 1000003 end",
       "while true do table.sort(t) end"},
      {"#s >= 16 << 20", "s = #s == 0 and string.rep('x', 1 << 20) or s .. s",
       "while true do s:upper() end"},
  };
  for (const auto& row : loops) {
    SCOPED_TRACE(row.loop);
    testing_support::TempFolder root;
    CopyGame(root.path,
             (std::string("local timer = nil\n"
                          "local looped = false\n"
                          "local t, s = {}, ''\n"
                          "return { init = function(id) timer = Utilities.Timer(1) end,\n"
                          "  update = function(dt)\n"
                          "    if looped then\n"
                          "      if timer.Tick(dt) then SendMessage('scene main_menu_scene') end\n"
                          "      return\n"
                          "    end\n"
                          "    if not (") +
              row.made + ") then " + row.make + " return end\n    looped = true\n    " + row.loop +
              " end }\n")
                 .c_str());
    const pid_t game = StartGame(root.path);
    ASSERT_GT(game, 0);
    const std::string output = WaitForOutput(game, root.path, "main_menu_scene.json'");
    if (output.find("main_menu_scene.json'") == std::string::npos)
      return GiveUp(game, root.path, "the game did not reach the menu");
    EXPECT_THAT(output, HasSubstr("\"]:12: the script was stopped after 10000000 instructions "
                                  "in one call"));
    // The TERM comes once the menu is drawn (its text's material loaded): the scene's load goes
    // on for seconds after its push on a busy machine, and the close would wait for it.
    const std::string drawn = "Materials/UIMaterial.json";
    if (WaitForOutput(game, root.path, drawn).find(drawn) == std::string::npos)
      return GiveUp(game, root.path, "the menu was never drawn");
    TermClosesTheGameAndSavesItsSettings(game, root.path);
  }
}

// The start of a director that makes two distinct equal strings of 16 MiB, `a` and `b`, over
// its first 48 updates, doubling one of them in each (a short call, however busy the machine),
// and returns from those; the rest of its update follows, from its third line on.
constexpr const char* kDirectorMakingTwoLongStrings =
    "local a, b, doublings = 'x', 'x', 0\n"
    "return { update = function(dt)\n"
    "  if doublings < 48 then doublings = doublings + 1 "
    "if doublings % 2 == 0 then a = a .. a else b = b .. b end return end\n";

// A director whose update compares two distinct equal strings of 16 MiB in a loop, once it has
// made them over its first updates (each a short call, however busy the machine): each
// instruction takes milliseconds, so the count hook comes seconds apart, and the request, heard
// only there, came too late for the close deadline. The request interrupts the running
// instruction's script at the next one; the last update calls no script, and the game closes
// through its normal shutdown.
TEST(CloseRequestProcessTest, ACloseDuringInstructionsOfMillisecondsClosesTheGame) {
  ASSERT_TRUE(testing_support::UsePrivateDisplay());
  testing_support::TempFolder root;
  CopyGame(root.path, (std::string(kDirectorMakingTwoLongStrings) +
                       "  print('comparing') local same = true\n"
                       "  while same do same = a == b end end }\n")
                          .c_str());
  const pid_t game = StartGame(root.path);
  ASSERT_GT(game, 0);
  if (WaitForOutput(game, root.path, "comparing").find("comparing") == std::string::npos)
    return GiveUp(game, root.path, "the director never began comparing");
  TermClosesTheGameAndSavesItsSettings(game, root.path);
  EXPECT_THAT(ReadFile(root.path / "out.txt"),
              HasSubstr("\"]:5: the script was stopped: the game is closing"));
}

// A director whose update loops inside an xpcall whose message handler then compares the two
// strings of 16 MiB twenty thousand times: tens of seconds of work even on a fast machine, in
// instructions of milliseconds, well within the instruction budget. The loop is stopped within
// the call's budget, and once a call is stopped none of its script runs again, the handler
// included: a TERM a while after the update began (the loop, or the handler it would have led
// to, under way by then however fast or slow the machine) closes the game through its normal
// shutdown, well within its close deadline (a handler left to run would hold the game there).
TEST(CloseRequestProcessTest, AStoppedCallRunsNoMessageHandlerAndATermClosesTheGame) {
  ASSERT_TRUE(testing_support::UsePrivateDisplay());
  testing_support::TempFolder root;
  CopyGame(root.path, (std::string(kDirectorMakingTwoLongStrings) +
                       "  print('calling')\n"
                       "  xpcall(function() while true do end end,\n"
                       "    function(m) for i = 1, 20000 do local _ = (a == b) end end) end }\n")
                          .c_str());
  const pid_t game = StartGame(root.path);
  ASSERT_GT(game, 0);
  if (WaitForOutput(game, root.path, "calling").find("calling") == std::string::npos)
    return GiveUp(game, root.path, "the director never made its call");
  std::this_thread::sleep_for(std::chrono::seconds(2));
  TermClosesTheGameAndSavesItsSettings(game, root.path);
}

}  // namespace
