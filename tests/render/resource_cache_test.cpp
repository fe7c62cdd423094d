/*
 * Tests the resource cache against a recording GPU backend that keeps lists of the textures it
 * created, the shader paths it built, the textures it deleted and every call, so each expectation
 * reads those lists rather than a GL context. Each fixture test gets a temporary folder, with
 * helpers that write text files and RGBA PNGs into it, and `Printed` captures standard output so
 * log lines can be compared word for word. Most tests build a fresh cache per case so that counts
 * and byte totals start from zero. The last test builds a cache outside any render context and
 * expects asking for the game's instance to abort the process.
 */
#include "render/resource_cache.h"

#include <glad/gl.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/texture_component.h"
#include "render/mesh_file.h"
#include "render/texture_loading.h"
#include "tests/support/temp_folder.h"

namespace {

// A cache over a recording backend, and the files of one test.
class ResourceCacheTest : public ::testing::Test {
 protected:
  // The backend is built here rather than by the cache so that the test can keep a pointer to it
  // and read what the cache asked of it.
  ResourceCacheTest() {
    auto owned = std::make_unique<RecordingGpuBackend>();
    // `get()` must come before the move: once the unique_ptr has been moved into the cache it is
    // null. Since the cache takes ownership, this raw pointer is good only while `cache` lives.
    backend = owned.get();
    cache = std::make_unique<ResourceCache>(std::move(owned));
  }

  // The `std::ofstream` temporary is flushed and closed at the end of the full expression, so the
  // file is complete before its path is returned. A name with a folder in it, as "sub/quad.txt"
  // later, needs that folder to exist already.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = (folder.path / name).string();
    std::ofstream(path) << text;
    return path;
  }

  // A PNG of `width` x `height` RGBA pixels, rows from the top of the picture down.
  std::string WritePng(const std::string& name, int width, int height,
                       const std::vector<std::uint8_t>& rows) {
    // Rows are written as given, top of the picture first, with a stride of `width * 4` bytes. A
    // failed write is recorded by `EXPECT_NE` but the path is still returned, so the test carries
    // on.
    const std::string path = (folder.path / name).string();
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 4, rows.data(), width * 4), 0);
    return path;
  }

  // Members are destroyed in reverse order: the cache first, then the folder it may still have
  // been reading from.
  testing_support::TempFolder folder;
  RecordingGpuBackend* backend = nullptr;
  std::unique_ptr<ResourceCache> cache;
};

// Runs `action` and returns what it printed.
std::string Printed(const std::function<void()>& action) {
  // Only output printed while `action` runs is captured. Tests wrap calls that log expected
  // warnings, such as missing files, so that those warnings do not clutter the test output.
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

// The tests expect this text to load as a mesh of 3 vertices with a 32-byte stride, and the budget
// test counts it as 100 bytes.
const char* const kQuadMesh =
    "std_mesh 3 3 3 2 3 0 0 0 0 0 1 0 0 1 0 0 0 0 1 1 0 1 0 0 1 0 1 3 0 1 2";

// Two spellings of a path, and whether the cache should treat them as one key.
struct KeyCase {
  const char* first;
  const char* second;
  bool sameEntry;
};

// Path spellings that name one file share an entry; anything else does not.
const KeyCase kPathKeyCases[] = {
    {"GAME/x.png", "./GAME/x.png", true},   {"GAME\\Assets\\x.png", "GAME/Assets/x.png", true},
    {".\\GAME\\x.png", "GAME/x.png", true}, {"GAME/x.png", "GAME/X.png", false},
    {"GAME/x.png", "GAME/y.png", false},
};

// All three kinds of resource are asked for under both spellings. None of the files exist, so each
// request logs and stores a fallback, which is why the calls run inside `Printed`.
TEST_F(ResourceCacheTest, PathKeysOfTexturesMeshesAndMaterialsAreNormalised) {
  for (const KeyCase& testCase : kPathKeyCases) {
    SCOPED_TRACE(std::string(testCase.first) + " vs " + testCase.second);
    // A fresh cache per case, so that the counts below see only this case's entries.
    ResourceCache fresh(std::make_unique<RecordingGpuBackend>());
    Printed([&] {
      EXPECT_EQ(fresh.GetTexture(testCase.first, GL_NEAREST, GL_NEAREST, GL_REPEAT) ==
                    fresh.GetTexture(testCase.second, GL_NEAREST, GL_NEAREST, GL_REPEAT),
                testCase.sameEntry);
      EXPECT_EQ(fresh.GetMesh(testCase.first) == fresh.GetMesh(testCase.second),
                testCase.sameEntry);
      EXPECT_EQ(fresh.GetMaterial(testCase.first) == fresh.GetMaterial(testCase.second),
                testCase.sameEntry);
    });
    // A failed load still stores an entry. One entry therefore means the spellings were merged,
    // and two means they were kept apart.
    EXPECT_EQ(fresh.TextureCount(), testCase.sameEntry ? 1u : 2u);
    EXPECT_EQ(fresh.MeshCount(), testCase.sameEntry ? 1u : 2u);
    EXPECT_EQ(fresh.MaterialCount(), testCase.sameEntry ? 1u : 2u);
  }
}

// Two sets of stage paths, and whether they should give one program.
struct ShaderKeyCase {
  const char* name;
  ShaderStagePaths first;
  ShaderStagePaths second;
  bool sameProgram;
};

// These cases show the key keeps each stage separate. For example, {"ab", "c"} and {"a", "bc"}
// join to the same text, yet they must stay different programs, and a path must not match the same
// path given for another stage.
TEST_F(ResourceCacheTest, ShaderKeysTellEverySetOfStagePathsApart) {
  const ShaderKeyCase cases[] = {
      {"same paths", {"v.glsl", "f.glsl"}, {"v.glsl", "f.glsl"}, true},
      {"spellings of the same files",
       {"./S/v.glsl", "S\\f.glsl"},
       {"S/v.glsl", "./S/f.glsl"},
       true},
      {"text moved across the vertex/fragment border", {"ab", "c"}, {"a", "bc"}, false},
      {"vertex and fragment swapped", {"a", "b"}, {"b", "a"}, false},
      {"a path moved to another stage", {"a", ""}, {"", "a"}, false},
      {"geometry joined onto the vertex path", {"v", "f", "g"}, {"vg", "f"}, false},
      {"line breaks inside paths", {"a\nb", "c"}, {"a", "b\nc"}, false},
      {"tessellation stages swapped",
       {"v", "f", "", "", "e", "c"},
       {"v", "f", "", "", "c", "e"},
       false},
  };
  for (const ShaderKeyCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ResourceCache fresh(std::make_unique<RecordingGpuBackend>());
    // `GetShader` is called here with a whole `ShaderStagePaths`, and in the next test with six
    // separate path arguments.
    const int first = fresh.GetShader(testCase.first);
    const int second = fresh.GetShader(testCase.second);
    EXPECT_EQ(first == second, testCase.sameProgram);
    EXPECT_EQ(fresh.ShaderCount(), testCase.sameProgram ? 1u : 2u);
  }
}

// A second request with a different spelling of the same six paths must return the same program
// without building again.
TEST_F(ResourceCacheTest, BuildsEachProgramOnceFromNormalisedPathsInStageOrder) {
  const int program =
      cache->GetShader("./S\\v.glsl", "./f.glsl", "g.glsl", "c.glsl", "e.glsl", "t.glsl");
  EXPECT_EQ(cache->GetShader("S/v.glsl", "f.glsl", "g.glsl", "c.glsl", "e.glsl", "t.glsl"),
            program);
  // Exactly one build, with the paths already normalised. For example, "./S\\v.glsl" reaches the
  // backend as "S/v.glsl", and the stages arrive in the order they were passed.
  ASSERT_EQ(backend->builtShaders.size(), 1u);
  EXPECT_EQ(backend->builtShaders[0],
            (ShaderStagePaths{"S/v.glsl", "f.glsl", "g.glsl", "c.glsl", "e.glsl", "t.glsl"}));
  // The recording backend builds no Shader objects, and unknown names have none either.
  EXPECT_EQ(cache->GetShaderById(program), nullptr);
  EXPECT_EQ(cache->GetShaderById(-1), nullptr);
}

// "./" normalises to an empty path, so it is refused like "". The empty backend call list shows
// that no GPU work happened, and the zero counts show that nothing was stored.
TEST_F(ResourceCacheTest, EmptyPathsAndNamesGiveMinusOneAndTouchNothing) {
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  // An empty mesh: no attributes, vertices or indices, and null arrays.
  const Mesh mesh(nullptr, 0, nullptr, 0, 0, nullptr, 0);
  EXPECT_EQ(cache->GetTexture("", GL_NEAREST, GL_NEAREST, GL_REPEAT), -1);
  EXPECT_EQ(cache->GetTexture("./", GL_NEAREST, GL_NEAREST, GL_REPEAT), -1);
  EXPECT_EQ(cache->CreateTexture(1, 1, pixel, ""), -1);
  EXPECT_EQ(cache->GetMesh(""), -1);
  EXPECT_EQ(cache->AddMesh("", mesh), -1);
  EXPECT_EQ(cache->GetMaterial(""), -1);
  EXPECT_TRUE(backend->calls.empty());
  EXPECT_EQ(cache->TextureCount() + cache->MeshCount() + cache->MaterialCount(), 0u);
}

// On an empty cache, 0 is as much out of range as -1 and 7. Each one returns an empty mesh and a
// material with no shader, rather than failing.
TEST_F(ResourceCacheTest, OutOfRangeHandlesResolveToHarmlessDefaults) {
  for (const int index : {-1, 0, 7}) {
    EXPECT_EQ(cache->MeshAt(index).vertexCount, 0);
    EXPECT_TRUE(cache->MeshAt(index).indices.empty());
    EXPECT_EQ(cache->MaterialAt(index).shader, -1);
  }
}

// Textures ----------------------------------------------------------------------------------

TEST_F(ResourceCacheTest, DecodedTexturesAreFlippedSoTheFirstRowIsTheBottomOfThePicture) {
  // Top row red, bottom row blue.
  const std::string path = WritePng("rows.png", 1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
  // The arguments after the path are the minifying filter, the magnifying filter and the wrap
  // mode, as the checks on `sampling` below show.
  const int texture = cache->GetTexture(path, GL_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE);
  ASSERT_EQ(backend->createdTextures.size(), 1u);
  const auto& created = backend->createdTextures[0];
  // The handle the cache returns is the id the backend gave the texture.
  EXPECT_EQ(static_cast<int>(created.texture), texture);
  EXPECT_EQ(created.width, 1);
  EXPECT_EQ(created.height, 2);
  // The PNG holds red above blue, but the upload starts with blue. The rows are reversed so that
  // the first row sent is the bottom of the picture, where GL's texture coordinates begin.
  EXPECT_EQ(created.pixels, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));
  EXPECT_EQ(created.sampling.minFilter, GL_LINEAR);
  EXPECT_EQ(created.sampling.magFilter, GL_NEAREST);
  EXPECT_EQ(created.sampling.wrap, GL_CLAMP_TO_EDGE);
}

// The first request's sampling settings are kept. A later request with other filters or wrap gets
// the same handle and no new backend texture, so the filters a caller asks for are not guaranteed.
TEST_F(ResourceCacheTest, LaterRequestsGetTheFirstTextureWhateverTheirFilters) {
  const std::string path = WritePng("one.png", 1, 1, {9, 9, 9, 255});
  const int first = cache->GetTexture(path, GL_NEAREST, GL_NEAREST, GL_REPEAT);
  EXPECT_EQ(cache->GetTexture(path, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE), first);
  EXPECT_EQ(backend->createdTextures.size(), 1u);
  const CachedTexture* record = cache->FindTexture(path);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->sampling.minFilter, GL_NEAREST);
  EXPECT_EQ(record->sampling.wrap, GL_REPEAT);
}

// Each bad path is asked for twice, but each one makes only one backend texture and prints only
// one line. The second request finds the placeholder already stored under the path.
TEST_F(ResourceCacheTest, UnreadableTexturesBecomeAOnePixelPlaceholderLoggedOnce) {
  const std::string missing = (folder.path / "missing.png").string();
  const std::string garbage = WriteFile("garbage.png", "not an image at all");
  std::string log = Printed([&] {
    for (int request = 0; request < 2; ++request) {
      cache->GetTexture(missing, GL_NEAREST, GL_NEAREST, GL_REPEAT);
      cache->GetTexture(garbage, GL_NEAREST, GL_NEAREST, GL_REPEAT);
    }
  });
  ASSERT_EQ(backend->createdTextures.size(), 2u);
  for (const auto& created : backend->createdTextures) {
    EXPECT_EQ(created.width, 1);
    EXPECT_EQ(created.height, 1);
    EXPECT_EQ(created.pixels, PlaceholderTexture().pixels);
  }
  // Position 0 shows that the missing file's line is printed first, in the order of the requests.
  EXPECT_EQ(log.find("Texture : " + missing + ": "), 0u) << log;
  EXPECT_NE(log.find("Texture : " + garbage + ": "), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

// Defaults when no filters are given: nearest and nearest, with repeat. A second create under the
// same name returns the first handle without checking its size or pixels, here 5 x 5 with null
// data.
TEST_F(ResourceCacheTest, CreatesNamedTexturesOnceAndPlaceholdersForBadPixels) {
  const std::vector<std::uint8_t> pixels(2 * 3 * 4, 7);
  const int texture = cache->CreateTexture(2, 3, pixels.data(), "GENERATED_1");
  EXPECT_EQ(cache->CreateTexture(5, 5, nullptr, "GENERATED_1"), texture);
  EXPECT_TRUE(cache->HasTexture("GENERATED_1"));
  EXPECT_FALSE(cache->HasTexture("GENERATED_2"));
  ASSERT_EQ(backend->createdTextures.size(), 1u);
  EXPECT_EQ(backend->createdTextures[0].pixels, pixels);
  EXPECT_EQ(backend->createdTextures[0].sampling.minFilter, GL_NEAREST);
  EXPECT_EQ(backend->createdTextures[0].sampling.magFilter, GL_NEAREST);
  EXPECT_EQ(backend->createdTextures[0].sampling.wrap, GL_REPEAT);

  const std::string log = Printed([&] {
    // Null pixels, a zero width and a width past `kMaxTextureSize` each still make a backend
    // texture: the 1x1 placeholder, with one log line each. The filters given are kept on the
    // placeholder, as the check of entry 1 shows.
    cache->CreateTexture(4, 4, nullptr, "no pixels", GL_LINEAR, GL_LINEAR);
    cache->CreateTexture(0, 4, pixels.data(), "no width");
    cache->CreateTexture(kMaxTextureSize + 1, 1, pixels.data(), "too wide");
  });
  ASSERT_EQ(backend->createdTextures.size(), 4u);
  for (std::size_t index = 1; index < 4; ++index) {
    EXPECT_EQ(backend->createdTextures[index].width, 1);
    EXPECT_EQ(backend->createdTextures[index].pixels, PlaceholderTexture().pixels);
  }
  EXPECT_EQ(backend->createdTextures[1].sampling.minFilter, GL_LINEAR);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

// All textures together stay within the budget: a texture that would pass it, from a file or
// from pixels, becomes the placeholder with a line naming it and the budget, and deleting a
// texture gives its bytes back. The budget here is 100 pixels.
TEST(ResourceCacheBudget, TexturesPastTheByteBudgetBecomePlaceholders) {
  // The budget is counted in pixels times `kTextureBytesPerPixel`, here 100 pixels. Byte totals
  // below are written as pixel counts times `kPixel`.
  constexpr std::uint64_t kPixel = ResourceCache::kTextureBytesPerPixel;
  auto owned = std::make_unique<RecordingGpuBackend>();
  RecordingGpuBackend& backend = *owned;
  ResourceCache cache(std::move(owned), 100 * kPixel);
  testing_support::TempFolder folder;
  const auto png = [&](const std::string& name, int side) {
    const std::string path = (folder.path / name).string();
    // `side * side` RGBA pixels, every byte 90: a uniform grey square.
    const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side * 4), 90);
    EXPECT_NE(stbi_write_png(path.c_str(), side, side, 4, pixels.data(), side * 4), 0);
    return path;
  };
  const std::vector<std::uint8_t> pixels(6 * 6 * 4, 7);
  const std::string eight = png("eight.png", 8);
  const std::string two = png("two.png", 2);
  const std::string four = png("four.png", 4);

  struct Step {
    const char* what;
    std::function<void()> apply;
    int createdSide;  // side of the texture the backend was asked for; 1 is the placeholder
    std::uint64_t bytes;
    const char* line;  // what the step prints, if anything
  };
  // Worked totals: 64 + 36 = 100 exactly, which is still allowed. The 2 x 2 file would pass the
  // budget, so it becomes the placeholder, and the placeholder's own pixel is counted, giving 101
  // and then 102. Room is reported as 0 rather than a negative number. Deleting the 64-pixel
  // texture leaves 38, and the 4 x 4 file then adds 16, giving 54.
  const Step steps[] = {
      {"a file of 64 pixels", [&] { cache.GetTexture(eight, GL_NEAREST, GL_NEAREST, GL_REPEAT); },
       8, 64 * kPixel, nullptr},
      {"36 pixels fill the budget exactly",
       [&] { cache.CreateTexture(6, 6, pixels.data(), "GENERATED_6"); }, 6, 100 * kPixel, nullptr},
      {"a file past it", [&] { cache.GetTexture(two, GL_NEAREST, GL_NEAREST, GL_REPEAT); }, 1,
       101 * kPixel, ": 2 x 2 pixels are more than the 0 there is room for in the texture budget"},
      {"pixels past it", [&] { cache.CreateTexture(1, 2, pixels.data(), "GENERATED_2"); }, 1,
       102 * kPixel, ": 1 x 2 pixels are more than the 0 there is room for in the texture budget"},
      {"deleting the 64 gives room",
       [&] {
         // Entry 0 of the backend's list is eight.png, the first texture created in this test.
         cache.DeleteTexture(static_cast<int>(backend.createdTextures[0].texture));
         cache.GetTexture(four, GL_NEAREST, GL_NEAREST, GL_REPEAT);
       },
       4, 54 * kPixel, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::string log = Printed(step.apply);
    // The newest backend texture shows what the step made: a width of 1 means the placeholder.
    EXPECT_EQ(backend.createdTextures.back().width, step.createdSide);
    EXPECT_EQ(cache.TextureBytes(), step.bytes);
    if (step.line == nullptr) {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find(step.line), std::string::npos) << log;
      // The line also states the whole budget in bytes, here 100 * `kPixel`.
      EXPECT_NE(log.find(std::to_string(100 * kPixel) + " bytes for all textures"),
                std::string::npos)
          << log;
      EXPECT_NE(log.find("; using a 1x1 placeholder\n"), std::string::npos) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
  }
  EXPECT_EQ(Printed([&] { cache.GetTexture(two, GL_NEAREST, GL_NEAREST, GL_REPEAT); }), "")
      << "a refused file is cached as its placeholder and reported once";
  // Clearing gives back every counted byte, placeholders included.
  cache.ClearTextures();
  EXPECT_EQ(cache.TextureBytes(), 0u);
}

// Textures are deleted by handle. Unknown handles such as 12345 and -1 reach no backend call, so
// the deletion list holds only `dropped`.
TEST_F(ResourceCacheTest, DeletesATextureByItsNameAndForgetsIt) {
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  const int kept = cache->CreateTexture(1, 1, pixel, "kept");
  const int dropped = cache->CreateTexture(1, 1, pixel, "dropped");
  cache->DeleteTexture(dropped);
  cache->DeleteTexture(12345);
  cache->DeleteTexture(-1);
  EXPECT_EQ(backend->deletedTextures, (std::vector<unsigned int>{static_cast<unsigned>(dropped)}));
  EXPECT_FALSE(cache->HasTexture("dropped"));
  EXPECT_TRUE(cache->HasTexture("kept"));
  // A later request makes a new texture under the name.
  EXPECT_NE(cache->CreateTexture(1, 1, pixel, "dropped"), dropped);
  EXPECT_NE(kept, dropped);
}

// Component sampling modes, and the GL sampling the cache is expected to be asked for.
struct ComponentTextureCase {
  const char* name;
  TextureComponent::InterpolationMode minMode;
  TextureComponent::InterpolationMode magMode;
  TextureComponent::RepeatMode repeat;
  TextureSampling expected;
};

// The "unknown values" case shows the fallbacks: an unknown minifying mode gives GL_LINEAR, and an
// unknown repeat mode gives GL_CLAMP_TO_EDGE.
TEST_F(ResourceCacheTest, ComponentTexturesAskTheCacheWithTheModesFiltersAndWrap) {
  using Mode = TextureComponent::InterpolationMode;
  using Repeat = TextureComponent::RepeatMode;
  const ComponentTextureCase cases[] = {
      {"defaults",
       Mode::NEAREST,
       Mode::NEAREST,
       Repeat::REPEAT,
       {GL_NEAREST, GL_NEAREST, GL_REPEAT}},
      {"linear minification",
       Mode::LINEAR,
       Mode::NEAREST,
       Repeat::MIRRORED_REPEAT,
       {GL_LINEAR, GL_NEAREST, GL_MIRRORED_REPEAT}},
      {"clamped",
       Mode::NEAREST,
       Mode::LINEAR,
       Repeat::CLAMP_TO_EDGE,
       {GL_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE}},
      {"unknown values",
       static_cast<Mode>(7),
       Mode::LINEAR,
       static_cast<Repeat>(9),
       {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE}},
  };
  for (const ComponentTextureCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    auto owned = std::make_unique<RecordingGpuBackend>();
    RecordingGpuBackend& recorder = *owned;
    ResourceCache fresh(std::move(owned));
    TextureComponent component;
    // Neither file exists, so both become placeholders. The backend is still called, which lets
    // the sampling be read from its records.
    component._albedoPath = (folder.path / "albedo.png").string();
    component._normalPath = (folder.path / "normal.png").string();
    component._minAlbedoInterpolationMode = testCase.minMode;
    component._maxAlbedoInterpolationMode = testCase.magMode;
    component._albedoRepeatMode = testCase.repeat;
    component._minNormalInterpolationMode = testCase.minMode;
    component._maxNormalInterpolationMode = testCase.magMode;
    component._normalRepeatMode = testCase.repeat;
    Printed([&] { component.LoadTextures(fresh); });

    // The albedo is created before the normal map, and each handle comes from its own backend
    // texture.
    ASSERT_EQ(recorder.createdTextures.size(), 2u);
    EXPECT_EQ(component.albedoTexture, static_cast<int>(recorder.createdTextures[0].texture));
    EXPECT_EQ(component.normalTexture, static_cast<int>(recorder.createdTextures[1].texture));
    for (const auto& created : recorder.createdTextures) {
      EXPECT_EQ(created.sampling.minFilter, testCase.expected.minFilter);
      EXPECT_EQ(created.sampling.magFilter, testCase.expected.magFilter);
      EXPECT_EQ(created.sampling.wrap, testCase.expected.wrap);
    }
  }

  // With no normal path set, only the albedo is loaded and the normal handle stays -1.
  TextureComponent withoutNormalMap;
  withoutNormalMap._albedoPath = (folder.path / "albedo.png").string();
  Printed([&] { withoutNormalMap.LoadTextures(*cache); });
  EXPECT_GT(withoutNormalMap.albedoTexture, 0);
  EXPECT_EQ(withoutNormalMap.normalTexture, -1);
}

// Meshes ------------------------------------------------------------------------------------

TEST_F(ResourceCacheTest, LoadsEachMeshFileOnceAndKeepsMissingOnesAsEmptyMeshes) {
  // Each path is asked for twice. The missing file gets its own empty mesh and a single log line,
  // so it is not tried again.
  const std::string quad = WriteFile("quad.txt", kQuadMesh);
  const std::string missing = (folder.path / "missing.txt").string();
  int quadIndex = -1;
  int missingIndex = -1;
  const std::string log = Printed([&] {
    quadIndex = cache->GetMesh(quad);
    missingIndex = cache->GetMesh(missing);
    EXPECT_EQ(cache->GetMesh(quad), quadIndex);
    EXPECT_EQ(cache->GetMesh(missing), missingIndex);
  });
  EXPECT_EQ(cache->MeshAt(quadIndex).vertexCount, 3);
  // 32 bytes per vertex, matching the 2 + 4 + 2 floats per vertex that the attribute sizes in the
  // next test imply.
  EXPECT_EQ(cache->MeshAt(quadIndex).stride, 32u);
  EXPECT_NE(missingIndex, quadIndex);
  EXPECT_EQ(cache->MeshAt(missingIndex).vertexCount, 0);
  EXPECT_EQ(log, "MeshFile : " + missing + ": cannot be opened; using an empty mesh\n");
}

// A mesh file is read and held once however its path is spelt, through a symbolic or a hard
// link too, and counted once against the budget; another file of the same name is another
// mesh. FindMesh finds it under any spelling, and an added mesh's name is not a file path.
TEST_F(ResourceCacheTest, EverySpellingOfAMeshFileAndEveryLinkToItGiveOneMesh) {
  namespace fs = std::filesystem;
  // One file is reached three ways: its own path, a symbolic link in a subfolder and a hard link.
  const std::string quad = WriteFile("quad.txt", kQuadMesh);
  fs::create_directory(folder.path / "sub");
  fs::create_symlink(quad, folder.path / "sub" / "link.txt");
  fs::create_hard_link(quad, folder.path / "hard.txt");
  const std::string folderPath = folder.path.string();
  const int index = cache->GetMesh(quad);
  const std::uint64_t bytes = cache->MeshBytes();
  // The cache's mesh total equals this one mesh's data size, so the later equality checks show
  // that no spelling counted it again.
  EXPECT_EQ(bytes, cache->MeshAt(index).DataBytes());
  EXPECT_GT(bytes, 0u);
  // The spellings are: a doubled slash, "." and ".." with a detour through "sub", a backslash, a
  // relative path from the working directory, and the two links.
  for (const std::string& spelling : {folderPath + "//quad.txt", folderPath + "/./sub//../quad.txt",
                                      folderPath + "\\quad.txt", "./" + fs::relative(quad).string(),
                                      folderPath + "/sub/link.txt", folderPath + "/hard.txt"}) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(cache->GetMesh(spelling), index);
    int found = -1;
    EXPECT_TRUE(cache->FindMesh(spelling, found));
    EXPECT_EQ(found, index);
  }
  EXPECT_EQ(cache->MeshCount(), 1u);
  EXPECT_EQ(cache->MeshBytes(), bytes);

  // A different file with the same file name, in "sub", is read as a second mesh and doubles the
  // byte total.
  const int other = cache->GetMesh(WriteFile("sub/quad.txt", kQuadMesh));
  EXPECT_NE(other, index);
  EXPECT_EQ(cache->MeshAt(other).vertexCount, 3);
  EXPECT_EQ(cache->MeshBytes(), 2 * bytes);
  // Adding a mesh under a file's path makes a new entry rather than reusing the file's entry.
  EXPECT_NE(cache->AddMesh(quad, cache->MeshAt(index)), index);
}

// The meshes read from files stay within their budget: one that would pass it becomes the empty
// mesh, with one line naming the file and the budget, and is read and reported once. Meshes made
// in code are not counted. The budget here is 250 bytes, two meshes of 100 (24 floats and an
// index).
TEST(ResourceCacheBudget, MeshesPastTheByteBudgetBecomeEmptyMeshes) {
  // Constructor arguments after the backend: the texture budget, left at its default, and the mesh
  // budget of 250 bytes.
  ResourceCache cache(std::make_unique<RecordingGpuBackend>(), ResourceCache::kTextureByteBudget,
                      250);
  testing_support::TempFolder folder;
  const auto write = [&](const std::string& name) {
    const std::string path = (folder.path / name).string();
    std::ofstream(path) << kQuadMesh;
    return path;
  };
  const std::string first = write("first.txt");
  const std::string second = write("second.txt");
  const std::string third = write("third.txt");
  // Loaded directly, outside the cache, so that it can be added under a name.
  const Mesh made = LoadMeshFile(first);

  struct Step {
    const char* what;
    std::string path;  // empty: the quad is added under a name instead
    int vertices;
    std::uint64_t bytes;
    std::string line;
  };
  // The third file would bring the total to 300, past 250. It is refused with 250 - 200 = 50 bytes
  // of room reported, and the total stays at 200. Asked for again under another spelling, it is
  // found as the same, empty entry, with no read and no log.
  const Step steps[] = {
      {"a file of 100 bytes", first, 3, 100, ""},
      {"a made mesh is not counted", "", 3, 100, ""},
      {"a second file fits", second, 3, 200, ""},
      {"a third is past the budget", third, 0, 200,
       "ResourceCache : mesh " + third +
           ": its 100 bytes are more than the 50 there is room for in the mesh budget (250 "
           "bytes for all meshes read from files); using an empty mesh\n"},
      {"asked again, it is not read again", "./" + std::filesystem::relative(third).string(), 0,
       200, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    int index = -1;
    const std::string log = Printed([&] {
      // An empty path marks the step that adds the made mesh by name instead of reading a file.
      index = step.path.empty() ? cache.AddMesh("GENERATED", made) : cache.GetMesh(step.path);
    });
    EXPECT_EQ(cache.MeshAt(index).vertexCount, step.vertices);
    EXPECT_EQ(cache.MeshBytes(), step.bytes);
    EXPECT_EQ(log, step.line);
  }
  cache.ClearMeshes();
  EXPECT_EQ(cache.MeshBytes(), 0u);
}

// The game's own meshes load as they are, far inside the budget.
TEST(ResourceCacheBudget, TheGamesOwnMeshesLoadWellInsideTheMeshBudget) {
  // Default budgets. The relative folder names need the working directory to hold GAME.
  ResourceCache cache(std::make_unique<RecordingGpuBackend>());
  std::size_t files = 0;
  const std::string log = Printed([&] {
    for (const char* folder : {"GAME/Assets/Meshes", "GAME/Assets/Models"}) {
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().string());
        // Every mesh file must load with indices, and none may log. The total must stay under a
        // hundredth of the default budget.
        EXPECT_GT(cache.MeshAt(cache.GetMesh(entry.path().string())).IndexCount(), 0);
        ++files;
      }
    }
  });
  EXPECT_GT(files, 0u);
  EXPECT_EQ(log, "");
  EXPECT_LT(cache.MeshBytes(), ResourceCache::kMeshByteBudget / 100);
}

TEST_F(ResourceCacheTest, RefusesMeshesWhoseAttributesLeaveNoRoomForTheInstanceData) {
  const std::string quad = WriteFile("quad.txt", kQuadMesh);  // 3 attributes
  const std::int32_t sizes[] = {2, 4, 2};
  const float vertices[24] = {};
  const std::int32_t indices[] = {0, 1, 2};
  // The arguments are: attribute sizes, their count, vertices, vertex count, stride in bytes,
  // indices and index count. A stride of 32 is (2 + 4 + 2) floats of 4 bytes, and 24 floats are 3
  // vertices of 8.
  const Mesh generated(sizes, 3, vertices, 3, 32, indices, 3);

  // One attribute short. With the 11 instance attributes that the expected message names, 3 + 11 -
  // 1 = 13, while the mesh needs 14.
  backend->maxVertexAttributes = 3 + kRendererInstanceAttributeCount - 1;
  std::string log = Printed([&] {
    // Both file meshes and meshes added in code are checked against the limit, and both are
    // replaced by an empty mesh.
    EXPECT_EQ(cache->MeshAt(cache->GetMesh(quad)).vertexCount, 0);
    EXPECT_EQ(cache->MeshAt(cache->AddMesh("GENERATED", generated)).vertexCount, 0);
  });
  EXPECT_NE(log.find("ResourceCache : mesh " + quad +
                     ": its 3 vertex attributes and the 11 instance attributes exceed the "
                     "context's limit of 13; using an empty mesh\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("mesh GENERATED: its 3"), std::string::npos) << log;

  ResourceCache roomy(std::make_unique<RecordingGpuBackend>());  // 16 attributes
  log = Printed([&] {
    EXPECT_EQ(roomy.MeshAt(roomy.GetMesh(quad)).vertexCount, 3);
    EXPECT_EQ(roomy.MeshAt(roomy.AddMesh("GENERATED", generated)).vertexCount, 3);
  });
  EXPECT_EQ(log, "");
}

// One mesh has 3 vertices and the other 2, so the stored vertex count shows which data an entry
// holds.
TEST_F(ResourceCacheTest, AddsGeneratedMeshesUnderTheirNameOnceAndReusesReleasedIndices) {
  const std::int32_t sizes[] = {2};
  const float vertices[] = {0, 0, 1, 0, 0, 1};
  const std::int32_t indices[] = {0, 1, 2};
  const Mesh first(sizes, 1, vertices, 3, 8, indices, 3);
  const Mesh second(sizes, 1, vertices, 2, 8, indices, 2);

  int found = -1;
  EXPECT_FALSE(cache->FindMesh("GENERATED_RML_MESH_1", found));
  const int index = cache->AddMesh("GENERATED_RML_MESH_1", first);
  // Adding under a name that is already taken returns the existing index and keeps the first data:
  // the vertex count stays 3, not 2.
  EXPECT_EQ(cache->AddMesh("GENERATED_RML_MESH_1", second), index);
  ASSERT_TRUE(cache->FindMesh("GENERATED_RML_MESH_1", found));
  EXPECT_EQ(found, index);
  EXPECT_EQ(cache->MeshAt(index).vertexCount, 3);
  EXPECT_EQ(cache->MeshCount(), 1u);

  // Released: the name and data go, and the next mesh stored takes the index.
  cache->ReleaseMesh(index);
  EXPECT_FALSE(cache->FindMesh("GENERATED_RML_MESH_1", found));
  EXPECT_EQ(cache->MeshAt(index).vertexCount, 0);
  // Releasing a freed index does nothing and does not fail.
  cache->ReleaseMesh(index);  // twice: nothing
  // The freed index is reused by the next mesh stored, whatever its name.
  EXPECT_EQ(cache->AddMesh("GENERATED_RML_MESH_2", second), index);
  EXPECT_EQ(cache->MeshAt(index).vertexCount, 2);
  EXPECT_EQ(cache->MeshCount(), 1u);
}

// Clearing ----------------------------------------------------------------------------------

TEST_F(ResourceCacheTest, ClearAllEmptiesEveryKindAndDeletesTexturesBeforePrograms) {
  const std::uint8_t pixel[4] = {1, 2, 3, 4};
  // Loading this material builds a program from its two shader paths.
  const std::string material =
      WriteFile("m.json", R"({"vertexShaderPath": "v.glsl", "fragmentShaderPath": "f.glsl"})");
  int materialIndex = -1;
  Printed([&] { materialIndex = cache->GetMaterial(material); });
  const int program = cache->MaterialAt(materialIndex).shader;
  const int texture = cache->CreateTexture(1, 1, pixel, "t");
  cache->AddMesh("m", Mesh(nullptr, 0, nullptr, 0, 0, nullptr, 0));
  // The call list is emptied so that only the calls made by `ClearAll` remain below.
  backend->calls.clear();

  cache->ClearAll();

  // Exactly two backend calls, the texture before the program. The mesh, the material and the path
  // records are dropped with no backend call.
  EXPECT_EQ(backend->calls, (std::vector<std::string>{"DeleteTexture " + std::to_string(texture),
                                                      "DestroyShader " + std::to_string(program)}));
  EXPECT_EQ(
      cache->MaterialCount() + cache->MeshCount() + cache->TextureCount() + cache->ShaderCount(),
      0u);
  // The old material index now resolves to the default, which has no shader.
  EXPECT_EQ(cache->MaterialAt(materialIndex).shader, -1);
  int found = -1;
  EXPECT_FALSE(cache->FindMesh("m", found));
  // Everything loads again afterwards.
  Printed([&] { EXPECT_EQ(cache->GetMaterial(material), 0); });
  // Loading the material again builds its program a second time, because the cleared program was
  // not kept.
  EXPECT_EQ(backend->builtShaders.size(), 2u);
}

// A backend that writes its texture deletions to a list outside the cache that owns it.
class DeletionLogBackend final : public GpuBackend {
 public:
  // Every texture it creates gets the id 5, and the deletion list lives outside the cache, so it
  // can still be read after the cache is destroyed.
  explicit DeletionLogBackend(std::vector<unsigned int>* deleted) : deleted(deleted) {}
  unsigned int CreateTexture(const TexturePixels&, const TextureSampling&) override { return 5; }
  void DeleteTexture(unsigned int texture) override { deleted->push_back(texture); }
  BuiltShader BuildShader(const ShaderStagePaths&) override { return {}; }
  void DestroyShader(BuiltShader) override {}
  // 16 leaves room for any mesh in these tests along with the instance attributes.
  int MaxVertexAttributes() override { return 16; }

 private:
  std::vector<unsigned int>* deleted;
};

// The game's cache belongs to its render context: with none alive there is no cache to ask
// for, and a cache built directly (as here) is not one. Asking is a fault, not a reason to make
// a cache with no GL context behind it.
TEST(ResourceCacheInstance, ThereIsNoneOutsideARenderContext) {
  std::vector<unsigned int> deleted;
  {
    ResourceCache cache(std::make_unique<DeletionLogBackend>(&deleted));
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    EXPECT_EQ(cache.CreateTexture(1, 1, pixel, "t"), 5);
    EXPECT_FALSE(ResourceCache::HasInstance());
  }
  // Destroying the cache deleted what it held.
  EXPECT_EQ(deleted, (std::vector<unsigned int>{5}));
  // The "threadsafe" death-test style runs the statement in a fresh run of the test binary. The
  // expected text must appear on standard error as the child process dies.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ResourceCache::Instance(), "ResourceCache : used outside a living render context");
}

}  // namespace
