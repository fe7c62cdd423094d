/*
 * Checks how SettingsSystem reads and writes the settings JSON at SettingsSystem::SettingsPath()
 * under a temporary home. Each test writes, damages or replaces that file, then calls LoadSettings
 * and SaveSettings and checks the nine fields, the files left on disk and the lines printed to
 * stdout or stderr. The fixture points HOME and XDG_DATA_HOME at a fresh TempFolder, creates the
 * save-data folder and registers one SettingsSystem with the engine's systems. Tests that need an
 * unregistered reader build a local SettingsSystem. Load comes before save wherever it matters,
 * because what a save keeps aside or drops depends on what the preceding load found.
 */
#include "platform/settings_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio/sound_system.h"
#include "engine/user_folders.h"
#include "tests/support/bounded_run.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using testing::HasSubstr;
using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// The fields a load should produce, in the order ExpectValues checks them and the table rows
// brace-initialise them. Left at their initialisers, they are the values expected when the file is
// absent or unreadable.
struct Values {
  int fullscreen = 1;
  int width = 1280;
  int height = 720;
  int x = 100;
  int y = 100;
  int muteAudio = 0;
  int graphicsMode = 0;
  bool isOrthographic = true;
  int graphicsQuality = 2;
};

class SettingsSystemTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    std::filesystem::create_directories(GetSaveDataFolder());
    // The registration's output is captured and thrown away; tests that check output start their
    // own capture.
    testing::internal::CaptureStdout();
    // A raw pointer into the registered system. Because a second LoadSettings on the same instance
    // does not re-read the file, tables use a fresh local instance for each row instead.
    settings = systems->RegisterSystem<SettingsSystem>().get();
    testing::internal::GetCapturedStdout();
  }

  // The temporary stream truncates the file and is closed at the end of the statement, so the text
  // is on disk before the next call reads it.
  static void WriteSettings(const std::string& text) {
    std::ofstream(SettingsSystem::SettingsPath()) << text;
  }

  // A missing file gives an empty string, because inserting the buffer of an unopened stream
  // copies nothing.
  static std::string ReadSettingsFile() {
    std::ifstream file(SettingsSystem::SettingsPath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Each failure is tagged with name, so a failing table row can be told apart from the others.
  static void ExpectValues(const SettingsSystem& loaded, const Values& expected,
                           const std::string& name) {
    EXPECT_EQ(loaded.Fullscreen, expected.fullscreen) << name;
    EXPECT_EQ(loaded.WindowedResolution.x, expected.width) << name;
    EXPECT_EQ(loaded.WindowedResolution.y, expected.height) << name;
    EXPECT_EQ(loaded.WindowedPosition.x, expected.x) << name;
    EXPECT_EQ(loaded.WindowedPosition.y, expected.y) << name;
    EXPECT_EQ(loaded.MuteAudio, expected.muteAudio) << name;
    EXPECT_EQ(loaded.GraphicsMode, expected.graphicsMode) << name;
    EXPECT_EQ(loaded.IsOrthographic, expected.isOrthographic) << name;
    EXPECT_EQ(loaded.GraphicsQuality, expected.graphicsQuality) << name;
  }

  // home must be declared before the ScopedEnvironment members, because their initialisers read
  // home.path. All of them are built before SetUp runs, so the paths used there are computed with
  // these variables already set.
  TempFolder home;
  ScopedEnvironment homeVariable{"HOME", home.path.string()};
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (home.path / "data").string()};
  SettingsSystem* settings = nullptr;
};

TEST_F(SettingsSystemTest, FileGivesTheValuesAndEachBadValueItsDefault) {
  // Each row gives the file text (nullopt means no file at all), the fields expected after
  // loading, and the keys whose rejection must be reported as "'key' in 'path'".
  const struct {
    const char* name;
    std::optional<std::string> file;
    Values expected;
    std::vector<std::string> reportedKeys;
  } cases[] = {
      {"no file", std::nullopt, {}, {}},
      {"every key",
       R"({"Fullscreen": 0, "WindowedResolution.X": 1600, "WindowedResolution.Y": 900,
           "WindowedPosition.X": -20, "WindowedPosition.Y": 40, "MuteAudio": 1,
           "GraphicsMode": 3, "IsOrthographic": false, "GraphicsQuality": 0})",
       {0, 1600, 900, -20, 40, 1, 3, false, 0},
       {}},
      {"booleans and fractions",
       R"({"Fullscreen": true, "MuteAudio": 0.9, "WindowedResolution.X": 1920.7,
           "WindowedPosition.X": -5.9, "GraphicsQuality": 1.5})",
       {1, 1920, 720, -5, 100, 0, 0, true, 1},
       {}},
      {"window sizes below one pixel",
       R"({"Fullscreen": 0, "WindowedResolution.X": -5, "WindowedResolution.Y": 0})",
       {0, 1280, 720, 100, 100, 0, 0, true, 2},
       {"WindowedResolution.X", "WindowedResolution.Y"}},
      {"missing keys", R"({"GraphicsMode": 5})", {1, 1280, 720, 100, 100, 0, 5, true, 2}, {}},
      {"not an object", "null", {}, {}},
      {"wrong kinds",
       R"({"Fullscreen": "yes", "GraphicsMode": true, "IsOrthographic": 0,
           "GraphicsQuality": 1e12, "MuteAudio": 1, "WindowedResolution.Y": [600]})",
       {1, 1280, 720, 100, 100, 1, 0, true, 2},
       {"Fullscreen", "GraphicsMode", "IsOrthographic", "GraphicsQuality", "WindowedResolution.Y"}},
  };
  // Traced from the rows: true gives 1, and fractions truncate toward zero (0.9 to 0, 1920.7 to
  // 1920, -5.9 to -5). A value of the wrong kind keeps its default while the valid keys beside it
  // still apply: MuteAudio 1 is kept next to a rejected 1e12 and [600]. Window sizes below one
  // pixel (-5 and 0) are rejected like a wrong kind.
  for (const auto& row : cases) {
    // Removing the file first means a row without a file really has none and never sees the
    // previous row's text.
    std::filesystem::remove(SettingsSystem::SettingsPath());
    if (row.file) WriteSettings(*row.file);
    SettingsSystem loaded;
    testing::internal::CaptureStdout();
    loaded.LoadSettings();
    const std::string log = testing::internal::GetCapturedStdout();
    // loaded is expected to be set even when there is no file or the file is "null".
    EXPECT_TRUE(loaded.loaded) << row.name;
    ExpectValues(loaded, row.expected, row.name);
    // Only the key and the path prefix are matched, so the wording after the path is free to
    // change.
    for (const std::string& key : row.reportedKeys) {
      EXPECT_NE(log.find("'" + key + "' in '" + SettingsSystem::SettingsPath()), std::string::npos)
          << row.name << ": " << log;
    }
    // Rows that reject nothing must print no kind complaint at all, so accepted booleans and
    // fractions pass silently.
    if (row.reportedKeys.empty()) {
      EXPECT_EQ(log.find("not the expected kind"), std::string::npos) << row.name << ": " << log;
    }
  }
}

TEST_F(SettingsSystemTest, UnreadableFileGivesTheDefaultsAndSaysWhichFile) {
  // Truncated JSON: the parse fails as a whole, so not even the Fullscreen 0 it starts with is
  // applied.
  WriteSettings("{ \"Fullscreen\": 0, ");
  testing::internal::CaptureStderr();
  settings->LoadSettings();
  const std::string errors = testing::internal::GetCapturedStderr();
  ExpectValues(*settings, {}, "truncated file");
  EXPECT_NE(errors.find(SettingsSystem::SettingsPath()), std::string::npos) << errors;
}

// A settings.json that is a FIFO (whose open blocked the game before its first frame, for good)
// or /dev/zero is refused at once with a line naming it; the defaults hold and the save puts a
// regular file in its place. Load and save run in a child with a bounded wait.
TEST_F(SettingsSystemTest, AFileThatIsNotARegularFileGivesTheDefaultsWithoutBlocking) {
  const std::string path = SettingsSystem::SettingsPath();
  const struct {
    const char* name;
    // make returns whether the special file could be created; the test stops if it could not.
    std::function<bool()> make;
  } cases[] = {
      {"a FIFO", [&] { return testing_support::MakeFifo(path); }},
      {"/dev/zero", [&] { return symlink("/dev/zero", path.c_str()) == 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    ASSERT_TRUE(c.make());
    // The lambda's result becomes the child's exit code: 0 only when the defaults held and the
    // save succeeded. A child that blocks is stopped, which leaves run.ended false.
    const auto run = testing_support::RunBounded([&] {
      SettingsSystem loaded;
      loaded.LoadSettings();
      const bool defaults = loaded.Fullscreen == Values{}.fullscreen &&
                            loaded.WindowedResolution.x == Values{}.width &&
                            loaded.GraphicsQuality == Values{}.graphicsQuality;
      return defaults && loaded.SaveSettings() ? 0 : 1;
    });
    ASSERT_TRUE(run.ended) << "reading the settings did not end";
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr(path + " (it is not a regular file)"));
    // symlink_status looks at the link itself rather than its target, so this passes only if the
    // save replaced the link instead of writing through it.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
  }
}

TEST_F(SettingsSystemTest, SavingKeepsAnUnreadableFileAsideBesideOnesKeptBefore) {
  const std::string older = SettingsSystem::SettingsPath() + ".bad";
  // ".bad" is already taken, so the next file kept aside has to get another name.
  std::ofstream(older) << "kept by an earlier start";
  WriteSettings("{ \"Fullscreen\": 0, ");
  testing::internal::CaptureStderr();
  settings->LoadSettings();
  testing::internal::GetCapturedStderr();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(settings->SaveSettings());
  const std::string log = testing::internal::GetCapturedStdout();
  // With ".bad" taken, the unreadable file goes to ".2.bad", and the older kept file stays as it
  // was.
  const std::string aside = SettingsSystem::SettingsPath() + ".2.bad";
  EXPECT_NE(log.find("kept as '" + aside + "'"), std::string::npos) << log;
  std::ifstream keptFile(aside);
  std::stringstream kept;
  kept << keptFile.rdbuf();
  EXPECT_EQ(kept.str(), "{ \"Fullscreen\": 0, ");
  std::ifstream olderFile(older);
  std::stringstream olderText;
  olderText << olderFile.rdbuf();
  EXPECT_EQ(olderText.str(), "kept by an earlier start");

  // Only the first save replaces the unreadable file; later saves leave the kept one alone.
  std::filesystem::remove(aside);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(settings->SaveSettings());
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(std::filesystem::exists(aside));
}

// The file the game writes holds the nine settings alone, so the next start reads back what it
// wrote: keys the game does not use are dropped with one line, however large they are (a 2.4 MB
// file with a large array was saved pretty-printed past the size the game reads).
TEST_F(SettingsSystemTest, SavingWritesTheSettingsAloneAndSaysWhichKeysItDrops) {
  std::string manyZeros;
  // 1,200,000 elements of "0," make 2,400,000 bytes, the 2.4 MB case the comment above describes.
  for (int element = 0; element < 1200000; ++element) manyZeros += "0,";
  WriteSettings(R"({"GraphicsQuality": 1, "Language": "fr", "Volume": {"Music": 0.5}, "Later": [)" +
                manyZeros + "0]}");
  SettingsSystem loaded;
  testing::internal::CaptureStdout();
  loaded.LoadSettings();
  const std::string log = testing::internal::GetCapturedStdout();
  // The three unused keys are Language, Volume and Later. Language comes first both in the file
  // and in sorted order, so either order names it.
  EXPECT_THAT(log, HasSubstr("SettingsSystem : '" + SettingsSystem::SettingsPath() +
                             "' holds 3 keys that the game does not use (the first \"Language\"); "
                             "the next save writes the settings alone\n"));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(loaded.SaveSettings());
  testing::internal::GetCapturedStdout();

  // Parsing with exceptions on, so a damaged save fails the test at this point.
  const nlohmann::json saved = nlohmann::json::parse(ReadSettingsFile());
  std::vector<std::string> keys;
  // nlohmann::json keeps objects in a sorted map, so this checks which keys were saved, not their
  // written order. The write order is checked by the text search in
  // SaveWritesEveryKeyInOrderWithTheSoundSystemsMuteFlag.
  for (const auto& [key, value] : saved.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Fullscreen", "GraphicsMode", "GraphicsQuality",
                                            "IsOrthographic", "MuteAudio", "WindowedPosition.X",
                                            "WindowedPosition.Y", "WindowedResolution.X",
                                            "WindowedResolution.Y"}));
  SettingsSystem reloaded;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  reloaded.LoadSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::Not(HasSubstr("does not use")));
  EXPECT_EQ(reloaded.GraphicsQuality, 1);
  // Dropping unknown keys does not count as an unreadable file, so nothing is kept aside.
  EXPECT_FALSE(std::filesystem::exists(SettingsSystem::SettingsPath() + ".bad"));
}

TEST_F(SettingsSystemTest, DeeplyNestedFileIsUnreadableAndKeptAsideOnSave) {
  // Each crashed the game at every start: in the error report, in the copy kept for saving, or
  // in the save's indentation (growing with the square of the depth).
  const auto nested = [](std::size_t depth) {
    // For example, nested(2) gives "[[]]"; every case below goes far past the 256-level limit.
    return std::string(depth, '[') + std::string(depth, ']');
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a known key", "{\"GraphicsMode\": " + nested(100000) + "}"},
      {"an unknown key", "{\"Fullscreen\": 0, \"Later\": " + nested(3000000) + "}"},
      {"an unknown key, less deep", "{\"Later\": " + nested(20000) + "}"},
  };
  const std::string aside = SettingsSystem::SettingsPath() + ".bad";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed on each row so the kept file checked below comes from this row.
    std::filesystem::remove(aside);
    WriteSettings(c.text);
    SettingsSystem loaded;
    testing::internal::CaptureStderr();
    loaded.LoadSettings();
    const std::string errors = testing::internal::GetCapturedStderr();
    ExpectValues(loaded, {}, c.name);
    EXPECT_NE(errors.find(SettingsSystem::SettingsPath()), std::string::npos) << errors;
    EXPECT_NE(errors.find("nested deeper than 256 levels"), std::string::npos) << errors;

    testing::internal::CaptureStdout();
    EXPECT_TRUE(loaded.SaveSettings());
    testing::internal::GetCapturedStdout();
    std::ifstream keptFile(aside);
    std::stringstream kept;
    kept << keptFile.rdbuf();
    // Compared inside EXPECT_TRUE, so a failure does not print texts megabytes long.
    EXPECT_TRUE(kept.str() == c.text) << "the file is kept aside as it was";
    // The new file holds only the nine settings, whatever the depth of the file it replaced.
    EXPECT_LT(ReadSettingsFile().size(), 1000u);
  }
}

TEST_F(SettingsSystemTest, FileIsReadOnlyOnce) {
  WriteSettings(R"({"GraphicsQuality": 1})");
  settings->LoadSettings();
  WriteSettings(R"({"GraphicsQuality": 0})");
  settings->LoadSettings();
  // The second write is never read, so the value from the first load stays.
  EXPECT_EQ(settings->GraphicsQuality, 1);
}

TEST_F(SettingsSystemTest, SaveWritesEveryKeyInOrderWithTheSoundSystemsMuteFlag) {
  WriteSettings(R"({"Fullscreen": 0, "WindowedResolution.X": 800, "WindowedResolution.Y": 600,
                    "WindowedPosition.X": 30, "WindowedPosition.Y": 40, "MuteAudio": 1,
                    "GraphicsMode": 2, "IsOrthographic": false, "GraphicsQuality": 1})");
  testing::internal::CaptureStdout();
  const auto sound = systems->RegisterSystem<SoundSystem>();
  testing::internal::GetCapturedStdout();
  // Each system gets a link to the other: sound to settings here, settings to sound through
  // muteState below.
  SoundSystemLinks stored;
  stored.settings = systems->GetSystem<SettingsSystem>();
  sound->SetLinks(stored);
  // The current links are copied and only muteState is changed, so the other links set at
  // registration stay in place.
  SettingsSystemLinks muteState = settings->Links();
  muteState.muteState = sound;
  settings->SetLinks(std::move(muteState));
  // Once linked, the sound system is muted, matching MuteAudio 1 from the file.
  EXPECT_TRUE(sound->muted);
  sound->HandleMessage("unmute");
  EXPECT_FALSE(sound->muted);

  testing::internal::CaptureStdout();
  // The save takes the mute flag from the sound system, which is now unmuted, so MuteAudio becomes
  // 0 even though the file said 1.
  EXPECT_TRUE(settings->SaveSettings());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(settings->MuteAudio, 0);

  const std::string text = ReadSettingsFile();
  const nlohmann::json document = nlohmann::json::parse(text);
  EXPECT_TRUE(document["IsOrthographic"].is_boolean());
  EXPECT_TRUE(document["MuteAudio"].is_number_integer());
  const char* const order[] = {
      "Fullscreen",          "GraphicsMode",       "GraphicsQuality",    "IsOrthographic",
      "MuteAudio",           "WindowedPosition.X", "WindowedPosition.Y", "WindowedResolution.X",
      "WindowedResolution.Y"};
  // Positions in the raw text must strictly increase. Adding one to each position lets the first
  // key pass even when it is found at position 0.
  std::size_t previous = 0;
  for (const char* key : order) {
    const std::size_t at = text.find(std::string("\"") + key + "\"");
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at + 1, previous) << key;
    previous = at + 1;
  }

  SettingsSystem reloaded;
  testing::internal::CaptureStdout();
  reloaded.LoadSettings();
  testing::internal::GetCapturedStdout();
  // Every value from the file comes back except MuteAudio, which is 0 after the save.
  ExpectValues(reloaded, {0, 800, 600, 30, 40, 0, 2, false, 1}, "saved file");

  // The sound system still answers messages after the save.
  sound->HandleMessage("mute");
  EXPECT_TRUE(sound->muted);
}

TEST_F(SettingsSystemTest, FailedSaveIsReportedAndLeavesNoFile) {
  settings->LoadSettings();
  // Removing the save-data folder after loading leaves the save nowhere to write.
  std::filesystem::remove_all(GetSaveDataFolder());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(settings->SaveSettings());
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("settings not saved to '" + SettingsSystem::SettingsPath()),
            std::string::npos)
      << errors;
  // A failed save leaves no partial settings file behind.
  EXPECT_FALSE(std::filesystem::exists(SettingsSystem::SettingsPath()));
}

TEST(SettingsSystem, GraphicsModeNamesTheSceneSettingsFolder) {
  const struct {
    int mode;
    const char* name;
  } cases[] = {{0, "Default"}, {1, "Toon"},    {2, "ScreenToned"},
               {3, "Noir"},    {5, "Default"}, {-1, "Default"}};
  // Modes 0 to 3 have their own names; 5 and -1 fall back to Default.
  for (const auto& row : cases) EXPECT_EQ(SettingsSystem::GraphicsModeName(row.mode), row.name);
}

}  // namespace
