// The whole game on the tiles of the first level and the tutorial, the player steered by the
// move, dash and pick-up keys sent through the X server.
//
// The first level's map is 16 x 16 tiles of 2 units: tile column c has its middle at
// x = -15 + 2c, row r at z = -15 + 2r, so the origin is the corner of four tiles. A lift takes
// a tile whose middle lies inside the halo (radius 3.2 around the player), and a fall puts the
// player back on the middle of the tile it last stood on; on this map of even width and height
// as on the odd ones, column 0 of an even map included.
//
// The game runs on the clock of a player's machine, sixty updates a second or, on a slow one,
// only ten (each update then as long as the loop lets one be). Crossing the middle of a one-tile
// hole with empty hands, on foot or dashing, falls into it once and costs one point of health
// at every rate.

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "components/physics.h"
#include "components/tilemap.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/messaging_manager.h"
#include "scripting/lua_script_system.h"
#include "tests/app/game_loading.h"
#include "tests/app/running_game.h"
#include "tests/support/temp_folder.h"
// Last: its X11 macros would break the headers above.
#include "tests/app/x_window_input.h"

namespace {

constexpr double kSixtyASecond = 1.0 / 60.0;
constexpr float kTileSize = 2.0f;

// A way along the ground and the move keys that walk it (the level camera looks down the
// diagonal, so two keys walk along a world axis).
struct Heading {
  glm::vec2 direction;
  KeySym across;
  KeySym ahead;
};
const Heading kTowardsMinusX{{-1.0f, 0.0f}, XK_a, XK_w};
const Heading kTowardsPlusX{{1.0f, 0.0f}, XK_d, XK_s};

class LevelTiles : public testing::Test {
 protected:
  void Load(const char* scene) {
    game.reset();
    game = std::make_unique<testing_support::RunningGame>();
    scripts = DECS::Instance().GetSystem<LuaScriptSystem>();
    LuaApiLinks links = scripts->Links();
    links.showHint = [this, shown = links.showHint](int code) {
      hints.push_back(code);
      if (shown) shown(code);
    };
    scripts->SetLinks(std::move(links));
    ASSERT_TRUE(game->ShowScene(scene)) << scene << " never finished fading in";
    // Nothing here looks at the pictures.
    game->drawEvery = 1 << 30;
    window = glfwGetCurrentContext();
  }

  void TearDown() override {
    ReleaseKeys();
    game.reset();
  }

  int Player() const { return DECS::Instance().GetManager<EntityManager>()->FindEntity("player"); }
  Transform& PlayerTransform() const {
    return *DECS::Instance().GetManager<ComponentManager>()->GetComponent<Transform>(Player());
  }
  Physics& PlayerBody() const {
    return *DECS::Instance().GetManager<ComponentManager>()->GetComponent<Physics>(Player());
  }
  // Puts the player at rest at (x, 0, z).
  void PlacePlayer(const glm::vec2& at) {
    PlayerTransform()._position = glm::vec3(at.x, 0.0f, at.y);
    PlayerBody()._velocity = glm::vec3(0.0f);
    PlayerBody()._isFalling = false;
  }

  // Runs a chunk of Lua in the game's state, as a script of the level would.
  void RunLua(const std::string& chunk) {
    lua_State* L = scripts->lua.Handle();
    if (luaL_dostring(L, chunk.c_str()) != LUA_OK) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_pop(L, 1);
    }
  }
  double LuaNumber(const std::string& expression) {
    lua_State* L = scripts->lua.Handle();
    if (luaL_dostring(L, ("return " + expression).c_str()) != LUA_OK) {
      ADD_FAILURE() << lua_tostring(L, -1);
      lua_pop(L, 1);
      return 0.0;
    }
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }

  void Press(KeySym key) {
    testing_support::SendKey(window, key, true);
    held.push_back(key);
  }
  void ReleaseKeys() {
    for (const KeySym key : held) testing_support::SendKey(window, key, false);
    held.clear();
  }

  // The layer-1 model of the map's tile (column, row), as the tile system tells it.
  std::string Layer1At(int column, int row) {
    const std::string tile = DECS::Instance().GetManager<MessagingManager>()->PostFormatted(
        "tilemap_get_tile_at_pos %d %d", 1, column, row);
    const std::size_t first = tile.find(' ');
    return tile.substr(first + 1, tile.find(' ', first + 1) - first - 1);
  }

  // The pick-up key pressed for one update.
  void PickUp() {
    hints.clear();
    Press(XK_f);
    game->Step(kSixtyASecond);
    ReleaseKeys();
    game->Step(kSixtyASecond);
  }

  testing_support::ScopedTempHome home;
  std::unique_ptr<testing_support::RunningGame> game;
  std::shared_ptr<LuaScriptSystem> scripts;
  GLFWwindow* window = nullptr;
  std::vector<KeySym> held;
  std::vector<int> hints;
};

// The player at the origin of the first level, with one liftable tile in reach: every other
// tile around is covered on layer 2. A tile whose middle is 3.16 from the player lies inside
// the halo; one whose middle is 4.24 away does not.
TEST_F(LevelTiles, ALiftInTheFirstLevelMeasuresTheHaloToTheTilesMiddles) {
  CreateUserFolders();
  const struct {
    int column;
    int row;
    bool lifted;
  } cases[] = {{6, 7, true}, {9, 9, false}};
  for (const auto& test : cases) {
    const glm::vec2 middle(-15.0f + kTileSize * test.column, -15.0f + kTileSize * test.row);
    SCOPED_TRACE(testing::Message()
                 << "the tile with its middle at (" << middle.x << ", " << middle.y << ")");
    Load("level1_scene");
    PlacePlayer({0.0f, 0.0f});
    game->Step(kSixtyASecond);
    RunLua(
        "local around = GetTileIndicesInRadius(GetTransform(GetEntityID('player'))._position, 4)"
        " for k = 1, #around do"
        "   if around[k] ~= " +
        std::to_string(test.row * 16 + test.column) +
        " then SetTilemapModelAtIndex(around[k], 2, 1) end"
        " end");
    PickUp();
    EXPECT_EQ(Layer1At(test.column, test.row), test.lifted ? "0" : "1");
    EXPECT_EQ(LuaNumber("PlayerData.blocks"), test.lifted ? 1.0 : 0.0);
    EXPECT_EQ(std::count(hints.begin(), hints.end(), 504), test.lifted ? 0 : 1)
        << "the halo was blamed";
    if (test.lifted) {
      // The chips of the lift fly from the tile's middle.
      EXPECT_EQ(LuaNumber("PlayerData.lastLift.x"), middle.x);
      EXPECT_EQ(LuaNumber("PlayerData.lastLift.z"), middle.y);
    }
  }
}

// The tile world made the demo map, 6 x 4 tiles with liftable tiles in column 0 (tile column c
// at x = -5 + 2c, row r at z = -3 + 2r). The player, held up over the hole of column 1, row 1
// and facing -x, lifts the tile of column 0 beside it.
TEST_F(LevelTiles, ColumnZeroOfAnEvenMapIsLifted) {
  CreateUserFolders();
  Load("level1_scene");
  const auto components = DECS::Instance().GetManager<ComponentManager>();
  const int mapEntity = DECS::Instance().GetManager<EntityManager>()->FindEntity("Tilemap");
  ASSERT_TRUE(components->HasComponent<Tilemap>(mapEntity));
  Tilemap& map = *components->GetComponent<Tilemap>(mapEntity);
  map._path = "./GAME/Assets/Tilemaps/DemoTiles.txt";
  map._foliageData.clear();
  map.LoadTileFile(testing_support::GameLoading().resources);
  ASSERT_EQ(map.width, 6u);
  ASSERT_EQ(map.height, 4u);
  ASSERT_EQ(Layer1At(0, 1), "1");
  DECS::Instance().GetManager<MessagingManager>()->PostFormatted("calculate_tile_colliders", 1);
  PlayerBody()._gravityMultiplier = 0.0f;
  PlacePlayer({-3.0f, -1.0f});
  RunLua("PlayerData.facing.x, PlayerData.facing.z = -1.0, 0.0");
  game->Step(kSixtyASecond);
  PickUp();
  EXPECT_EQ(Layer1At(0, 1), "0");
  // (The block then refills the hole under the player.)
  EXPECT_EQ(LuaNumber("PlayerData.pickups"), 1.0);
  EXPECT_EQ(std::count(hints.begin(), hints.end(), 504), 0) << "the halo was blamed";
}

// Updates a second: a fast machine's, and a slow one's where every update takes the longest
// step the loop allows.
constexpr double kRates[] = {60.0, 20.0, 10.0};

// A crossing of a hole through its middle. The player falls only while its centre is within
// 0.3 of the hole's middle on both axes (its circle, radius 0.7, touches no tile there); the
// starts are chosen so that the longer steps of the slow updates pass that square by: a walk
// (0.64 units an update at ten updates a second) starts 2.87 units before the hole's middle
// and goes on for about three units past it; a dash (about 2 units an update at ten a second,
// 1 at twenty) starts 2.6 units before it, and the keys are let go at once.
struct Crossing {
  const char* scene;
  glm::vec2 hole;  // the hole's middle, world x and z
  Heading heading;
  bool dash;
};

constexpr float kWalkRunUp = 2.87f;
constexpr float kWalkSeconds = 6.0f / 7.0f;
constexpr float kDashRunUp = 2.6f;
// Long enough for the fall and the way back, short of the heal of standing still.
constexpr double kCrossingSeconds = 3.2;

// The first level's hole at column 11, row 9; the tutorial's (13 x 29 tiles, column c at
// x = -12 + 2c, row r at z = -28 + 2r) at column 3, row 12.
const Crossing kCrossings[] = {
    {"level1_scene", {7.0f, 3.0f}, kTowardsMinusX, false},
    {"level1_scene", {7.0f, 3.0f}, kTowardsPlusX, false},
    {"level1_scene", {7.0f, 3.0f}, kTowardsMinusX, true},
    {"level1_scene", {7.0f, 3.0f}, kTowardsPlusX, true},
    {"levelt_scene", {-6.0f, -4.0f}, kTowardsMinusX, false},
    {"levelt_scene", {-6.0f, -4.0f}, kTowardsPlusX, false},
    {"levelt_scene", {-6.0f, -4.0f}, kTowardsMinusX, true},
    {"levelt_scene", {-6.0f, -4.0f}, kTowardsPlusX, true},
};

TEST_F(LevelTiles, EveryCrossingOfAHoleFallsOnceAtAnyUpdateRate) {
  CreateUserFolders();
  std::string loaded;
  for (const Crossing& crossing : kCrossings) {
    if (loaded != crossing.scene) {
      Load(crossing.scene);
      loaded = crossing.scene;
    }
    for (const double rate : kRates) {
      SCOPED_TRACE(testing::Message()
                   << crossing.scene << (crossing.dash ? " dash " : " walk ")
                   << (crossing.heading.direction.x < 0.0f ? "towards -x" : "towards +x") << " at "
                   << rate << " updates a second");
      RunLua("PlayerData.Reset()");
      const int fullHealth = static_cast<int>(LuaNumber("PlayerData.health"));
      const float runUp = crossing.dash ? kDashRunUp : kWalkRunUp;
      PlacePlayer(crossing.hole - crossing.heading.direction * runUp);
      const double step = 1.0 / rate;
      // Standing at the start first, so that the ground the player last stood on is known.
      for (int pass = 0; pass < static_cast<int>(rate / 2); ++pass) game->Step(step);

      Press(crossing.heading.across);
      Press(crossing.heading.ahead);
      if (crossing.dash) Press(XK_Shift_L);
      const int heldPasses = crossing.dash ? 1 : static_cast<int>(std::lround(kWalkSeconds * rate));
      int lowest = fullHealth;
      const int passes = static_cast<int>(std::lround(kCrossingSeconds * rate));
      for (int pass = 0; pass < passes; ++pass) {
        if (pass == heldPasses) ReleaseKeys();
        game->Step(step);
        lowest = std::min(lowest, static_cast<int>(LuaNumber("PlayerData.health")));
      }
      ReleaseKeys();
      EXPECT_EQ(fullHealth - lowest, 1) << "points lost: a fall into the hole costs one";
      // Back on the middle of the last tile before the hole.
      const glm::vec2 before = crossing.hole - crossing.heading.direction * kTileSize;
      EXPECT_EQ(PlayerTransform()._position, glm::vec3(before.x, 0.0f, before.y));
    }
  }
}

}  // namespace
