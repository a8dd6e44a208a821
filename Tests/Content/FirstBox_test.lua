-- A world's collision is made with its first box: before it a character falls through where
-- the box will be, after it the character lands on the box and rests on its top.

test("the first box a world is given collides at once", function()
  local world = umbrix.newWorld()
  local faller = world:spawn("UmbrixBaseCharacter", {Location = {X = 2000, Y = 0, Z = 300}})
  world:tick(1 / 60, 10)
  assert(faller:K2_GetActorLocation{}.ReturnValue.Z < 300, "with nothing to stand on, a character falls")
  world:addBox{Center = {X = 0, Y = 0, Z = -50}, Extent = {X = 500, Y = 500, Z = 50}}

  local character = world:spawn("UmbrixBaseCharacter", {Location = {X = 0, Y = 0, Z = 300}})
  world:tick(1 / 60, 120)
  local z = character:K2_GetActorLocation{}.ReturnValue.Z
  assert(math.abs(z - 88) < 2, "the character falls onto the box and rests on its top: " .. z)
end)
