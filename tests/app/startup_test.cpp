/*
 * Tests the game's start-up path: where the user folders go and how they are created, the lock
 * that refuses a second game on the same data folder, and a full engine start, loop and stop. Each
 * test first points the home at a temporary folder, so folders, locks and saved settings land
 * inside it. The calls follow a fixed order: CreateUserFolders, then locking or StartEngine, then
 * RunMainLoop, then StopEngine, after which no engine or renderer instance is left.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/user_folders.h"
#include "os/folder_lock.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

TEST(Startup, FirstStartCreatesTheUserFoldersAndLaterStartsKeepThem) {
  TempFolder home;
  ScopedEnvironment homeVariable("HOME", home.path.string());
  ScopedEnvironment dataHome("XDG_DATA_HOME", (home.path / "data").string());
  ScopedEnvironment configHome("XDG_CONFIG_HOME", std::nullopt);

  // The save data folder is built under XDG_DATA_HOME, while the documents folder is built under
  // HOME.
  EXPECT_EQ(GetSaveDataFolder(), (home.path / "data/Corvane/Kelvaris").string());
  EXPECT_EQ(GetDocumentsFolder(), (home.path / "Documents/Corvane/Kelvaris").string());

  CreateUserFolders();
  EXPECT_TRUE(std::filesystem::is_directory(home.path / "data/Corvane/Kelvaris"));
  EXPECT_TRUE(std::filesystem::is_directory(home.path / "data/Corvane/Kelvaris/CrashLogs"));
  EXPECT_TRUE(std::filesystem::is_directory(home.path / "Documents/Corvane/Kelvaris"));

  // A file written between the two calls shows that a later start keeps what the folders already
  // hold.
  std::ofstream(home.path / "data/Corvane/Kelvaris/settings.json") << "{}";
  CreateUserFolders();
  EXPECT_TRUE(std::filesystem::exists(home.path / "data/Corvane/Kelvaris/settings.json"));
}

TEST(Startup, FolderThatCannotBeCreatedIsAnError) {
  TempFolder home;
  std::ofstream(home.path / "file") << "not a folder";
  ScopedEnvironment homeVariable("HOME", home.path.string());
  // XDG_DATA_HOME names a regular file, so no folder can be made below it; start-up must throw
  // rather than carry on.
  ScopedEnvironment dataHome("XDG_DATA_HOME", (home.path / "file").string());
  EXPECT_THROW(CreateUserFolders(), std::filesystem::filesystem_error);
}

TEST(Startup, ASecondGameOnTheSameDataFolderIsRefusedWhileTheFirstRuns) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  // The first lock stays held while the second attempt is made, and the refusal message must name
  // the data folder.
  auto first = LockSaveDataFolder();
  ASSERT_EQ(first->State(), os::FolderLockState::kHeld) << first->Problem();
  try {
    LockSaveDataFolder();
    ADD_FAILURE() << "a second game on the same data folder started";
  } catch (const std::runtime_error& refused) {
    EXPECT_NE(std::string(refused.what())
                  .find("another Kelvaris is running with the data folder " + GetSaveDataFolder()),
              std::string::npos)
        << refused.what();
  }
  // Releasing the first lock lets a new one be held on the same folder.
  first.reset();
  EXPECT_EQ(LockSaveDataFolder()->State(), os::FolderLockState::kHeld);
}

TEST(Startup, ADataFolderThatCannotBeLockedStillStartsAndSaysSo) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  const std::string lockPath = GetSaveDataFolder() + "/" + kSaveDataLockFileName;
  // A FIFO at the lock file's path cannot be locked; the result is kUnsupported with a line on
  // stderr, not a thrown error.
  ASSERT_EQ(::mkfifo(lockPath.c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  const auto lock = LockSaveDataFolder();
  const std::string line = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lock->State(), os::FolderLockState::kUnsupported);
  EXPECT_NE(line.find("the data folder " + GetSaveDataFolder() + " cannot be locked"),
            std::string::npos)
      << line;
}

}  // namespace

#include <csignal>

#include "app/system_registration.h"
#include "engine/decs.h"
#include "engine/messaging_manager.h"
#include "os/close_request.h"
#include "render/renderer.h"

namespace {

TEST(Startup, GameRunsItsLoopUntilDecsExitAndTearsEverythingDown) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  testing::internal::CaptureStdout();
  StartEngine();
  const std::string startOutput = testing::internal::GetCapturedStdout();
  EXPECT_NE(startOutput.find("SystemManager : 'class SettingsSystem' registered\n"),
            std::string::npos);
  EXPECT_NE(startOutput.find("SystemManager : 'class WeatherSystem' registered\n"),
            std::string::npos);
  // Start-up loads the splash scene.
  EXPECT_NE(
      startOutput.find("SceneSystem : Pushed scene from path './GAME/Scenes/splash_scene.json'\n"),
      std::string::npos);

  // Queued before the loop starts, so RunMainLoop finds it and returns instead of running forever.
  DECS::Instance().GetManager<MessagingManager>()->QueueFormatted("decs_exit", 4);
  RunMainLoop();
  EXPECT_TRUE(DECS::Instance().quit);
  StopEngine();
  EXPECT_FALSE(DECS::HasInstance());
  EXPECT_FALSE(Renderer::HasInstance());
  // Shutdown saved the settings into the player's folder.
  EXPECT_TRUE(
      std::filesystem::exists(home.folder.path / ".local/share/Corvane/Kelvaris/settings.json"));
}

// A termination signal closes the game as the window's close button does: the loop ends, the
// settings are saved, and everything of the engine and its window goes, so that a second game
// can be built in the same process.
TEST(Startup, TerminationSignalClosesTheGameAndAnotherGameCanStartAfterIt) {
  // A second round in the same process shows that the first one tore down everything a new game
  // needs.
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    testing_support::ScopedTempHome home;
    CreateUserFolders();
    testing::internal::CaptureStdout();
    StartEngine();
    os::InstallCloseRequestHandlers();
    ASSERT_NE(GameRenderContext(), nullptr);

    // Raised before the loop, so the installed handler has already taken the close request when
    // RunMainLoop first checks.
    std::raise(SIGTERM);
    RunMainLoop();
    EXPECT_TRUE(DECS::Instance().quit);
    StopEngine();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GameRenderContext(), nullptr);
    EXPECT_FALSE(Renderer::HasInstance());
    EXPECT_TRUE(
        std::filesystem::exists(home.folder.path / ".local/share/Corvane/Kelvaris/settings.json"));
  }
  // The handlers are removed so that later tests in the process run without them.
  os::RemoveCloseRequestHandlers();
}

}  // namespace
