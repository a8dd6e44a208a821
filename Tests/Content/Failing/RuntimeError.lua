-- Fails on line 3 with a message naming the class and property.
local world = umbrix.world
world.NoSuchProperty = 1
