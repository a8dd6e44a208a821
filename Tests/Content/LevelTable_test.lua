-- world:openLevel returns the level table, and world:find reaches a level's actors by their
-- level names. Run from the project folder.

local level

test("the level table holds what the level made, by name", function()
  level = umbrix.world:openLevel("Content/Levels/Default.json")
  expect(level.name == "Default", "the level's name")
  expect(level.world == umbrix.world, "the world it was built in")
  expect(level.gameMode == umbrix.world:gameMode(), "the game mode")
  expect(level.playerController == umbrix.world:playerController(), "the player controller")
  expect(level.player ~= nil and level.player:GetController{}.ReturnValue == level.playerController,
         "the player is the player controller's pawn")
  for _, group in ipairs({{"actors", {"Crate", "Door"}}, {"lifts", {"Lift", "Platform"}}, {"ai", {"Bot"}}}) do
    local names = {}
    for name, actor in pairs(level[group[1]]) do
      names[#names + 1] = name
      expect(actor:IsValid(), group[1] .. "." .. name)
    end
    table.sort(names)
    expect(table.concat(names, ",") == table.concat(group[2], ","), group[1] .. ": " .. table.concat(names, ","))
  end
  expect(level.lifts.Lift:GetClass().Name == "LiftBase", "a lift is a LiftBase")
  expect(level.controllers.Bot:GetClass().Name == "ExtendedAIController", "the Bot's controller")
  expect(level.ai.Bot:GetController{}.ReturnValue == level.controllers.Bot, "the controller possesses the Bot")
end)

test("world:find gives a level's actor by its level name", function()
  local world = umbrix.world
  local built = world:openLevel("Content/Levels/Default.json")
  expect(world:find("Door") == built.actors.Door, "an actor")
  expect(world:find("platform") == built.lifts.Platform, "a lift, letter case ignored")
  expect(world:find("Bot") == built.ai.Bot, "an AI character")
  expect(world:find("NoSuchActor") == nil, "nil for a name no actor has")
  -- The table's objects follow the world: a case's fresh world leaves the last case's behind.
  expect(level.actors.Door ~= built.actors.Door, "each case built its own level")
  built.actors.Crate:K2_DestroyActor{}
  expect(world:find("Crate") == nil, "a destroyed actor is not found")
end)
