-- Switches to full screen at a new resolution in its tenth frame, and reports the player's view
-- as the camera step left it.
local Library = umbrix.class("ExtendedBPFunctionLibrary")
local Level = {}
local frames = 0
local note, player

function Level.start(level)
    note, player = level.note, level.player
end

function Level.update(dt)
    frames = frames + 1
    if frames == 10 then
        Library.SetVideoSettings{width = 1280, height = 720, windowMode = 0, bVSync = false,
                                 antiAliasingQuality = 1, effectsQuality = 1, postProcessQuality = 1,
                                 resolutionQuality = 100, shadowQuality = 1, textureQuality = 1,
                                 viewDistanceQuality = 1}
    elseif frames == 30 then
        local view = player:GetController{}.ReturnValue:GetCameraView{}.ReturnValue
        local eyes = player:GetPawnViewLocation{}.ReturnValue
        local apart = math.abs(view.Location.X - eyes.X) + math.abs(view.Location.Y - eyes.Y) +
                      math.abs(view.Location.Z - eyes.Z)
        note(string.format("view at (%.1f, %.1f, %.1f), %s the eyes, fov %.1f", view.Location.X,
                           view.Location.Y, view.Location.Z, apart < 0.01 and "at" or "away from", view.FOV))
    end
end
return Level
