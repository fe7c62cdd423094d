// Pass lists from scene settings, without a GL context: the reader's table of shapes and
// limits, and how the chain takes new settings and the main-menu fade.

#include "render/post_processing/post_processing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "render/gl/gpu_backend.h"
#include "render/post_processing/post_process_pass.h"
#include "render/resource_cache.h"

namespace {

using nlohmann::json;

// Builds an expected pass through MakePostProcessPass, so counts beyond a pass's capacity are
// clamped the same way the clamping test below checks; an empty vector gives a size of 0, and its
// data pointer may be null.
PostProcessPass Pass(int type, std::vector<int> ints, std::vector<float> floats, bool enabled) {
  return MakePostProcessPass(type, ints.data(), static_cast<int>(ints.size()), floats.data(),
                             static_cast<int>(floats.size()), enabled);
}

// Every field is taken as json so a case can put a wrong kind of value into any key, such as a
// string type, a number for IntData or 1 for Enabled.
json PassJson(json type, json ints, json floats, json enabled) {
  return {{"Type", type}, {"IntData", ints}, {"FloatData", floats}, {"Enabled", enabled}};
}

// Wraps the outer array of pass lists under the one key the reader looks for.
json Settings(json lists) { return {{"PostProcessingPipeline", lists}}; }

// The lists a reader should produce: list index and its passes; unnamed lists are empty.
using ExpectedLists = std::vector<std::pair<int, std::vector<PostProcessPass>>>;

// Each case starts from lists whose slot 7 already holds a pass, so a read that names fewer lists
// must still clear slot 7; a list with no entry in the expected table must end empty.
TEST(PostProcessPipelineReader, ReadsListsPassesAndCutsWhatDoesNotFit) {
  const json sample = PassJson(4, {6, 4, 4}, {0.25}, true);
  const PostProcessPass samplePass = Pass(4, {6, 4, 4}, {0.25f}, true);
  // Eleven ints and twelve floats are one and two past the cap of 10 per pass, and nine lists is
  // one past the 8 that are kept; the only pass sits in the ninth list, so dropping that list
  // leaves every kept list empty.
  std::vector<json> elevenInts(11, 1);
  std::vector<json> twelveFloats(12, 0.5);
  std::vector<json> nineLists(9, json::array());
  nineLists[8] = json::array({sample});

  const struct {
    const char* name;
    json settings;
    ExpectedLists expected;
    const char* log;  // a line the read must print, or "" for none
  } cases[] = {
      {"an empty inner list leaves that list empty",
       Settings({json::array(), json::array({sample})}),
       {{1, {samplePass}}},
       ""},
      {"passes keep their order",
       Settings({json::array({sample, PassJson(6, json::array(), json::array(), true)})}),
       {{0, {samplePass, Pass(6, {}, {}, true)}}},
       ""},
      {"a disabled pass is read with its flag off",
       Settings({json::array({PassJson(5, json::array(), json::array(), false)})}),
       {{0, {Pass(5, {}, {}, false)}}},
       ""},
      {"no lists at all", Settings(json::array()), {}, ""},
      {"a fractional type and fractional ints are truncated toward zero",
       Settings({json::array({PassJson(4.9, {2.7, -1.5}, json::array(), true)})}),
       {{0, {Pass(4, {2, -1}, {}, true)}}},
       ""},
      {"a type beyond the int range is a type that does nothing",
       Settings({json::array({PassJson(1e12, json::array(), json::array(), true)})}),
       {{0, {Pass(-1, {}, {}, true)}}},
       ""},
      {"more than 10 ints: the first 10 are kept",
       Settings({json::array({PassJson(1, elevenInts, json::array(), true)})}),
       {{0, {Pass(1, std::vector<int>(10, 1), {}, true)}}},
       "PostProcessing : PostProcessingPipeline[0][0].IntData: 11 values, the first 10 are kept"},
      {"more than 10 floats: the first 10 are kept",
       Settings({json::array(), json::array({PassJson(3, json::array(), twelveFloats, true)})}),
       {{1, {Pass(3, {}, std::vector<float>(10, 0.5f), true)}}},
       "PostProcessing : PostProcessingPipeline[1][0].FloatData: 12 values, the first 10 are "
       "kept"},
      {"more than 8 lists: the ninth is dropped",
       Settings(nineLists),
       {},
       "PostProcessing : PostProcessingPipeline: 9 lists, the first 8 are kept"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    PostProcessPipeline lists;
    lists[7].push_back(samplePass);  // what an earlier read left: replaced
    // Clamping notices go to stdout rather than being thrown, so output is captured around the
    // read; a case that expects no notice requires the captured text to be empty, and any stray
    // print fails it.
    testing::internal::CaptureStdout();
    ASSERT_NO_THROW(ReadPostProcessingPipeline(test.settings, lists));
    const std::string log = testing::internal::GetCapturedStdout();
    if (*test.log == '\0') {
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log.find(test.log), std::string::npos) << log;
    }
    // A fresh pipeline is filled only at the listed indexes, so EXPECT_EQ compares every slot,
    // including the slot 7 that the read had to clear.
    PostProcessPipeline expected;
    for (const auto& [index, passes] : test.expected)
      expected[static_cast<std::size_t>(index)] = passes;
    EXPECT_EQ(lists, expected);
  }
}

// Each case breaks one level of the JSON shape, and the read must throw PipelineReadError with a
// message that starts with the path to the bad value, using [i] for array indexes and .Key for
// object keys; a missing key names its parent's path and the key in quotes.
TEST(PostProcessPipelineReader, WrongShapesThrowNamingTheJsonPath) {
  const json good = PassJson(4, {1}, {0.5}, true);
  // Puts one pass as the only entry of list 0, so every path below begins
  // PostProcessingPipeline[0][0].
  const auto inFirstList = [](json pass) { return Settings({json::array({pass})}); };
  // Copies of a valid pass that each lack one key, so the missing key is the only fault in those
  // cases.
  json noEnabled = good;
  noEnabled.erase("Enabled");
  json noType = good;
  noType.erase("Type");

  const struct {
    const char* name;
    json settings;
    const char* error;
  } cases[] = {
      {"settings that are not an object", json::array({1}), "settings: is array, not an object"},
      {"no pipeline", json::object(), "settings: no \"PostProcessingPipeline\""},
      {"a pipeline that is not an array", Settings(json::object()),
       "PostProcessingPipeline: is object, not an array"},
      {"a list that is not an array", Settings({json::array(), 3}),
       "PostProcessingPipeline[1]: is number, not an array"},
      {"a pass that is not an object", inFirstList("fade"),
       "PostProcessingPipeline[0][0]: is string, not an object"},
      {"a type that is not a number",
       inFirstList(PassJson("Fade", json::array(), json::array(), true)),
       "PostProcessingPipeline[0][0].Type: is string, not a number"},
      {"no type", inFirstList(noType), "PostProcessingPipeline[0][0]: no \"Type\""},
      {"ints that are not an array", inFirstList(PassJson(1, 3, json::array(), true)),
       "PostProcessingPipeline[0][0].IntData: is number, not an array"},
      {"an int that is not a number", inFirstList(PassJson(1, {1, "2"}, json::array(), true)),
       "PostProcessingPipeline[0][0].IntData[1]: is string, not a number"},
      {"an int beyond the int range", inFirstList(PassJson(1, {1e10}, json::array(), true)),
       "PostProcessingPipeline[0][0].IntData[0]: does not fit an int"},
      {"a float that is not a number", inFirstList(PassJson(1, json::array(), {json()}, true)),
       "PostProcessingPipeline[0][0].FloatData[0]: is null, not a number"},
      {"an enabled flag that is not a bool",
       inFirstList(PassJson(1, json::array(), json::array(), 1)),
       "PostProcessingPipeline[0][0].Enabled: is number, not a bool"},
      {"no enabled flag", inFirstList(noEnabled), "PostProcessingPipeline[0][0]: no \"Enabled\""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    PostProcessPipeline lists;
    // Only PipelineReadError is caught, so any other exception escapes and fails the test; a read
    // that returns normally is recorded by ADD_FAILURE.
    try {
      ReadPostProcessingPipeline(test.settings, lists);
      ADD_FAILURE() << "no error";
    } catch (const PipelineReadError& error) {
      // The whole message must match, unlike the log checks above, which only search for a
      // substring.
      EXPECT_STREQ(error.what(), test.error);
    }
  }
}

// Twelve ints with a count of 12 keep 10, ending at the value 10; one float passed with a count of
// 1 leaves floatData[1] at zero even though the source holds 0.25 there, so only counted values
// are copied.
TEST(PostProcessPass, CountsAreClampedAndValuesBeyondThemAreZero) {
  const int ints[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const float floats[2] = {0.5f, 0.25f};
  const PostProcessPass many = MakePostProcessPass(2, ints, 12, floats, 1, true);
  EXPECT_EQ(many.intCount, 10);
  EXPECT_EQ(many.intData[9], 10);
  EXPECT_EQ(many.floatCount, 1);
  EXPECT_EQ(many.floatData[1], 0.0f);

  // A null int pointer with a count of 5 gives a count of 0, and a float count of -3 clamps to 0;
  // both arrays stay all zero.
  const PostProcessPass none = MakePostProcessPass(2, nullptr, 5, floats, -3, false);
  EXPECT_EQ(none.intCount, 0);
  EXPECT_EQ(none.floatCount, 0);
  EXPECT_EQ(none.intData, (std::array<int, 10>{}));
  EXPECT_EQ(none.floatData, (std::array<float, 10>{}));
}

// Targets for a chain that never draws here.
class NoTargets final : public PostProcessTargets {
 public:
  // Null and no-op answers are enough because these tests only read settings and ask which layers
  // the passes touch; nothing is drawn.
  Framebuffer* LayerFramebuffer(int) override { return nullptr; }
  void BindLayer(int) override {}
  void SetBlendFunc(unsigned int, unsigned int) override {}
  unsigned int BlendSource() const override { return 0; }
  unsigned int BlendDestination() const override { return 0; }
};

// A well-formed read replaces the lists, while a malformed one prints a notice ending in the
// reader's error message and leaves the earlier lists as they were.
TEST(PostProcessingChain, NewSettingsReplaceTheListsOnlyWhenTheyReadWhole) {
  NoTargets targets;
  // The cache takes ownership of the backend it is given, and the chain is built over it.
  ResourceCache cache(std::make_unique<RecordingGpuBackend>());
  PostProcessingChain chain(targets, cache);
  const json glowInMenuList =
      Settings({json::array(), json::array(), json::array({PassJson(0, {5, 2, 7}, {1.0}, true)})});
  chain.ApplySceneSettings(glowInMenuList);
  ASSERT_EQ(chain.Pipeline()[2].size(), 1u);

  testing::internal::CaptureStdout();
  // Enabled given as the string "yes" makes the whole read fail, so no part of this single new
  // list is applied.
  chain.ApplySceneSettings(
      Settings({json::array({PassJson(6, json::array(), json::array(), "yes")})}));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("PostProcessing : scene settings not used, the current passes stay: "
                     "PostProcessingPipeline[0][0].Enabled: is string, not a bool"),
            std::string::npos)
      << log;
  // List 2 still holding its pass shows the old lists were kept, and list 0 staying empty shows
  // that the failed list was not partly written.
  EXPECT_EQ(chain.Pipeline()[2].size(), 1u);
  EXPECT_TRUE(chain.Pipeline()[0].empty());
}

// The fade goes only into floatData[0] of the first pass of list 2; that pass's second float and
// the second pass keep the values read from settings.
TEST(PostProcessingChain, MainMenuFadeWritesTheFirstFloatOfTheFirstPassOfList2) {
  NoTargets targets;
  ResourceCache cache(std::make_unique<RecordingGpuBackend>());
  PostProcessingChain chain(targets, cache);
  chain.ApplySceneSettings(Settings({json::array(), json::array(),
                                     json::array({PassJson(0, {5, 2, 7}, {1.0, 0.3}, true),
                                                  PassJson(6, json::array(), {1.0}, true)})}));
  // 0.25 replaces the 1.0 read from settings.
  chain.SetMainMenuFade(0.25f);
  EXPECT_EQ(chain.Pipeline()[2][0].floatData[0], 0.25f);
  EXPECT_EQ(chain.Pipeline()[2][0].floatData[1], 0.3f);
  EXPECT_EQ(chain.Pipeline()[2][1].floatData[0], 1.0f);

  // Settings read later replace the lists; the fade then writes into the new ones, and into
  // nothing when list 2 is empty.
  chain.ApplySceneSettings(Settings({json::array({PassJson(6, json::array(), {0.9}, true)})}));
  // With only list 0 in the new settings, list 2 is empty and the fade writes nowhere; list 0
  // keeps its 0.9, so the fade does not fall back to another list.
  chain.SetMainMenuFade(0.5f);
  EXPECT_TRUE(chain.Pipeline()[2].empty());
  EXPECT_EQ(chain.Pipeline()[0][0].floatData[0], 0.9f);
}

// Which layers the renderer must clear for the passes, which must be RGBA16F, and which only
// hold a glow's copy (overwritten whole before anything reads them), for the pass lists of the
// game's modes and the passes that reach into other layers.
TEST(PostProcessingChain, LayersThePassesUseAndTheirColourRange) {
  // Judging by the cases, list i runs over layer i+1: noir in list 0 makes layer 1 high-range, and
  // the glow in list 2 makes layer 3 high-range.
  const PostProcessPass fade = Pass(6, {}, {0.0f, 0.0f, 0.0f, 0.0f}, true);
  const PostProcessPass noir = Pass(9, {4, 4, 0}, {0.1f}, true);
  // The two glows differ only in their last int and in the layer named in their variable names (7
  // or 5), and that layer is the one they mark as used.
  const PostProcessPass glowInto7 = Pass(0, {5, 2, 7}, {1.0f}, true);
  const PostProcessPass edge = Pass(3, {0}, {0.25f, 1.0f, 3.0f}, true);
  // This pass is the edge outline with its first float below zero, which is what makes layer 2 a
  // layer the renderer must clear.
  const PostProcessPass edgeBelowZero = Pass(3, {0}, {-0.1f, 1.0f, 3.0f}, true);
  // Screentone and FXAA take no data, yet they mark layers 5 and 6 as used and high-range, along
  // with the layer they run over.
  const PostProcessPass screentone = Pass(7, {}, {}, true);
  const PostProcessPass fxaa = Pass(8, {}, {}, true);
  const PostProcessPass glowInto5 = Pass(0, {5, 2, 5}, {1.0f}, true);
  // The menu glow with its flag off adds no layer at all.
  const PostProcessPass disabledGlow = Pass(0, {5, 2, 7}, {1.0f}, false);
  const struct {
    const char* name;
    std::vector<std::pair<int, std::vector<PostProcessPass>>> lists;
    std::vector<int> usedLayers;
    std::vector<int> highRangeLayers;
    std::vector<int> overwrittenLayers;
  } cases[] = {
      {"no passes", {}, {}, {}, {}},
      // Passes over a layer that holds nothing leave it so; a fade is as good in 8 bits.
      {"fades", {{0, {fade}}, {1, {fade}}}, {}, {}, {}},
      {"noir and a fade", {{0, {noir, fade}}, {1, {fade}}}, {}, {1}, {}},
      {"an edge outline", {{0, {edge}}}, {}, {1}, {}},
      {"an edge outline below zero outlines a flat layer", {{1, {edgeBelowZero}}}, {2}, {2}, {}},
      {"the menu's glow", {{2, {glowInto7, fade}}}, {7}, {3, 7}, {7}},
      {"a disabled glow", {{2, {disabledGlow}}}, {}, {}, {}},
      // What the glow leaves in its scratch layer is read again there.
      {"a glow into a layer with passes of its own",
       {{2, {glowInto7}}, {6, {noir}}},
       {7},
       {3, 7},
       {}},
      {"a glow into the screentone's layer", {{0, {glowInto5, screentone}}}, {5}, {1, 5}, {}},
      {"screentone and FXAA build over copies of their layers",
       {{0, {screentone, fxaa}}},
       {5, 6},
       {1, 5, 6},
       {}},
      {"FXAA of the second layer", {{0, {fade}}, {1, {fxaa}}}, {6}, {2, 6}, {}},
  };
  // Each case gets a fresh chain, and SetPipeline installs the lists directly without going
  // through the reader.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    NoTargets targets;
    ResourceCache cache(std::make_unique<RecordingGpuBackend>());
    PostProcessingChain chain(targets, cache);
    PostProcessPipeline lists;
    for (const auto& [list, passes] : test.lists) lists[static_cast<std::size_t>(list)] = passes;
    chain.SetPipeline(lists);
    std::vector<int> used;
    std::vector<int> highRange;
    std::vector<int> overwritten;
    // Layers 1 to 8 are probed in ascending order, so the expected vectors list layers in that
    // order.
    for (int layer = 1; layer <= 8; ++layer) {
      if (chain.UsesLayer(layer)) used.push_back(layer);
      if (chain.NeedsHighRange(layer)) highRange.push_back(layer);
      // A layer counts as overwritten only when the glow's copy is the first thing written there;
      // in the case where noir in list 6 also runs over layer 7, that layer is read again and
      // drops out.
      if (chain.OverwritesBeforeReading(layer)) overwritten.push_back(layer);
    }
    EXPECT_EQ(used, test.usedLayers);
    EXPECT_EQ(highRange, test.highRangeLayers);
    EXPECT_EQ(overwritten, test.overwrittenLayers);
  }
}

}  // namespace
