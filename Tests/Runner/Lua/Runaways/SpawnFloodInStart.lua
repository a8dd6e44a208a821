-- A level whose start asks for 300,000 actors: stopped at the world object limit (a pcall would
-- catch that one), or by the time budget, which counts the spawns' time in the engine.
local Level = {}
function Level.start(level)
    for i = 1, 300000 do
        level.world:spawn("Actor", {Location = {X = i % 1000, Y = i // 1000, Z = 500}})
    end
end
return Level
