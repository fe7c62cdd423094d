-- The player's blocks: PICKUP_BLOCK lifts a liftable floor tile inside the halo (the tile ahead
-- on the player's way, else the nearest) and carries it, up to PlayerData.maxBlocks; THROW_BLOCK
-- fires a carried block along the facing direction; walking onto a hole with a block in hand
-- refills the hole ("tilemap_regen_tile") and tells the rings ("block_regenerated"). The halo, a
-- ring drawn on the ground around the player, shows the reach of a pick-up: a tile is inside it
-- when its middle is. The carried blocks are drawn stacked on the player's head, and a mark on
-- the halo shows the facing direction, the way a fired block goes.
local HALO_REACH = 3.2
local HALF_TILE = 1.0
-- tiles (of the map's grid) around the player's own that can hold the middle of a tile inside
-- the halo
local HALO_TILES = 3
local SHOT_SPEED = 18.0
local SHOT_START = 1.2
local SHOT_HEIGHT = 0.6
local STACK_BASE = 1.75
local STACK_STEP = 0.65
local LIFTABLE = { ["1"] = true, ["3"] = true, ["4"] = true }
local HOLE = "0"

local self = -1
local haloAlias = ""
local aimAlias = ""
local stackAlias = ""
local shotCount = 0

local function Message(text)
  return SendMessage(text).message
end

local function ScoreChanged()
  Message(string.format("hud_update_score %d 0.0", PlayerData.score))
end

local function OwnTile(position)
  local own = GetTileIndicesInRadius(position, 0)
  if #own == 0 then return -1 end
  return own[1]
end

-- a floor tile that can be lifted: not the player's own, nothing on it, its group standing
local function Liftable(index, own)
  return index ~= own and LIFTABLE[GetTilemapModelAtIndex(index, 1)] and
             GetTilemapModelAtIndex(index, 2) == "0" and IsIndexCollidable(index)
end

-- the liftable tile inside the halo to lift: the nearest on the player's way (its middle ahead,
-- within half a tile of the facing line), else the nearest; -1 when the halo holds none
local function LiftTarget(position)
  local own = OwnTile(position)
  local facing = PlayerData.facing
  local best, bestRank = -1, math.huge
  local around = GetTileIndicesInRadius(position, HALO_TILES)
  for k = 1, #around do
    local index = around[k]
    if Liftable(index, own) then
      local centre = Utilities.TileMiddle(index)
      local dx, dz = centre.x - position.x, centre.z - position.z
      local distance = math.sqrt(dx * dx + dz * dz)
      local along = dx * facing.x + dz * facing.z
      local aside = math.abs(dx * facing.z - dz * facing.x)
      -- tiles on the way rank before all others
      local rank = distance
      if along <= 0.0 or aside > HALF_TILE then rank = rank + 2.0 * HALO_REACH end
      if distance <= HALO_REACH and rank < bestRank then best, bestRank = index, rank end
    end
  end
  return best
end

local function PickUp(position)
  if PlayerData.blocks >= PlayerData.maxBlocks then
    ShowHint(100)
    return
  end
  local target = LiftTarget(position)
  if target < 0 then
    ShowHint(504)
    return
  end
  local centre = Utilities.TileMiddle(target)
  local lift = Utilities.SplitWords(Message(string.format("tilemap_try_lift %f %f %f",
                                                          HALO_REACH, centre.x, centre.z)))
  if lift[1] ~= "1" then
    ShowHint(504)
    return
  end
  local placed = Utilities.SplitWords(Message(string.format("tilemap_set_tile %f %f 0",
                                                            centre.x, centre.z)))
  if placed[1] ~= "1" then return end
  PlayerData.lastLift.x, PlayerData.lastLift.z = centre.x, centre.z
  PlayerData.blocks = PlayerData.blocks + 1
  PlayerData.pickups = PlayerData.pickups + 1
  PlayerData.AddScore(10)
  ScoreChanged()
  if PlayerData.blocks >= PlayerData.maxBlocks then ShowHint(100) end
end

local function Fire(position)
  if PlayerData.blocks <= 0 then
    ShowHint(201)
    return
  end
  shotCount = shotCount + 1
  local shot = InstantiatePrefab("PlayerBlock", "", "playerBlock" .. self .. "_" .. shotCount)
  local facing = PlayerData.facing
  local place = GetTransform(shot)._position
  place.x = position.x + facing.x * SHOT_START
  place.y = SHOT_HEIGHT
  place.z = position.z + facing.z * SHOT_START
  local flight = GetPhysics(shot)._velocity
  flight.x, flight.y, flight.z = facing.x * SHOT_SPEED, 0.0, facing.z * SHOT_SPEED
  PlayerData.blocks = PlayerData.blocks - 1
  PlayerData.shots = PlayerData.shots + 1
end

-- a hole under the player is filled with a carried block before the player can fall in
local function Refill(position)
  if PlayerData.blocks <= 0 then return end
  local own = OwnTile(position)
  if own < 0 or GetTilemapModelAtIndex(own, 1) ~= HOLE or not IsIndexCollidable(own) then
    return
  end
  Message(string.format("tilemap_regen_tile %d", own))
  Message("block_regenerated")
  PlayerData.blocks = PlayerData.blocks - 1
  PlayerData.refills = PlayerData.refills + 1
  PlayerData.AddScore(5)
  ScoreChanged()
  local body = GetPhysics(self)
  if position.y > -1.0 then
    body._isFalling = false
    body._velocity.y = 0.0
    position.y = 0.0
  end
end

local function PlaceAt(alias, x, y, z)
  local id = GetEntityID(alias)
  if GetEntityAlias(id) ~= alias then return end
  local place = GetTransform(id)._position
  place.x, place.y, place.z = x, y, z
end

-- the halo around the player, and its mark on the ring in the facing direction
local function FollowHalo(position)
  PlaceAt(haloAlias, position.x, position.y + 0.03, position.z)
  local facing = PlayerData.facing
  PlaceAt(aimAlias, position.x + facing.x * HALO_REACH, position.y + 0.04,
          position.z + facing.z * HALO_REACH)
end

-- one block on the player's head for each carried block
local function ShowCarried(position)
  for k = 1, PlayerData.maxBlocks do
    local alias = stackAlias .. k
    local shown = GetEntityAlias(GetEntityID(alias)) == alias
    if k <= PlayerData.blocks then
      if not shown then InstantiatePrefab("CarriedBlock", "", alias) end
      PlaceAt(alias, position.x, position.y + STACK_BASE + (k - 1) * STACK_STEP, position.z)
    elseif shown then
      DestroyEntity(alias)
    end
  end
end

local function Ensure(prefab, alias)
  if GetEntityAlias(GetEntityID(alias)) ~= alias then InstantiatePrefab(prefab, "", alias) end
end

return {
  init = function(id)
    self = id
    shotCount = 0
    haloAlias = "playerHalo" .. id
    aimAlias = "playerAim" .. id
    stackAlias = "carriedBlock" .. id .. "_"
    Ensure("PlayerHalo", haloAlias)
    Ensure("PlayerAim", aimAlias)
  end,
  update = function(dt)
    local transform = GetTransform(self)
    if transform == nil then return end
    local position = transform._position
    Refill(position)
    if PlayerData.AcceptsInput() then
      if input.IsActionTriggered(GameAction.PICKUP_BLOCK) then PickUp(position) end
      if input.IsActionTriggered(GameAction.THROW_BLOCK) then Fire(position) end
    end
    FollowHalo(position)
    ShowCarried(position)
  end,
}
