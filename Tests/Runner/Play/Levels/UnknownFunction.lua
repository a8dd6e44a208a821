local Level = {}
function Level.start(level)
    level.player:Sprint{}
end
return Level
