-- A level that cannot be read stops the script at line 3, naming the level file.
local world = umbrix.world
world:openLevel("NoSuchLevel.json")
