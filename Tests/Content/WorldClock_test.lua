-- The world a script starts in, its clock, and a fresh world.

test("the world clock and a fresh world", function()
  local world = umbrix.world
  assert(world:IsValid() and world:GetClass().Name == "World")
  assert(world:time() == 0)
  world:tick(1 / 60, 60)
  assert(math.abs(world:time() - 1) < 1e-4, "60 frames of 1/60 s make a second: " .. world:time())

  local fresh = umbrix.newWorld()
  assert(umbrix.world == fresh and fresh:time() == 0)
  assert(not world:IsValid(), "the previous world is destroyed")
  local ok, message = pcall(function() return world:time() end)
  assert(not ok and message:find("was destroyed"), message)
end)
