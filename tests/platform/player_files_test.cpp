// What the input system leaves of the player's files: a controls path it cannot open stays as it
// is, and the line about a recording's kept copy names that copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/user_folders.h"
#include "platform/input_recording.h"
#include "platform/input_system.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// A fresh engine and home folder per test; the input system has no window, so input is idle.
class PlayerFilesTest : public testing_support::EngineFixture {
 protected:
  // An input system initialised as a registered one is; `output` and `errors` get its lines.
  std::unique_ptr<InputSystem> StartInput() {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto input = std::make_unique<InputSystem>();
    input->Init();
    output = testing::internal::GetCapturedStdout();
    errors = testing::internal::GetCapturedStderr();
    return input;
  }

  TempFolder home;
  ScopedEnvironment homeVariable{"HOME", home.path.string()};
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (home.path / "data").string()};
  ScopedEnvironment configHome{"XDG_CONFIG_HOME", std::nullopt};
  std::string output;
  std::string errors;
};

// A status query that fails for another reason than "not found" may hide the player's own
// controls, and a link to a missing file may be the player's controls on a drive not mounted:
// the default controls serve this run, one line says why, and nothing replaces what is there.
TEST_F(PlayerFilesTest, ControlsThatCannotBeOpenedStayAsTheyAreAndTheDefaultsServeThisRun) {
  const fs::path folder = GetSaveDataFolder();
  const fs::path controls = folder / "Controls.json";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name in the folder, target
    std::string reason;
  } cases[] = {
      {"a loop of symbolic links",
       {{"Controls.json", "loop.json"}, {"loop.json", "Controls.json"}},
       "Too many levels of symbolic links"},
      {"a link to a missing file",
       {{"Controls.json", "on-another-drive.json"}},
       "it is a symbolic link to 'on-another-drive.json', which is missing"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [name, target] : row.links) fs::create_symlink(target, folder / name);

    const auto input = StartInput();
    EXPECT_EQ(errors, "");
    EXPECT_NE(output.find("InputSystem : the player's controls '" + controls.string() +
                          "' cannot be opened (" + row.reason +
                          "); nothing is written in their place, and the default controls "
                          "'./GAME/Settings/DefaultControls.json' are bound for this run\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(input->Bindings()[SEND_RING].size(), 1u) << "the default controls are bound";
    for (const auto& [name, target] : row.links) {
      ASSERT_TRUE(fs::is_symlink(folder / name)) << name << " was replaced";
      EXPECT_EQ(fs::read_symlink(folder / name), target);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}),
              static_cast<std::ptrdiff_t>(row.links.size()))
        << "nothing is kept aside or left behind";
  }
}

// The recording is written, but its kept copy's folder cannot be made: the line names the copy
// that was not kept, not the recording that was.
TEST_F(PlayerFilesTest, KeptCopyThatCannotBeWrittenIsTheOneTheLineNames) {
  fs::create_directories(RecordingFolder());
  std::ofstream(RecordingTriggerPath()) << "";
  const std::string savedFolder = SavedRecordingsFolder();
  const std::string blocker = savedFolder.substr(0, savedFolder.size() - 1);
  std::ofstream(blocker) << "a file where the copies' folder belongs";
  const auto input = StartInput();
  ASSERT_TRUE(input->recording);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  input->Shutdown();
  testing::internal::GetCapturedStdout();
  errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(errors.starts_with("InputSystem : the recording was saved to '" + RecordingPath() +
                                 "', but no copy of it is kept as '" + savedFolder +
                                 "macro1000.txt': "))
      << errors;
  EXPECT_TRUE(fs::is_regular_file(RecordingPath()));
  std::ifstream kept(blocker);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
            "a file where the copies' folder belongs");
}

}  // namespace
