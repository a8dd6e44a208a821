local Level = {}
function Level.start(level)
    level.world:openLevel("../../Levels/Forever.json")
end
return Level
