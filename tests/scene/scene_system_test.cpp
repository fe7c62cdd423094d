/*
 * Tests for the scene system. Each fixture registers the settings, scene, action-list and document
 * systems inside a temporary home and a fresh working folder. Tests write scene and settings JSON
 * under GAME/Scenes and send text commands to the scene system alone. They then advance a fake
 * clock in 0.05-second steps and check the announcement log, the loaded scene names, the named
 * entities and what a recording sink receives. Sinks replace the post-processing links through
 * UseSink, so a test can see which settings documents and fade values the scene system hands out.
 */
#include "scene/scene_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "components/camera.h"
#include "components/component_registration.h"
#include "components/scene_identifier.h"
#include "components/texture_component.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/refusal_lines.h"
#include "engine/user_folders.h"
#include "platform/settings_system.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fake_loading.h"
#include "tests/support/temp_folder.h"
#include "tween/action_list_system.h"
#include "ui/rml_system.h"

namespace {

using nlohmann::json;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Records what the scene system hands to the post-processing chain: "apply <marker>" for each
// settings document and "fade" for each main-menu fade value.
class RecordingSink final {
 public:
  // A document without "marker" records "apply " with nothing after it.
  // TheGameScenesLoadWithoutErrors counts exactly these, because the real game settings carry no
  // marker.
  void ApplySceneSettings(const json& settings) {
    events.push_back("apply " + settings.value("marker", std::string()));
  }
  // Keeps each value as well as the event, so the fade tests can check the direction of the fade
  // and where it ends.
  void SetMainMenuFade(float value) {
    events.push_back("fade");
    fades.push_back(value);
  }
  std::vector<std::string> events;
  std::vector<float> fades;
};

// Reads the whole file into one string, so a comparison sees the exact bytes written, e.g. "null"
// or "written once".
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The scene system registered as in the game (settings first, then scenes, the action lists
// and the document system), in a temporary home and a fresh working folder. Two receivers log
// the announcements: "systems" at level 1 and "renderer" at level 3, so the log shows the level
// each was posted at.
class SceneSystemTest : public testing_support::EngineFixture {
 protected:
  // The working folder changes before any system is registered, so the relative GAME/ paths
  // resolve inside the temporary folder.
  void SetUp() override {
    EngineFixture::SetUp();
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(work.path);
    RegisterAllComponents();
    // Settings come first because the graphicsModeName link reads them when settings files are
    // looked up.
    settings = systems->RegisterSystem<SettingsSystem>().get();
    scenes = systems->RegisterSystem<SceneSystem>().get();
    actions = systems->RegisterSystem<ActionListSystem>().get();
    rml = systems->RegisterSystem<RMLSystem>().get();
    components = decs->GetManager<ComponentManager>().get();
    // The load context holds a reference to *scenes, so it can only be built after the scene
    // system is registered.
    loading = std::make_unique<LoadContext>(
        LoadContext{nothing.resources, nothing.sounds, nothing.documents, *scenes});
    // GameLinks copies loading.get(), so this call has to follow the context's creation.
    scenes->SetLinks(GameLinks());
    decs->AddChild(&systemsLog);
    decs->AddChild(&rendererLog);
  }
  // Restores the folder before the base teardown, so later tests do not run inside the removed
  // temporary folder.
  void TearDown() override {
    std::filesystem::current_path(previousFolder);
    EngineFixture::TearDown();
  }

  // Creates the parent folders first, so nested scene and settings paths need no other setup.
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  static void WriteScene(const std::string& name, const std::string& text) {
    Write("GAME/Scenes/" + name + ".json", text);
  }
  // The mode is the graphics-mode folder name, e.g. "Default" or "Noir", and the file is named
  // after the scene.
  static void WriteSettings(const std::string& mode, const std::string& scene,
                            const std::string& text) {
    Write("GAME/Scenes/Settings/" + mode + "/" + scene + ".json", text);
  }

  // The links the game makes: fades on the action lists, the document system's pause menu and
  // the settings' graphics mode; entities load nothing, with the scene system's prefabs.
  SceneSystemLinks GameLinks() {
    SceneSystemLinks links;
    links.loading = loading.get();
    // Forwards every argument unchanged, including the completion callback and the paused flag, so
    // fades run on the same action lists as in the game.
    links.tweenFloat = [this](float* target, float start, float end, float seconds, int curve,
                              std::function<void()> completion, bool runsWhilePaused) {
      actions->TweenFloat(target, start, end, seconds, curve, std::move(completion),
                          runsWhilePaused);
    };
    links.cancelTweensOn = [this](const float* target) { actions->CancelTweensOn(target); };
    links.setPauseMenuEnabled = [this](bool enabled) { rml->SetPauseMenuEnabled(enabled); };
    links.graphicsModeName = [this] { return settings->CurrentGraphicsModeName(); };
    return links;
  }
  // The game's links with `sink` in the post-processing chain's place.
  void UseSink(RecordingSink& sink) {
    // Starts from the game's links, so only the two post-processing links differ. The sink is
    // captured by reference.
    SceneSystemLinks links = GameLinks();
    links.applySceneSettings = [&sink](const json& document) { sink.ApplySceneSettings(document); };
    links.setMainMenuFade = [&sink](float value) { sink.SetMainMenuFade(value); };
    scenes->SetLinks(std::move(links));
  }

  // Delivers a command to the scene system alone and returns its reply.
  std::string Send(const std::string& command) {
    // Posts at level 1 to the scene system alone and returns its text reply, e.g. "1.000000" for
    // get_scene_timer in the middle of a change.
    return messaging->PostFormattedTo(scenes, "%s", 1, command.c_str());
  }

  // The clock moves before the update, so each update sees the whole step of time.
  void Step(double seconds = kStep) {
    clock->Advance(seconds);
    decs->Update();
  }
  void RunFor(double seconds) {
    // The 1e-9 margin absorbs the drift from adding 0.05 repeatedly. RunFor(1.5) runs 30 steps,
    // not a 31st for a sum that lands just under 1.5.
    for (double t = 0.0; t < seconds - 1e-9; t += kStep) Step();
  }
  bool StepUntil(const std::function<bool()>& done, double limitSeconds = 6.0) {
    // Checks the condition before each step and again at the end. With the default limit of 6 s
    // this is at most 120 steps, and a false result lets the caller's ASSERT fail instead of
    // looping.
    for (double t = 0.0; t < limitSeconds && !done(); t += kStep) Step();
    return done();
  }
  // Entries are "<receiver>:<message>", and a match must be exact.
  bool Logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
  // Loads `name` with "firstScene" and waits for its fade-in to end.
  void ShowFirstScene(const std::string& name) {
    Send("firstScene " + name);
    // The timer returns to 0 when the fade-in ends. The log is cleared so a test sees only the
    // announcements it caused.
    ASSERT_TRUE(StepUntil([this] { return scenes->sceneTimer == 0.0f; }));
    log.clear();
  }
  // Returns kNoEntity when no entity has the name.
  int Named(const std::string& name) const { return entities->FindEntity(name); }

  static constexpr double kStep = 0.05;

  testing_support::ScopedTempHome home;  // before the scene system looks for the save marker
  testing_support::TempFolder work;
  std::filesystem::path previousFolder;
  std::vector<std::string> log;
  // Both receivers write to the same log, so an announcement posted at both levels appears twice,
  // once under each prefix.
  testing_support::RecordingReceiver systemsLog{"systems", 1, &log};
  testing_support::RecordingReceiver rendererLog{"renderer", 3, &log};
  SettingsSystem* settings = nullptr;
  SceneSystem* scenes = nullptr;
  ActionListSystem* actions = nullptr;
  RMLSystem* rml = nullptr;
  // Supplies resource, sound and document loaders that load nothing, so scenes load without
  // assets.
  testing_support::NoLoading nothing;
  std::unique_ptr<LoadContext> loading;
  ComponentManager* components = nullptr;
};

TEST_F(SceneSystemTest, ASceneChangeFadesOutLoadsAndFadesInOnTheActionLists) {
  WriteScene("alpha", R"([{"alias": "A1"}, {"alias": "A2"}])");
  WriteScene("beta", R"([{"alias": "B1"}])");
  ShowFirstScene("alpha");
  EXPECT_FALSE(Logged("systems:now_loading_scene")) << "firstScene loads without announcements";

  decs->paused = true;  // the pause menu is open when the player picks the next scene
  Send("scene beta");
  // The request starts the transition and disables the pause menu at once. So far only the unload
  // has been announced.
  EXPECT_TRUE(scenes->isTransitioning);
  EXPECT_FALSE(rml->pauseMenuEnabled);
  EXPECT_THAT(log, ElementsAre("systems:unloading_scene alpha"));

  // This request arrives while the first is still running.
  Send("scene gamma");
  EXPECT_EQ(scenes->pendingSceneName, "beta") << "a second request is ignored";

  // After 1.5 s the fade-out is partway through, with the timer between 0 and 1, and the old
  // scene's entities still exist.
  RunFor(1.5);
  EXPECT_GT(scenes->sceneTimer, 0.0f);
  EXPECT_LT(scenes->sceneTimer, 1.0f);
  EXPECT_NE(Named("A1"), kNoEntity);

  // The scenes swap when now_loading_scene is announced. At that moment the timer reads 1, alpha's
  // entities are gone and beta's exist.
  ASSERT_TRUE(StepUntil([this] { return Logged("systems:now_loading_scene"); }));
  EXPECT_EQ(Send("get_scene_timer"), "1.000000");
  EXPECT_EQ(Named("A1"), kNoEntity);
  EXPECT_NE(Named("B1"), kNoEntity);
  EXPECT_THAT(scenes->loadedScenes, ElementsAre("beta"));
  EXPECT_TRUE(scenes->isTransitioning);

  ASSERT_TRUE(StepUntil([this] { return Logged("systems:done_loading_scene"); }));
  // The done announcement comes with the timer back at 0, the pause menu enabled again and the
  // pause cleared.
  EXPECT_EQ(Send("get_scene_timer"), "0.000000");
  EXPECT_FALSE(scenes->isTransitioning);
  EXPECT_TRUE(rml->pauseMenuEnabled);
  EXPECT_FALSE(decs->paused);
  // scene_load is posted to both receivers, so it appears at level 1 and at level 3.
  EXPECT_THAT(log, ElementsAre("systems:unloading_scene alpha", "systems:scene_load beta",
                               "renderer:scene_load beta", "systems:now_loading_scene",
                               "systems:done_loading_scene"));
}

TEST_F(SceneSystemTest, AFailedSceneLoadLeavesTheGameAbleToLoadTheNextOne) {
  WriteScene("alpha", R"([{"alias": "A1"}])");
  WriteScene("beta", R"([{"alias": "B1"}])");
  WriteScene("broken", R"([{"alias": )");
  WriteScene("text", R"("not a scene")");
  ShowFirstScene("alpha");

  struct Case {
    const char* command;
    const char* scene;
    const char* reported;
  };
  // Each case fails in a different way: a file that cannot be opened, JSON that does not parse,
  // and a document whose top level is a string instead of an array.
  const Case cases[] = {
      {"scene", "missing", "Unable to open file for reading: GAME/Scenes/missing.json"},
      {"scene", "broken", "parse_error"},
      {"scene", "text", "holds string"},
      {"firstScene", "missing", "Unable to open file for reading"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    Send(std::string(c.command) + " " + c.scene);
    Step();
    // One step lets the request be taken up, then the test waits until the failed change has
    // settled before checking that alpha is untouched.
    StepUntil([this] { return !scenes->isTransitioning && scenes->sceneTimer == 0.0f; });
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors,
                HasSubstr("SceneSystem : failed to load scene '" + std::string(c.scene) + "': "))
        << c.scene;
    EXPECT_THAT(errors, HasSubstr(c.reported)) << c.scene;
    EXPECT_FALSE(scenes->isTransitioning) << c.scene;
    EXPECT_TRUE(rml->pauseMenuEnabled) << c.scene;
    EXPECT_THAT(scenes->loadedScenes, ElementsAre("alpha")) << c.scene;
    EXPECT_NE(Named("A1"), kNoEntity) << c.scene;
    EXPECT_THAT(log, Not(Contains(HasSubstr("scene_load")))) << c.scene;
  }

  // After all those failures a normal change still works, so no failure leaves the transition
  // state stuck.
  Send("scene beta");
  ASSERT_TRUE(StepUntil([this] { return !scenes->isTransitioning; }));
  EXPECT_THAT(scenes->loadedScenes, ElementsAre("beta"));
  EXPECT_NE(Named("B1"), kNoEntity);
}

TEST_F(SceneSystemTest, SceneNamesThatLeaveTheSceneFolderAreRefused) {
  // Each of these would reach this file if it were taken as a path.
  Write("GAME/escape.json", R"([{"alias": "Escaped"}])");
  // Covers a parent step, a backslash parent step, a bare "..", a folder inside the name and no
  // name at all. Each must print something and load nothing.
  for (const char* command : {"scene ../escape", "firstScene ../escape", "firstScene ..\\escape",
                              "scene ..", "scene GAME/escape", "scene"}) {
    testing::internal::CaptureStderr();
    Send(command);
    // A window of the refusal lines apart, so that each is printed.
    RunFor(RefusalLines::kWindowSeconds);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), Not(IsEmpty())) << command;
    EXPECT_FALSE(scenes->isTransitioning) << command;
    EXPECT_THAT(scenes->loadedScenes, IsEmpty()) << command;
  }
  EXPECT_EQ(Named("Escaped"), kNoEntity);
}

TEST_F(SceneSystemTest, PoppingASceneDestroysOnlyTheEntitiesItOwns) {
  // The file gives Tagged a SceneIdentifier naming "x". Pushing overwrites it with the pushed
  // scene's name, as the check below shows.
  WriteScene(
      "alpha",
      R"([{"alias": "A1"}, {"alias": "Tagged", "class SceneIdentifier": {"_sceneName": "x"}}])");
  WriteScene("beta", R"([{"alias": "B1"}])");
  ASSERT_TRUE(scenes->PushScene("./GAME/Scenes/alpha.json", "alpha"));
  ASSERT_TRUE(scenes->PushScene("./GAME/Scenes/beta.json", "beta"));
  // Created outside any scene, so it is not in scenes->entities. That is why the count below is 3:
  // A1, Tagged and B1.
  const int loose = entities->CreateEntity("Loose");
  EXPECT_EQ(scenes->baseSceneName, "alpha");
  EXPECT_EQ(scenes->CurrentSceneName(), "beta");
  EXPECT_EQ(components->GetComponent<SceneIdentifier>(Named("Tagged"))->_sceneName, "alpha");
  EXPECT_EQ(scenes->entities.size(), 3u);

  testing::internal::CaptureStdout();
  // Popping the base scene removes only alpha's entities. The scene pushed on top of it stays
  // current.
  scenes->PopScene("alpha");
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              HasSubstr("SceneSystem : Popped scene 'alpha'\n"));
  EXPECT_EQ(Named("A1"), kNoEntity);
  EXPECT_EQ(Named("Tagged"), kNoEntity);
  EXPECT_NE(Named("B1"), kNoEntity);
  EXPECT_TRUE(entities->IsAlive(loose));
  EXPECT_THAT(scenes->loadedScenes, ElementsAre("beta"));
  EXPECT_EQ(scenes->CurrentSceneName(), "beta");
}

TEST_F(SceneSystemTest, SettingsAreReadForTheFirstSceneOnlyFromTheGraphicsModesFolder) {
  for (const char* scene : {"alpha", "beta", "gamma", "delta"}) WriteScene(scene, "[]");
  WriteSettings("Default", "alpha", R"({"marker": "alpha default"})");
  WriteSettings("Default", "beta", R"({"marker": "beta default"})");
  WriteSettings("Noir", "beta", R"({"marker": "beta noir"})");
  WriteSettings("Noir", "delta", R"({"marker": )");
  RecordingSink sink;
  UseSink(sink);

  scenes->PushScene("./GAME/Scenes/alpha.json", "alpha");
  // Only the first scene pushed reads settings. Beta on top of alpha adds no event.
  scenes->PushScene("./GAME/Scenes/beta.json", "beta");
  EXPECT_EQ(scenes->sceneSettingsPath, "GAME/Scenes/Settings/Default/alpha.json");
  EXPECT_THAT(sink.events, ElementsAre("apply alpha default"));

  scenes->PopAllScenes();
  // With GraphicsMode set to 3, the settings come from the Noir folder, as the expected "beta
  // noir" shows.
  settings->GraphicsMode = 3;
  scenes->PushScene("./GAME/Scenes/beta.json", "beta");
  EXPECT_THAT(sink.events, ElementsAre("apply alpha default", "apply beta noir"));

  // A scene without settings, or with unreadable ones, keeps those in force.
  scenes->PopAllScenes();
  // Gamma has no settings file, so no event is recorded and beta noir stays in force.
  scenes->PushScene("./GAME/Scenes/gamma.json", "gamma");
  scenes->PopAllScenes();
  testing::internal::CaptureStderr();
  scenes->PushScene("./GAME/Scenes/delta.json", "delta");
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              HasSubstr("scene settings 'GAME/Scenes/Settings/Noir/delta.json' not read"));
  EXPECT_EQ(scenes->sceneSettings->value("marker", ""), "beta noir");
  EXPECT_EQ(sink.events.size(), 2u);

  // Setting new links hands the settings already in force to the new sink at once.
  RecordingSink lateSink;
  UseSink(lateSink);
  EXPECT_THAT(lateSink.events, ElementsAre("apply beta noir"));
}

TEST_F(SceneSystemTest, TheMainMenuFadeStopsWhenNewSettingsReplaceTheOnesItFeeds) {
  WriteScene("main_menu_scene", "[]");
  WriteScene("alpha", "[]");
  WriteSettings("Default", "main_menu_scene",
                R"({"marker": "menu", "PostProcessingPipeline": [[], [], [{"FloatData": [0]}]]})");
  WriteSettings("Default", "alpha", R"({"marker": "alpha", "PostProcessingPipeline": []})");
  RecordingSink sink;
  UseSink(sink);

  Send("firstScene main_menu_scene");
  RunFor(0.5);
  ASSERT_TRUE(scenes->mainMenuFadeRunning);
  ASSERT_GE(sink.fades.size(), 2u);
  // The values fall from their first to their latest.
  EXPECT_LT(sink.fades.back(), sink.fades.front());

  // Loading another first scene stops the running fade before the new settings arrive.
  Send("firstScene alpha");
  EXPECT_FALSE(scenes->mainMenuFadeRunning);
  RunFor(3.0);
  EXPECT_EQ(sink.events.back(), "apply alpha") << "no fade value after the new settings";
  // No tween may remain on the fade's float. Otherwise it would keep writing into the replaced
  // settings.
  for (const auto& record : actions->Actions<float>()) {
    EXPECT_NE(record.target, &scenes->mainMenuFade);
  }

  // The fade runs once per engine: the main menu coming back does not start it again.
  Send("firstScene main_menu_scene");
  RunFor(0.5);
  EXPECT_FALSE(scenes->mainMenuFadeRunning);
}

TEST_F(SceneSystemTest, AMainMenuWithoutAThirdPassListHasNothingToFade) {
  WriteScene("main_menu_scene", "[]");
  // Only two pass lists are given, so list 2 is missing.
  WriteSettings("Default", "main_menu_scene", R"({"PostProcessingPipeline": [[], []]})");
  RecordingSink sink;
  UseSink(sink);
  Send("firstScene main_menu_scene");
  RunFor(2.5);
  // The fade counts as started even though nothing was sent, so it will not start again later.
  EXPECT_TRUE(scenes->mainMenuFadeStarted);
  EXPECT_THAT(sink.fades, IsEmpty());
}

// The main-menu fade runs from 1 down to the value the menu's settings give the float it feeds
// (kept within 0..1), or to 0 when they give none.
struct MainMenuFadeCase {
  // Names the generated test.
  const char* name;
  // JSON text of one pass, placed as the only element of pass list 2.
  const char* pass;
  // The expected last value, e.g. 1.5 kept to 1.0, or 0 for a negative value, a string or missing
  // FloatData.
  float end;
};

class MainMenuFadeEnd : public SceneSystemTest,
                        public testing::WithParamInterface<MainMenuFadeCase> {};

TEST_P(MainMenuFadeEnd, TheFadeEndsAtTheSettingsValue) {
  WriteScene("main_menu_scene", "[]");
  WriteSettings("Default", "main_menu_scene",
                std::string(R"({"PostProcessingPipeline": [[], [], [)") + GetParam().pass + "]]}");
  RecordingSink sink;
  UseSink(sink);
  Send("firstScene main_menu_scene");
  // Three seconds are enough for the fade to finish, so its last value can be checked.
  RunFor(3.0);
  ASSERT_FALSE(scenes->mainMenuFadeRunning);
  ASSERT_GE(sink.fades.size(), 2u);
  EXPECT_NEAR(sink.fades.front(), 1.0f, 0.1f);
  // Sorted in reverse means the values never rise, e.g. 1.0, 0.95, 0.9 passes, but 0.9 then 0.92
  // fails.
  EXPECT_TRUE(std::is_sorted(sink.fades.rbegin(), sink.fades.rend())) << "the fade goes back up";
  EXPECT_FLOAT_EQ(sink.fades.back(), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, MainMenuFadeEnd,
    testing::Values(MainMenuFadeCase{"Threshold", R"({"FloatData": [0.9]})", 0.9f},
                    MainMenuFadeCase{"Zero", R"({"FloatData": [0]})", 0.0f},
                    MainMenuFadeCase{"AboveOne", R"({"FloatData": [1.5]})", 1.0f},
                    MainMenuFadeCase{"Negative", R"({"FloatData": [-0.5]})", 0.0f},
                    MainMenuFadeCase{"NoFloats", R"({"FloatData": []})", 0.0f},
                    MainMenuFadeCase{"Text", R"({"FloatData": ["0.9"]})", 0.0f},
                    MainMenuFadeCase{"NoFloatData", R"({"Type": 0})", 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneSystemTest, CompletingTheTutorialWritesTheSaveMarkerOnce) {
  // The temporary home starts without a save-data folder, so the first attempt cannot write.
  const std::filesystem::path marker = GetSaveDataFolder() + "/SAVE.json";
  EXPECT_FALSE(scenes->saveFileExists);

  // Without the save folder the marker cannot be written: reported, and tried again later.
  testing::internal::CaptureStderr();
  Send("CompletedTutorial");
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("save marker not written"));
  EXPECT_FALSE(scenes->saveFileExists);

  std::filesystem::create_directories(GetSaveDataFolder());
  Send("CompletedTutorial");
  EXPECT_TRUE(scenes->saveFileExists);
  // The marker written is the JSON value null.
  EXPECT_EQ(ReadFile(marker), "null");

  // Changing the content shows whether a later completion writes the marker again.
  std::ofstream(marker) << "written once";
  Send("CompletedTutorial");
  EXPECT_EQ(ReadFile(marker), "written once");
  // A newly constructed scene system sees the existing marker.
  EXPECT_TRUE(SceneSystem().saveFileExists) << "a later start finds the marker";
}

TEST_F(SceneSystemTest, TheGameScenesLoadWithoutErrors) {
  // Uses the project's own GAME folder instead of the temporary one.
  std::filesystem::current_path(previousFolder);
  RecordingSink sink;
  UseSink(sink);
  testing::internal::CaptureStderr();
  ShowFirstScene("splash_scene");
  const int camera = Named("SplashCamera");
  ASSERT_NE(camera, kNoEntity);
  EXPECT_EQ(components->GetComponent<Camera>(camera)->_frameBuffer, FramebufferLayer::SCENE);
  // The splash scene's file creates seven entities.
  EXPECT_EQ(scenes->entities.size(), 7u);

  Send("scene main_menu_scene");
  ASSERT_TRUE(StepUntil([this] { return !scenes->isTransitioning; }));
  RunFor(0.2);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), IsEmpty());
  const int panel = Named("MenuPanel");
  ASSERT_NE(panel, kNoEntity);
  EXPECT_TRUE(components->GetComponent<TextureComponent>(panel)->fromPrefab);
  EXPECT_FALSE(components->GetComponent<Transform>(panel)->fromPrefab);
  EXPECT_TRUE(scenes->mainMenuFadeStarted);
  // Counts bare "apply " entries, i.e. settings documents without a marker, one for the splash and
  // one for the menu.
  EXPECT_EQ(std::count(sink.events.begin(), sink.events.end(), "apply "), 2)
      << "splash and menu settings were handed over";
  EXPECT_THAT(sink.events, Contains("fade")) << "the menu's settings have a pass to fade";

  // Every settings file holds at most eight pass lists of well-formed passes.
  for (const auto& entry : std::filesystem::recursive_directory_iterator("GAME/Scenes/Settings")) {
    if (!entry.is_regular_file()) continue;
    const std::string file = entry.path().string();
    // A file that does not parse, or lacks a key read with at(), throws and fails the test.
    const json document = json::parse(std::ifstream(entry.path()));
    const json& lists = document.at("PostProcessingPipeline");
    ASSERT_TRUE(lists.is_array()) << file;
    EXPECT_LE(lists.size(), 8u) << file;
    for (const json& passes : lists) {
      for (const json& pass : passes) {
        EXPECT_TRUE(pass.at("Type").is_number()) << file;
        EXPECT_LE(pass.at("IntData").size(), 10u) << file;
        EXPECT_LE(pass.at("FloatData").size(), 10u) << file;
        EXPECT_TRUE(pass.at("Enabled").is_boolean()) << file;
      }
    }
    if (entry.path().filename() == "main_menu_scene.json") {
      // The main-menu fade reads its end value from pass list 2 of this file.
      EXPECT_FALSE(lists.at(2).empty()) << file << ": the main-menu fade needs list 2";
    }
  }
}

}  // namespace
