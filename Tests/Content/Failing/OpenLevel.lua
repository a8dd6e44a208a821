-- `umbrix script` loads no levels: line 3 fails, saying so.
local world = umbrix.world
world:openLevel("Content/Levels/Default.json")
