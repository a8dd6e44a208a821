local Level = {}
function Level.update(dt)
    Level.player:AddMovementInput{Direction = {X = 1, Y = 0, Z = 0}, ScaleValue = 1}
end
function Level.start(level)
    Level.player = level.player
end
return Level
