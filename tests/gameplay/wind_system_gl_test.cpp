// The wind compute pass on a 16 x 16 map, read back from the grid buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "components/tilemap.h"
#include "components/transform.h"
#include "components/wind_emitter.h"
#include "gameplay/wind_system.h"
#include "render/resource_cache.h"
#include "tests/render/render_test_scene.h"

namespace {

// The map is kSide tiles on each side.
constexpr int kSide = 16;
// The tilemap's x and z scale, so world positions are twice the tile coordinates.
constexpr float kScale = 2.0f;

class WindSystemGlTest : public testing_support::RenderTestScene {
 protected:
  void SetUp() override {
    RenderTestScene::SetUp();
    wind = systems->RegisterSystem<WindSystem>().get();
    cache = std::make_unique<ResourceCache>(MakeGlBackend());
    // The resource cache link gives the system a GL backend to create its buffers on.
    wind->SetLinks({.resources = cache.get()});
    const int map = CreateEntity("Tilemap");
    Tilemap tiles;
    tiles.width = kSide;
    tiles.height = kSide;
    Add<Tilemap>(map, tiles);
    Add<Transform>(map, Transform({}, {}, {kScale, 1.0f, kScale}));
    // The scene load makes the system read the tilemap's size and scale.
    messaging->PostFormatted("%s", 1, "scene_load test");
  }

  void TearDown() override {
    // Dropping the link before the cache goes lets the system delete its buffers while the GL
    // context still exists.
    wind->SetLinks({});
    cache.reset();
    RenderTestScene::TearDown();
  }

  void AddEmitter(WindEmitterType type, float angle, float strength, float radius) {
    const int entity = CreateEntity("emitter");
    Add<Transform>(entity);
    WindEmitter emitter;
    emitter._type = type;
    emitter._directionAngle = angle;
    emitter._strength = strength;
    // A range of equal ends keeps the strength fixed, so expected values can be exact.
    emitter._strengthVariationRange = {strength, strength};
    emitter._radius = radius;
    Add<WindEmitter>(entity, emitter);
  }

  // The sample of tile (x, z) at its first sub-position, and that sub-position in the world.
  struct Sample {
    glm::vec4 wind;
    glm::vec2 position;
  };
  Sample ReadSample(int tileX, int tileZ) {
    // Each tile holds 16 samples; tile (8, 8) starts at sample (8 × 16 + 8) × 16 = 2176.
    const std::size_t index = static_cast<std::size_t>(tileZ * kSide + tileX) * 16;
    std::vector<float> words(4);
    // Word 0 is the parity, and each sample has 4 floats, so tile (8, 8) is read from word 1 +
    // 2176 × 4 = 8705.
    EXPECT_TRUE(wind->WindGrid().Read(1 + index * 4, words));
    // The first sub-position lies 0.125 tile in from the tile's corner on both axes.
    const glm::vec2 tile = glm::vec2(tileX, tileZ) + 0.125f;
    // The map is centred on the origin and scaled: tile (8, 8) samples at ((8.125 - 8) × 2, same)
    // = (0.25, 0.25).
    return {{words[0], words[1], words[2], words[3]}, (tile - 0.5f * kSide) * kScale};
  }

  std::unique_ptr<ResourceCache> cache;
  WindSystem* wind = nullptr;
};

TEST_F(WindSystemGlTest, GridHoldsTheParityAndDirectionalWindFadingToItsRadius) {
  // 16 × 16 tiles × 16 samples × 4 floats, plus the parity word, gives 16385 elements.
  ASSERT_EQ(wind->WindGrid().Elements(), static_cast<std::size_t>(kSide * kSide * 64 + 1));
  AddEmitter(WindEmitterType::Directional, 90.0f, 1.0f, 10.0f);
  wind->Update(0.016f);

  std::vector<float> parity(1);
  ASSERT_TRUE(wind->WindGrid().Read(0, parity));
  // The parity word reads 1 after the first update.
  EXPECT_EQ(parity[0], 1.0f);

  for (const auto& [x, z] : {std::pair{8, 8}, std::pair{10, 7}, std::pair{5, 11}}) {
    const Sample sample = ReadSample(x, z);
    // Strength falls linearly to 0 at the radius; at (0.25, 0.25) the distance is about 0.354, so
    // the wind is about 0.965.
    const float expected = 1.0f - glm::length(sample.position) / 10.0f;
    EXPECT_NEAR(sample.wind.x, 0.0f, 1e-5f) << x << "," << z;
    EXPECT_NEAR(sample.wind.y, expected, 1e-4f) << x << "," << z;
    // At angle 90 the wind has no x part; .y and .w both carry the faded strength.
    EXPECT_NEAR(sample.wind.w, expected, 1e-4f) << x << "," << z;
  }
  // Tile (0, 0) samples at (-15.75, -15.75), about 22.3 from the centre, beyond the radius of 10;
  // .z is copied from the read, so it is not checked.
  EXPECT_EQ(ReadSample(0, 0).wind, glm::vec4(0.0f, 0.0f, ReadSample(0, 0).wind.z, 0.0f))
      << "outside the radius nothing blows";
}

// The render context's teardown drops the cache link: the buffers go while the GL context is
// still there, and no GPU work follows; the emitters are still packed.
TEST_F(WindSystemGlTest, DroppingTheCacheLinkDeletesTheBuffersAndEndsTheGpuWork) {
  AddEmitter(WindEmitterType::Directional, 90.0f, 1.0f, 10.0f);
  wind->Update(0.016f);
  ASSERT_TRUE(wind->WindGrid().IsValid());
  ASSERT_TRUE(wind->EmitterBuffer().IsValid());

  // An empty link set deletes both buffers at once.
  wind->SetLinks({});
  EXPECT_FALSE(wind->WindGrid().IsValid());
  EXPECT_FALSE(wind->EmitterBuffer().IsValid());
  // A later scene load and update must not make the buffers again without a cache.
  messaging->PostFormatted("%s", 1, "scene_load test");
  wind->Update(0.016f);
  EXPECT_FALSE(wind->WindGrid().IsValid());
  EXPECT_FALSE(wind->EmitterBuffer().IsValid());
  // Packing the emitters on the CPU still goes on without a GPU.
  EXPECT_FALSE(wind->PackedEmitters().empty());
}

TEST_F(WindSystemGlTest, VortexTurnsAroundItsCentre) {
  AddEmitter(WindEmitterType::Vortex, 0.0f, 2.0f, 12.0f);
  wind->Update(0.016f);
  for (const auto& [x, z] : {std::pair{12, 8}, std::pair{8, 4}, std::pair{5, 5}}) {
    const Sample sample = ReadSample(x, z);
    const float distance = glm::length(sample.position);
    // The expected wind is the position turned a quarter turn, of length strength × (1 - d / 12);
    // tile (12, 8) samples at (8.25, 0.25), d ≈ 8.25, factor about 0.31.
    const glm::vec2 expected = glm::vec2(-sample.position.y, sample.position.x) / distance * 2.0f *
                               (1.0f - distance / 12.0f);
    EXPECT_NEAR(sample.wind.x, expected.x, 1e-4f) << x << "," << z;
    EXPECT_NEAR(sample.wind.y, expected.y, 1e-4f) << x << "," << z;
    // The dot product with the position is 0 only if the wind is at a right angle to the radius.
    EXPECT_NEAR(glm::dot(glm::vec2(sample.wind), sample.position), 0.0f, 1e-3f)
        << "the wind runs across the radius";
  }
}

}  // namespace
