-- Requests the engine ignores, each of which must be reported: a latent move with no callback
-- target, a latent link to a function its target lacks, a key binding to a key the engine does
-- not know, two actions left on one key, and AI moves that cannot start. Runs as a level script
-- (`umbrix play Default.json --script IgnoredRequests.lua`) and as a plain script (`umbrix
-- script IgnoredRequests.lua Default.json`, which builds the level itself).

local Library = umbrix.class("ExtendedBPFunctionLibrary")

local function rebind(action, index, key)
  local found = Library.GetKeyBinding{Name = action, IsAxis = false, Index = index}
  assert(found.Found, action)
  found.KeyData.Key = key
  Library.RebindKey{KeyData = found.KeyData, Index = index}
end

local function ignore(level)
  local door = level.actors.Door:K2_GetRootComponent{}.ReturnValue
  local crate = level.actors.Crate:K2_GetRootComponent{}.ReturnValue
  Library.MoveComponentToDynamic{
    Component = door, TargetRelativeLocation = {X = 0, Y = 0, Z = 500}, bInterpLocation = true,
    OverTime = 1.0, MoveAction = "Move",
    LatentInfo = {UUID = 11, Linkage = 1, ExecutionFunction = "OnDoorArrived"},
  }
  Library.MoveComponentToDynamic{
    Component = crate, TargetRelativeLocation = {X = 0, Y = 0, Z = 50}, bInterpLocation = true,
    OverTime = 0.0, MoveAction = "Move",
    LatentInfo = {CallbackTarget = level.gameMode, UUID = 12, Linkage = 4, ExecutionFunction = "NoSuchFunction"},
  }
  rebind("Jump", 0, "Spacebar2")
  rebind("Crouch", 0, "F")
  Library.SaveKeyBindings{}
  level.controllers.Bot:MoveToLocation{Dest = {X = 90000, Y = 0, Z = 100}, AcceptanceRadius = 10}
end

if arg then -- umbrix script IgnoredRequests.lua LEVEL.json: no level is being played, so build one
  ignore(umbrix.world:openLevel((assert(arg[1], "usage: IgnoredRequests.lua Default.json"))))
  umbrix.world:tick(1 / 60, 3)
  return
end
return {start = ignore}
