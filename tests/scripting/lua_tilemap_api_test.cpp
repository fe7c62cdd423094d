/*
 * Tests the Lua tilemap functions against a fixture map. It covers queries by world position or
 * index, coordinate conversion, radius searches, edits that send layer messages, and the fallback
 * answers given when the map's lists are short, its width is zero or the component is gone. The
 * fixture registers a Lua script system, builds the map and a probe entity, and defines Lua
 * helpers. It attaches a recording receiver so that edit messages land in `log`. Tests read Lua
 * results as strings through Eval and check the component directly through Map().
 */
#include "scripting/lua_tilemap_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/tilemap.h"
#include "components/transform.h"
#include "scripting/lua_script_system.h"
#include "tests/render/render_test_scene.h"
#include "tests/scripting/lua/lua_test_support.h"

namespace {

using lua_test::Runs;
using ::testing::ElementsAre;
using testing_support::RecordingReceiver;

// A 10 x 6 map "Tilemap" scaled by 2 (so tile (column, row) covers world x around
// 2 * column - 9 and z around 2 * row - 5), every tile model '1' on layer 1 and '0' on layer 2,
// group 0, height 0; tile 23 (column 3, row 2) holds '5' and '7', height 0.5, group 4. The
// entity "probe" gives scripts a Vec3 to pass: At(x, z) moves it and returns its position.
class LuaTilemapApiTest : public testing_support::RenderTestScene {
 protected:
  void SetUp() override {
    RenderTestScene::SetUp();
    // Output printed while the scene is built is captured here and discarded at the
    // GetCapturedStdout call below, so it does not clutter the test log.
    testing::internal::CaptureStdout();
    scripts = systems->RegisterSystem<LuaScriptSystem>().get();
    Tilemap tiles;
    tiles.width = 10;
    tiles.height = 6;
    tiles.layer1.assign(60, '1');
    tiles.layer2.assign(60, '0');
    tiles.heights.assign(60, 0.0f);
    tiles.tileValues.assign(60, 0);
    tiles.layer1[23] = '5';
    tiles.layer2[23] = '7';
    tiles.heights[23] = 0.5f;
    tiles.tileValues[23] = 4;
    map = CreateEntity("Tilemap");
    // The scale of 2 on every axis makes tiles two world units apart and doubles group heights, so
    // the link's -7 is read back as -14.
    Add<Transform>(map, Transform({}, {}, glm::vec3(2.0f)));
    Add<Tilemap>(map, tiles);
    const int probe = CreateEntity("probe");
    Add<Transform>(probe);
    testing::internal::GetCapturedStdout();
    // At writes into the probe's own position because the position functions reject plain numbers
    // and need a real Vec3 value.
    EXPECT_TRUE(
        Runs(scripts->lua, "function At(x, z) local p = GetTransform(" + std::to_string(probe) +
                               ")._position; p.x = x; p.y = 0; p.z = z; return p end\n"
                               "function List(t) return table.concat(t, ',') end\n"
                               "function XYZ(v) return v.x .. ',' .. v.y .. ',' .. v.z end"));
    // The receiver is attached only after setup is done, and each message it records shows up in
    // `log` with the "0:" prefix the tests expect.
    decs->AddChild(&everyLevel);
  }

  // Prepending "return" turns the expression into a chunk whose value comes back as text.
  std::string Eval(const std::string& expression) {
    return lua_test::Eval(scripts->lua, "return " + expression);
  }
  Tilemap& Map() { return *components->GetComponent<Tilemap>(map); }

  LuaScriptSystem* scripts = nullptr;
  int map = -1;
  std::vector<std::string> log;
  // This member is declared after `log`, so `log` already exists when the receiver takes its
  // address.
  RecordingReceiver everyLevel{"0", 0, &log};
};

TEST_F(LuaTilemapApiTest, QueriesAnswerForTheTileUnderAPositionOrAnIndex) {
  LuaApiLinks links;
  // Only group 4 gets a nonzero height and is non-collidable, so any answer that depends on the
  // group shows whether tile 23 was the tile found.
  links.tileGroupHeight = [](int group) { return group == 4 ? -7.0f : 0.0f; };
  links.isTileGroupCollidable = [](int group) { return group != 4; };
  scripts->SetLinks(links);

  // Worked case: world (-3, -1) gives column (-3 + 9) / 2 = 3 and row (-1 + 5) / 2 = 2, so the
  // index is 2 * 10 + 3 = 23. Snapping returns map units, 3 - 5 = -2 and 2 - 3 = -1, with the tile
  // height 0.5 in y. TileIndexToWorldPos(23) doubles the x and z values and leaves y at 0.
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"(function() local c = WorldPosToMapCoords('Tilemap', -3, 0, -1); "
       "return c.x .. ',' .. c.y end)()",
       "3,2"},
      {"(function() local c = WorldPosToMapCoords('Tilemap', 100, 0, 0); "
       "return c.x .. ',' .. c.y end)()",
       "-1,0"},
      {"(function() local c = WorldPosToMapCoords('probe', -3, 0, -1); "
       "return c.x .. ',' .. c.y end)()",
       "-1,0"},  // an entity without a map
      {"XYZ(SnapWorldPosToGrid('Tilemap', -3, 0, -1))", "-2.0,0.5,-1.0"},
      {"XYZ(SnapWorldPosToGrid('Tilemap', 0, 0, 7))", "-99999.0,-99999.0,-99999.0"},
      {"GetTilemapModelAtWorldPosition(At(-3, -1), 1)", "5"},
      {"GetTilemapModelAtWorldPosition(At(-3, -1), 2)", "7"},
      {"GetTilemapModelAtWorldPosition(At(-3, -1), 7)", "7"},  // any other layer reads layer 2
      {"GetTilemapModelAtWorldPosition(At(-30, -1), 1):byte()", "255"},
      {"GetTilemapModelAtIndex(23, 1)", "5"},
      {"GetTilemapModelAtIndex(22.6, '2')", "7"},
      {"GetTilemapModelAtIndex(60, 1):byte()", "255"},
      {"GetTilemapModelAtIndex(-1, 1):byte()", "255"},
      {"GetTilemapGroupAtWorldPosition(At(-3, -1))", "4"},
      {"GetTilemapGroupAtWorldPosition(At(-3, 11))", "0"},
      {"GetTilemapGroupAtIndex(23)", "4"},
      {"GetTilemapGroupAtIndex(60)", "0"},
      {"GetTilemapGroupHeight(4)", "-14.0"},  // times the map's y scale
      {"GetTilemapGroupHeight(3)", "0.0"},
      {"IsIndexCollidable(23)", "false"},
      {"IsIndexCollidable(22)", "true"},
      {"IsIndexCollidable(-5)", "true"},  // group 0
      {"XYZ(TileIndexToWorldPos(23))", "-4.0,0.0,-2.0"},
      {"GetMaxTilemapIndex()", "59"},
      {"List(GetTileIndicesInRadius(At(-3, -1), 1))", "13,22,23,24,33"},
      {"List(GetTileIndicesInRadius(At(-3, -1), 0))", "23"},
      {"#GetTileIndicesInRadius(At(-3, -1), -1)", "0"},
      {"List(GetTileIndicesInRadius(At(-9, -5), 1.4))", "0,1,10"},  // a corner
      {"#GetTileIndicesInRadius(At(-3, -1), 2^30)", "60"},
      {"#GetTileIndicesInRadius(At(-30, -1), 1)", "0"},  // no tile under the position
  };
  // Each failure prints the expression, so a broken row can be found among the cases.
  for (const auto& row : cases) {
    EXPECT_EQ(Eval(row.expression), row.result) << row.expression;
  }

  // Positions must be Vec3 values.
  EXPECT_THAT(scripts->lua.RunChunk("GetTilemapGroupAtWorldPosition(3)").error,
              ::testing::HasSubstr("bad argument #1: Vec3 expected, got number"));
}

TEST_F(LuaTilemapApiTest, OddTileWidthsTruncateOnlyWhenTurningAnIndexIntoAPosition) {
  Map().width = 9;
  Map().height = 6;
  // Tile 0 of a 9-wide map: column 0 - trunc(4.5) = -4 tiles of 2 units; the snap keeps -4.5.
  EXPECT_EQ(Eval("XYZ(TileIndexToWorldPos(0))"), "-8.0,0.0,-6.0");
  // x = -8 falls in column 0, and snapping subtracts the exact half-width 4.5. z = -5 falls in row
  // 0, which gives 0 - 3 = -3.
  EXPECT_EQ(Eval("XYZ(SnapWorldPosToGrid('Tilemap', -8, 0, -5))"), "-4.5,0.0,-3.0");
}

TEST_F(LuaTilemapApiTest, EditsAnnounceEachLayerAndStoreTheModelDigit) {
  // Layer 3 writes both layers. Each message gives the index, the value and the previous
  // character's code (53 for '5', 55 for '7'), and the stored character is '0' plus the value.
  ASSERT_TRUE(Runs(scripts->lua, "SetTilemapModelAtIndex(23, 3, 2)"));
  EXPECT_THAT(
      log, ElementsAre("0:tilemap_layer_1_modified 23 2 53", "0:tilemap_layer_2_modified 23 2 55"));
  EXPECT_EQ(Map().layer1[23], '2');
  EXPECT_EQ(Map().layer2[23], '2');

  // The value is a signed 8-bit number.
  log.clear();
  // 200 as a signed byte is -56, and '0' + (-56) = 48 - 56 = -8, which reads back as the unsigned
  // byte 248. The 49 is the old '1'.
  ASSERT_TRUE(Runs(scripts->lua, "SetTilemapModelAtIndex(5, 1, 200)"));
  EXPECT_THAT(log, ElementsAre("0:tilemap_layer_1_modified 5 -56 49"));
  EXPECT_EQ(static_cast<unsigned char>(Map().layer1[5]), 248);

  // By position, the text names the model digit.
  log.clear();
  // A text value stores its first character, an empty text stores '0', and a number is stored like
  // the index form. The 50 logged for tile 23 is the '2' written earlier.
  ASSERT_TRUE(Runs(scripts->lua,
                   "SetTilemapModelAtWorldPosition(At(-3, -1), 2, '3')\n"
                   "SetTilemapModelAtWorldPosition(At(-5, -1), 1, '')\n"
                   "SetTilemapModelAtWorldPosition(At(-7, -1), 1, 4)"));
  EXPECT_THAT(
      log, ElementsAre("0:tilemap_layer_2_modified 23 3 50", "0:tilemap_layer_1_modified 22 0 49",
                       "0:tilemap_layer_1_modified 21 4 49"));
  EXPECT_EQ(Map().layer2[23], '3');
  EXPECT_EQ(Map().layer1[22], '0');
  EXPECT_EQ(Map().layer1[21], '4');

  // Other layers, indices off the map and positions off the map change nothing.
  log.clear();
  // This snapshot lets the test show that the rejected calls below left layer 1 untouched.
  const std::vector<char> before = Map().layer1;
  // Layers 4 and -1, and indices 60 and -1, fall outside the accepted ranges, so none of these
  // calls should log a message.
  ASSERT_TRUE(Runs(scripts->lua,
                   "SetTilemapModelAtIndex(23, 4, 1)\n"
                   "SetTilemapModelAtIndex(23, -1, 1)\n"
                   "SetTilemapModelAtIndex(60, 1, 1)\n"
                   "SetTilemapModelAtIndex(-1, 3, 1)\n"
                   "SetTilemapModelAtWorldPosition(At(-30, -1), 3, '1')"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Map().layer1, before);
}

TEST_F(LuaTilemapApiTest, WithoutAUsableMapEveryAnswerIsTheOffMapOne) {
  // Every lookup is joined into one string, so each broken-map state is checked against the same
  // expected text.
  const char* const kAnswers =
      "GetTilemapModelAtIndex(0, 1):byte() .. ' ' .. "
      "GetTilemapModelAtWorldPosition(At(-9, -5), 2):byte() .. ' ' .. "
      "GetTilemapGroupAtIndex(0) .. ' ' .. GetTilemapGroupAtWorldPosition(At(-9, -5)) .. ' ' .. "
      "tostring(IsIndexCollidable(0)) .. ' ' .. "
      "XYZ(SnapWorldPosToGrid('Tilemap', -9, 0, -5)) .. ' ' .. "
      "WorldPosToMapCoords('Tilemap', -9, 0, -5).x .. ' ' .. "
      "#GetTileIndicesInRadius(At(-9, -5), 3)";
  // The expected text lists, in order: byte 255 for a missing model, group 0, collidable true, the
  // -99999 snap sentinel, column -1 and an empty radius list.
  const std::string offMap = "255 255 0 0 true -99999.0,-99999.0,-99999.0 -1 0";
  LuaApiLinks links;
  links.tileGroupHeight = [](int) { return -7.0f; };
  scripts->SetLinks(links);

  // Lists shorter than the map: each look-up checks its own list.
  Map().layer1.clear();
  // The width stays 10, so index 3 lies on the map but past the end of layer2's three entries.
  Map().layer2.resize(3);
  Map().tileValues.clear();
  EXPECT_EQ(Eval("GetTilemapModelAtIndex(0, 1):byte() .. ' ' .. "
                 "GetTilemapModelAtIndex(3, 2):byte() .. ' ' .. GetTilemapGroupAtIndex(23)"),
            "255 255 0");

  // A map of width 0.
  Map().width = 0;
  EXPECT_EQ(Eval(kAnswers), offMap);
  EXPECT_EQ(Eval("XYZ(TileIndexToWorldPos(5)) .. ' ' .. GetMaxTilemapIndex()"), "0.0,0.0,0.0 -1");

  // No map entity at all.
  testing::internal::CaptureStdout();
  components->RemoveComponent<Tilemap>(map);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(Eval(kAnswers), offMap);
  EXPECT_EQ(Eval("XYZ(TileIndexToWorldPos(5)) .. ' ' .. GetMaxTilemapIndex()"), "0.0,0.0,0.0 -1");
  // The link still answers -7, but without a map there is no y scale to apply, so the result is 0.
  EXPECT_EQ(Eval("GetTilemapGroupHeight(4)"), "0.0");  // no map, no scale
  ASSERT_TRUE(Runs(scripts->lua, "SetTilemapModelAtIndex(0, 3, 1)"));
  EXPECT_TRUE(log.empty());
}

}  // namespace
