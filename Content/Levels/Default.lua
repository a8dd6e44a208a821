-- The default level's script (Default.json names it). It walks through the module's features,
-- one after the other, while the runner prints the timeline of what the engine and the module
-- did:
--
--   the player runs off the ledge (speed bonus, landing bob), crouches under the beam (crouch
--   eye offsets), leans (the lean arm's TargetRotation), picks up the crate and carries it (the
--   physics handle), rides the lift up and down (lift riders added and removed), walks west,
--   slides along a wall turned by 45 degrees and walks up the ramp (a slab tilted by 26.6
--   degrees, within the walkable angle) back onto the ledge it started from;
--   meanwhile the script times an interval (StartTime / IsTimeElapsed), rebinds Jump and saves
--   the bindings, changes the video settings and the sound volumes and saves them, pauses and
--   resumes the game (the game mode's GamePause / GameResume), moves the door onto the moving
--   platform (MoveComponentToDynamic, whose latent link calls OnDoorArrived), and finally shows
--   the loading screen and opens Second.json.
--
-- The AI character's behavior tree is in Default.json: its first goal lies in a closed room
-- (the force-success move goes on), its second beyond the low wall of the jump area.
--
-- The runner runs this chunk before it builds the level, then calls start(level) once and
-- update(dt) every frame, paused frames included.

local Library = umbrix.class("ExtendedBPFunctionLibrary")
local Statics = umbrix.class("GameplayStatics")

local Level = {}
local note = function(_) end

-- The game mode start() puts in place of the level's: it tells the timeline about the pause
-- events and is the target of the door move's latent link.
umbrix.subclass("BaseUmbrixGameMode", "DefaultLevelGameMode", {
    GamePause = function(self)
        note("GamePause: the game is " .. (Statics.IsGamePaused{WorldContextObject = self}.ReturnValue and "paused" or "running"))
    end,
    GameResume = function(self)
        note("GameResume: the game is " .. (Statics.IsGamePaused{WorldContextObject = self}.ReturnValue and "paused" or "running"))
    end,
    OnDoorArrived = function(self, params)
        note("the door's dynamic move finished (latent link " .. params.Linkage .. ")")
    end,
})

-- Steering ----------------------------------------------------------------------------------------

local world, player, gameMode
local movement, arm, handle

-- Per-frame code calls functions positionally and keeps the tables it passes (targets,
-- directions, rotations) and the one it reads locations into (an output table: the call fills
-- it instead of making a new one), so a frame builds no Lua value.
local located = umbrix.out({X = 0, Y = 0, Z = 0})
-- The actor's location, in the same table every time: valid until the next call.
local function location(actor)
    return actor:K2_GetActorLocation(located)
end

local function distance2D(a, b)
    local dx, dy = b.X - a.X, b.Y - a.Y
    return math.sqrt(dx * dx + dy * dy)
end

-- Walks the player towards a point on the floor; true once within Radius of it.
local direction = {X = 0, Y = 0, Z = 0}
local function walkTo(target, radius)
    local here = location(player)
    local d = distance2D(here, target)
    if d <= (radius or 20) then
        return true
    end
    direction.X, direction.Y = (target.X - here.X) / d, (target.Y - here.Y) / d
    player:AddMovementInput(direction, 1.0)
    return false
end

local function point(x, y) return {X = x, Y = y} end
local noLean, leanRight = {Pitch = 0, Yaw = 0, Roll = 0}, {Pitch = 0, Yaw = 0, Roll = 15}

-- The player's story: one step after the other; each returns true when it is done.
local steps = {}
local step = 1
local ledge, underBeam, pastBeam = point(-1500, 0), point(-1050, 0), point(-920, 0)
local dropPoint, besideLift, onLift, offLift = point(300, 0), point(300, 400), point(600, 400), point(600, -300)
local westOfBeam, westOfWall, rampTop = point(-1400, -900), point(-2500, -900), point(-2500, -100)

local function lift() return Level.objects.lifts.Lift end
local function liftHeight() return location(lift()).Z - 10 end

steps[#steps + 1] = function() -- run off the ledge
    player.IsRunning = true
    return walkTo(ledge, 30)
end
steps[#steps + 1] = function() -- crouch under the beam
    player.IsRunning = false
    player:Crouch()
    return walkTo(underBeam, 20)
end
steps[#steps + 1] = function() -- stand up and lean to the right while walking on
    player:UnCrouch()
    arm.TargetRotation = leanRight
    return walkTo(pastBeam, 20)
end
steps[#steps + 1] = function() -- stop leaning; pick up the crate in front
    arm.TargetRotation = noLean
    local crate = Level.objects.actors.Crate:K2_GetRootComponent{}.ReturnValue
    crate:SetSimulatePhysics{bSimulate = true}
    handle:GrabComponent{Component = crate, GrabLocation = crate:K2_GetComponentLocation{}.ReturnValue}
    player.IsHoldingItem = true
    return true
end
steps[#steps + 1] = function() -- carry it on (the handle keeps it in front of the eyes), then put it down
    if walkTo(dropPoint, 30) then
        handle:ReleaseComponent{}
        player.IsHoldingItem = false
        return true
    end
    return false
end
steps[#steps + 1] = function() -- go beside the lift
    return walkTo(besideLift, 30)
end
local wasHigh = false
steps[#steps + 1] = function() -- wait until the lift is down, then step on it
    return liftHeight() < 5
end
steps[#steps + 1] = function()
    return walkTo(onLift, 30)
end
steps[#steps + 1] = function() -- ride it up and down
    if liftHeight() > 150 then
        wasHigh = true
    end
    return wasHigh and liftHeight() < 2
end
steps[#steps + 1] = function() -- and walk off
    return walkTo(offLift, 30)
end
steps[#steps + 1] = function() -- west, past the crate and the beam
    return walkTo(westOfBeam, 30)
end
steps[#steps + 1] = function() -- on west: the turned wall is in the way, the player slides along it
    return walkTo(westOfWall, 30)
end
steps[#steps + 1] = function() -- north, up the ramp onto the ledge
    if walkTo(rampTop, 30) then
        local feet = location(player).Z - 88
        note(string.format("walked up the ramp onto the ledge, feet at %.1f, %s", feet,
                           movement:IsMovingOnGround{}.ReturnValue and "walking" or "not walking"))
        return true
    end
    return false
end

-- The script's own business, by game time ------------------------------------------------------

local timer = {started = false, reported = false, lastTime = 0}
local pause = {done = false, frames = 0}
local done = {}

local function once(name, when, action)
    if not done[name] and world:time() >= when then
        done[name] = true
        action()
    end
end

-- Whether the saves since a count of failed saves all succeeded (the config folder may be
-- read-only or full: the level plays on, and says so).
local function savedSince(failedBefore)
    return umbrix.failedSaves() == failedBefore
end

local function rebindAndSave()
    local failedBefore = umbrix.failedSaves()
    local found = Library.GetKeyBinding{Name = "Jump", IsAxis = false, Index = 0}
    local binding = found.KeyData
    binding.Key = "J"
    Library.RebindKey{KeyData = binding, Index = 0}
    Library.SaveKeyBindings{}
    if savedSince(failedBefore) then
        note("rebound Jump from SpaceBar to J and saved the key bindings")
    else
        note("rebound Jump from SpaceBar to J; the key bindings were NOT saved")
    end
end

local function videoAndSound()
    local failedBefore = umbrix.failedSaves()
    Library.SetVideoSettings{width = 1280, height = 720, windowMode = 2, bVSync = true,
                             antiAliasingQuality = 2, effectsQuality = 2, postProcessQuality = 2,
                             resolutionQuality = 100, shadowQuality = 1, textureQuality = 3,
                             viewDistanceQuality = 2}
    local settings = Library.UserSettings{}.ReturnValue
    settings:SetSoundClassVolume{category = "Music", value = 0.4}
    settings:SetSoundClassVolume{category = "SFX", value = 0.8}
    settings:ApplyVolumeSettings{}
    settings:ApplySettings{} -- applies and saves them all
    note("video settings 1280x720 windowed, music 0.4, effects 0.8, " ..
         (savedSince(failedBefore) and "saved" or "NOT saved"))
end

local function moveDoor()
    local door = Level.objects.actors.Door:K2_GetRootComponent{}.ReturnValue
    local platform = Level.objects.lifts.Platform:K2_GetRootComponent{}.ReturnValue
    local onTop = platform:K2_GetComponentLocation{}.ReturnValue
    Library.MoveComponentToDynamic{
        Component = door,
        TargetRelativeLocation = {X = onTop.X, Y = onTop.Y, Z = onTop.Z + 70},
        MovingComponent = platform,
        bEaseOut = true, bEaseIn = true, bInterpLocation = true, bInterpRotation = false,
        OverTime = 3.0, MoveAction = "Move",
        LatentInfo = {CallbackTarget = gameMode, UUID = 1, Linkage = 7, ExecutionFunction = "OnDoorArrived"},
    }
    note("the door starts its dynamic move onto the moving platform")
end

-- A person drives (umbrix play --window, or a recorded session replayed): the tour below stays out
-- of the way, and Scripts/PlayerControls.lua gives the player the keys.
local playerDriven = false

function Level.start(level)
    Level.objects = level
    playerDriven = level.playerDriven == true
    note = level.note
    world, player = level.world, level.player
    world:setGameMode("DefaultLevelGameMode")
    gameMode = world:gameMode()
    movement = player:GetMovementComponent{}.ReturnValue
    arm = player.CameraLean
    -- First person: the camera sits at the lean arm's pivot; leaning swings it around there.
    arm.TargetArmLength = 0
    -- The player's field of view is a user setting (GameUserSettings.ini, FieldOfView).
    player.CharacterCameraComponent.FieldOfView = Library.UserSettings{}.ReturnValue.FieldOfView
    handle = player.PhysicsHandle
    player.BaseSpeed = 400
    movement.MaxWalkSpeed = 400
end

local function startTimer()
    timer.lastTime = Library.StartTime{WorldContextObject = world, LastTime = 0}.LastTime
    timer.started = true
    note("interval timer started (3 s)")
end

local function pauseGame()
    Statics.SetGamePaused{WorldContextObject = world, bPaused = true}
    pause.frames = 90
end

local function openSecondLevel()
    Library.ShowLevelLoadingScreen{}
    world:openLevel("Second.json")
end

function Level.update(dt)
    if playerDriven then
        return
    end
    -- The pause: counted in frames, since the game clock stops meanwhile.
    if pause.frames > 0 then
        pause.frames = pause.frames - 1
        if pause.frames == 0 then
            Statics.SetGamePaused{WorldContextObject = world, bPaused = false}
        end
        return
    end

    if steps[step] and steps[step]() then
        step = step + 1
    end

    once("timer", 1.0, startTimer)
    if timer.started and not timer.reported and
        Library.IsTimeElapsed(world, timer.lastTime, 3.0) then
        timer.reported = true
        note(string.format("interval of 3 s elapsed at %.3f s", world:time()))
    end
    once("rebind", 4.0, rebindAndSave)
    once("settings", 5.0, videoAndSound)
    once("door", 6.0, moveDoor)
    once("pause", 8.0, pauseGame)
    once("level", 32.0, openSecondLevel)
end

return Level
