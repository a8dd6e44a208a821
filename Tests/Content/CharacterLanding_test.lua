-- A character dropped onto a box lands: the engine raises OnLanded on a script class of the
-- game's character, after the character has kicked its eye down by the landing speed.

test("a landing sets the eye bob target", function()
  local landings = {}
  local Falling = umbrix.subclass("UmbrixBaseCharacter", "ContentTestFallingCharacter", {
    OnLanded = function(self, params)
      landings[#landings + 1] = {TargetEyeOffset = self.TargetEyeOffset, Normal = params.Hit.ImpactNormal}
    end,
  })

  -- Drops in cm above the box; the capsule's half height is 88. The kick grows from 0.8 times the
  -- threshold speed to the full bob over FullEyeOffsetLandBobVelZ, and stops growing there.
  for _, drop in ipairs({300, 800}) do
    landings = {}
    local world = umbrix.newWorld()
    world:addBox{Center = {X = 0, Y = 0, Z = -50}, Extent = {X = 500, Y = 500, Z = 50}}
    local character = world:spawn(Falling, {Location = {X = 0, Y = 0, Z = 88 + drop}})
    local movement = character:GetMovementComponent{}.ReturnValue
    assert(character.TargetEyeOffset == 0, "no kick before the landing")

    for _ = 1, 180 do
      world:tick(1 / 60)
      if #landings > 0 then break end
    end
    assert(#landings == 1, drop .. " cm: one landing, got " .. #landings)
    local landing = landings[1]
    local speed = math.sqrt(2 * 980 * drop)
    local share = (speed - 0.8 * character.EyeOffsetLandBobThreshold) / character.FullEyeOffsetLandBobVelZ
    local expected = character.EyeOffsetLandBob * math.min(share, 1)
    assert(math.abs(landing.TargetEyeOffset - expected) < 5,
           drop .. " cm: the landing kicks the eye down to " .. expected .. ", got " .. landing.TargetEyeOffset)
    assert(landing.Normal.Z > 0.99, "the hit is the top of the box")
    assert(movement:IsMovingOnGround{}.ReturnValue, "the character stands on the box")
    local z = character:K2_GetActorLocation{}.ReturnValue.Z
    assert(math.abs(z - 88) < 2, "the capsule rests on the box top: " .. z)

    -- The eye follows the kick down, then the kick decays back to level.
    world:tick(1 / 60, 6)
    assert(character.EyeOffset < 0.5 * expected, drop .. " cm: the eye dips: " .. character.EyeOffset)
    world:tick(1 / 60, 60)
    assert(math.abs(character.TargetEyeOffset) < 1, "the kick decays: " .. character.TargetEyeOffset)
    assert(#landings == 1, "standing still lands no more")
  end
end)
