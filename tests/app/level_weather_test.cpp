// The whole game on each level in each weather it can roll, in its 1280 x 720 window: each
// prefab of every weather shows over the level on its own, rain splashes only on the map, and
// the first level's rain greys and darkens its ground (floor tiles and grass) and its drops fall
// across the view. Around the map the level draws nothing: the window stays black there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "engine/decs.h"
#include "engine/messaging_manager.h"
#include "engine/system_manager.h"
#include "engine/user_folders.h"
#include "gameplay/particle_system.h"
#include "gameplay/weather_system.h"
#include "tests/app/running_game.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::Image;

// The scene of each level, 1..3.
constexpr const char* kLevelScenes[] = {"level1_scene", "level2_scene", "final_boss_test_scene"};

// Which of the weather's prefabs are made: every one, none, or one alone (at as many copies as
// the weather spawns of it). With none, the level still takes its weather's wind and background
// tone: only the particles are missing.
struct Spawned {
  static Spawned All() { return {true, ""}; }
  static Spawned None() { return {false, ""}; }
  static Spawned Only(const char* prefab) { return {false, prefab}; }
  bool Makes(const std::string& prefab) const { return all || prefab == only; }
  std::string Label() const { return all ? "" : only.empty() ? "_none" : "_" + only; }
  bool all;
  std::string only;
};

// The frames a run keeps: three 0.2 s apart from one second after the level has faded in (what a
// player sees first, and all a slow machine has simulated some seconds in), and three 0.2 s apart
// from eight seconds after the level was asked for (the game steps a tenth of a second at a
// time, so eight seconds of play).
struct LevelRun {
  std::vector<Image> shown;
  std::vector<Image> later;
};

// `level` in `weather`, reached by a scene change as in a run, so the weather of its load
// applies.
LevelRun RunLevel(int level, int weather, const Spawned& spawned = Spawned::All()) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  std::ofstream(GetSaveDataFolder() + "/settings.json")
      << "{\"Fullscreen\": 0, \"WindowedResolution.X\": 1280, \"WindowedResolution.Y\": 720}\n";
  testing_support::RunningGame game;
  // The same draws in every run: the wind's gusts and the wandering enemies move alike, so two
  // runs differ only by the weather's particles.
  DECS::Instance().randomEngines.Seed(47, 47);
  // The particles' own draws too, so that a run's count is the same on every machine.
  DECS::Instance().GetManager<SystemManager>()->GetSystem<ParticleSystem>()->Seed(47);
  const auto system = DECS::Instance().GetManager<SystemManager>()->GetSystem<WeatherSystem>();
  system->SetLevelWeather(level, weather);
  if (!spawned.all) {
    WeatherSystemLinks links = system->Links();
    links.instantiatePrefab = [spawned, make = links.instantiatePrefab](const std::string& prefab) {
      return spawned.Makes(prefab) ? make(prefab) : -1;
    };
    system->SetLinks(std::move(links));
  }
  EXPECT_TRUE(game.ShowScene("splash_scene"));
  testing::internal::CaptureStdout();
  DECS::Instance().GetManager<MessagingManager>()->PostFormatted("scene %s", 1,
                                                                 kLevelScenes[level - 1]);
  int passes = 0;
  while (game.SceneTimer() == 0.0f && passes++ < 50) game.Step();  // the fade out starts
  const int asked = passes;
  while (game.SceneTimer() > 0.0f && passes++ < 100) game.Step();  // out, load, fade in
  EXPECT_LT(passes, 100) << "the level never finished fading in";
  LevelRun run;
  const auto keep = [&game](std::vector<Image>& frames, int from) {
    // Only the kept frames are drawn: the others' draws are dropped.
    game.drawEvery = 1000000;
    for (int pass = 1; pass < from; ++pass) game.Step();
    game.drawEvery = 1;
    for (int pass = 0; pass < 5; ++pass) {
      game.Step();
      if (pass % 2 == 0) frames.push_back(game.picture);
    }
  };
  keep(run.shown, 10);
  keep(run.later, std::max(1, 80 - (passes - asked) - 14));
  testing::internal::GetCapturedStdout();
  if (const char* folder = std::getenv("KELVARIS_SCENE_SHOTS")) {
    const std::string name = std::string(folder) + "/level" + std::to_string(level) + "_weather" +
                             std::to_string(weather) + spawned.Label();
    testing_support::SavePng(name + ".png", run.shown.back());
    testing_support::SavePng(name + "_later.png", run.later.back());
  }
  return run;
}

// A rectangle of the 1280 x 720 frame, in pixels.
struct Region {
  int left, top, right, bottom;
};
// Inside the map, left of the hint dialog: floor tiles and grass.
constexpr Region kGround{430, 120, 800, 330};
// Below the map: nothing of the level is drawn there, so only what falls through the air shows.
constexpr Region kBelowTheMap{0, 490, 1280, 640};

struct Tone {
  double saturation = 0.0;  // mean HSV saturation, 0..1
  double value = 0.0;       // mean HSV value, 0..1
};

Tone MeanTone(const Image& image, const Region& region) {
  Tone tone;
  for (int y = region.top; y < region.bottom; ++y) {
    for (int x = region.left; x < region.right; ++x) {
      const auto pixel = image.At(x, y);
      const int high = std::max({pixel[0], pixel[1], pixel[2]});
      const int low = std::min({pixel[0], pixel[1], pixel[2]});
      tone.saturation += high > 0 ? static_cast<double>(high - low) / high : 0.0;
      tone.value += high / 255.0;
    }
  }
  const double pixels =
      static_cast<double>(region.right - region.left) * (region.bottom - region.top);
  return {tone.saturation / pixels, tone.value / pixels};
}

// Pixels of the region, summed over the frames, where something clearly bluish was drawn: the
// pale blue drops of the rain. The calm weather's motes are yellowish white.
int RainPixels(const std::vector<Image>& frames, const Region& region) {
  int count = 0;
  for (const Image& image : frames) {
    for (int y = region.top; y < region.bottom; ++y) {
      for (int x = region.left; x < region.right; ++x) {
        const auto pixel = image.At(x, y);
        if (pixel[3] > 0 && pixel[2] >= 80 && pixel[2] > pixel[0] + 8) ++count;
      }
    }
  }
  return count;
}

TEST(LevelWeather, RainGreysAndDarkensTheGroundAndItsDropsShow) {
  const std::vector<Image> clear = RunLevel(1, 0).shown;
  const std::vector<Image> rainy = RunLevel(1, 3).shown;
  for (const Image& frame : {clear.back(), rainy.back()}) {
    ASSERT_EQ(frame.width, 1280);
    ASSERT_EQ(frame.height, 720);
  }
  // Rain takes the ground's saturation to 0.4 of its colour and its brightness to 0.9.
  const Tone clearGround = MeanTone(clear.back(), kGround);
  const Tone rainyGround = MeanTone(rainy.back(), kGround);
  EXPECT_GT(clearGround.saturation - rainyGround.saturation, 0.25)
      << clearGround.saturation << " in clear weather, " << rainyGround.saturation << " in rain";
  EXPECT_LT(rainyGround.value, clearGround.value * 0.95)
      << clearGround.value << " in clear weather, " << rainyGround.value << " in rain";
  EXPECT_GT(RainPixels(rainy, kBelowTheMap), 600) << "rain pixels below the map";
  EXPECT_EQ(RainPixels(clear, kBelowTheMap), 0) << "rain pixels below the map in clear weather";
}

// Pixels, summed over the frames, whose colour moved by more than 12 % of full scale (the root
// mean square of the three channels' differences) from the same frame of `plain`.
int DifferingPixels(const std::vector<Image>& frames, const std::vector<Image>& plain) {
  constexpr double kLimit = 0.12 * 255.0;
  int count = 0;
  for (std::size_t i = 0; i < frames.size() && i < plain.size(); ++i) {
    for (int y = 0; y < frames[i].height; ++y) {
      for (int x = 0; x < frames[i].width; ++x) {
        const auto a = frames[i].At(x, y);
        const auto b = plain[i].At(x, y);
        double squares = 0.0;
        for (int c = 0; c < 3; ++c) squares += (a[c] - b[c]) * (a[c] - b[c]);
        if (squares > 3.0 * kLimit * kLimit) ++count;
      }
    }
  }
  return count;
}

// Pixels, summed over the frames, below the lowest pixel that the same frame of `plain` drew in
// their column: beside the map, past its near edges. (The far edges' walls hide what lies past
// them, and a hole or a gap inside the map has drawn pixels below it.)
int PixelsBelowTheMap(const std::vector<Image>& frames, const std::vector<Image>& plain) {
  int count = 0;
  for (std::size_t i = 0; i < frames.size() && i < plain.size(); ++i) {
    for (int x = 0; x < frames[i].width; ++x) {
      int lowest = -1;
      for (int y = 0; y < plain[i].height; ++y) {
        if (plain[i].At(x, y)[3] > 0) lowest = y;
      }
      for (int y = lowest + 1; y < frames[i].height; ++y) {
        if (frames[i].At(x, y)[3] > 0) ++count;
      }
    }
  }
  return count;
}

// Pixels over three frames that each prefab of a weather must change on its own, both when the
// level has just shown and eight seconds in: a few dozen motes, drops, splashes or lights across
// the view. The engine's and the particles' random draws are seeded, so a run counts the same
// on every machine; a prefab that draws nothing visible changes fewer than 100 (a faint speck
// here and there). Counted alone, so that a prefab that shows little cannot hide behind the
// others of its weather.
constexpr int kParticlePixelFloor = 1200;

class EveryLevelWeather : public testing::TestWithParam<std::pair<int, int>> {};

// Each prefab of the weather made alone (the splashes at their number of copies) against the
// same level, same weather and same draws with none of the weather's prefabs made: the pixels
// that differ are that prefab's particles'.
TEST_P(EveryLevelWeather, EachOfItsPrefabsShowsOverTheLevelOnItsOwn) {
  const auto [level, weather] = GetParam();
  const WeatherRow& row = WeatherSystem::Row(level, weather);
  const LevelRun plain = RunLevel(level, weather, Spawned::None());
  ASSERT_EQ(plain.shown.size(), 3u);
  ASSERT_EQ(plain.later.size(), 3u);
  for (const char* prefab : {row.particles, row.extra}) {
    if (prefab == nullptr) continue;
    SCOPED_TRACE(prefab);
    const LevelRun alone = RunLevel(level, weather, Spawned::Only(prefab));
    const int shown = DifferingPixels(alone.shown, plain.shown);
    const int later = DifferingPixels(alone.later, plain.later);
    RecordProperty(std::string(prefab) + "_shown", shown);
    RecordProperty(std::string(prefab) + "_later", later);
    EXPECT_GT(shown, kParticlePixelFloor)
        << "pixels of " << prefab << " in level " << level << " one second after it showed";
    EXPECT_GT(later, kParticlePixelFloor)
        << "pixels of " << prefab << " in level " << level << " eight seconds in";
    if (row.rain && prefab == row.extra) {
      // Splashes land on the floor: none shows beside the map, where there is nothing to land on.
      const int beside =
          PixelsBelowTheMap(alone.shown, plain.shown) + PixelsBelowTheMap(alone.later, plain.later);
      RecordProperty(std::string(prefab) + "_beside_the_map", beside);
      EXPECT_EQ(beside, 0) << "pixels of " << prefab << " beside the map of level " << level;
    }
  }
}

std::vector<std::pair<int, int>> EveryLevelAndWeather() {
  std::vector<std::pair<int, int>> cases;
  for (int level = 1; level <= WeatherSystem::kLevels; ++level) {
    for (int weather = 0; weather < WeatherSystem::kWeathers; ++weather) {
      cases.emplace_back(level, weather);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LevelWeather, EveryLevelWeather, testing::ValuesIn(EveryLevelAndWeather()),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                           return "Level" + std::to_string(info.param.first) + "Weather" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
