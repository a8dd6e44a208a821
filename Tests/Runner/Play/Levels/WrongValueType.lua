local Level = {}
function Level.start(level)
    level.player.BaseSpeed = "fast"
end
return Level
