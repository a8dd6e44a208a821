-- Script classes of module classes: registered, found by name, reached by dispatch by name.

test("a script subclass overrides events and calls its parent", function()
  local Arm = umbrix.subclass("RotatedSpringArmComponent", "ContentTestArm", {
    OnLinkFired = function(self, params)
      self.bAbsoluteRotation = params.Linkage > 0
    end,
  })
  assert(umbrix.class("ContentTestArm") == Arm, "the script class is registered under its name")
  assert(Arm:IsChildOf("SpringArmComponent") and Arm.Super.Name == "RotatedSpringArmComponent")
  assert(Arm.Path == "/Game/Scripts.ContentTestArm", Arm.Path)

  local arm = umbrix.new(Arm)
  assert(arm:GetClass() == Arm)
  -- A name the parent does not have becomes a function of the class (a latent link's target),
  -- callable and reached by the engine's dispatch by name.
  arm:OnLinkFired{Linkage = 1}
  assert(arm.bAbsoluteRotation == true)
  arm:Raise("OnLinkFired", {Linkage = 0})
  assert(arm.bAbsoluteRotation == false)

  -- Inherited engine functions and properties work on the script class's objects.
  arm:K2_SetRelativeLocation{NewLocation = {X = 1, Y = 2, Z = 3}}
  local location = arm.RelativeLocation
  assert(location.X == 1 and location.Y == 2 and location.Z == 3)

  local Lift = umbrix.subclass("LiftBase", "ContentTestLift", {})
  assert(Lift:IsChildOf("Actor"))
  assert(not pcall(umbrix.new, Lift), "actors are spawned in a world, not made with umbrix.new")
end)
