-- world:openLevel builds a level file into the world, behind the loading screen.

test("world:openLevel builds a level file into the world", function()
  -- Run from the project folder (CTest runs content tests there).
  local level = "Content/Levels/Second.json"
  local world = umbrix.world

  umbrix.class("ExtendedBPFunctionLibrary").ShowLevelLoadingScreen{}
  world:openLevel(level)

  local mode = world:gameMode()
  assert(mode ~= nil and mode:GetClass().Name == "BaseUmbrixGameMode", "the level's game mode")
  assert(world:playerController() ~= nil, "the level's player controller")
  world:tick(1 / 60, 30)
  assert(world:time() > 0.49, "the level plays")

  -- A level loads into an empty world only.
  local ok, message = pcall(world.openLevel, world, level)
  assert(not ok and message:find("empty world"), message)

  -- A missing file names itself.
  umbrix.newWorld()
  ok, message = pcall(umbrix.world.openLevel, umbrix.world, "NoSuchLevel.json")
  assert(not ok and message:find("NoSuchLevel.json"), message)
end)
