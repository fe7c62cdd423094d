/*
 * Exercises the platform system's GLFW window on a real X display. Each test writes its own
 * settings file, starts a settings system and a platform system through Start, and then checks the
 * window, its OpenGL context, the saved settings and the lines printed. Start links the two
 * systems both ways: the platform reads the settings through its links, and a save reads the
 * platform's fullscreen flag and window rectangle back. Settle lets the window system catch up
 * before a rectangle is read, and SaveAndReadSettings reads the settings back through the file.
 */
#include <glad/gl.h>
// glad first: GLFW must not pull in the system OpenGL header.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/refusal_lines.h"
#include "engine/user_folders.h"
#include "platform/platform_system.h"
#include "platform/settings_system.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"

// Xlib last: its macros (None, Bool, Status...) break other headers.
#include "tests/support/x_window_state.h"

namespace {

using testing_support::ScopedEnvironment;
using testing_support::TempFolder;

// Windowed at 320 x 200 placed at (50, 60); most tests compare the window rectangle and the saved
// values against these numbers.
constexpr const char* kWindowedSettings =
    R"({"Fullscreen": 0, "WindowedResolution.X": 320, "WindowedResolution.Y": 200,
        "WindowedPosition.X": 50, "WindowedPosition.Y": 60})";

// A hidden game window from a settings file of the test's own; GLFW stays initialised for the
// test environment's window.
class PlatformSystemTest : public testing_support::EngineFixture {
 protected:
  // Members are constructed before SetUp runs, so HOME and XDG_DATA_HOME already point into the
  // temporary home when the save data folder is looked up and created.
  void SetUp() override {
    EngineFixture::SetUp();
    std::filesystem::create_directories(GetSaveDataFolder());
  }

  void TearDown() override {
    EngineFixture::TearDown();  // shuts the systems down: the window is destroyed
  }

  void Start(const std::string& settingsText) {
    // The file is written before the SettingsSystem is registered, so the values it reads are this
    // test's own.
    std::ofstream(SettingsSystem::SettingsPath()) << settingsText;
    // Everything printed while both systems start goes to startLog, where tests look for a warning
    // line.
    testing::internal::CaptureStdout();
    PlatformSystemLinks windowSettings;
    windowSettings.settings = systems->RegisterSystem<SettingsSystem>();
    settings = windowSettings.settings.lock().get();
    platform =
        systems
            ->RegisterSystem<PlatformSystem>(PlatformSystem::Options{false, false}, windowSettings)
            .get();
    // These links are set only once the platform exists, because both lambdas read through the
    // platform pointer; a later save takes the fullscreen flag and window rectangle from the live
    // window.
    SettingsSystemLinks window;
    window.windowFullscreen = [this] { return platform->fullscreen; };
    window.windowRect = [this] { return platform->WindowRect(); };
    settings->SetLinks(std::move(window));
    // Capture ends before the assertion, so a missing window does not leave stdout captured for
    // the rest of the test.
    startLog = testing::internal::GetCapturedStdout();
    ASSERT_NE(platform->window, nullptr);
  }

  // Lets the X server catch up with a move or resize.
  // Saves the settings quietly and reads back the file that was written.
  nlohmann::json SaveAndReadSettings() {
    testing::internal::CaptureStdout();
    const bool saved = settings->SaveSettings();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(saved);
    std::ifstream file(SettingsSystem::SettingsPath());
    // With exceptions turned off, a malformed file gives a discarded value here instead of a
    // throw.
    return nlohmann::json::parse(file, nullptr, false);
  }

  // A fixed number of polling rounds, with no wait on any particular event.
  static void Settle() {
    for (int i = 0; i < 5; ++i) glfwPollEvents();
  }

  // The X server refuses an icon of 2048 x 2048 pixels, which ends the program: such an icon is
  // refused from its file's header, and the window opens without one. With `cutShort` the file
  // ends halfway through its picture, so only a refusal made before decoding gives the bound's
  // line (decoding first fails on the missing data).
  void ExpectIconPastTheBoundRefused(bool cutShort) {
    TempFolder data;
    // Assets are looked up relative to the working directory, which is switched to this folder
    // while the window starts.
    const std::filesystem::path textures = data.path / "GAME" / "Assets" / "Textures";
    std::filesystem::create_directories(textures);
    const std::filesystem::path icon = textures / "logo_icon.png";
    constexpr int kSide = 2048;
    // One grey byte per pixel, so the row stride passed to the writer is kSide bytes and the
    // buffer holds 2048 * 2048 = 4194304 bytes.
    const std::vector<unsigned char> grey(std::size_t{kSide} * kSide, 0x80);
    ASSERT_NE(stbi_write_png(icon.c_str(), kSide, kSide, 1, grey.data(), kSide), 0);
    // Halving the file keeps the PNG header with its 2048 x 2048 size but drops half of the
    // picture data.
    if (cutShort) std::filesystem::resize_file(icon, std::filesystem::file_size(icon) / 2);
    const std::filesystem::path previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(data.path);
    Start(kWindowedSettings);
    // The working directory is restored right after startup, so the rest of the test does not
    // depend on the temporary folder.
    std::filesystem::current_path(previousFolder);
    ASSERT_NE(platform->window, nullptr);
    Settle();

    // The numbers in the line: 2048 * 2048 = 4194304 pixels against 256 * 256 = 65536.
    EXPECT_NE(startLog.find("PlatformSystem : window icon not loaded "
                            "(GAME/Assets/Textures/logo_icon.png: 2048 x 2048 pixels are more than "
                            "the 65536 there is room for in a window icon, 256 x 256); no icon\n"),
              std::string::npos)
        << startLog;
    // An icon size of (0, 0) means the window has no icon set at all.
    EXPECT_EQ(testing_support::WindowIconSize(platform->window), std::make_pair(0L, 0L));
    const auto rect = platform->WindowRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(std::make_pair(rect->width, rect->height), std::make_pair(320, 200));
  }

  // Declaration order matters: both variables use home's path, so home comes first; it is
  // destroyed last, after the old values are put back.
  TempFolder home;
  ScopedEnvironment homeVariable{"HOME", home.path.string()};
  ScopedEnvironment dataHome{"XDG_DATA_HOME", (home.path / "data").string()};
  SettingsSystem* settings = nullptr;
  PlatformSystem* platform = nullptr;
  std::string startLog;
};

// Besides the placement from the settings, the window's context must be current, core profile and
// at least version 4.5, and the icon found at startup must fit the icon bound.
TEST_F(PlatformSystemTest, OpensWindowedFromTheSettingsWithAnOpenGl45CoreContext) {
  Start(kWindowedSettings);
  Settle();
  EXPECT_FALSE(platform->fullscreen);
  EXPECT_EQ(glfwGetWindowMonitor(platform->window), nullptr);
  const auto rect = platform->WindowRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->width, 320);
  EXPECT_EQ(rect->height, 200);
  EXPECT_EQ(rect->x, 50);
  EXPECT_EQ(rect->y, 60);

  EXPECT_EQ(glfwGetCurrentContext(), platform->window);
  EXPECT_EQ(glfwGetWindowAttrib(platform->window, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
  GLint major = 0;
  GLint minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // The version is compared as one number: 4.5 gives 45 and 4.6 gives 46.
  EXPECT_GE(major * 10 + minor, 45);
  EXPECT_FALSE(platform->pausable);
  EXPECT_FALSE(platform->freezable);

  const auto [iconWidth, iconHeight] = testing_support::WindowIconSize(platform->window);
  EXPECT_GT(iconWidth, 0);
  EXPECT_LE(iconWidth * iconHeight, PlatformSystem::kMaxIconSide * PlatformSystem::kMaxIconSide);
}

TEST_F(PlatformSystemTest, AnIconPastTheBoundIsRefusedAndTheWindowOpensWithoutOne) {
  ExpectIconPastTheBoundRefused(/*cutShort=*/false);
}

TEST_F(PlatformSystemTest, AnIconPastTheBoundIsRefusedFromItsHeaderBeforeItsPictureIsDecoded) {
  ExpectIconPastTheBoundRefused(/*cutShort=*/true);
}

// A 320 x 200 window stored at a position off every monitor.
std::string OffScreenSettings(int fullscreen) {
  // A position of (20000, 20000) lies off every monitor of the test screen.
  return R"({"Fullscreen": )" + std::to_string(fullscreen) +
         R"(, "WindowedResolution.X": 320, "WindowedResolution.Y": 200,
            "WindowedPosition.X": 20000, "WindowedPosition.Y": 20000})";
}

// Both the settings value and the real window take (100, 100) in place of the stored position.
TEST_F(PlatformSystemTest, StoredPositionOffEveryMonitorBecomes100By100) {
  Start(OffScreenSettings(0));
  Settle();
  EXPECT_EQ(settings->WindowedPosition, glm::ivec2(100, 100));
  const auto rect = platform->WindowRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(std::make_pair(rect->x, rect->y), std::make_pair(100, 100));
}

// Starting in full screen with an off-screen stored position: leaving full screen places the
// window at (100, 100), not at (20000, 20000).
TEST_F(PlatformSystemTest, OffScreenPositionIsNotRestoredByWindowedAfterAFullScreenStart) {
  Start(OffScreenSettings(1));
  Settle();
  platform->HandleMessage("windowed");
  Settle();
  const auto rect = platform->WindowRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(std::make_pair(rect->x, rect->y), std::make_pair(100, 100));
}

TEST_F(PlatformSystemTest, WindowSizesLargerThanEveryMonitorModeTakeTheDefaultAndAreNotSaved) {
  // The test screen is 1280 x 720.
  Start(R"({"Fullscreen": 0, "WindowedResolution.X": 99999, "WindowedResolution.Y": 200,
            "WindowedPosition.X": 0, "WindowedPosition.Y": 0})");
  Settle();
  // Only the out-of-range width is reported; the valid height of 200 gets no line and is kept.
  EXPECT_NE(startLog.find("'WindowedResolution.X' 99999 is larger than any monitor mode"),
            std::string::npos)
      << startLog;
  EXPECT_EQ(startLog.find("WindowedResolution.Y"), std::string::npos) << startLog;
  const auto rect = platform->WindowRect();
  ASSERT_TRUE(rect.has_value());
  // The width falls back to 1280, the screen's width, and that is what a save writes in place of
  // 99999.
  EXPECT_EQ(rect->width, 1280);
  EXPECT_EQ(rect->height, 200);
  const nlohmann::json document = SaveAndReadSettings();
  EXPECT_EQ(document["WindowedResolution.X"], 1280);
}

TEST_F(PlatformSystemTest, FullscreenThenWindowedRestoresSizeAndPosition) {
  Start(kWindowedSettings);
  Settle();
  platform->HandleMessage("fullscreen");
  Settle();
  EXPECT_TRUE(platform->fullscreen);
  EXPECT_NE(glfwGetWindowMonitor(platform->window), nullptr);
  // An Update in full screen must leave WindowedPosition at the stored (50, 60) rather than the
  // monitor's origin.
  platform->Update(0.0f);  // no position tracking in full screen
  EXPECT_EQ(settings->WindowedPosition, glm::ivec2(50, 60));

  // Saving in full screen keeps the windowed values for the way back.
  const nlohmann::json document = SaveAndReadSettings();
  EXPECT_EQ(document["Fullscreen"], 1);
  EXPECT_EQ(document["WindowedResolution.X"], 320);
  EXPECT_EQ(document["WindowedPosition.Y"], 60);

  platform->HandleMessage("windowed");
  Settle();
  EXPECT_FALSE(platform->fullscreen);
  EXPECT_EQ(glfwGetWindowMonitor(platform->window), nullptr);
  const auto rect = platform->WindowRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(rect->width, 320);
  EXPECT_EQ(rect->height, 200);
  EXPECT_EQ(rect->x, 50);
  EXPECT_EQ(rect->y, 60);
}

TEST_F(PlatformSystemTest, SetResolutionSizesTheWindowAndTheSettingsSaveIt) {
  Start(kWindowedSettings);
  Settle();
  // Messages take the form "set_resolution WIDTH HEIGHT FULLSCREEN"; a change that is carried out
  // replies "applied".
  EXPECT_EQ(messaging->PostFormatted("set_resolution 640 360 0", 1), "applied");
  Settle();
  auto rect = platform->WindowRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(std::make_pair(rect->width, rect->height), std::make_pair(640, 360));
  // A resize keeps the window where it was.
  EXPECT_EQ(std::make_pair(rect->x, rect->y), std::make_pair(50, 60));
  nlohmann::json document = SaveAndReadSettings();
  EXPECT_EQ(document["Fullscreen"], 0);
  EXPECT_EQ(document["WindowedResolution.X"], 640);
  EXPECT_EQ(document["WindowedResolution.Y"], 360);

  // Full screen takes the monitor's mode; the size is kept for the way back.
  EXPECT_EQ(messaging->PostFormatted("set_resolution 480 320 1", 1), "applied");
  Settle();
  EXPECT_TRUE(platform->fullscreen);
  EXPECT_NE(glfwGetWindowMonitor(platform->window), nullptr);
  document = SaveAndReadSettings();
  EXPECT_EQ(document["Fullscreen"], 1);
  // The requested 480 x 320 is kept as the windowed size even though full screen shows the
  // monitor's mode, and leaving full screen brings it back.
  EXPECT_EQ(document["WindowedResolution.X"], 480);
  EXPECT_EQ(document["WindowedResolution.Y"], 320);
  platform->HandleMessage("windowed");
  Settle();
  rect = platform->WindowRect();
  ASSERT_TRUE(rect.has_value());
  EXPECT_EQ(std::make_pair(rect->width, rect->height), std::make_pair(480, 320));
}

TEST_F(PlatformSystemTest, SetResolutionThatCannotBeHadChangesNothing) {
  Start(kWindowedSettings);
  Settle();
  // The test screen is 1280 x 720. Malformed words get no reply at all.
  const std::pair<const char*, const char*> cases[] = {
      {"set_resolution 1920 1080 0", "refused"},
      {"set_resolution 1280 99999 1", "refused"},
      {"set_resolution 640 360", ""},
      {"set_resolution 640 360 2", ""},
      {"set_resolution -640 360 0", ""},
      {"set_resolution 0 360 0", ""},
      {"set_resolution wide 360 0", ""},
      {"set_resolution 640 360 0 1", ""},
  };
  // Sizes larger than the 1280 x 720 screen are refused; a missing or extra word, a flag other
  // than 0 or 1, and a size that is not a positive number get no reply. Every row must still print
  // a line saying the window is unchanged and leave the size, fullscreen flag and settings as they
  // were.
  for (const auto& [message, reply] : cases) {
    // A window of the refusal lines apart, so that each row's line is printed.
    clock->Advance(RefusalLines::kWindowSeconds);
    testing::internal::CaptureStdout();
    EXPECT_EQ(messaging->PostFormatted("%s", 1, message), reply) << message;
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("the window is unchanged"), std::string::npos) << message << output;
    Settle();
    const auto rect = platform->WindowRect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(std::make_pair(rect->width, rect->height), std::make_pair(320, 200)) << message;
    EXPECT_FALSE(platform->fullscreen) << message;
    EXPECT_EQ(settings->WindowedResolution, glm::ivec2(320, 200)) << message;
  }
}

// A script asking for what cannot be had again and again: a few lines, then one counting the
// rest and naming the source.
TEST_F(PlatformSystemTest, SetResolutionRefusedAgainAndAgainPrintsAFewLinesAndACount) {
  Start(kWindowedSettings);
  testing::internal::CaptureStdout();
  // 1000 rounds of two refusals give 2000 lines from one source; the widths alternate between 1920
  // and 1921, so lines that follow each other are not identical.
  for (int call = 0; call < 1000; ++call) {
    messaging->PostFormatted("set_resolution %d 1080 0", 1, 1920 + call % 2);
    messaging->PostFormatted("set_resolution %d", 1, call);
  }
  // Once the window has passed, one more refusal prints the summary of the held-back lines and
  // then its own line, hence kLinesPerSource + 2 lines in all.
  clock->Advance(RefusalLines::kWindowSeconds);
  messaging->PostFormatted("set_resolution 1 1 2", 1);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'),
            static_cast<long>(RefusalLines::kLinesPerSource + 2))
      << output;
  // The summary counts every refusal but the printed ones and quotes the last held back, from call
  // 999.
  EXPECT_NE(output.find("PlatformSystem set_resolution : " +
                        std::to_string(2000 - RefusalLines::kLinesPerSource) +
                        " more lines not printed one by one; the last: PlatformSystem : "
                        "'set_resolution 999' is not 'set_resolution WIDTH HEIGHT 0|1'"),
            std::string::npos)
      << output;
}

TEST_F(PlatformSystemTest, WindowedPositionIsTrackedAndSaved) {
  Start(kWindowedSettings);
  // The window is moved directly, and Update copies its new position into the settings, which a
  // save then writes while the size stays 320 x 200.
  glfwSetWindowPos(platform->window, 70, 80);
  Settle();
  platform->Update(0.0f);
  EXPECT_EQ(settings->WindowedPosition, glm::ivec2(70, 80));

  const nlohmann::json document = SaveAndReadSettings();
  EXPECT_EQ(document["Fullscreen"], 0);
  EXPECT_EQ(document["WindowedPosition.X"], 70);
  EXPECT_EQ(document["WindowedPosition.Y"], 80);
  EXPECT_EQ(document["WindowedResolution.X"], 320);
}

TEST_F(PlatformSystemTest, CloseRequestPostsDecsExitOnEveryUpdate) {
  Start(kWindowedSettings);
  platform->Update(0.0f);
  EXPECT_FALSE(decs->quit);
  // The close flag stays set, so each later Update posts the exit again; clearing quit shows the
  // second post.
  glfwSetWindowShouldClose(platform->window, GLFW_TRUE);
  platform->Update(0.0f);
  EXPECT_TRUE(decs->quit);  // DECS is the only receiver at level 4
  decs->quit = false;
  platform->Update(0.0f);
  EXPECT_TRUE(decs->quit);
}

TEST_F(PlatformSystemTest, FirstFrameReportsTheViewportSizeAndLaterFramesOnlyChanges) {
  Start(kWindowedSettings);
  Settle();
  std::vector<std::pair<int, int>> resizes;
  // The current links are copied and only the resize callback is replaced, so the links already
  // set are kept.
  PlatformSystemLinks links = platform->Links();
  links.viewportResized = [&](int width, int height) { resizes.emplace_back(width, height); };
  platform->SetLinks(std::move(links));
  // The first frame reports the size even without a change; the second frame reports nothing.
  platform->BeginFrame();
  platform->EndFrame();
  platform->BeginFrame();
  platform->EndFrame();
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_EQ(resizes[0], std::make_pair(320, 200));
  EXPECT_FLOAT_EQ(platform->viewportWidth, 320.0f);

  glfwSetWindowSize(platform->window, 400, 240);
  Settle();
  // The next frame after a resize reports the new size and sets the GL viewport to it.
  platform->BeginFrame();
  ASSERT_EQ(resizes.size(), 2u);
  EXPECT_EQ(resizes[1], std::make_pair(400, 240));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 400);
  EXPECT_EQ(viewport[3], 240);
}

TEST_F(PlatformSystemTest, AnIconifiedWindowHasNoAreaUntilItIsRestored) {
  Start(kWindowedSettings);
  Settle();
  std::vector<std::pair<int, int>> resizes;
  PlatformSystemLinks links = platform->Links();
  links.viewportResized = [&](int width, int height) { resizes.emplace_back(width, height); };
  platform->SetLinks(std::move(links));
  platform->BeginFrame();
  using testing_support::WindowManagerState;
  testing_support::SetWindowManagerState(platform->window, WindowManagerState::Iconic);
  // While iconified the frame reports a 0 x 0 area, and restoring the window reports 320 x 200
  // again, so three frames give three reports.
  platform->BeginFrame();
  testing_support::SetWindowManagerState(platform->window, WindowManagerState::Normal);
  platform->BeginFrame();
  EXPECT_EQ(resizes, (std::vector<std::pair<int, int>>{{320, 200}, {0, 0}, {320, 200}}));
}

}  // namespace
