local Level = {}
function Level.start(level)
    level.world:openLevel("NoSuchLevel.json")
end
return Level
