-- A character on a moving lift: stepping on raises AddBasedCharacter and stepping off raises
-- RemoveBasedCharacter on a script class of the lift, and the lift carries its rider. The lift
-- is moved by the script, frame by frame, as a level's lift script moves it.

test("a lift counts the characters standing on it", function()
  local world = umbrix.world
  world:addBox{Center = {X = 0, Y = 0, Z = -50}, Extent = {X = 2000, Y = 2000, Z = 50}}

  local events = {}
  local Lift = umbrix.subclass("LiftBase", "ContentTestLift", {
    AddBasedCharacter = function(self, params)
      events[#events + 1] = {"Add", params.BasedCharacter}
      self:Super("AddBasedCharacter", params)
    end,
    RemoveBasedCharacter = function(self, params)
      events[#events + 1] = {"Remove", params.BasedCharacter}
      self:Super("RemoveBasedCharacter", params)
    end,
  })

  -- A platform 2 m wide whose top is 20 cm above the floor; the rider starts 50 cm above it.
  local liftCenter = {X = 0, Y = 0, Z = 10}
  local lift = world:spawn(Lift, {Location = liftCenter, Extent = {X = 100, Y = 100, Z = 10}})
  assert(lift:K2_GetRootComponent{}.ReturnValue:GetClass().Name == "BoxComponent")
  local rider = world:spawn("UmbrixBaseCharacter", {Location = {X = 0, Y = 0, Z = 20 + 88 + 50}, Player = true})

  local function z(actor) return actor:K2_GetActorLocation{}.ReturnValue.Z end

  world:tick(1 / 60, 60)
  assert(#events == 1 and events[1][1] == "Add" and events[1][2] == rider,
         "landing on the lift adds the rider once, got " .. #events .. " events")
  assert(lift:HasBasedCharacters{}.ReturnValue, "the rider is aboard")

  -- Up 2 m in 2 s: the rider goes up with the platform and stays on it.
  for frame = 1, 120 do
    lift:K2_SetActorLocation{NewLocation = {X = 0, Y = 0, Z = liftCenter.Z + 200 * frame / 120}}
    world:tick(1 / 60)
  end
  world:tick(1 / 60, 10)
  assert(math.abs(z(rider) - (220 + 88)) < 3, "the rider stands on the raised lift: " .. z(rider))
  assert(#events == 1, "riding raises no more events")

  -- Walking off the edge: the rider leaves the lift, falls to the floor and is taken off the list.
  for _ = 1, 180 do
    rider:AddMovementInput{WorldDirection = {X = 1, Y = 0, Z = 0}, ScaleValue = 1}
    world:tick(1 / 60)
  end
  world:tick(1 / 60, 60)
  assert(#events == 2 and events[2][1] == "Remove" and events[2][2] == rider,
         "leaving the lift removes the rider, got " .. #events .. " events")
  assert(not lift:HasBasedCharacters{}.ReturnValue, "nobody is aboard")
  assert(math.abs(z(rider) - 88) < 3, "the rider is back on the floor: " .. z(rider))
end)
