-- A short tour of the world's methods:  umbrix script Content/Scripts/WorldTour.lua
-- A floor, a lift to stand on, a player who falls onto it, an AI that runs across a jump strip.
-- See README, "Content scripting (Lua)", "The world".

local world = umbrix.world
world:addBox{Center = {X = 1500, Y = 0, Z = -25}, Extent = {X = 1500, Y = 400, Z = 25}}
world:addNavArea{Center = {X = 1500, Y = 0, Z = 0}, Extent = {X = 100, Y = 500, Z = 20}, Area = "NavArea_Jump"}
world:buildNavigation()
world:setGameMode("BaseUmbrixGameMode")

-- Any actor gets a box to stand on with Extent; a script class of the lift hears its riders.
local Lift = umbrix.subclass("LiftBase", "TourLift", {
  AddBasedCharacter = function(self, params)
    print(tostring(params.BasedCharacter) .. " steps onto the lift")
    self:Super("AddBasedCharacter", params)
  end,
})
world:spawn(Lift, {Location = {X = 0, Y = 0, Z = 10}, Extent = {X = 100, Y = 100, Z = 10}})
local player = world:spawn("UmbrixBaseCharacter", {Location = {X = 0, Y = 0, Z = 300}, Player = true})

-- The engine raises OnJumped on a script class of the character.
local Runner = umbrix.subclass("UmbrixBaseCharacter", "TourRunner", {
  OnJumped = function(self)
    print(string.format("the runner jumps at X = %.0f", self:K2_GetActorLocation{}.ReturnValue.X))
  end,
})
local runner = world:spawn(Runner, {Location = {X = 400, Y = 0, Z = 90}, Controller = "ExtendedAIController"})
runner:GetController{}.ReturnValue:MoveToLocation{Dest = {X = 2800, Y = 0, Z = 88}, AcceptanceRadius = 50}

world:tick(1 / 60, 10 * 60)
local at = runner:K2_GetActorLocation{}.ReturnValue
print(string.format("after %.0f s the runner is at X = %.0f; the player's eye offset is %.1f", world:time(), at.X,
                    player.EyeOffset))

-- The player's own input: the actions a key triggers.
local pressed = world:playerController():InputKey{Key = "SpaceBar", Event = "Pressed"}
print("SpaceBar triggers " .. table.concat(pressed.Actions, ", "))
