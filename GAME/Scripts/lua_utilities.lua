-- Utilities: small helpers shared by the game's scripts. Loaded before the engine's API
-- functions exist, so nothing here calls them at load time.
local Utilities = {}

-- value limited to [low, high]
function Utilities.Clamp(value, low, high)
  if value < low then return low end
  if value > high then return high end
  return value
end

-- the point t of the way from a to b (t = 0 gives a, t = 1 gives b)
function Utilities.Lerp(a, b, t)
  return a + (b - a) * t
end

-- -1, 0 or 1
function Utilities.Sign(value)
  if value > 0 then return 1 end
  if value < 0 then return -1 end
  return 0
end

-- value moved towards target by at most step, never past it
function Utilities.Approach(value, target, step)
  if value < target then return math.min(value + step, target) end
  return math.max(value - step, target)
end

-- distance between two points on the ground plane (x and z)
function Utilities.GroundDistance(a, b)
  local dx, dz = b.x - a.x, b.z - a.z
  return math.sqrt(dx * dx + dz * dz)
end

-- the words of a message argument text, split at blanks
function Utilities.SplitWords(text)
  local words = {}
  for word in string.gmatch(text or "", "%S+") do
    words[#words + 1] = word
  end
  return words
end

-- a countdown: Timer(seconds) gives a table whose Tick(dt) returns true once, when time is up
function Utilities.Timer(seconds)
  local timer = { remaining = seconds, done = false }
  function timer.Tick(dt)
    if timer.done then return false end
    timer.remaining = timer.remaining - dt
    if timer.remaining <= 0 then
      timer.done = true
      return true
    end
    return false
  end
  return timer
end

-- the world position (y 0) of the middle of tile `index` of the map "Tilemap", on a map of any
-- width and height. TileIndexToWorldPos counts columns from trunc(width / 2) in steps of a
-- tile (2 units): the middle of a tile on a map of odd width, but its corner, half a tile short
-- towards column 0, on an even one (and the same along z with the height). SnapWorldPosToGrid
-- counts from width / 2 exactly, so the middle lies half a tile on from what it gives for a
-- point inside the tile; such a point is a quarter tile on from TileIndexToWorldPos on either.
local TILE_SIZE = 2.0
function Utilities.TileMiddle(index)
  local corner = TileIndexToWorldPos(index)
  local inside = TILE_SIZE * 0.25
  local grid = SnapWorldPosToGrid("Tilemap", corner.x + inside, 0.0, corner.z + inside)
  if grid.x == -99999 then return { x = corner.x, y = 0.0, z = corner.z } end
  return { x = (grid.x + 0.5) * TILE_SIZE, y = 0.0, z = (grid.z + 0.5) * TILE_SIZE }
end

-- true while the entity aliased `alias` stands, not falling, on a raised tile of tile group
-- `group` (the level exit is group 15)
function Utilities.StandsOnGroup(alias, group)
  local id = GetEntityID(alias)
  if GetEntityAlias(id) ~= alias then return false end
  local tile = GetTileIndicesInRadius(GetTransform(id)._position, 0)
  if #tile == 0 then return false end
  return GetTilemapGroupAtIndex(tile[1]) == group and IsIndexCollidable(tile[1]) and
      not GetPhysics(id)._isFalling
end

return Utilities
