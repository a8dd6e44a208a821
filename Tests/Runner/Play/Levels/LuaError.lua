-- Fails in its second frame.
local Level = {}
local frames = 0
function Level.update(dt)
    frames = frames + 1
    if frames == 2 then
        error("the script gave up")
    end
end
return Level
