-- A long walk over a navmesh of several tiles, with the jump strip on a tile border: a floor
-- 120 m long is five tiles (256 cells of a third of the agent radius, 34 / 3 cm: 29.01 m each,
-- from the floor's west end), and the NavArea_Jump strip straddles the border at X = 5802.7.
-- The AI jumps once, where the strip begins, and arrives at the far end.

test("an AI crosses tile borders and jumps once at a strip on one", function()
  local world = umbrix.world
  world:addBox{Center = {X = 6000, Y = 0, Z = -25}, Extent = {X = 6000, Y = 400, Z = 25}}
  world:addNavArea{Center = {X = 5800, Y = 0, Z = 0}, Extent = {X = 100, Y = 500, Z = 20}, Area = "NavArea_Jump"}
  -- Built afresh (the option the cache honours), then again through the cache.
  world:buildNavigation{Cache = false}
  world:buildNavigation()

  local jumps = {}
  local Runner = umbrix.subclass("Character", "ContentTestTileRunner", {
    OnJumped = function(self)
      jumps[#jumps + 1] = self:K2_GetActorLocation{}.ReturnValue.X
    end,
  })
  local runner = world:spawn(Runner, {Location = {X = 200, Y = 0, Z = 90}, Controller = "ExtendedAIController"})
  local controller = runner:GetController{}.ReturnValue

  local goal = {X = 11800, Y = 0, Z = 88}
  local request = controller:MoveToLocation{Dest = goal, AcceptanceRadius = 50}.ReturnValue
  assert(request == umbrix.enum("EPathFollowingRequestResult").RequestSuccessful, "the move starts: " .. request)

  local function distanceToGoal()
    local at = runner:K2_GetActorLocation{}.ReturnValue
    return math.sqrt((at.X - goal.X) ^ 2 + (at.Y - goal.Y) ^ 2)
  end
  for _ = 1, 60 * 60 do
    world:tick(1 / 60)
    if distanceToGoal() <= 50 then break end
  end
  assert(#jumps == 1, "one jump across the strip, got " .. #jumps)
  assert(jumps[1] > 5600 and jumps[1] < 5750, "the jump leaves from where the strip begins: X = " .. jumps[1])
  assert(distanceToGoal() <= 50, "the runner arrives: " .. distanceToGoal() .. " cm to go")

  local ok, message = pcall(function() world:buildNavigation{Cache = 1} end)
  assert(not ok and message:find("Cache"), "a cache option that is no boolean is refused: " .. tostring(message))
end)
