// Every kind of engine object a script can reach, used after whatever a script can do to end it:
// class default objects (never ended), the world, the game mode, controllers and the components
// of destroyed actors (ended, then refused by name). Run under AddressSanitizer, a use of freed
// memory fails these tests. Names with a NUL byte are refused wherever a script gives one, and
// extreme values a script sets leave the world finite.

#include "Engine/Object/Diagnostics.h"
#include "Engine/ScriptWorld/ScriptWorldLibrary.h"
#include "Engine/World/World.h"
#include "ScriptTestContext.h"

#include <lua.hpp>

#include <algorithm>
#include <vector>

TEST_F(ScriptTest, ClassDefaultObjectsCannotBeDestroyed)
{
    const char* const Classes[] = {"Actor",       "Pawn", "Character", "GameMode", "PlayerController",
                                   "AIController"};
    for (const char* Class : Classes)
    {
        SCOPED_TRACE(Class);
        const FString Default = "umbrix.default('" + FString(Class) + "')";
        EXPECT_TRUE(Fails(Default + ":K2_DestroyActor()",
                          {"K2_DestroyActor: the class default object of '" + FString(Class) +
                           "' cannot be destroyed (it lives as long as its class)"}));
        EXPECT_TRUE(Fails("local destroy = " + Default + ".K2_DestroyActor\n destroy(" + Default + ")",
                          {"cannot be destroyed"}));
        // The frame's collection runs; the default object is the same live one after it.
        EXPECT_TRUE(Ok("local before = " + Default + "\n umbrix.world:tick(0.1)\n collectgarbage()\n" +
                       "check(" + Default + ", before)\n assert(before:IsValid())\n" +
                       "check(before:GetClass().Name, '" + Class + "')"));
    }
    // A script class's default object, too.
    EXPECT_TRUE(Ok("umbrix.subclass('Actor', 'ReachScriptActor', {})"));
    EXPECT_TRUE(Fails("umbrix.default('ReachScriptActor'):K2_DestroyActor()", {"cannot be destroyed"}));
    EXPECT_TRUE(Ok("umbrix.world:tick(0.1)\n assert(umbrix.default('ReachScriptActor'):IsValid())"));
    // The default world is no world to play in: nothing is spawned or ticked in it.
    for (const char* Call : {"spawn('Actor')", "tick(0.1)", "setGameMode('GameMode')", "playerController()",
                             "addBox{Extent = {X = 1, Y = 1, Z = 1}}"})
    {
        SCOPED_TRACE(Call);
        EXPECT_TRUE(Fails("umbrix.default('World'):" + FString(Call),
                          {"the class default object of 'World' is no world to play in"}));
    }
    // Names cannot take over a class: a script class of a name that is taken is refused.
    EXPECT_TRUE(Fails("umbrix.subclass('Actor', 'Actor', {})", {"the name is already registered"}));
    EXPECT_TRUE(Fails("umbrix.subclass('Actor', 'character', {})", {"the name is already registered"}));
}

TEST_F(ScriptTest, EndedWorldsGameModesControllersAndComponentsAreRefusedByName)
{
    EXPECT_TRUE(Ok(R"(
        local world = umbrix.world
        local pawn = world:spawn("Character", {Controller = "AIController"})
        movement, controller, root = pawn:GetMovementComponent(), pawn:GetController(), pawn:K2_GetRootComponent()
        pawn:K2_DestroyActor()
        controller:K2_DestroyActor()
        mode = world:setGameMode("GameMode")
        mode:K2_DestroyActor()
        player = world:playerController()
        input = player.PlayerInput
        player:K2_DestroyActor()
        world:tick(0.1)
        check(world:gameMode(), nil)
        assert(world:playerController():IsValid(), "a new player controller")
        oldWorld = world
        umbrix.newWorld()
    )"));
    const std::pair<const char*, const char*> Ended[] = {
        {"return movement.Velocity", "object of class 'CharacterMovementComponent' was destroyed"},
        {"return root:K2_GetComponentLocation()", "was destroyed"},
        {"return controller:MoveToLocation{Dest = {X = 1, Y = 0, Z = 0}}", "was destroyed"},
        {"return mode:K2_GetActorLocation()", "was destroyed"},
        {"return player:InputKey{Key = 'SpaceBar'}", "was destroyed"},
        {"return input:GetClass()", "was destroyed"},
        {"return oldWorld:spawn('Actor')", "object of class 'World' was destroyed"},
        {"return oldWorld:tick(0.1)", "object of class 'World' was destroyed"},
    };
    for (const auto& [Code, Message] : Ended)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {Message}));
    }
    EXPECT_TRUE(Ok("assert(not movement:IsValid() and not oldWorld:IsValid())"));
}

TEST_F(ScriptTest, NamesWithANulByteAreRefused)
{
    EXPECT_TRUE(Ok("thing = umbrix.world:spawn('Character')"));
    const std::pair<const char*, const char*> Cases[] = {
        {"umbrix.class('Actor\\0evil')", "class name 'Actor\\0evil' holds a NUL byte (names have none)"},
        {"umbrix.default('Actor\\0evil')", "class name 'Actor\\0evil' holds a NUL byte"},
        {"umbrix.new('SoundClass\\0x')", "class name 'SoundClass\\0x' holds a NUL byte"},
        {"umbrix.world:spawn('Actor\\0x')", "class name 'Actor\\0x' holds a NUL byte"},
        {"umbrix.world:spawn('Actor', {['Tags\\0x'] = {}})", "option name 'Tags\\0x' holds a NUL byte"},
        {"umbrix.enum('EMovementMode\\0x')", "umbrix.enum: enum name 'EMovementMode\\0x' holds a NUL byte"},
        {"return thing['Jump\\0x']", "member name 'Jump\\0x' holds a NUL byte"},
        {"thing['JumpMaxCount\\0x'] = 2", "member name 'JumpMaxCount\\0x' holds a NUL byte"},
        {"return umbrix.class('GameplayStatics')['GetGameTimeInSeconds\\0x']", "member name"},
        {"thing:Raise('OnJumped\\0x')", "Raise: the name 'OnJumped\\0x' holds a NUL byte"},
        {"umbrix.subclass('Actor', 'Evil\\0Name', {})", "the class name must be a name of letters"},
        {"umbrix.subclass('Actor', 'EvilBody', {['Tick\\0x'] = function() end})",
         "umbrix.subclass: body name 'Tick\\0x' holds a NUL byte"},
    };
    for (const auto& [Code, Message] : Cases)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {Message}));
    }
    EXPECT_TRUE(Fails("umbrix.class('Evil')", {"no class is registered as 'Evil'"}));
    EXPECT_TRUE(Fails("umbrix.class('EvilBody')", {"no class is registered as 'EvilBody'"}));
}

TEST_F(ScriptTest, ExtremeMovementValuesKeepEveryLocationFinite)
{
    std::vector<FDiagnostic> Reports;
    const Diagnostics::FScopedSink Sink([&](const FDiagnostic& D) { Reports.push_back(D); });
    EXPECT_TRUE(Ok(R"(
        local world = umbrix.world
        world:addBox{Center = {X = 0, Y = 0, Z = -50}, Extent = {X = 1000, Y = 1000, Z = 50}}
        local falling = world:spawn("Character", {Location = {X = 0, Y = 0, Z = 100}})
        falling:GetMovementComponent().GravityScale = -1000
        local running = world:spawn("Character", {Location = {X = 200, Y = 0, Z = 100}})
        local movement = running:GetMovementComponent()
        movement.MaxAcceleration = 16777216
        movement.MaxWalkSpeed = 1048576
        -- Within the world's range, NaN and infinities not.
        local function finite(v) return math.abs(v.X) <= 1048576 and math.abs(v.Y) <= 1048576 and
            math.abs(v.Z) <= 1048576 end
        for frame = 1, 3600 do
            running:AddMovementInput{WorldDirection = {X = 1, Y = 0, Z = 0}, ScaleValue = 1}
            world:tick(1 / 60)
            for _, pawn in ipairs{falling, running} do
                local at = pawn:K2_GetActorLocation()
                assert(finite(at), "frame " .. frame .. ": not finite")
                assert(finite(pawn:GetMovementComponent().Velocity), "frame " .. frame .. ": velocity")
            end
        end
    )"));
    // The values are the most their ranges take (a larger one is refused: the test below); the
    // running character leaves the world's range within seconds. Each character reports its
    // first step beyond the range and no other.
    std::vector<const UObject*> Reported;
    for (const FDiagnostic& D : Reports)
    {
        if (D.Source == "character movement")
        {
            EXPECT_EQ(std::count(Reported.begin(), Reported.end(), D.Subject), 0) << D.Message;
            Reported.push_back(D.Subject);
            EXPECT_NE(D.Message.find("the character stays where it was"), FString::npos) << D.Message;
        }
    }
    EXPECT_GE(Reported.size(), 1u);
}

// Values that reach the world are refused beyond their ranges (Engine/World/WorldRange.h) with
// the range named, and taken up to its edge; the property keeps its value.
TEST_F(ScriptTest, MovementValuesBeyondTheirRangesAreRefused)
{
    ASSERT_TRUE(Ok("pawn = umbrix.world:spawn('Character')\nmovement = pawn:GetMovementComponent()"));
    const std::pair<const char*, const char*> Cases[] = {
        {"movement.GravityScale = -3e38", "expects a factor from -1000 to 1000, got -3e+38"},
        {"movement.GravityScale = 1000.5", "expects a factor from -1000 to 1000, got 1000.5"},
        {"movement.MaxWalkSpeed = 3e38", "expects a speed in cm/s from -1048576 to 1048576, got 3e+38"},
        {"movement.MaxFlySpeed = -2e6", "expects a speed in cm/s from -1048576 to 1048576"},
        {"movement.JumpZVelocity = 1048577", "expects a speed in cm/s from -1048576 to 1048576, got 1048577"},
        {"movement.MaxAcceleration = 1e9", "expects an acceleration in cm/s² from -16777216 to 16777216"},
        {"movement.BrakingDecelerationWalking = -1e30", "expects an acceleration in cm/s²"},
        {"movement.GroundFriction = 1e6", "expects a factor from -1000 to 1000"},
        {"movement.MaxStepHeight = 2e6", "expects a distance in cm from -1048576 to 1048576"},
        {"movement.Velocity = {X = 0, Y = 0, Z = 3e38}",
         "field 'Z': expects a speed in cm/s from -1048576 to 1048576, got 3.00000001e+38"},
        {"movement.Velocity = {-2e6, 0, 0}", "field 'X': expects a speed in cm/s"},
    };
    for (const auto& [Code, Message] : Cases)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {Message}));
    }
    EXPECT_TRUE(Ok(R"(
        check(movement.GravityScale, 1)
        check(movement.Velocity, {X = 0, Y = 0, Z = 0})
        movement.GravityScale = -1000
        movement.MaxWalkSpeed = 1048576
        movement.MaxAcceleration = 16777216
        movement.Velocity = {X = -1048576, Y = 1048576, Z = 0}
        check(movement.GravityScale, -1000)
        check(movement.Velocity, {X = -1048576, Y = 1048576, Z = 0})
    )"));
}

TEST_F(ScriptTest, LocationsBeyondTheWorldsRangeAreRefused)
{
    std::vector<FDiagnostic> Reports;
    const Diagnostics::FScopedSink Sink([&](const FDiagnostic& D) { Reports.push_back(D); });
    EXPECT_TRUE(Ok(R"(
        local actor = umbrix.world:spawn("Actor", {Extent = {X = 10, Y = 10, Z = 10}, Location = {X = 1, Y = 2, Z = 3}})
        check(actor:K2_SetActorLocation{NewLocation = {X = 0, Y = 0, Z = 3e38}}, {ReturnValue = false})
        check(actor:K2_SetActorLocation{NewLocation = {X = -1048577, Y = 0, Z = 0}}, {ReturnValue = false})
        actor:K2_GetRootComponent():K2_SetRelativeLocation{NewLocation = {X = 2e6, Y = 0, Z = 0}}
        check(actor:K2_GetActorLocation(), {X = 1, Y = 2, Z = 3})
        check(actor:K2_SetActorLocation{NewLocation = {X = 1048576, Y = -1048576, Z = 0}}, {ReturnValue = true})
        check(actor:K2_GetActorLocation(), {X = 1048576, Y = -1048576, Z = 0})
    )"));
    ASSERT_EQ(Reports.size(), 3u);
    EXPECT_EQ(Reports[0].Source, "K2_SetActorLocation");
    EXPECT_NE(Reports[0].Message.find("outside the world's range of 1048576 on each axis"), FString::npos)
        << Reports[0].Message;
    EXPECT_EQ(Reports[2].Source, "K2_SetRelativeLocation");
}
