-- Takes a second and a half of processor time in its first frame: a play that is slow in wall time.
local Level = {}
local waited = false
function Level.update(dt)
    if not waited then
        waited = true
        local start = os.clock()
        while os.clock() - start < 1.5 do end
    end
end
return Level
