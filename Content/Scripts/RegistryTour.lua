-- A short tour of the content scripting interface:  umbrix script Content/Scripts/RegistryTour.lua
-- Everything is reached by registered name; see README, "Content scripting (Lua)".

local Lift = umbrix.class("LiftBase")
print(string.format("%s derives from %s (%s)", Lift.Name, Lift.Super.Name, Lift.Path))

local sounds = umbrix.enum("EMySoundClass")
print("EMySoundClass.SFX = " .. sounds.SFX)

-- Objects of non-actor classes; properties read and written by name, functions called with a
-- table of named parameters, returning a table of outputs.
local arm = umbrix.new("RotatedSpringArmComponent")
arm:K2_SetRelativeLocation{NewLocation = {X = 0, Y = 20, Z = 60}}
local at = arm:K2_GetComponentLocation{}.ReturnValue
print(string.format("arm at (%g, %g, %g)", at.X, at.Y, at.Z))

-- A script class: a real class of the registry, its bodies reached by dispatch by name.
local Arm = umbrix.subclass("RotatedSpringArmComponent", "TourArm", {
  OnLinkFired = function(self, params) print("link " .. params.Linkage .. " fired on " .. tostring(self)) end,
})
umbrix.new(Arm):Raise("OnLinkFired", {Linkage = 1})

-- The world: a fixed time step.
umbrix.world:tick(1 / 60, 120)
print(string.format("world time: %.2f s", umbrix.world:time()))
