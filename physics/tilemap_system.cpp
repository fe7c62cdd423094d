/*
 * Runs the tile world: animates tile heights by group, answers the tile editing and query
 * messages, and queues each map's cells for drawing. Update first makes sure a copy of the main
 * map exists (UpdateBackup). AnimateHeights then moves the heights of rising cells from
 * loweredHeight back toward that copy, and AdvanceGroups counts each group's timer down, posting
 * calculate_tile_colliders when a rise passes two thirds and when it settles. The groups live in
 * `groups` and change through SetGroup, reached by tilemap_set_group; level_reset and level_end
 * post that message back to this system. Tile names such as "unbreakable" or "opal" are resolved
 * through a ModelList on the entity named by the map's Parent alias.
 */
#include "physics/tilemap_system.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <string_view>

#include "components/model_list.h"
#include "components/parent.h"
#include "components/tilemap.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/entity_manager.h"
#include "engine/message_text.h"
#include "engine/messaging_manager.h"
#include "engine/resource_provider.h"
#include "engine/system_manager.h"

namespace {

// The entity name FindMapEntity looks up.
constexpr const char* kMapAlias = "Tilemap";
// The entity name TryLift measures distances from.
constexpr const char* kPlayerAlias = "player";
constexpr const char* kDitherTexturePath = "./GAME/Assets/Textures/ditherPatternTest.png";
constexpr int kDrawLayer = 1;

// Tile codes a message may write: a code is stored as the character '0' + code.
constexpr int kMaxTileCode = ModelList::kMaxModels;

// For example, code 3 becomes '3', and code 12 becomes '<', the character past '9' by that many.
char TileChar(int code) { return static_cast<char>('0' + code); }

// The character of a layer at an index; '0' (empty) past the layer's end.
char CellAt(const std::vector<char>& layer, int index) {
  // An index of -1, as TileIndex gives off the map, also reads as empty.
  return index >= 0 && static_cast<std::size_t>(index) < layer.size()
             ? layer[static_cast<std::size_t>(index)]
             : '0';
}

// (int) of a float, clamped to the range of int (a plain cast of a huge value is undefined).
int TruncateToInt(float value) {
  // The negated comparisons also catch NaN: every comparison with NaN is false, so NaN yields
  // INT_MIN.
  if (!(value > static_cast<float>(INT_MIN))) return INT_MIN;
  if (!(value < static_cast<float>(INT_MAX))) return INT_MAX;
  return static_cast<int>(value);
}

// A number argument truncated to a cell coordinate; false for a word that is no number or a
// value outside the range of int.
bool ReadCellCoordinate(std::string_view word, int& value) {
  float number = 0.0f;
  // 2.0e9 lies below INT_MAX, so the cast below is defined, and NaN fails the test. The cast
  // truncates toward zero, so -1.7 gives -1.
  if (!ReadMessageFloat(word, number) || !(std::fabs(number) < 2.0e9f)) return false;
  value = static_cast<int>(number);
  return true;
}

bool ReadTileCode(std::string_view word, int& code) {
  // Both ends are inclusive, so kMaxTileCode itself is accepted.
  return ReadMessageInt(word, code) && code >= 0 && code <= kMaxTileCode;
}

// The resources the tile world keeps in the caches for its editor views and tile art.
void LoadTileResources(ResourceProvider& resources) {
  constexpr int kNearest = texture_sampling::kNearest;
  constexpr int kRepeat = texture_sampling::kRepeat;
  // The returned handles are dropped; the calls only fill the resource caches.
  resources.GetMaterial("./GAME/Assets/Materials/TilemapEditorLayer1Material.json");
  resources.GetMaterial("./GAME/Assets/Materials/TilemapEditorLayer2Material.json");
  resources.GetMaterial("./GAME/Assets/Materials/TilemapEditorSelectedMaterial.json");
  resources.GetTexture("./GAME/Assets/Textures/error-notexture.png", kNearest, kNearest, kRepeat);
  resources.GetMesh("./GAME/Assets/Meshes/TilemapFloorTile.txt");
  // Palettes 1 to 5 and solid colours 0 to 15 are loaded, with names built from the number.
  for (int palette = 1; palette <= 5; ++palette) {
    resources.GetTexture(
        "./GAME/Assets/Textures/Palettes/palette_test_16" + std::to_string(palette) + ".png",
        kNearest, kNearest, kRepeat);
  }
  for (int colour = 0; colour <= 15; ++colour) {
    resources.GetTexture("./GAME/Assets/Textures/SolidColors/" + std::to_string(colour) + ".png",
                         kNearest, kNearest, kRepeat);
  }
  resources.GetTexture(kDitherTexturePath, kNearest, kNearest, kRepeat);
}

}  // namespace

void TilemapSystem::Init() {
  level = 1;
  engine = &DECS::Instance();
  if (auto systems = engine->GetManager<SystemManager>()) {
    // With this signature, only entities that have a Tilemap, a Parent and a Transform are in
    // `entities`.
    systems->SetSignature(TypeName<TilemapSystem>(),
                          {std::string(TypeName<Tilemap>()), std::string(TypeName<Parent>()),
                           std::string(TypeName<Transform>())});
  }
}

void TilemapSystem::LoadResources(ResourceProvider& resources) { LoadTileResources(resources); }

const TileGroup* TilemapSystem::Group(int group) const {
  // Any number outside 0..kGroupCount-1 has no group.
  if (group < 0 || group >= kGroupCount) return nullptr;
  return &groups[static_cast<std::size_t>(group)];
}

bool TilemapSystem::IsGroupCollidable(int group) const {
  const TileGroup* record = Group(group);
  // Only a lowered group stops collisions; a number that names no group counts as collidable.
  return record == nullptr || record->state != TileGroup::kLowered;
}

float TilemapSystem::GroupHeight(int group) const {
  const TileGroup* record = Group(group);
  if (record == nullptr) return 0.0f;
  if (record->state == TileGroup::kLowered) return loweredHeight;
  // f runs from 1 down to 0 as the timer counts down, so the offset shrinks quadratically. With f
  // = 0.5 the offset is a quarter of loweredHeight. A raiseDuration of 0 gives offset 0.
  if (record->state == TileGroup::kRising && raiseDuration > 0.0f) {
    const float f = record->timer / raiseDuration;
    return loweredHeight * f * f;
  }
  // Standing groups, and rising groups with no duration, have no offset.
  return 0.0f;
}

MessagingManager* TilemapSystem::Messaging() const {
  return engine != nullptr ? engine->GetManager<MessagingManager>().get() : nullptr;
}

int TilemapSystem::FindMapEntity() const {
  if (engine == nullptr) return kNoEntity;
  const auto names = engine->GetManager<EntityManager>();
  const auto components = engine->GetManager<ComponentManager>();
  if (names == nullptr || components == nullptr) return kNoEntity;
  const int entity = names->FindEntity(kMapAlias);
  // A name found without both components counts as no map.
  if (!IsValidEntityId(entity) || !components->HasComponent<Tilemap>(entity) ||
      !components->HasComponent<Transform>(entity)) {
    return kNoEntity;
  }
  return entity;
}

TilemapSystem::MapView TilemapSystem::MapOf(int entity) const {
  // An empty view has a null map, which every caller tests before use.
  if (!IsValidEntityId(entity) || engine == nullptr) return {};
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr || !components->HasComponent<Tilemap>(entity) ||
      !components->HasComponent<Transform>(entity)) {
    return {};
  }
  return {entity, components->GetComponent<Tilemap>(entity),
          components->GetComponent<Transform>(entity)};
}

const ModelList* TilemapSystem::FindPalette(int mapEntity) const {
  if (!IsValidEntityId(mapEntity) || engine == nullptr) return nullptr;
  const auto components = engine->GetManager<ComponentManager>();
  const auto names = engine->GetManager<EntityManager>();
  if (components == nullptr || names == nullptr || !components->HasComponent<Parent>(mapEntity)) {
    return nullptr;
  }
  // The palette belongs to the entity whose name equals the map's Parent alias, not to the map
  // itself.
  const int owner = names->FindEntity(components->GetComponent<Parent>(mapEntity)->_alias);
  if (!IsValidEntityId(owner) || !components->HasComponent<ModelList>(owner)) return nullptr;
  return components->GetComponent<ModelList>(owner);
}

std::optional<int> TilemapSystem::PaletteCode(const ModelList* palette, const std::string& name) {
  if (palette != nullptr) {
    if (const auto found = palette->namedModels.find(name); found != palette->namedModels.end()) {
      return found->second;
    }
  }
  // `reportedNames` is keyed by the tile name alone, so each missing name is printed once for the
  // system's lifetime, even when a different palette lacks it later.
  if (reportedNames.insert(name).second) {
    std::printf("TilemapSystem : the palette '%s' names no tile '%s'; it matches no cell\n",
                palette != nullptr ? palette->_path.c_str() : "(none)", name.c_str());
  }
  return std::nullopt;
}

void TilemapSystem::UpdateBackup() {
  const MapView main = MainMap();
  if (main.map == nullptr) return;
  const auto [width, height] = main.map->GetDimensions();
  // The copy is taken again only when the main map's entity or size changes, or after
  // LowerLevelGroup drops it. Edits to the map in between do not reach the copy.
  if (mapBackup != nullptr && backupEntity == main.entity && backupWidth == width &&
      backupHeight == height) {
    return;
  }
  // The copy keeps the standing heights that rising cells return to in AnimateHeights.
  mapBackup = std::make_shared<Tilemap>(*main.map);
  backupEntity = main.entity;
  backupWidth = width;
  backupHeight = height;
}

void TilemapSystem::AnimateHeights(Tilemap& map) const {
  const auto [width, height] = map.GetDimensions();
  // Rising cells are only animated when the copy has the same size, since they read its heights
  // index for index.
  const bool backupFits =
      mapBackup != nullptr && mapBackup->width == width && mapBackup->height == height;
  // The count is capped by the heights array so a short array is never read past its end.
  const std::size_t count = std::min(static_cast<std::size_t>(width) * height, map.heights.size());
  for (std::size_t index = 0; index < count; ++index) {
    // The cell's tile value is used as a group number; cells whose value names no group keep their
    // height.
    const TileGroup* group = Group(map.GetTileValue(static_cast<int>(index)));
    if (group == nullptr) continue;
    if (group->state == TileGroup::kLowered) {
      map.heights[index] = loweredHeight;
    } else if (group->state == TileGroup::kRising && backupFits) {
      const float f = raiseDuration > 0.0f ? group->timer / raiseDuration : 0.0f;
      const float target = mapBackup->GetHeight(static_cast<int>(index));
      // The height blends from loweredHeight to the stored height as f goes from 1 to 0. Example:
      // f = 0.5 gives loweredHeight + 0.75 * (target - loweredHeight). Standing cells are not
      // written, so they keep the target height they reached.
      map.heights[index] = loweredHeight + (1.0f - f * f) * (target - loweredHeight);
    }
  }
}

void TilemapSystem::AdvanceGroups(float dt) {
  MessagingManager* messaging = Messaging();
  for (TileGroup& group : groups) {
    if (group.timer > 0.0f) {
      group.timer = std::max(group.timer - dt, 0.0f);
      // `refreshSent` limits this to one collider request per rise. With a raiseDuration of 1.5,
      // it fires once the timer drops below 1.0.
      if (group.timer < raiseDuration * 2.0f / 3.0f && !group.refreshSent) {
        group.refreshSent = true;
        if (messaging != nullptr) messaging->PostFormatted("calculate_tile_colliders", 1);
      }
    } else if (!group.settled) {
      group.timer = 0.0f;
      // A lowered group stays lowered; only a rising group becomes standing here.
      if (group.state != TileGroup::kLowered) group.state = TileGroup::kStanding;
      group.refreshSent = false;
      group.settled = true;
      if (messaging != nullptr) messaging->PostFormatted("calculate_tile_colliders", 1);
    }
  }
}

void TilemapSystem::Update(float dt) {
  // The copy is refreshed before heights are animated, because rising cells read it.
  UpdateBackup();
  // Changing heights sends no message, so the set is walked in place.
  for (const int entity : entities) {
    if (Tilemap* map = MapOf(entity).map) AnimateHeights(*map);
  }
  // Timers advance after the heights are set, so this step's heights use the timer value from
  // before the step.
  AdvanceGroups(dt);
}

void TilemapSystem::SetGroup(int group, bool lower) {
  // An out-of-range group is ignored.
  if (group < 0 || group >= kGroupCount) return;
  TileGroup& record = groups[static_cast<std::size_t>(group)];
  record.settled = false;
  if (lower) {
    // Lowering takes effect at once and asks for colliders right away, while raising waits for the
    // timer and the requests from AdvanceGroups.
    record.state = TileGroup::kLowered;
    if (MessagingManager* messaging = Messaging()) {
      messaging->PostFormatted("calculate_tile_colliders", 1);
    }
  } else {
    record.state = TileGroup::kRising;
    record.timer = raiseDuration;
  }
}

void TilemapSystem::TryLift(const std::string& message, MessagingManager& messaging) {
  std::string_view words[3];
  float range = 0.0f;
  glm::vec3 target(0.0f);
  // The message carries a range and a target x and z, and a malformed message gets a reply of
  // three zeros.
  if (!SplitMessageArguments(message, words, 3) || !ReadMessageFloat(words[0], range) ||
      !ReadMessageFloat(words[1], target.x) || !ReadMessageFloat(words[2], target.z)) {
    messaging.ReplyFormatted("%i %i %i", 0, 0, 0);
    return;
  }
  int liftable = 0;
  const MapView main = MainMap();
  const auto names = engine->GetManager<EntityManager>();
  const auto components = engine->GetManager<ComponentManager>();
  const int player = names != nullptr ? names->FindEntity(kPlayerAlias) : kNoEntity;
  if (main.map != nullptr && IsValidEntityId(player) &&
      components->HasComponent<Transform>(player)) {
    const glm::vec3 playerPosition = components->GetComponent<Transform>(player)->_position;
    const glm::mat4& model = main.transform->UpdateMatrix();
    const int cell = main.map->WorldToTileIndex(target, model);
    const float dx = playerPosition.x - target.x;
    const float dz = playerPosition.z - target.z;
    // A target is liftable only when it is on the map, within `range` horizontally of the player,
    // not the player's own cell, empty on layer 2, and in a collidable group.
    liftable = cell >= 0 && std::sqrt(dx * dx + dz * dz) <= range &&
               cell != main.map->WorldToTileIndex(playerPosition, model) &&
               CellAt(main.map->layer2, cell) == '0' &&
               IsGroupCollidable(main.map->GetTileValue(cell));
  }
  // The target coordinates are echoed back truncated, whether or not the target is liftable.
  messaging.ReplyFormatted("%i %i %i", liftable, TruncateToInt(target.x), TruncateToInt(target.z));
}

void TilemapSystem::SetTileAt(const std::string& message, MessagingManager& messaging) {
  int changed = 0;
  // The sample and index keep these starting values in the reply when no map covers the position.
  glm::vec3 sample(-99999.0f);
  int index = kNoEntity;
  std::string_view words[3];
  glm::vec3 position(0.0f);
  int code = 0;
  // The message holds x, z and a tile code. `valid` accepts any readable integer code, so that an
  // out-of-range code can still be reported and answered below.
  const bool valid = SplitMessageArguments(message, words, 3) &&
                     ReadMessageFloat(words[0], position.x) &&
                     ReadMessageFloat(words[1], position.z) && ReadMessageInt(words[2], code);
  // A code no tile can hold changes nothing; the reply still describes the place asked about.
  const bool codeRefused = valid && !ReadTileCode(words[2], code);
  if (codeRefused) {
    std::printf(
        "TilemapSystem : tilemap_set_tile refuses the tile code %d (codes run from 0 to "
        "%d); no tile changes\n",
        code, kMaxTileCode);
  }

  // The set is copied because the loop posts messages, and a handler of those messages may change
  // it.
  const std::vector<int> maps(entities.begin(), entities.end());
  for (const int entity : maps) {
    const MapView view = MapOf(entity);
    if (!valid || view.map == nullptr) continue;
    const glm::mat4& model = view.transform->UpdateMatrix();
    sample = view.map->WorldToTileSample(position, model);
    index = view.map->WorldToTileIndex(position, model);
    // A map that does not contain the position is passed over, so the reply describes the last map
    // examined.
    if (index < 0) continue;
    // A refused code stops at the first map that covers the position, and nothing changes.
    if (codeRefused) {
      changed = 0;
      break;
    }
    const ModelList* palette = FindPalette(entity);
    const char cell = CellAt(view.map->layer1, index);
    const std::optional<int> unbreakable = PaletteCode(palette, "unbreakable");
    // Writing the code a cell already holds, or overwriting an unbreakable cell, changes nothing
    // and stops the search.
    if (cell == TileChar(code) || (unbreakable && cell == TileChar(*unbreakable))) {
      changed = 0;
      break;
    }
    // The column and row are taken from the index before the write, to find the neighbours below.
    const int column = index % static_cast<int>(view.map->width);
    const int row = index / static_cast<int>(view.map->width);
    view.map->SetTile(index, 1, code);
    // The cell's collider is removed once the new tile is written.
    messaging.PostFormatted("remove_tile_collider %d", 1, index);
    const std::optional<int> pickup = PaletteCode(palette, "pickup_block");
    const std::optional<int> regenEdge = PaletteCode(palette, "regen_edge");
    // Both palette names must resolve. The 3x3 block also includes the cell itself, which only
    // changes again if the new code is the pickup code.
    if (pickup && regenEdge) {
      // TileIndex checks the cells against the map as it is now: a handler of the messages
      // above may have changed it.
      for (int y = row - 1; y <= row + 1; ++y) {
        for (int x = column - 1; x <= column + 1; ++x) {
          // Neighbours off the map give a negative index and are skipped.
          const int neighbour = view.map->TileIndex(x, y);
          if (neighbour >= 0 && CellAt(view.map->layer1, neighbour) == TileChar(*pickup)) {
            view.map->SetTile(neighbour, 1, *regenEdge);
          }
        }
      }
    }
    // A change does not stop the loop, so every later map covering the position is also changed.
    changed = 1;
  }
  messaging.ReplyFormatted("%i %i %i %i", changed, TruncateToInt(sample.x), TruncateToInt(sample.z),
                           index);
}

void TilemapSystem::ShapeWalls(Tilemap& map) {
  const int width = static_cast<int>(map.width);
  const int height = static_cast<int>(map.height);
  // Codes 1 to 8 count as floor; cells off the map and empty '0' cells do not.
  const auto isFloor = [&](int column, int row) {
    const char cell = CellAt(map.layer1, map.TileIndex(column, row));
    return map.TileIndex(column, row) >= 0 && cell >= '1' && cell <= '8';
  };
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const int index = map.TileIndex(column, row);
      // Any cell above '8' is a wall. Walls are rewritten as codes 9 to 24, which stay above '8',
      // so rewriting them during the scan never changes what isFloor sees. Running the scan again
      // gives the same result.
      if (!(CellAt(map.layer1, index) > '8')) continue;
      const int mask = (isFloor(column, row - 1) ? 1 : 0) + (isFloor(column - 1, row) ? 2 : 0) +
                       (isFloor(column + 1, row) ? 4 : 0) + (isFloor(column, row + 1) ? 8 : 0);
      // The mask adds 1 for floor above, 2 for left, 4 for right and 8 for below. Example: floor
      // above and to the right gives mask 5, so the wall becomes code 19.
      map.SetTile(index, 1, 24 - mask);
    }
  }
}

// Messages ------------------------------------------------------------------------------------

void TilemapSystem::HandleMessage(const std::string& message) {
  // Each word and the handler that answers it; a word not listed is not the tile world's.
  struct Command {
    std::string_view word;
    void (TilemapSystem::*handle)(const std::string& message, MessagingManager& messaging);
  };
  // Handlers share one signature so that one loop can dispatch them; handlers that send nothing
  // ignore the messaging argument. Two words lead to ShapeAllWalls.
  static constexpr Command kCommands[] = {
      {"scene_load", &TilemapSystem::PublishMapSize},
      {"tilemap_randomize", &TilemapSystem::RandomizeMaps},
      {"tilemap_try_lift", &TilemapSystem::TryLift},
      {"tilemap_regen_tile", &TilemapSystem::RegenerateTile},
      {"tilemap_set_tile", &TilemapSystem::SetTileAt},
      {"now_loading_scene", &TilemapSystem::RaiseAllGroups},
      {"tilemap_edge_detect_whole", &TilemapSystem::ShapeAllWalls},
      {"tedw", &TilemapSystem::ShapeAllWalls},
      {"tilemap_get_tile_at_pos", &TilemapSystem::ReplyTileAt},
      {"tilemap_psuedo_collision_at_pos", &TilemapSystem::SetCellTile},
      {"tilemap_get_pos", &TilemapSystem::ReplyCellOfPosition},
      {"tilemap_get_index", &TilemapSystem::ReplyCellIndex},
      {"tilemap_set_group", &TilemapSystem::SetGroupFromWord},
      {"tilemap_get_group_collidable", &TilemapSystem::ReplyGroupCollidable},
      {"level_reset", &TilemapSystem::LowerLevelGroup},
      {"level_end", &TilemapSystem::RaiseLevelGroup},
      {"get_tile_name", &TilemapSystem::ReplyTileName},
  };
  MessagingManager* messaging = Messaging();
  // Without a messaging manager, no command is handled, not even the ones that never reply.
  if (messaging == nullptr) return;
  for (const Command& command : kCommands) {
    if (!IsMessage(message, command.word)) continue;
    (this->*command.handle)(message, *messaging);
    // The first matching word handles the message and ends the search.
    return;
  }
}

void TilemapSystem::PublishMapSize(const std::string&, MessagingManager&) {
  const MapView main = MainMap();
  if (main.map == nullptr) return;
  // Only the x scale is published, as the map's scale.
  engine->globalUniforms.floats["mapScale"] = main.transform->_scale.x;
  engine->globalUniforms.ints["mapWidth"] = static_cast<int>(main.map->width);
  engine->globalUniforms.ints["mapHeight"] = static_cast<int>(main.map->height);
}

void TilemapSystem::RandomizeMaps(const std::string& message, MessagingManager&) {
  std::string_view words[2];
  int seed = 0;
  int count = 0;
  if (!SplitMessageArguments(message, words, 2) || !ReadMessageInt(words[0], seed) ||
      !ReadMessageInt(words[1], count) || count < 0) {
    return;
  }
  for (const int entity : std::vector<int>(entities.begin(), entities.end())) {
    if (Tilemap* map = MapOf(entity).map) map->RandomFill(seed, static_cast<unsigned int>(count));
  }
}

// Sets the palette's "opal" tile at the given index on layer 1 of every map and posts an
// add_tile_collider for each map changed.
void TilemapSystem::RegenerateTile(const std::string& message, MessagingManager& messaging) {
  std::string_view word;
  int index = 0;
  if (!SplitMessageArguments(message, &word, 1) || !ReadMessageInt(word, index)) return;
  for (const int entity : std::vector<int>(entities.begin(), entities.end())) {
    const MapView view = MapOf(entity);
    if (view.map == nullptr) continue;
    const std::optional<int> opal = PaletteCode(FindPalette(entity), "opal");
    // A map whose palette lacks "opal" is left unchanged, and no collider is requested for it.
    if (!opal) continue;
    view.map->SetTile(index, 1, *opal);
    messaging.PostFormatted("add_tile_collider %d", 1, index);
  }
}

void TilemapSystem::RaiseAllGroups(const std::string&, MessagingManager&) {
  // Groups from kLevelGroup up are left alone. With the timer at 0, the next AdvanceGroups settles
  // each reset group at once as standing and posts its collider request, while AnimateHeights sets
  // its cells to the stored heights.
  for (int group = 0; group < kLevelGroup; ++group) {
    TileGroup& record = groups[static_cast<std::size_t>(group)];
    record.state = TileGroup::kRising;
    record.timer = 0.0f;
    record.settled = false;
  }
}

void TilemapSystem::ShapeAllWalls(const std::string&, MessagingManager&) {
  for (const int entity : std::vector<int>(entities.begin(), entities.end())) {
    if (Tilemap* map = MapOf(entity).map) ShapeWalls(*map);
  }
}

void TilemapSystem::ReplyTileAt(const std::string& message, MessagingManager& messaging) {
  std::string_view words[2];
  int column = 0;
  int row = 0;
  const MapView main = MainMap();
  // Both numbers go through ReadCellCoordinate, so fractional coordinates are truncated.
  const int index = main.map != nullptr && SplitMessageArguments(message, words, 2) &&
                            ReadCellCoordinate(words[0], column) &&
                            ReadCellCoordinate(words[1], row)
                        ? main.map->TileIndex(column, row)
                        : -1;
  if (index < 0) {
    // A fixed reply for no map, a malformed message, or a cell off the map.
    messaging.ReplyFormatted("%i %i %i", -1, -49, -49);
  } else {
    // Each layer's character is turned back into its tile code.
    messaging.ReplyFormatted("%i %i %i", index, CellAt(main.map->layer1, index) - '0',
                             CellAt(main.map->layer2, index) - '0');
  }
}

void TilemapSystem::SetCellTile(const std::string& message, MessagingManager&) {
  std::string_view words[4];
  int column = 0;
  int row = 0;
  int code = 0;
  int layers = 0;
  if (!SplitMessageArguments(message, words, 4) || !ReadCellCoordinate(words[0], column) ||
      !ReadCellCoordinate(words[1], row) || !ReadTileCode(words[2], code) ||
      !ReadMessageInt(words[3], layers) || layers < 1 || layers > 3) {
    return;
  }
  for (const int entity : std::vector<int>(entities.begin(), entities.end())) {
    if (Tilemap* map = MapOf(entity).map) {
      map->SetTile(map->TileIndex(column, row), static_cast<unsigned int>(layers), code);
    }
  }
}

void TilemapSystem::ReplyCellOfPosition(const std::string& message, MessagingManager& messaging) {
  std::string_view words[2];
  glm::vec3 position(0.0f);
  const MapView main = MainMap();
  // (-1, -1) means no main map, and (-1, 0) means the arguments failed to parse.
  glm::vec2 cell(-1.0f, -1.0f);
  if (main.map != nullptr) {
    cell = {-1.0f, 0.0f};
    if (SplitMessageArguments(message, words, 2) && ReadMessageFloat(words[0], position.x) &&
        ReadMessageFloat(words[1], position.z)) {
      cell = main.map->WorldToTileCoords(position, main.transform->UpdateMatrix());
    }
  }
  messaging.ReplyFormatted("%f %f", static_cast<double>(cell.x), static_cast<double>(cell.y));
}

void TilemapSystem::ReplyCellIndex(const std::string& message, MessagingManager& messaging) {
  std::string_view words[2];
  int column = 0;
  int row = 0;
  const MapView main = MainMap();
  const int index = main.map != nullptr && SplitMessageArguments(message, words, 2) &&
                            ReadMessageInt(words[0], column) && ReadMessageInt(words[1], row)
                        ? main.map->TileIndex(column, row)
                        : -1;
  messaging.ReplyFormatted("%d", index);
}

void TilemapSystem::SetGroupFromWord(const std::string& message, MessagingManager&) {
  std::string_view words[2];
  int group = 0;
  if (!SplitMessageArguments(message, words, 2) || !ReadMessageInt(words[0], group)) return;
  // Words other than "lower" and "raise" are ignored, and an out-of-range group is ignored by
  // SetGroup.
  if (words[1] == "lower" || words[1] == "raise") SetGroup(group, words[1] == "lower");
}

void TilemapSystem::ReplyGroupCollidable(const std::string& message, MessagingManager& messaging) {
  std::string_view word;
  int group = -1;
  const bool read = SplitMessageArguments(message, &word, 1) && ReadMessageInt(word, group);
  // An unreadable group number is answered as collidable.
  messaging.ReplyFormatted("%i", !read || IsGroupCollidable(group) ? 1 : 0);
}

void TilemapSystem::LowerLevelGroup(const std::string&, MessagingManager& messaging) {
  // The group changes only when the posted message is handled. The copy is dropped at once, so the
  // next Update copies the map again.
  messaging.PostFormattedTo(this, "tilemap_set_group %d lower", 1, kLevelGroup);
  mapBackup.reset();
}

void TilemapSystem::RaiseLevelGroup(const std::string&, MessagingManager& messaging) {
  messaging.PostFormattedTo(this, "tilemap_set_group %d raise", 1, kLevelGroup);
}

void TilemapSystem::ReplyTileName(const std::string& message, MessagingManager& messaging) {
  std::string_view word;
  int code = 0;
  if (!SplitMessageArguments(message, &word, 1) || !ReadMessageInt(word, code)) return;
  std::string name;
  if (const ModelList* palette = FindPalette(FindMapEntity())) {
    for (const auto& [tileName, tileCode] : palette->namedModels) {
      // When several names share the code, the last one in the map's iteration order wins. No
      // match leaves the name empty, and that empty name is still printed and sent.
      if (tileCode == code) name = tileName;
    }
  }
  std::printf("%s\n", name.c_str());
  messaging.ReplyFormatted("%s", name.c_str());
}

void TilemapSystem::DrawMap(const MapView& view) {
  const ModelList* palette = FindPalette(view.entity);
  if (palette == nullptr) return;
  const Tilemap& map = *view.map;
  const glm::mat4& model = view.transform->UpdateMatrix();
  const std::optional<int> playerClip = PaletteCode(palette, "player_clip");
  // The offsets centre the cells on the map's origin: for a width of 4, columns 0 to 3 sit at
  // -1.5, -0.5, 0.5 and 1.5.
  const float halfWidth = static_cast<float>(map.width) * 0.5f - 0.5f;
  const float halfHeight = static_cast<float>(map.height) * 0.5f - 0.5f;

  const auto queueCell = [&](char cell, const glm::mat4& cellModel) {
    const int code = cell - '0';
    // Code n uses slot n-1, so n must be at least 1 and within both the palette's model count and
    // the slot array.
    if (code < 1 || code > palette->modelCount || code > ModelList::kModelSlots) return;
    const std::vector<unsigned int>& slot = palette->models[static_cast<std::size_t>(code - 1)];
    // A slot holds, in order, the mesh, two textures and a material; a shorter slot draws nothing.
    if (slot.size() < 4) return;
    DrawRequest draw;
    draw.mesh = static_cast<int>(slot[0]);
    draw.textureA = static_cast<int>(slot[1]);
    draw.textureB = static_cast<int>(slot[2]);
    draw.material = static_cast<int>(slot[3]);
    draw.model = cellModel;
    draw.layer = kDrawLayer;
    links.drawQueue->QueueDraw(draw);
  };

  for (unsigned int row = 0; row < map.height; ++row) {
    for (unsigned int column = 0; column < map.width; ++column) {
      const int index = map.TileIndex(static_cast<int>(column), static_cast<int>(row));
      const char first = CellAt(map.layer1, index);
      const char second = CellAt(map.layer2, index);
      const bool drawFirst = first != '0' && first != '\n';
      // Layer 2 cells holding the palette's player_clip tile are not drawn.
      const bool drawSecond =
          second != '0' && second != '\n' && !(playerClip && second == TileChar(*playerClip));
      if (!drawFirst && !drawSecond) continue;
      const glm::mat4 cellModel = glm::translate(
          model, glm::vec3(static_cast<float>(column) - halfWidth, map.GetHeight(index),
                           static_cast<float>(row) - halfHeight));
      if (drawFirst) queueCell(first, cellModel);
      if (drawSecond) queueCell(second, cellModel);
    }
  }
}

void TilemapSystem::Render() {
  if (engine == nullptr) return;
  for (const int entity : entities) {
    const MapView view = MapOf(entity);
    if (view.map == nullptr) continue;
    // The uniform is written for each map, so with several maps the last one's size is the one
    // that remains.
    engine->globalUniforms.vec2Values["tilemapDimensions"] =
        glm::vec2(static_cast<float>(view.map->width), static_cast<float>(view.map->height));
    // Drawing needs the linked draw queue, and DrawMap also returns without a palette, but the
    // uniform above is set either way.
    if (links.drawQueue != nullptr) DrawMap(view);
  }
}
