// The whole game on each level in each weather it can roll, in its 1280 x 720 window: every
// weather's particles show over the level, and the first level's rain greys and darkens its
// ground (floor tiles and grass) and its drops fall across the view. Around the map the level
// draws nothing: the window stays black there.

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
#include "gameplay/weather_system.h"
#include "tests/app/running_game.h"
#include "tests/support/image_compare.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::Image;

// The scene of each level, 1..3.
constexpr const char* kLevelScenes[] = {"level1_scene", "level2_scene", "final_boss_test_scene"};

// Whether the weather's prefabs (particles and rain ambience) are made. Withheld, the level
// still takes its weather's wind and background tone: only the particles are missing.
enum class WeatherPrefabs { Spawned, Withheld };

// Three frames of `level` in `weather`, 0.2 s apart, from one second after the level has faded
// in. The level is reached by a scene change, as in a run, so the weather of its load applies.
std::vector<Image> LevelFrames(int level, int weather,
                               WeatherPrefabs prefabs = WeatherPrefabs::Spawned) {
  testing_support::ScopedTempHome home;
  CreateUserFolders();
  std::ofstream(GetSaveDataFolder() + "/settings.json")
      << "{\"Fullscreen\": 0, \"WindowedResolution.X\": 1280, \"WindowedResolution.Y\": 720}\n";
  testing_support::RunningGame game;
  // The same draws in every run: the wind's gusts and the wandering enemies move alike, so two
  // runs differ only by the weather's particles.
  DECS::Instance().randomEngines.Seed(47, 47);
  const auto system = DECS::Instance().GetManager<SystemManager>()->GetSystem<WeatherSystem>();
  system->SetLevelWeather(level, weather);
  if (prefabs == WeatherPrefabs::Withheld) {
    WeatherSystemLinks links = system->Links();
    links.instantiatePrefab = [](const std::string&) { return -1; };
    system->SetLinks(std::move(links));
  }
  EXPECT_TRUE(game.ShowScene("splash_scene"));
  testing::internal::CaptureStdout();
  DECS::Instance().GetManager<MessagingManager>()->PostFormatted("scene %s", 1,
                                                                 kLevelScenes[level - 1]);
  int passes = 0;
  while (game.SceneTimer() == 0.0f && passes++ < 50) game.Step();  // the fade out starts
  while (game.SceneTimer() > 0.0f && passes++ < 100) game.Step();  // out, load, fade in
  std::vector<Image> frames;
  for (int pass = 1; pass <= 14; ++pass) {
    game.Step();
    if (pass >= 10 && pass % 2 == 0) frames.push_back(game.picture);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_LT(passes, 100) << "the level never finished fading in";
  if (const char* folder = std::getenv("KELVARIS_SCENE_SHOTS")) {
    testing_support::SavePng(std::string(folder) + "/level" + std::to_string(level) + "_weather" +
                                 std::to_string(weather) +
                                 (prefabs == WeatherPrefabs::Withheld ? "_withheld" : "") + ".png",
                             frames.back());
  }
  return frames;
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
  const std::vector<Image> clear = LevelFrames(1, 0);
  const std::vector<Image> rainy = LevelFrames(1, 3);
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

// Pixels, summed over the frames, whose colour differs clearly from the same frame of `plain`.
int DifferingPixels(const std::vector<Image>& frames, const std::vector<Image>& plain) {
  int count = 0;
  for (std::size_t i = 0; i < frames.size() && i < plain.size(); ++i) {
    for (int y = 0; y < frames[i].height; ++y) {
      for (int x = 0; x < frames[i].width; ++x) {
        const auto a = frames[i].At(x, y);
        const auto b = plain[i].At(x, y);
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30) ++count;
      }
    }
  }
  return count;
}

// Pixels over three frames that a weather's particles must change at least: a few dozen motes,
// drops or lights across the view. With the random engines seeded alike, a weather whose
// particles draw nothing visible changes fewer than 100 (a faint speck here and there).
constexpr int kParticlePixelFloor = 400;

class EveryLevelWeather : public testing::TestWithParam<std::pair<int, int>> {};

// The level in one weather against the same level, same weather and same draws, with none of
// the weather's prefabs made: the pixels that differ are its particles'.
TEST_P(EveryLevelWeather, ItsParticlesShowOverTheLevel) {
  const auto [level, weather] = GetParam();
  const std::vector<Image> plain = LevelFrames(level, weather, WeatherPrefabs::Withheld);
  const std::vector<Image> frames = LevelFrames(level, weather);
  ASSERT_EQ(frames.size(), 3u);
  ASSERT_EQ(plain.size(), 3u);
  const int particlePixels = DifferingPixels(frames, plain);
  RecordProperty("particle_pixels", particlePixels);
  EXPECT_GT(particlePixels, kParticlePixelFloor)
      << "pixels of " << WeatherSystem::Row(level, weather).particles << " in level " << level;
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
