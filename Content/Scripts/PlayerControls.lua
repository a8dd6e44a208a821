-- The player's controls: what the actions and axes of Config/DefaultInput.ini (and the player's
-- Input.ini) do. `umbrix play --window` (and the replay of a recorded session, --input) runs this
-- script in every level after the level's own start; its start(level) binds a function to each
-- action and axis through the player controller's InputComponent.
--
-- The mouse turns the view by its motion in pixels times the axis config's Sensitivity
-- (MouseX and MouseY: 0.07) times the user settings' Sensitivity, in degrees; LookUp is
-- inverted by the user settings' bInvertYAxis. A stick turns by its value (through its dead
-- zone) times the same factors per frame.

local Statics = umbrix.class("GameplayStatics")
local Library = umbrix.class("ExtendedBPFunctionLibrary")

local Controls = {}

function Controls.start(level)
    local world, player, pc = level.world, level.player, level.playerController
    if player == nil or pc == nil then
        return
    end
    local input = pc.InputComponent
    local settings = Library.UserSettings{}.ReturnValue
    local arm, handle = player.CameraLean, player.PhysicsHandle
    local forward, right = {X = 1, Y = 0, Z = 0}, {X = 0, Y = 1, Z = 0}
    local view = {Pitch = 0, Yaw = player:K2_GetActorRotation{}.ReturnValue.Yaw, Roll = 0}
    local body = {Pitch = 0, Yaw = view.Yaw, Roll = 0}
    local lean = {Pitch = 0, Yaw = 0, Roll = 0}
    local held = nil
    -- The view turns with the control rotation (the lean arm adds its roll on top).
    arm.bUsePawnControlRotation = true

    local function sensitivity()
        return settings and settings.Sensitivity or 1.0
    end
    local function turned()
        local yaw = math.rad(view.Yaw)
        forward.X, forward.Y = math.cos(yaw), math.sin(yaw)
        right.X, right.Y = -math.sin(yaw), math.cos(yaw)
        body.Yaw = view.Yaw
        player:K2_SetActorRotation(body)
        pc:SetControlRotation(view)
    end

    input:BindAxis("MoveForward", function(value)
        if value ~= 0 then player:AddMovementInput(forward, value) end
    end)
    input:BindAxis("MoveRight", function(value)
        if value ~= 0 then player:AddMovementInput(right, value) end
    end)
    input:BindAxis("Turn", function(value)
        if value ~= 0 then
            view.Yaw = (view.Yaw + value * sensitivity()) % 360
            turned()
        end
    end)
    input:BindAxis("LookUp", function(value)
        if value ~= 0 then
            local sign = (settings and settings.bInvertYAxis) and -1 or 1
            view.Pitch = math.max(-89, math.min(89, view.Pitch + value * sensitivity() * sign))
            turned()
        end
    end)
    -- A jump is one push: the movement takes it at the next frame, so a tap as short as a frame
    -- (press and release in one frame) still jumps.
    input:BindAction("Jump", "Pressed", function() player:Jump() end)
    input:BindAction("Crouch", "Pressed", function() player:Crouch() end)
    input:BindAction("Crouch", "Released", function() player:UnCrouch() end)
    input:BindAction("Run", "Pressed", function() player.IsRunning = true end)
    input:BindAction("Run", "Released", function() player.IsRunning = false end)
    local function setLean(roll)
        lean.Roll = roll
        arm.TargetRotation = lean
    end
    input:BindAction("LeanLeft", "Pressed", function() setLean(-15) end)
    input:BindAction("LeanLeft", "Released", function() setLean(0) end)
    input:BindAction("LeanRight", "Pressed", function() setLean(15) end)
    input:BindAction("LeanRight", "Released", function() setLean(0) end)
    -- Use grabs what the player looks at when it is a level actor close by, and lets it go again.
    input:BindAction("Use", "Pressed", function()
        if held then
            handle:ReleaseComponent()
            player.IsHoldingItem = false
            held = nil
            return
        end
        local eyes = player:GetPawnViewLocation()
        for _, actor in pairs(level.actors) do
            local root = actor:K2_GetRootComponent()
            local at = root and root:K2_GetComponentLocation()
            if at then
                local dx, dy, dz = at.X - eyes.X, at.Y - eyes.Y, at.Z - eyes.Z
                local ahead = dx * forward.X + dy * forward.Y
                if ahead > 0 and dx * dx + dy * dy + dz * dz < 250 * 250 then
                    root:SetSimulatePhysics{bSimulate = true}
                    handle:GrabComponent{Component = root, GrabLocation = at}
                    player.IsHoldingItem = true
                    held = root
                    return
                end
            end
        end
    end)
    -- The same binding pauses and resumes (through the game mode: its GamePause and GameResume).
    input:BindAction("Pause", "Pressed", function()
        local paused = Statics.IsGamePaused{WorldContextObject = world}.ReturnValue
        Statics.SetGamePaused{WorldContextObject = world, bPaused = not paused}
    end, true)
end

return Controls
