// The world's methods as scripts see them: level geometry, navigation, spawning, the player
// controller, the game mode and the level loader's hook.

#include "Engine/AI/AIController.h"
#include "Engine/AI/NavArea.h"
#include "Engine/AI/NavModifierVolume.h"
#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Script/ScriptHooks.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/World.h"
#include "ScriptTestContext.h"
#include "Support/TestMacros.h"

#include <cmath>

namespace
{
struct FErrorCase
{
    const char* Code;
    const char* Message;
};

// Script tests in a world whose player input reads the mappings of a config folder of the
// test's own (one Jump binding on the space bar).
class ScriptWorldTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        Config.WriteDefault("Input", "[/Script/Engine.InputSettings]\n"
                                     "+ActionMappings=(ActionName=\"Jump\",Key=SpaceBar)\n"
                                     "+ActionMappings=(ActionName=\"Boost\",Key=SpaceBar,bShift=True)\n");
        UInputSettings::GetInputSettings()->ReloadConfig();
        ScriptTest::SetUp();
        Expose("world", World());
    }
    void TearDown() override
    {
        ScriptHooks::SetOpenLevelHandler(nullptr);
        ScriptTest::TearDown();
    }

    UWorld* World() const { return State->GetWorld(); }
    // Each chunk fails on its first line with a message containing Message.
    void ExpectAllFail(std::initializer_list<FErrorCase> Cases)
    {
        for (const FErrorCase& Case : Cases)
        {
            SCOPED_TRACE(Case.Code);
            EXPECT_TRUE(Fails(Case.Code, {"test:1: ", Case.Message}));
        }
    }
    size_t NumActors() const { return World()->GetActors().size(); }

    FTempConfigFolder Config;
};

} // namespace

TEST_F(ScriptWorldTest, AddBoxAddsStaticGeometry)
{
    EXPECT_TRUE(Ok("world:addBox{Center = {X = 100, Y = 0, Z = -50}, Extent = {X = 500, Y = 200, Z = 50}}\n"
                   "world:addBox{Extent = {X = 1, Y = 1, Z = 1}}"));
    ASSERT_EQ(World()->GetStaticBoxes().size(), 2u);
    const FBox Floor = World()->GetStaticBoxes()[0].GetBoundingBox();
    EXPECT_VECTOR_NEAR(Floor.Min, FVector(-400.f, -200.f, -100.f), 1e-4f);
    EXPECT_VECTOR_NEAR(Floor.Max, FVector(600.f, 200.f, 0.f), 1e-4f);
    EXPECT_VECTOR_NEAR(World()->GetStaticBoxes()[1].GetBoundingBox().Min, FVector(-1.f, -1.f, -1.f), 1e-4f)
        << "the centre defaults to the origin";
}

TEST_F(ScriptWorldTest, AddBoxRefusesBadOptionsAndAddsNothing)
{
    ExpectAllFail({
        {"world:addBox{}", "world:addBox: option 'Extent' is required"},
        {"world:addBox()", "world:addBox: option 'Extent' is required"},
        {"world:addBox(5)", "world:addBox: expects a table of options, got number 5"},
        {"world:addBox({Extent = {X = 1, Y = 1, Z = 1}}, 2)", "too many arguments"},
        {"world:addBox{Center = 1, Extent = {X = 1, Y = 1, Z = 1}}",
         "world:addBox: option 'Center': expects a Vector table, got number 1"},
        {"world:addBox{Extent = {X = 'a'}}", "option 'Extent': field 'X': expects a number, got string"},
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 0}}",
         "option 'Extent' is a half size and must be above 0 on every axis"},
        {"world:addBox{Extent = {X = -1, Y = 1, Z = 1}}", "must be above 0 on every axis"},
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 1}, Centre = {}}",
         "world:addBox: unknown option 'Centre' (it takes Center, Extent, Rotation)"},
        // Names match exactly, as table keys do.
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 1}, center = {}}", "unknown option 'center'"},
        {"world:addBox{Extent = {x = 1}}", "record 'Vector' has no field 'x'"},
        {"world.addBox(thing, {})", "call it on a world, as world:addBox{Center=, Extent=}"},
    });
    EXPECT_TRUE(World()->GetStaticBoxes().empty());
}

TEST_F(ScriptWorldTest, AMisspelledNameGetsTheClosestKnownOne)
{
    ExpectAllFail({
        {"umbrix.class('Charactr')", "no class is registered as 'Charactr' (did you mean 'Character'?)"},
        {"umbrix.new('Objectt')", "no class is registered as 'Objectt' (did you mean 'Object'?)"},
        {"world:spawn('Character', {Locatoin = {X = 0, Y = 0, Z = 0}})",
         "world:spawn: unknown option 'Locatoin' (did you mean 'Location'?)"},
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 1}, Rotaton = {}}",
         "(it takes Center, Extent, Rotation); did you mean 'Rotation'?"},
        {"world:spwan('Actor')", "class 'World' has no property or function 'spwan' (did you mean 'spawn'?)"},
        // Functions, properties and the members every object has, on the class and its parents.
        {"world:spawn('Character'):Jumpp()", "no property or function 'Jumpp' (did you mean 'Jump'?)"},
        {"world:spawn('Character').CrouchedEyeHeigth = 1",
         "no property or function 'CrouchedEyeHeigth' (did you mean 'CrouchedEyeHeight'?)"},
        {"world:spawn('Actor'):IsVaild()", "(did you mean 'IsValid'?)"},
    });
    // A name nothing is close to gets no guess.
    const FScriptRunResult Far = Run("umbrix.class('Zzyzx')");
    ASSERT_FALSE(Far);
    EXPECT_TRUE(
        Far.GetError().Message.starts_with("test:1: umbrix.class: no class is registered as 'Zzyzx'\n"));
    // A spawn refused for a misspelled option leaves nothing behind.
    const size_t Spawned = NumActors();
    EXPECT_FALSE(Run("world:spawn('Character', {Rotatoin = {}})"));
    EXPECT_EQ(NumActors(), Spawned);
}

TEST_F(ScriptWorldTest, AddBoxTurnsTheBoxByItsRotation)
{
    EXPECT_TRUE(Ok("world:addBox{Center = {X = 0, Y = 0, Z = 50}, Extent = {X = 100, Y = 10, Z = 50},"
                   " Rotation = {Yaw = 45}}"));
    ASSERT_EQ(World()->GetStaticBoxes().size(), 1u);
    EXPECT_EQ(World()->GetStaticBoxes()[0].Rotation, FRotator(0.f, 45.f, 0.f));
    // The box's long side now runs along (1, 1, 0), its face towards -Y has the normal
    // (1, -1, 0) / sqrt 2 and lies 10 from the centre: a sphere of radius 1 moving along +Y at
    // x = 50 touches it with its centre at y = 50 - 11 sqrt 2.
    FHitResult Hit;
    ASSERT_TRUE(World()->SweepSingleByChannel(Hit, FVector(50.f, -200.f, 50.f), FVector(50.f, 200.f, 50.f),
                                              FQuat::Identity(), ECC_Visibility,
                                              FCollisionShape::MakeSphere(1.f)));
    EXPECT_NEAR(Hit.Location.Y, 50.f - 11.f * std::sqrt(2.f), 0.1f);
    EXPECT_VECTOR_NEAR(Hit.ImpactNormal, FVector(1.f, -1.f, 0.f) / std::sqrt(2.f), 1e-3f);
}

TEST_F(ScriptWorldTest, AddBoxAndSpawnRefuseBrokenRotationsAndSizes)
{
    ExpectAllFail({
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 1}, Rotation = {Pitch = 0/0}}",
         "world:addBox: option 'Rotation': field 'Pitch': expects a finite number"},
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 1}, Rotation = {Yaw = math.huge}}",
         "option 'Rotation': field 'Yaw': expects a finite number"},
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 1}, Rotation = {Roll = 400}}",
         "world:addBox: option 'Rotation': field 'Roll' must be a finite angle from -360 to 360 degrees, got "
         "400"},
        {"world:addBox{Extent = {X = 1, Y = 1, Z = math.huge}}",
         "option 'Extent': field 'Z': expects a finite number"},
        {"world:addBox{Extent = {X = 1, Y = 0.001, Z = 1}}", "must be above 0 on every axis"},
        {"world:addBox{Extent = {X = 1, Y = 1, Z = 2e6}}", "must be above 0 on every axis"},
        {"world:addBox{Center = {X = 2e6}, Extent = {X = 1, Y = 1, Z = 1}}",
         "world:addBox: option 'Center' must be finite and within"},
        {"world:spawn('Actor', {Rotation = {Yaw = -720}, Extent = {X = 1, Y = 1, Z = 1}})",
         "world:spawn: option 'Rotation': field 'Yaw' must be a finite angle"},
        {"world:spawn('Actor', {Location = {Z = -2e6}})", "world:spawn: option 'Location' must be finite"},
    });
    EXPECT_TRUE(World()->GetStaticBoxes().empty());
    EXPECT_EQ(World()->GetNumBlockingPrimitives(), 0);
}

TEST_F(ScriptWorldTest, NavAreasAndNavigation)
{
    EXPECT_TRUE(Fails("world:buildNavigation()",
                      {"test:1: world:buildNavigation: navmesh build: there are no blocking boxes"}));
    EXPECT_TRUE(
        Ok("world:addBox{Center = {X = 0, Y = 0, Z = -25}, Extent = {X = 1000, Y = 400, Z = 25}}\n"
           "area = world:addNavArea{Center = {X = 100, Y = 0, Z = 0}, Extent = {X = 50, Y = 500, Z = 20},"
           "                        Area = umbrix.class('NavArea')}\n"
           "check(area:K2_GetActorLocation{}.ReturnValue, {X = 100, Y = 0, Z = 0})\n"
           "navmesh = world:buildNavigation()\n"
           "check(navmesh:GetClass().Name, 'RecastNavMesh')\n"
           "check(world:buildNavigation(), navmesh) -- a rebuild keeps the world's navmesh"));
    ANavModifierVolume* Volume = nullptr;
    for (AActor* Actor : World()->GetActors())
    {
        Volume = Volume ? Volume : Cast<ANavModifierVolume>(Actor);
    }
    ASSERT_NE(Volume, nullptr);
    EXPECT_EQ(Volume->AreaClass, UNavArea::StaticClass());
    EXPECT_VECTOR_NEAR(Volume->BoxExtent, FVector(50.f, 500.f, 20.f), 1e-6f);

    ExpectAllFail({
        {"world:addNavArea{Extent = {X = 1, Y = 1, Z = 1}}", "world:addNavArea: option 'Area' is required"},
        {"world:addNavArea{Extent = {X = 1, Y = 1, Z = 1}, Area = 'Actor'}",
         "world:addNavArea: option 'Area': class 'Actor' is not a NavArea"},
        {"world:addNavArea{Extent = {X = 1, Y = 1, Z = 1}, Area = 'NoSuchArea'}",
         "option 'Area': no class is registered as 'NoSuchArea'"},
        {"world:addNavArea{Extent = {X = 1, Y = 1, Z = 1}, Area = 3}",
         "option 'Area': expects a class or a class name, got number 3"},
        {"world:addNavArea{Area = 'NavArea'}", "option 'Extent' is required"},
    });
}

TEST_F(ScriptWorldTest, SpawnPlacesTheActorAndSetsItsProperties)
{
    EXPECT_TRUE(
        Ok("c = world:spawn('Character', {Location = {X = 1, Y = 2, Z = 300}, Rotation = {Yaw = 90},"
           "                              BaseEyeHeight = 50, bFindCameraComponentWhenViewTarget = false})\n"
           "check(c:GetClass().Name, 'Character')\n"
           "check(c:K2_GetActorLocation{}.ReturnValue, {X = 1, Y = 2, Z = 300})\n"
           "check(c:K2_GetActorRotation{}.ReturnValue, {Pitch = 0, Yaw = 90, Roll = 0})\n"
           "check(c.BaseEyeHeight, 50)\n"
           "check(c:GetController{}.ReturnValue, nil)\n"
           // A class object works as well as a name; no options is fine.
           "a = world:spawn(umbrix.class('Actor'))\n"
           "check(a:K2_GetRootComponent{}.ReturnValue, nil)"));
    auto* Character = Cast<ACharacter>(World()->GetActors().front());
    ASSERT_NE(Character, nullptr);
    EXPECT_FALSE(Character->bFindCameraComponentWhenViewTarget);
    // Enum parameters take the entry name without the prefix the entries share.
    EXPECT_TRUE(Ok("c:GetMovementComponent{}.ReturnValue:SetMovementMode{NewMovementMode = 'Flying'}\n"
                   "check(c:GetMovementComponent{}.ReturnValue.MovementMode, "
                   "umbrix.enum('EMovementMode').MOVE_Flying)"));
}

TEST_F(ScriptWorldTest, SpawnWithExtentStandsOnABox)
{
    EXPECT_TRUE(Ok("lift = world:spawn('Actor', {Location = {X = 0, Y = 0, Z = 10}, Extent = {X = 100, Y = "
                   "50, Z = 10}})\n"
                   "root = lift:K2_GetRootComponent{}.ReturnValue\n"
                   "check(root:GetClass().Name, 'BoxComponent')\n"
                   "check(root.BoxExtent, {X = 100, Y = 50, Z = 10})\n"
                   "check(root:K2_GetComponentLocation{}.ReturnValue, {X = 0, Y = 0, Z = 10})"));
    EXPECT_EQ(World()->GetNumBlockingPrimitives(), 1) << "the box blocks";
}

TEST_F(ScriptWorldTest, SpawnPossessesWithThePlayerOrANewController)
{
    EXPECT_TRUE(Ok("p = world:spawn('Character', {Player = true})\n"
                   "pc = world:playerController()\n"
                   "check(p:GetController{}.ReturnValue, pc)\n"
                   "check(pc:GetClass().Name, 'PlayerController')\n"
                   // The player takes the next pawn it is given; the first is released.
                   "q = world:spawn('Pawn', {Player = true})\n"
                   "check(world:playerController(), pc)\n"
                   "check(q:GetController{}.ReturnValue, pc)\n"
                   "check(p:GetController{}.ReturnValue, nil)\n"
                   "ai = world:spawn('Character', {Controller = 'AIController'})\n"
                   "check(ai:GetController{}.ReturnValue:GetClass().Name, 'AIController')\n"
                   "check(ai:GetController{}.ReturnValue ~= pc, true)"));
    int32 PlayerControllers = 0;
    int32 AIControllers = 0;
    for (AActor* Actor : World()->GetActors())
    {
        PlayerControllers += Actor->IsA(APlayerController::StaticClass()) ? 1 : 0;
        AIControllers += Actor->IsA(AAIController::StaticClass()) ? 1 : 0;
    }
    EXPECT_EQ(PlayerControllers, 1);
    EXPECT_EQ(AIControllers, 1);
}

TEST_F(ScriptWorldTest, SpawnRefusesBadOptionsAndLeavesNothingBehind)
{
    ASSERT_TRUE(Ok("world:playerController()"));
    const size_t Before = NumActors();
    ExpectAllFail({
        {"world:spawn()", "world:spawn: expects a class or a class name, got no value"},
        {"world:spawn('NoSuchClass')", "world:spawn: no class is registered as 'NoSuchClass'"},
        {"world:spawn('PlayerInput')", "world:spawn: class 'PlayerInput' is not an Actor"},
        {"world:spawn('Actor', 5)", "world:spawn: expects a table of options, got number 5"},
        {"world:spawn('Actor', {}, {})", "too many arguments"},
        {"world:spawn('Actor', {Location = 5})", "world:spawn: option 'Location': expects a Vector table"},
        {"world:spawn('Actor', {Rotation = {Yaw = 'left'}})",
         "option 'Rotation': field 'Yaw': expects a number, got string"},
        {"world:spawn('Actor', {[1] = 2})", "world:spawn: option names are strings, got [1]"},
        {"world:spawn('Actor', {Player = 1})", "option 'Player': expects a boolean, got number 1"},
        {"world:spawn('Actor', {Player = true})",
         "option 'Player': class 'Actor' is not a pawn, and only pawns are possessed"},
        {"world:spawn('Pawn', {Controller = 'Actor'})",
         "option 'Controller': class 'Actor' is not a Controller"},
        {"world:spawn('Pawn', {Player = true, Controller = 'AIController'})",
         "give Player or Controller, not both"},
        {"world:spawn('Character', {Extent = {X = 1, Y = 1, Z = 1}})",
         "option 'Extent': class 'Character' already has a root component (CapsuleComponent)"},
        {"world:spawn('Actor', {Extent = {X = 1, Y = 0, Z = 1}})", "must be above 0 on every axis"},
        // Properties: the rules of obj.Name = value, the option named.
        {"world:spawn('Character', {NoSuchThing = 1})",
         "world:spawn: option 'NoSuchThing': class 'Character' has no property or function 'NoSuchThing'"},
        {"world:spawn('Character', {bIsCrouched = true})",
         "option 'bIsCrouched': class 'Character', property 'bIsCrouched' is read-only"},
        {"world:spawn('Character', {BaseEyeHeight = 'high'})",
         "option 'BaseEyeHeight': class 'Character', property 'BaseEyeHeight': expects a number, got string"},
        {"world:spawn('Character', {Jump = true})", "option 'Jump': class 'Character': 'Jump' is a function"},
        {"world:spawn('Character', {Controller = 'AIController', CrouchedEyeHeight = 1, Zzz = 1})",
         "option 'Zzz'"},
    });
    EXPECT_EQ(NumActors(), Before) << "a refused spawn leaves no actor (nor controller) in the world";
}

TEST_F(ScriptWorldTest, GameMode)
{
    EXPECT_TRUE(Ok("check(world:gameMode(), nil)\n"
                   "first = world:setGameMode('GameMode')\n"
                   "check(world:gameMode(), first)\n"
                   "second = world:setGameMode(umbrix.class('GameMode'))\n"
                   "check(world:gameMode(), second)\n"
                   "check(first:IsValid(), false)"));
    EXPECT_NE(Cast<AGameMode>(World()->GetAuthGameMode()), nullptr);
    ExpectAllFail({
        {"world:setGameMode('Actor')", "world:setGameMode: class 'Actor' is not a GameMode"},
        {"world:setGameMode()", "world:setGameMode: expects a class or a class name"},
    });
}

TEST_F(ScriptWorldTest, OpenLevelGoesThroughTheRunnersHandler)
{
    EXPECT_TRUE(
        Fails("world:openLevel('Level.json')", {"test:1: world:openLevel is not available in this process"}));
    UWorld* Loaded = nullptr;
    FString Path;
    ScriptHooks::SetOpenLevelHandler(
        [&](UWorld& Into, const FString& Level) -> ScriptHooks::FOpenLevelResult
        {
            Loaded = &Into;
            Path = Level;
            if (Level == "Broken.json")
            {
                return FError{EErrorKind::Invalid, "Broken.json:3: expected '}'"};
            }
            std::optional<ScriptHooks::FLevelObjects> Opened;
            if (Level == "Built.json")
            {
                AActor* Crate = Into.SpawnActor(AActor::StaticClass(), {}, {}, FName("Crate"));
                Opened.emplace();
                Opened->Name = "Built";
                Opened->World = &Into;
                Opened->Actors = {{"Crate", Crate}};
            }
            return Opened;
        });
    EXPECT_TRUE(Ok("check(world:openLevel('Levels/Test.json'), nil)"));
    EXPECT_EQ(Loaded, World());
    EXPECT_EQ(Path, "Levels/Test.json");
    // A level built at once comes back as its level table, its actors found by name.
    EXPECT_TRUE(Ok("local level = world:openLevel('Built.json')\n"
                   "check(level.name, 'Built')\n"
                   "check(level.world, world)\n"
                   "check(level.actors.Crate, world:find('Crate'))\n"
                   "check(world:find('crate'), level.actors.Crate)\n"
                   "check(next(level.lifts), nil)\n"
                   "check(world:find('NoSuchActor'), nil)"));
    ExpectAllFail({
        {"world:openLevel('Broken.json')", "world:openLevel: Broken.json:3: expected '}'"},
        {"world:openLevel(3)", "world:openLevel: expects the level file (a string), got number 3"},
        {"world:find(3)", "world:find: expects an actor's name (a string), got number 3"},
        {"world:find('a', 'b')", "too many arguments: call it as world:find(name)"},
    });
}

TEST_F(ScriptWorldTest, PlayerInputTurnsKeysIntoActions)
{
    EXPECT_TRUE(Ok(
        "pc = world:playerController()\n"
        "check(pc:InputKey{Key = 'SpaceBar', Event = 'Pressed'}, {Actions = {'Jump'}})\n"
        "check(pc:InputKey{Key = 'SpaceBar', Event = 'Pressed', RightShift = true}, {Actions = {'Boost'}})\n"
        "check(pc:InputKey{Key = 'SpaceBar', Event = 'Released'}, {Actions = {'Jump'}})\n"
        "check(pc:InputKey{Key = 'SpaceBar', Event = 'Repeat'}, {Actions = {}})\n"
        "check(pc:InputKey{Key = 'SpaceBar'}, {Actions = {'Jump'}}) -- Event defaults to Pressed\n"
        "check(pc:InputKey{Key = 'Enter', Event = 'Pressed'}, {Actions = {}})"));
    const auto* Controller = Cast<APlayerController>(World()->GetActors().front());
    ASSERT_NE(Controller, nullptr);
    ASSERT_NE(Controller->PlayerInput, nullptr);
    EXPECT_EQ(Controller->PlayerInput->GetOuter(), Controller) << "each controller owns its input";
    EXPECT_EQ(Cast<APlayerController>(APlayerController::StaticClass()->GetDefaultObject())->PlayerInput,
              nullptr)
        << "the class default object has none";
    EXPECT_TRUE(Fails("pc:InputKey{Key = 'SpaceBar', Event = 'Pushed'}",
                      {"parameter 'Event'", "'Pushed' is not an entry of enum 'EInputEvent'"}));
    EXPECT_TRUE(Fails("pc:InputKey{key = 'SpaceBar'}", {"unknown parameter 'key' (did you mean 'Key'?)"}));
}
