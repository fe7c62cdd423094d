/*
 * Keeps one weather per level and applies it as scenes load. LoadScene matches the loading scene
 * against the level and transition scene names, and LevelPreset spawns the row's prefabs and sets
 * the wind and background. A transition scene also fills the outgoing and incoming emitter lists.
 * StartTransition silences the incoming emitters and records the background endpoints. Update then
 * blends the background each frame until HandOver swaps the emitter rates and the rain ambience.
 * The emitter lists, timer and transitionScene are shared state that EndTransition clears, and
 * every emitter write first passes through EmitterOf.
 */
#include "gameplay/weather_system.h"

#include <algorithm>
#include <cstdint>

#include "components/particle_emitter.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/random_engines.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"

namespace {

// Rows by level, then weather.
constexpr WeatherRow kWeatherTable[WeatherSystem::kLevels][WeatherSystem::kWeathers] = {
    {
        {"Level1CalmParticles", nullptr, 0, 0.03f, 1.0f, 1.0f, false},
        {"Level1DustParticles", nullptr, 0, 0.05f, 1.0f, 1.0f, false},
        {"Level1HeavyDustParticles", nullptr, 0, 0.07f, 1.0f, 1.0f, false},
        {"Level1RainParticles", "RainSplash", 6, 0.05f, 0.4f, 0.9f, true},
    },
    {
        {"Level2CalmParticles", nullptr, 0, 0.03f, 1.0f, 1.0f, false},
        {"Level2DustParticles", nullptr, 0, 0.05f, 1.0f, 1.0f, false},
        {"Level2StormyParticles", "Level2RainSplash", 13, 0.1f, 0.7f, 0.8f, true},
        {"Level2Fireflies", nullptr, 0, 0.05f, 1.0f, 1.0f, false},
    },
    {
        {"Level3CalmParticles", "flowerDust", 1, 0.02f, 1.0f, 1.0f, false},
        {"Level3RainParticles", "Level3RainSplash", 6, 0.05f, 0.7f, 0.8f, true},
        {"Level3LanternParticles", "flowerDust", 1, 0.05f, 1.0f, 1.0f, false},
        {"Level3Fireflies", "flowerDust", 1, 0.05f, 1.0f, 1.0f, false},
    },
};

// The scene of each level, and the transition scene that leads into it.
constexpr const char* kLevelScenes[WeatherSystem::kLevels] = {"level1_scene", "level2_scene",
                                                              "final_boss_test_scene"};
// kTransitionScenes[i] leads into level i + 1, so index 0 comes from no level.
constexpr const char* kTransitionScenes[WeatherSystem::kLevels] = {
    "level0ToLevel1Transition_scene", "level1ToLevel2Transition_scene",
    "level2ToLevel3Transition_scene"};

// An unbiased integer in [0, n) from one or more 32-bit draws: the high half of draw * n,
// drawing again while the low half falls in the biased sliver.
std::uint32_t BoundedDraw(std::mt19937& random, std::uint32_t n) {
  // threshold is 2^32 mod n, the count of low halves that would make some results more common. For
  // n = 4 it is 0, so one draw always suffices. n must be at least 1, since the modulo divides by
  // it.
  const std::uint32_t threshold = (0u - n) % n;
  while (true) {
    const std::uint64_t product = static_cast<std::uint64_t>(random()) * n;
    if (static_cast<std::uint32_t>(product) >= threshold) {
      // Example with n = 4: a draw of 0x80000000 gives product 2^33, whose high half is 2.
      return static_cast<std::uint32_t>(product >> 32);
    }
  }
}

}  // namespace

const WeatherRow& WeatherSystem::Row(int level, int weather) {
  // Example: Row(0, 7) clamps to level 1, weather 3, the level 1 rain row.
  const int l = std::clamp(level, 1, kLevels) - 1;
  const int w = std::clamp(weather, 0, kWeathers - 1);
  return kWeatherTable[l][w];
}

void WeatherSystem::Init() {
  level = 1;
  engine = &DECS::Instance();
  if (auto systems = engine->GetManager<SystemManager>()) {
    // With an empty signature the system works only through messages and Update.
    systems->SetSignature(TypeName<WeatherSystem>(), {});
  }
  SetBackground(1.0f, 1.0f);
}

void WeatherSystem::RollWeather() { RollWeather(DECS::Instance().randomEngines.standard); }

void WeatherSystem::RollWeather(std::mt19937& random) {
  for (int& weather : levelWeather) {
    weather = static_cast<int>(BoundedDraw(random, static_cast<std::uint32_t>(kWeathers)));
  }
}

int WeatherSystem::LevelWeather(int levelNumber) const {
  // Level numbers are 1-based and clamp, so LevelWeather(9) reads level 3.
  return levelWeather[static_cast<std::size_t>(std::clamp(levelNumber, 1, kLevels) - 1)];
}

void WeatherSystem::SetLevelWeather(int levelNumber, int weather) {
  // An out-of-range level is ignored rather than clamped, while the weather is clamped to 0..3.
  if (levelNumber < 1 || levelNumber > kLevels) return;
  levelWeather[static_cast<std::size_t>(levelNumber - 1)] = std::clamp(weather, 0, kWeathers - 1);
}

void WeatherSystem::HandleMessage(const std::string& message) {
  if (!IsMessage(message, "now_loading_scene") || engine == nullptr) return;
  // Without the scene-name link the empty name matches no scene, so the call only ends a running
  // transition.
  LoadScene(links.currentSceneName ? links.currentSceneName() : std::string());
}

void WeatherSystem::LoadScene(const std::string& scene) {
  for (int i = 0; i < kLevels; ++i) {
    const int levelNumber = i + 1;
    if (scene == kLevelScenes[i]) {
      // A level scene reached before the hand-over ends the transition without swapping any
      // emitters.
      EndTransition();
      LevelPreset(levelNumber, PresetMode::Normal, nullptr);
      if (Row(levelNumber, LevelWeather(levelNumber)).rain) SpawnRainOnce();
      return;
    }
    if (scene == kTransitionScenes[i]) {
      // The list of the level left is refilled from its weather, and is empty for the first
      // transition of a run, which leaves no level.
      outgoing.clear();
      // Example: "level1ToLevel2Transition_scene" gives i = 1, so level 1's weather fills outgoing
      // and level 2's fills incoming.
      if (levelNumber > 1) LevelPreset(levelNumber - 1, PresetMode::Transition, &outgoing);
      LevelPreset(levelNumber, PresetMode::Transition, &incoming);
      StartTransition(i);
      transitionScene = scene;
      return;
    }
  }
  // Any other scene: a transition left early (back to the main menu) ends here.
  EndTransition();
}

int WeatherSystem::Spawn(const std::string& prefab) {
  return links.instantiatePrefab ? links.instantiatePrefab(prefab) : -1;
}

void WeatherSystem::SpawnRainOnce() {
  const auto entities = engine->GetManager<EntityManager>();
  // Without the entity manager the check is skipped and the prefab is spawned anyway.
  if (entities && entities->FindEntity(kRainPrefab) >= 0) return;
  Spawn(kRainPrefab);
}

void WeatherSystem::SetBackground(float saturation, float brightness) {
  if (engine == nullptr) return;
  engine->globalUniforms.floats["backgroundSaturation"] = saturation;
  engine->globalUniforms.floats["backgroundBrightness"] = brightness;
}

ParticleEmitter* WeatherSystem::EmitterOf(const TrackedEmitter& tracked) const {
  const auto entities = engine->GetManager<EntityManager>();
  const auto components = engine->GetManager<ComponentManager>();
  // Returns null when either manager is missing or the entity has died.
  if (!entities || !components || !entities->IsAlive(tracked.entity)) return nullptr;
  // An id that was freed and handed out again names another entity.
  if (entities->GetName(tracked.entity) != tracked.name) return nullptr;
  return components->GetComponent<ParticleEmitter>(tracked.entity);
}

void WeatherSystem::LevelPreset(int levelNumber, PresetMode mode,
                                std::vector<TrackedEmitter>* list) {
  const WeatherRow& row = Row(levelNumber, LevelWeather(levelNumber));
  if (mode == PresetMode::Transition) {
    // Transition mode spawns only the particles prefab, no extras. An entity without a
    // ParticleEmitter is spawned but not tracked, so it is never silenced or restored.
    list->clear();
    const int entity = Spawn(row.particles);
    const auto entities = engine->GetManager<EntityManager>();
    if (entity >= 0 && entities) {
      TrackedEmitter tracked{entity, entities->GetName(entity), 0.0f};
      if (ParticleEmitter* emitter = EmitterOf(tracked)) {
        emitter->_startVelocityRange.y -= kTransitionFall;
        emitter->_endVelocityRange.y -= kTransitionFall;
        // The prefab's own rate is saved here because StartTransition zeroes incoming emitters and
        // HandOver puts this value back.
        tracked.rate = emitter->_emissionRate;
        list->push_back(std::move(tracked));
      }
    }
  } else {
    Spawn(row.particles);
    for (int i = 0; row.extra != nullptr && i < row.extraCount; ++i) Spawn(row.extra);
  }
  // Both modes set wind and background. In a transition the call for the entered level runs last
  // and wins, and Update's blend replaces the background on the next frame.
  if (links.setWindScrollStrength) links.setWindScrollStrength(row.wind);
  SetBackground(row.saturation, row.brightness);
}

void WeatherSystem::StartTransition(int into) {
  transitioning = true;
  transitionTimer = 0.0f;
  for (const TrackedEmitter& tracked : incoming) {
    if (ParticleEmitter* emitter = EmitterOf(tracked)) emitter->_emissionRate = 0.0f;
  }
  fromSaturation = 1.0f;
  fromBrightness = 1.0f;
  // into is the number of the level left. It is 0 for the first transition, which blends from 1
  // and 1.
  if (into > 0) {
    const WeatherRow& left = Row(into, LevelWeather(into));
    fromSaturation = left.saturation;
    fromBrightness = left.brightness;
    // If the level left had rain, the rain ambience is spawned again unless one is still found.
    if (left.rain) SpawnRainOnce();
  }
  const WeatherRow& entered = Row(into + 1, LevelWeather(into + 1));
  toSaturation = entered.saturation;
  toBrightness = entered.brightness;
  toRain = entered.rain;
}

void WeatherSystem::Update(float dt) {
  if (!transitioning || engine == nullptr) return;
  // Example: at 4.5 s f = 0.25, so a saturation going from 0.4 to 1.0 shows 0.55. The hand-over
  // fires once progress passes 0.5, so f never gets much past one half, and the level scene sets
  // the final values.
  const float progress = transitionTimer / kBlendSeconds;
  const float f = std::clamp(progress, 0.0f, 1.0f);
  SetBackground((1.0f - f) * fromSaturation + f * toSaturation,
                (1.0f - f) * fromBrightness + f * toBrightness);
  if (progress > 0.5f) {
    HandOver();
    return;
  }
  // The timer advances after the check, so the first frame shows the starting values exactly.
  transitionTimer += dt;
}

void WeatherSystem::HandOver() {
  const std::string scene = links.currentSceneName ? links.currentSceneName() : std::string();
  // Only inside the transition scene: its particles and ambience are the ones handed over.
  if (scene == transitionScene) {
    for (const TrackedEmitter& tracked : outgoing) {
      if (ParticleEmitter* emitter = EmitterOf(tracked)) emitter->_emissionRate = 0.0f;
    }
    for (const TrackedEmitter& tracked : incoming) {
      if (ParticleEmitter* emitter = EmitterOf(tracked)) emitter->_emissionRate = tracked.rate;
    }
    if (toRain) {
      SpawnRainOnce();
    } else if (const auto entities = engine->GetManager<EntityManager>()) {
      const int rain = entities->FindEntity(kRainPrefab);
      if (rain >= 0) {
        engine->DestroyEntity(rain);
        if (links.fadeOutChannels) links.fadeOutChannels(kRainSound);
      }
    }
  }
  // Runs whatever the scene, so a hand-over outside the transition scene only stops the blend.
  EndTransition();
}

void WeatherSystem::EndTransition() {
  transitioning = false;
  outgoing.clear();
  incoming.clear();
  transitionScene.clear();
}

std::vector<std::string> WeatherSystem::MissingLinks() const {
  // Lists the name of each link left empty. The system still runs without them, skipping those
  // calls.
  return UnfilledLinks({
      {"currentSceneName", static_cast<bool>(links.currentSceneName)},
      {"instantiatePrefab", static_cast<bool>(links.instantiatePrefab)},
      {"setWindScrollStrength", static_cast<bool>(links.setWindScrollStrength)},
      {"fadeOutChannels", static_cast<bool>(links.fadeOutChannels)},
  });
}
