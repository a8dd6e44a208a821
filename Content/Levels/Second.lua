-- The second level's script (Second.json names it): the first-person camera as every level of
-- the game sets it up, the field of view from the user settings (GameUserSettings.ini).

local Library = umbrix.class("ExtendedBPFunctionLibrary")

local Level = {}

function Level.start(level)
    local player = level.player
    player.CameraLean.TargetArmLength = 0
    player.CharacterCameraComponent.FieldOfView = Library.UserSettings{}.ReturnValue.FieldOfView
end

return Level
