-- The collision module (and Bullet with it) is loaded with the first collision scene: the class
-- default objects and a world with nothing to collide with leave it unmapped; the first box
-- loads it, and the box collides.

local function mapped(library)
  local maps = assert(io.open("/proc/self/maps"))
  local text = maps:read("a")
  maps:close()
  return text:find(library, 1, true) ~= nil
end

test("Bullet is mapped only once a world has something to collide with", function()
  assert(not mapped("libBulletCollision"), "nothing has collided yet: Bullet is not loaded")
  local world = umbrix.newWorld()
  world:tick(1 / 60, 10)
  assert(not mapped("libUmbrixCollision"), "an empty world makes no collision scene")
  world:addBox{Center = {X = 0, Y = 0, Z = -50}, Extent = {X = 500, Y = 500, Z = 50}}
  assert(mapped("libUmbrixCollision") and mapped("libBulletCollision"), "the first box loads the module")

  local character = world:spawn("UmbrixBaseCharacter", {Location = {X = 0, Y = 0, Z = 300}})
  world:tick(1 / 60, 120)
  local z = character:K2_GetActorLocation{}.ReturnValue.Z
  assert(math.abs(z - 88) < 2, "the character falls onto the box and rests on its top: " .. z)
end)
