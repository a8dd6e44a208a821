-- An AI crossing a jump strip jumps: a floor 30 m long with a NavArea_Jump strip across its
-- middle, a character possessed by the game's AI controller, and a move to the far end. A
-- script class of the character counts the jumps the engine reports (OnJumped).

test("an AI crossing a jump strip jumps", function()
  local world = umbrix.world
  world:addBox{Center = {X = 1500, Y = 0, Z = -25}, Extent = {X = 1500, Y = 400, Z = 25}}
  local strip = world:addNavArea{Center = {X = 1500, Y = 0, Z = 0}, Extent = {X = 100, Y = 500, Z = 20},
                                 Area = "NavArea_Jump"}
  assert(strip:GetClass().Name == "NavModifierVolume")
  world:buildNavigation()

  local jumps = {}
  local Runner = umbrix.subclass("Character", "ContentTestJumpingRunner", {
    OnJumped = function(self)
      jumps[#jumps + 1] = self:K2_GetActorLocation{}.ReturnValue.X
    end,
  })
  local runner = world:spawn(Runner, {Location = {X = 200, Y = 0, Z = 90}, Controller = "ExtendedAIController"})
  local controller = runner:GetController{}.ReturnValue
  assert(controller:GetClass().Name == "ExtendedAIController")

  local goal = {X = 2800, Y = 0, Z = 88}
  local request = controller:MoveToLocation{Dest = goal, AcceptanceRadius = 50}.ReturnValue
  assert(request == umbrix.enum("EPathFollowingRequestResult").RequestSuccessful, "the move starts: " .. request)

  local function distanceToGoal()
    local at = runner:K2_GetActorLocation{}.ReturnValue
    return math.sqrt((at.X - goal.X) ^ 2 + (at.Y - goal.Y) ^ 2)
  end
  for _ = 1, 15 * 60 do
    world:tick(1 / 60)
    if distanceToGoal() <= 50 and #jumps > 0 then break end
  end
  assert(#jumps == 1, "one jump across the strip, got " .. #jumps)
  assert(jumps[1] > 1300 and jumps[1] < 1450, "the jump leaves from where the strip begins: X = " .. jumps[1])
  assert(distanceToGoal() <= 50, "the runner arrives: " .. distanceToGoal() .. " cm to go")

  -- Without the strip the same move is a plain walk.
  strip:K2_DestroyActor{}
  world:buildNavigation()
  jumps = {}
  runner:K2_SetActorLocation{NewLocation = {X = 200, Y = 0, Z = 90}}
  controller:MoveToLocation{Dest = goal, AcceptanceRadius = 50}
  world:tick(1 / 60, 15 * 60)
  assert(#jumps == 0, "no strip, no jump: got " .. #jumps)
  assert(distanceToGoal() <= 50)
end)
