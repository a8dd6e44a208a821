-- Pausing through GameplayStatics.SetGamePaused: a script class of the game's game mode hears
-- GamePause and GameResume, each after the engine changed the pause state, and the game clock
-- stands still while the game is paused.

test("pausing and resuming raise the game mode events", function()
  local world = umbrix.world
  local Statics = umbrix.class("GameplayStatics")

  local heard = {}
  local Mode = umbrix.subclass("BaseUmbrixGameMode", "ContentTestGameMode", {
    GamePause = function(self)
      heard[#heard + 1] = {"GamePause", Statics.IsGamePaused{WorldContextObject = self}.ReturnValue}
    end,
    GameResume = function(self)
      heard[#heard + 1] = {"GameResume", Statics.IsGamePaused{WorldContextObject = self}.ReturnValue}
    end,
  })

  -- Without a game mode nobody can pause.
  assert(world:gameMode() == nil)
  assert(Statics.SetGamePaused{WorldContextObject = world, bPaused = true}.ReturnValue == false)

  local mode = world:setGameMode("ContentTestGameMode")
  assert(world:gameMode() == mode and mode:GetClass() == Mode)
  assert(Statics.GetGameMode{WorldContextObject = world}.ReturnValue == mode)
  local player = world:playerController()
  assert(world:playerController() == player, "the world keeps one player controller")

  world:tick(0.5, 2)
  local before = world:time()
  assert(Statics.SetGamePaused{WorldContextObject = world, bPaused = true}.ReturnValue == true)
  assert(#heard == 1 and heard[1][1] == "GamePause" and heard[1][2] == true,
         "GamePause is raised once, after the game paused")
  assert(player.PlayerState ~= nil, "the pausing player got its player state")

  world:tick(0.5, 4)
  assert(world:time() == before, "the game clock stands still while paused")
  assert(Statics.GetGameTimeInSeconds{WorldContextObject = world}.ReturnValue == before)

  assert(Statics.SetGamePaused{WorldContextObject = world, bPaused = false}.ReturnValue == true)
  assert(#heard == 2 and heard[2][1] == "GameResume" and heard[2][2] == false,
         "GameResume is raised once, after the game runs again")
  world:tick(0.5, 2)
  assert(math.abs(world:time() - (before + 1)) < 1e-4, "the clock runs again: " .. world:time())

  -- A game mode that forbids pausing still reports the request and the release to scripts.
  mode.bPauseable = false
  assert(Statics.SetGamePaused{WorldContextObject = world, bPaused = true}.ReturnValue == false)
  assert(not Statics.IsGamePaused{WorldContextObject = world}.ReturnValue)
  assert(#heard == 3 and heard[3][1] == "GamePause" and heard[3][2] == false)

  -- A new game mode replaces the old one, which leaves the world.
  local second = world:setGameMode("BaseUmbrixGameMode")
  assert(world:gameMode() == second and not mode:IsValid())
end)
