-- Its update never returns: the instruction budget ends it.
local Level = {}
function Level.update(dt)
    while true do end
end
return Level
