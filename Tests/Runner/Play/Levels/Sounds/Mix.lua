-- Two looping tones: Low (480 Hz) in Music, High (3 kHz) in a class under Music. The Music
-- category is set to 0.5 at the start and to 0 in the 30th frame, through the user settings.
local Level = {}
local frames = 0
local settings

local function music(volume)
    settings:SetSoundClassVolume{category = "Music", value = volume}
    settings:ApplyVolumeSettings{}
end

function Level.start(level)
    settings = umbrix.settings()
    music(0.5)
end

function Level.update(dt)
    frames = frames + 1
    if frames == 30 then
        music(0)
    end
end
return Level
