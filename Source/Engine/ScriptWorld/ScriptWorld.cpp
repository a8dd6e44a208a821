/*
 * Lets Lua scripts fill a world and play it: they step frames, add collision boxes and navigation
 * areas, spawn and possess actors, set the game mode and open levels. AddMethods registers the
 * functions on the world class, wrapped in Script::LuaEntry. They share one pattern: ToWorld and
 * the argument checks come first, each leaving its own message through Fail, then the world is
 * changed and the result is pushed. The limits on frames, objects and navigation builds are read
 * from the script state's options.
 */
#include "Engine/ScriptWorld/ScriptWorld.h"

#include "Engine/AI/NavArea.h"
#include "Engine/AI/NavModifierVolume.h"
#include "Engine/AI/RecastNavMesh.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/Script/ScriptEntry.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptOptions.h"
#include "Engine/Script/ScriptValue.h"
#include "Engine/ScriptWorld/ScriptHooks.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/World.h"

#include <cmath>
#include <limits>
#include <utility>

namespace ScriptWorld
{
namespace
{
using Script::EntryFailed;
using Script::Fail;

// Returns the world in argument 1, or null once the message has been left, so a caller only has to
// return EntryFailed.
UWorld* ToWorld(lua_State* L, const char* Usage)
{
    const ScriptObject::FObjectArg Self = ScriptObject::ToObject(L, 1);
    UWorld* World = Cast<UWorld>(Self.Object);
    if (World == nullptr)
    {
        // An argument that is an object handle with no object behind it is a destroyed world.
        // Anything else is a wrong call: world.tick(0.1), with a dot, puts the number where the
        // world should be.
        Fail(L, Self.bIsObject && Self.Object == nullptr ? FString("the world was destroyed")
                                                         : FString("call it on a world, as ") + Usage);
    }
    else if (World->IsTemplate())
    {
        // The class default object stands for the class: actors spawned in it would outlive
        // every world and be played in none.
        Fail(L, FString("the class default object of 'World' is no world to play in: call it on "
                        "umbrix.world, as ") +
                    Usage);
        return nullptr;
    }
    return World;
}

// Whether the script's world has room for one more actor (Count: its actors) or static box
// (Count: its boxes) under the state's MaxWorldObjects; pushes the refusal when not.
bool HasRoomFor(lua_State* L, size_t Count, const char* Method, const char* What)
{
    // A limit of 0 means no limit. With a limit of 100, a count of 99 leaves room for one more and
    // a count of 100 is refused. The cast keeps both sides of the comparison unsigned.
    const int64 Max = FScriptState::Get(L).GetOptions().Limits.MaxWorldObjects;
    if (Max == 0 || Count < static_cast<uint64>(Max))
    {
        return true;
    }
    Fail(L, FString(Method) + ": the world holds " + std::to_string(Count) + " " + What +
                ", the most a level script may fill it with (its world object limit)");
    return false;
}

// Refuses arguments after the last one a method takes (a second table, a stray value).
bool CheckArgumentCount(lua_State* L, int Count, const char* Usage)
{
    // Count includes the world itself, so world:addBox{...} has 2. Too few arguments pass here and
    // are left to the code that reads them.
    if (lua_gettop(L) <= Count)
    {
        return true;
    }
    Fail(L, FString("too many arguments: call it as ") + Usage);
    return false;
}

// A box's half size: every axis above zero.
// Turns given to shapes by scripts, in degrees, as level files allow them.
constexpr float MaxScriptAngle = 360.f;

// The collision's own shape test decides, so a script cannot get past this check with a size that
// FCollisionShape calls invalid. Options only supplies the call's name for the message.
bool CheckExtent(lua_State* L, const FScriptOptions& Options, const FVector& Extent)
{
    // The collision takes boxes at least Collision::MinHalfSize thick: a flat box has no inside.
    if (FCollisionShape::MakeBox(Extent).IsValid())
    {
        return true;
    }
    Fail(L, Options.GetCall() +
                ": option 'Extent' is a half size and must be above 0 on every axis (finite, from " +
                FString(std::to_string(Collision::MinHalfSize)) + " to " +
                std::to_string(Collision::MaxCoordinate) + "), got {X=" + std::to_string(Extent.X) +
                ", Y=" + std::to_string(Extent.Y) + ", Z=" + std::to_string(Extent.Z) + "}");
    return false;
}

bool CheckLocation(lua_State* L, const FScriptOptions& Options, const char* Option, const FVector& Location)
{
    // Each axis is tested alone, so the allowed space is a cube around the origin: a point at the
    // limit on all three axes still passes.
    auto Ok = [](float V) { return std::isfinite(V) && std::abs(V) <= Collision::MaxCoordinate; };
    if (Ok(Location.X) && Ok(Location.Y) && Ok(Location.Z))
    {
        return true;
    }
    Fail(L, Options.GetCall() + ": option '" + Option + "' must be finite and within " +
                std::to_string(Collision::MaxCoordinate) +
                " of the origin, got {X=" + std::to_string(Location.X) + ", Y=" + std::to_string(Location.Y) +
                ", Z=" + std::to_string(Location.Z) + "}");
    return false;
}

// Angles are refused rather than wrapped: -360 and 360 pass, 360.5 does not. The first bad angle,
// in the order Pitch, Yaw, Roll, is the one the message names.
bool CheckRotation(lua_State* L, const FScriptOptions& Options, const FRotator& Rotation)
{
    const std::pair<const char*, float> Angles[] = {
        {"Pitch", Rotation.Pitch}, {"Yaw", Rotation.Yaw}, {"Roll", Rotation.Roll}};
    for (const auto& [Name, Angle] : Angles)
    {
        if (!std::isfinite(Angle) || std::abs(Angle) > MaxScriptAngle)
        {
            Fail(L, Options.GetCall() + ": option 'Rotation': field '" + Name +
                        "' must be a finite angle from -360 to 360 degrees, got " + std::to_string(Angle));
            return false;
        }
    }
    return true;
}

// A class that a world can spawn, checked before anything is spawned; null with the message
// pushed.
UClass* ResolveSpawnableClass(lua_State* L, int Index, const char* Call, UClass* Base)
{
    const TResult<UClass*> Resolved = ScriptObject::ResolveClass(L, Index);
    if (!Resolved)
    {
        Fail(L, FString(Call) + ": " + Resolved.GetError().Message);
        return nullptr;
    }
    UClass* Class = Resolved.GetValue();
    // Ancestry is tested before abstractness, so an abstract class of the wrong family is reported
    // as the wrong family. The message's article follows Base: "an" for AActor, "a" for the
    // others.
    if (!Class->IsChildOf(Base))
    {
        Fail(L, FString(Call) + ": class '" + Class->GetName() + "' is not a" +
                    (Base == AActor::StaticClass() ? "n " : " ") + Base->GetName());
        return nullptr;
    }
    // A class without a constructor function cannot be instantiated either, so it gets the same
    // refusal as an abstract one.
    if (Class->HasAnyClassFlags(CLASS_Abstract) || Class->GetClassConstructor() == nullptr)
    {
        Fail(L, FString(Call) + ": class '" + Class->GetName() + "' is abstract and cannot be spawned");
        return nullptr;
    }
    return Class;
}

// --- world:tick, world:time --------------------------------------------------------------------

int TickImpl(lua_State* L)
{
    UWorld* World = ToWorld(L, "world:tick(dt [, frames])");
    if (World == nullptr)
    {
        return EntryFailed;
    }
    FScriptState& State = FScriptState::Get(L);
    // The body may itself have been called by World->Tick, and a tick from there would start a
    // frame inside a frame that has not ended.
    if (State.IsRunningBody())
    {
        return Fail(L, "world:tick cannot be called from a script body (the world may be ticking)");
    }
    // -1 stands for "not a number" and fails the range test below, so one message covers a
    // missing, mistyped, zero, negative or too long dt.
    const lua_Number Seconds = lua_type(L, 2) == LUA_TNUMBER ? lua_tonumber(L, 2) : -1.0;
    // A frame is at most one second long, as `umbrix play --dt` allows: longer steps only
    // throw characters through the floor.
    if (!std::isfinite(Seconds) || Seconds <= 0.0 || Seconds > 1.0)
    {
        return Fail(L, "world:tick: dt expects a positive number of seconds, at most 1, got " +
                           ScriptValue::Describe(L, 2));
    }
    // A missing or nil count means one frame, while 0 is accepted and plays none. lua_tointegerx
    // takes 3.0 as 3 but clears bIsInteger for 2.5, which is then refused.
    lua_Integer Frames = 1;
    if (!lua_isnoneornil(L, 3))
    {
        int bIsInteger = 0;
        Frames = lua_type(L, 3) == LUA_TNUMBER ? lua_tointegerx(L, 3, &bIsInteger) : 0;
        if (!bIsInteger || Frames < 0)
        {
            return Fail(L, "world:tick: frames expects a whole number of frames (0 or more), got " +
                               ScriptValue::Describe(L, 3));
        }
        // A limit of 0 means no limit; with 600, a request for 600 frames passes and one for 601
        // is refused before any frame is played.
        const int64 MaxFrames = State.GetOptions().Limits.MaxTickFrames;
        if (MaxFrames != 0 && Frames > MaxFrames)
        {
            return Fail(L, "world:tick: at most " + std::to_string(MaxFrames) + " frames per call, got " +
                               std::to_string(Frames));
        }
    }
    const float DeltaSeconds = static_cast<float>(Seconds);
    // Code run by a frame can destroy the world. The loop tests this pointer before each Tick, so
    // World is not used after it is gone.
    const TWeakObjectPtr<UWorld> Ticked(World);
    for (lua_Integer Frame = 0; Frame < Frames && Ticked.IsValid(); ++Frame)
    {
        // Asked before each frame, so a long run can be stopped between two frames. The frames
        // played until then are not undone.
        if (FScriptState::IsInterruptRequested())
        {
            return Fail(L, "interrupted");
        }
        World->Tick(DeltaSeconds);
        if (State.HasPendingError())
        {
            break; // a script body failed during the frame: LuaEntry raises its error
        }
    }
    // The loop also ends here early, when the world was destroyed or a body failed. A destroyed
    // world is not an error for the tick that destroyed it.
    return 0;
}

int TimeImpl(lua_State* L)
{
    const UWorld* World = ToWorld(L, "world:time()");
    if (World == nullptr)
    {
        return EntryFailed;
    }
    lua_pushnumber(L, static_cast<lua_Number>(World->GetTimeSeconds()));
    return 1;
}

// --- Level geometry and navigation --------------------------------------------------------------

struct FBoxOptions
{
    FVector Center;
    // Optional, so that a missing Extent differs from one given as zero. It is registered as
    // Required, which is why AddBoxImpl may dereference it after a successful Read.
    std::optional<FVector> Extent;
    FRotator Rotation;
};

int AddBoxImpl(lua_State* L)
{
    // Built on the first call and shared by later ones, so it holds only the description of the
    // options. The values of one call go into the local Box.
    static const auto Options = TScriptOptions<FBoxOptions>("world:addBox")
                                    .Add<&FBoxOptions::Center>("Center")
                                    .Add<&FBoxOptions::Extent>("Extent", EScriptOption::Required)
                                    .Add<&FBoxOptions::Rotation>("Rotation");
    UWorld* World = ToWorld(L, "world:addBox{Center=, Extent=}");
    // The order matters: the null test guards World->GetStaticBoxes(), and evaluation stops at the
    // first check that fails, so only one message is left.
    if (World == nullptr || !CheckArgumentCount(L, 2, "world:addBox{Center=, Extent=}") ||
        !HasRoomFor(L, World->GetStaticBoxes().size(), "world:addBox", "static boxes"))
    {
        return EntryFailed;
    }
    FBoxOptions Box;
    if (const TResult<void> Read = Options.Read(L, 2, Box); !Read)
    {
        return Fail(L, Read.GetError().Message);
    }
    // These checks need the values that Read filled in, and they run before AddStaticBox, so a
    // refused option leaves the world unchanged.
    if (!CheckExtent(L, Options, *Box.Extent) || !CheckLocation(L, Options, "Center", Box.Center) ||
        !CheckRotation(L, Options, Box.Rotation))
    {
        return EntryFailed;
    }
    if (!World->AddStaticBox(Box.Center, *Box.Extent, Box.Rotation))
    {
        return Fail(L, "world:addBox: the box was refused by the world's collision");
    }
    return 0;
}

struct FNavAreaOptions
{
    FVector Center;
    std::optional<FVector> Extent;
    // Null only until Read succeeds: the option is Required and has to name a UNavArea class.
    UClass* Area = nullptr;
};

int AddNavAreaImpl(lua_State* L)
{
    static const auto Options =
        TScriptOptions<FNavAreaOptions>("world:addNavArea")
            .Add<&FNavAreaOptions::Center>("Center")
            .Add<&FNavAreaOptions::Extent>("Extent", EScriptOption::Required)
            .AddClass<&FNavAreaOptions::Area>("Area", UNavArea::StaticClass(), EScriptOption::Required);
    constexpr const char* Usage = "world:addNavArea{Center=, Extent=, Area=}";
    UWorld* World = ToWorld(L, Usage);
    // The volume is an actor, so it counts against the number of actors, not of static boxes as in
    // world:addBox.
    if (World == nullptr || !CheckArgumentCount(L, 2, Usage) ||
        !HasRoomFor(L, World->GetActors().size(), "world:addNavArea", "actors"))
    {
        return EntryFailed;
    }
    FNavAreaOptions Area;
    if (const TResult<void> Read = Options.Read(L, 2, Area); !Read)
    {
        return Fail(L, Read.GetError().Message);
    }
    if (!CheckExtent(L, Options, *Area.Extent))
    {
        return EntryFailed;
    }
    auto* Volume = World->SpawnActor<ANavModifierVolume>(nullptr, Area.Center);
    if (Volume == nullptr)
    {
        return Fail(L, "world:addNavArea: the world cannot spawn actors any more");
    }
    // The volume gets its size and area class after it is spawned. Nothing here rebuilds the
    // navigation: that is left to world:buildNavigation, so a script can add several areas and
    // build once.
    Volume->BoxExtent = *Area.Extent;
    Volume->AreaClass = Area.Area;
    ScriptObject::PushObject(L, Volume);
    return 1;
}

struct FBuildNavigationOptions
{
    // Stays true when the script leaves the key out, so a build uses the cache unless it is told
    // not to.
    bool Cache = true;
};

int BuildNavigationImpl(lua_State* L)
{
    static const auto Options = TScriptOptions<FBuildNavigationOptions>("world:buildNavigation")
                                    .Add<&FBuildNavigationOptions::Cache>("Cache");
    constexpr const char* Usage = "world:buildNavigation([{Cache=}])";
    UWorld* World = ToWorld(L, Usage);
    if (World == nullptr || !CheckArgumentCount(L, 2, Usage))
    {
        return EntryFailed;
    }
    FBuildNavigationOptions Build;
    if (const TResult<void> Read = Options.Read(L, 2, Build); !Read)
    {
        return Fail(L, Read.GetError().Message);
    }
    FScriptState& State = FScriptState::Get(L);
    const int64 MaxBuilds = State.GetOptions().Limits.MaxNavigationBuilds;
    // With a limit of 3, the counts 0, 1 and 2 pass and the fourth build is refused. The test
    // comes before GetOrSpawn, so a refused call does not add a navigation actor to the world.
    if (MaxBuilds != 0 && State.NavigationBuildsThisCall() >= MaxBuilds)
    {
        return Fail(L, "world:buildNavigation: this call into the script has built the navigation " +
                           std::to_string(MaxBuilds) +
                           " times already, the most one call (start, one update) may ask for");
    }
    ARecastNavMesh* NavData = ARecastNavMesh::GetOrSpawn(*World);
    if (NavData == nullptr)
    {
        return Fail(L, "world:buildNavigation: the world cannot spawn actors any more");
    }
    // Counted before the build starts, so a build that fails uses up one of the allowed builds as
    // well.
    ++State.NavigationBuildsThisCall();
    const TResult<void> Built =
        NavData->RebuildNavigation(Build.Cache ? ENavMeshCache::Use : ENavMeshCache::Skip);
    if (!Built)
    {
        return Fail(L, "world:buildNavigation: " + Built.GetError().Message);
    }
    ScriptObject::PushObject(L, NavData);
    return 1;
}

// --- Actors --------------------------------------------------------------------------------------

// The world's first player controller, spawned when it has none.
APlayerController* FindOrSpawnPlayerController(UWorld& World)
{
    // Index 0 is the first player. Since an existing controller is returned, repeated calls give
    // the same one; null comes back only when the spawn fails, and both callers test for it.
    if (APlayerController* Existing = UGameplayStatics::GetPlayerController(&World, 0))
    {
        return Existing;
    }
    return World.SpawnActor<APlayerController>();
}

// Extent is optional because leaving it out means that no box root is made at all. Player and
// Controller are two ways to get the pawn possessed, and SpawnImpl refuses both together.
struct FSpawnOptions
{
    FVector Location;
    FRotator Rotation;
    std::optional<FVector> Extent;
    bool Player = false;
    UClass* Controller = nullptr;
};

// Gives Actor a blocking box root of half size Extent, placed where the actor was spawned.
void AddBoxRoot(AActor& Actor, const FVector& Extent, const FSpawnOptions& Spawn)
{
    // Registration comes last, so the box is registered with its final size and place.
    auto* Box = NewObject<UBoxComponent>(&Actor);
    Box->BoxExtent = Extent;
    Actor.SetRootComponent(Box);
    Box->SetWorldLocationAndRotation(Spawn.Location, Spawn.Rotation);
    Box->RegisterComponent();
}

// Works in two stages. First the class, the options and their combinations are checked while
// nothing exists yet. Then the actor is spawned, given its box root and properties, and possessed
// last; a property or controller that fails in this stage destroys the actor again.
int SpawnImpl(lua_State* L)
{
    static const auto Options =
        TScriptOptions<FSpawnOptions>("world:spawn")
            .Add<&FSpawnOptions::Location>("Location")
            .Add<&FSpawnOptions::Rotation>("Rotation")
            .Add<&FSpawnOptions::Extent>("Extent")
            .Add<&FSpawnOptions::Player>("Player")
            .AddClass<&FSpawnOptions::Controller>("Controller", AController::StaticClass());
    constexpr const char* Usage =
        "world:spawn(class, {Location=, Rotation=, Extent=, Player=, Controller=, ...})";
    UWorld* World = ToWorld(L, Usage);
    if (World == nullptr || !CheckArgumentCount(L, 3, Usage) ||
        !HasRoomFor(L, World->GetActors().size(), "world:spawn", "actors"))
    {
        return EntryFailed;
    }
    UClass* Class = ResolveSpawnableClass(L, 2, "world:spawn", AActor::StaticClass());
    if (Class == nullptr)
    {
        return EntryFailed;
    }
    const FString ClassName = Class->GetName();
    FSpawnOptions Spawn;
    // Receives the keys of the table that are not options of the call. They are taken as
    // properties of the new actor and set after the spawn.
    std::vector<FString> Properties;
    if (const TResult<void> Read = Options.Read(L, 3, Spawn, &Properties); !Read)
    {
        return Fail(L, Read.GetError().Message);
    }

    // Everything that can be checked before the actor exists is: a key that is no property of
    // the class but looks like a misspelled option is taken for one.
    for (const FString& Name : Properties)
    {
        // A real property passes even if its name resembles an option. A key that is neither a
        // property nor close to an option also passes, and is left to SetProperty below.
        if (Class->FindPropertyByName(FName::Find(Name)) == nullptr)
        {
            if (const FString Suggestion = Options.Suggest(Name); !Suggestion.empty())
            {
                return Fail(L, "world:spawn: unknown option '" + Name + "'" + Suggestion);
            }
        }
    }
    if (!CheckLocation(L, Options, "Location", Spawn.Location) || !CheckRotation(L, Options, Spawn.Rotation))
    {
        return EntryFailed;
    }
    if (Spawn.Extent)
    {
        if (!CheckExtent(L, Options, *Spawn.Extent))
        {
            return EntryFailed;
        }
        // The class default object shows whether the class brings its own root, without spawning
        // an actor to find out.
        const auto* Default = static_cast<const AActor*>(Class->GetDefaultObject());
        if (Default != nullptr && Default->GetRootComponent() != nullptr)
        {
            return Fail(L, "world:spawn: option 'Extent': class '" + ClassName +
                               "' already has a root component (" +
                               Default->GetRootComponent()->GetClass()->GetName() +
                               "); Extent gives a box root to actors that have none");
        }
    }
    if (Spawn.Player && Spawn.Controller != nullptr)
    {
        return Fail(L, "world:spawn: give Player or Controller, not both");
    }
    // Settled on the class, before the spawn. The Cast<APawn> further down therefore succeeds
    // whenever a controller was asked for, and the request cannot be dropped silently.
    if ((Spawn.Player || Spawn.Controller != nullptr) && !Class->IsChildOf(APawn::StaticClass()))
    {
        return Fail(L, FString("world:spawn: option '") + (Spawn.Player ? "Player" : "Controller") +
                           "': class '" + ClassName + "' is not a pawn, and only pawns are possessed");
    }
    // The option's base class only ensures a kind of AController. Whether it can be spawned is
    // tested here, before there is a pawn that would have to be removed again.
    if (Spawn.Controller != nullptr && (Spawn.Controller->HasAnyClassFlags(CLASS_Abstract) ||
                                        Spawn.Controller->GetClassConstructor() == nullptr))
    {
        return Fail(L, "world:spawn: option 'Controller': class '" + Spawn.Controller->GetName() +
                           "' is abstract and cannot be spawned");
    }

    AActor* Actor = World->SpawnActor(Class, Spawn.Location, Spawn.Rotation);
    if (Actor == nullptr)
    {
        return Fail(L, "world:spawn: class '" + ClassName + "' cannot be spawned in this world");
    }
    // Setting a property can lead to the actor's destruction. The loop below and the test after it
    // ask this pointer before they use Actor.
    const TWeakObjectPtr<AActor> Spawned(Actor);
    if (Spawn.Extent)
    {
        AddBoxRoot(*Actor, *Spawn.Extent, Spawn);
    }
    // The other options are properties, set in name order as obj.Name = value sets them. An
    // actor that cannot take them all is not left in the world half made.
    for (const FString& Name : Properties)
    {
        lua_pushlstring(L, Name.data(), Name.size());
        // lua_rawget replaces the key on top of the stack with the value, so it is given a copy.
        // Afterwards the name is at -2 and the value at -1, as SetProperty is told. The options
        // table is addressed as 3, which stays right while the stack grows.
        lua_pushvalue(L, -1);
        lua_rawget(L, 3);
        const TResult<void> Set =
            Spawned.IsValid()
                ? ScriptObject::SetProperty(L, Actor, -2, -1)
                : TResult<void>::Error(EErrorKind::NotFound, "the actor was destroyed while it was set up");
        // Drops the name and the value on success and failure alike, so the stack does not grow
        // with each property and an error message is not left on top of them.
        lua_pop(L, 2);
        if (!Set)
        {
            if (Spawned.IsValid())
            {
                Actor->Destroy();
            }
            return Fail(L, "world:spawn: option '" + Name + "': " + Set.GetError().Message);
        }
    }
    // An actor marked for removal may still be reachable through the weak pointer, so both are
    // tested. The pointer comes first, because the flag can only be read from an actor that still
    // exists.
    if (!Spawned.IsValid() || Actor->bPendingKillPending)
    {
        return Fail(L, "world:spawn: the " + ClassName + " was destroyed while it was set up");
    }
    if (auto* Pawn = Cast<APawn>(Actor))
    {
        // The controller comes after the properties, so a property that cannot be set leaves no
        // unused controller behind.
        AController* Controller = nullptr;
        if (Spawn.Player)
        {
            // The world's first player controller is reused. Spawning a second pawn with Player =
            // true therefore hands that same controller to the new pawn.
            Controller = FindOrSpawnPlayerController(*World);
        }
        else if (Spawn.Controller != nullptr)
        {
            // The cast holds because the Controller option was declared with AController as its
            // base class.
            Controller = static_cast<AController*>(
                World->SpawnActor(Spawn.Controller, Spawn.Location, Spawn.Rotation));
        }
        if ((Spawn.Player || Spawn.Controller != nullptr) && Controller == nullptr)
        {
            // The pawn is removed as well, so the script does not end up with an unpossessed pawn
            // after a failed call.
            Actor->Destroy();
            return Fail(L, "world:spawn: the controller of the " + ClassName +
                               " cannot be spawned in this world");
        }
        if (Controller != nullptr)
        {
            Controller->Possess(Pawn);
        }
    }
    ScriptObject::PushObject(L, Actor);
    return 1;
}

int PlayerControllerImpl(lua_State* L)
{
    UWorld* World = ToWorld(L, "world:playerController()");
    if (World == nullptr || !CheckArgumentCount(L, 1, "world:playerController()"))
    {
        return EntryFailed;
    }
    // Asking for the controller can create it, so a script may call this before any pawn has been
    // spawned with Player = true.
    APlayerController* Controller = FindOrSpawnPlayerController(*World);
    if (Controller == nullptr)
    {
        return Fail(L, "world:playerController: the world cannot spawn actors any more");
    }
    ScriptObject::PushObject(L, Controller);
    return 1;
}

// --- Game mode and levels -----------------------------------------------------------------------

int SetGameModeImpl(lua_State* L)
{
    UWorld* World = ToWorld(L, "world:setGameMode(class)");
    if (World == nullptr || !CheckArgumentCount(L, 2, "world:setGameMode(class)"))
    {
        return EntryFailed;
    }
    UClass* Class = ResolveSpawnableClass(L, 2, "world:setGameMode", AGameMode::StaticClass());
    if (Class == nullptr)
    {
        return EntryFailed;
    }
    // Remembered before SetAuthGameMode replaces it. The new mode is spawned while the old one is
    // still in place, so if the spawn fails the world keeps the mode it had.
    AActor* Previous = World->GetAuthGameMode();
    AActor* GameMode = World->SpawnActor(Class);
    if (GameMode == nullptr)
    {
        return Fail(L, "world:setGameMode: class '" + Class->GetName() + "' cannot be spawned in this world");
    }
    // The new mode is installed before the old one is destroyed, so the world is not left pointing
    // at a destroyed game mode in between.
    World->SetAuthGameMode(GameMode);
    // A world has one game mode: the one it replaces leaves the world.
    if (Previous != nullptr && Previous != GameMode)
    {
        Previous->Destroy();
    }
    ScriptObject::PushObject(L, GameMode);
    return 1;
}

int GameModeImpl(lua_State* L)
{
    UWorld* World = ToWorld(L, "world:gameMode()");
    if (World == nullptr || !CheckArgumentCount(L, 1, "world:gameMode()"))
    {
        return EntryFailed;
    }
    ScriptObject::PushObject(L, World->GetAuthGameMode());
    return 1;
}

int OpenLevelImpl(lua_State* L)
{
    UWorld* World = ToWorld(L, "world:openLevel(LEVEL)");
    if (World == nullptr || !CheckArgumentCount(L, 2, "world:openLevel(LEVEL)"))
    {
        return EntryFailed;
    }
    // The type is tested because lua_tostring would also convert a number: world:openLevel(5) is
    // refused instead of looking for a level called "5".
    if (lua_type(L, 2) != LUA_TSTRING)
    {
        return Fail(L,
                    "world:openLevel: expects the level file (a string), got " + ScriptValue::Describe(L, 2));
    }
    if (FScriptState::Get(L).IsRunningBody())
    {
        return Fail(L, "world:openLevel cannot be called from a script body (the world may be ticking)");
    }
    const ScriptHooks::FOpenLevelHandler& Handler = ScriptHooks::GetOpenLevelHandler();
    if (!Handler)
    {
        return Fail(L,
                    "world:openLevel is not available in this process (levels are loaded by `umbrix play`)");
    }
    const FString Level = lua_tostring(L, 2);
    const ScriptHooks::FOpenLevelResult Opened = Handler(*World, Level);
    // The handler has three outcomes: an error, success with the built level, and success without
    // one. An error with an empty message gets a general text that names the level as the script
    // wrote it.
    if (!Opened)
    {
        const FString& Error = Opened.GetError().Message;
        return Fail(L, "world:openLevel: " + (Error.empty() ? "cannot load '" + Level + "'" : Error));
    }
    // The level will be built later, so there is nothing to describe yet. The script gets no
    // value, and code that uses the result has to expect nil.
    if (!Opened.GetValue())
    {
        return 0;
    }
    PushLevelTable(L, *Opened.GetValue());
    return 1;
}

int FindImpl(lua_State* L)
{
    UWorld* World = ToWorld(L, "world:find(name)");
    if (World == nullptr || !CheckArgumentCount(L, 2, "world:find(name)"))
    {
        return EntryFailed;
    }
    if (lua_type(L, 2) != LUA_TSTRING)
    {
        return Fail(L, "world:find: expects an actor's name (a string), got " + ScriptValue::Describe(L, 2));
    }
    const FString Name = lua_tostring(L, 2);
    // Goes through the actors in the world's order and returns the first match, so of two actors
    // whose names differ only in case the earlier one is found. Empty entries and actors being
    // destroyed are skipped. Finding none gives nil, not an error.
    for (AActor* Actor : World->GetActors())
    {
        if (Actor != nullptr && !Actor->IsPendingKill() &&
            StringUtil::EqualsIgnoreCase(Actor->GetName(), Name))
        {
            ScriptObject::PushObject(L, Actor);
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

// Expects the table on top of the stack. The pushed object moves it to -2, and lua_setfield takes
// the object off again, leaving the table on top for the next field.
void SetObjectField(lua_State* L, const char* Key, UObject* Object)
{
    ScriptObject::PushObject(L, Object);
    lua_setfield(L, -2, Key);
}

// Builds the inner table above the outer one and then stores it there, so the outer table is on
// top again at the end. When two entries have the same name, the later one replaces the earlier.
void SetNamedTable(lua_State* L, const char* Key, const ScriptHooks::FLevelObjects::FNamed& Entries)
{
    lua_createtable(L, 0, static_cast<int>(Entries.size()));
    for (const auto& [Name, Object] : Entries)
    {
        // Pushed with its length and stored with lua_rawset, because lua_setfield takes a C string
        // and would cut a name at a NUL byte.
        lua_pushlstring(L, Name.data(), Name.size());
        ScriptObject::PushObject(L, Object);
        lua_rawset(L, -3);
    }
    lua_setfield(L, -2, Key);
}
} // namespace

void PushLevelTable(lua_State* L, const ScriptHooks::FLevelObjects& Level)
{
    // Leaves exactly one value on the stack, the table, which OpenLevelImpl returns as its single
    // result. The 10 is the number of fields set below, so Lua can reserve their room at once.
    lua_createtable(L, 0, 10);
    lua_pushlstring(L, Level.Name.data(), Level.Name.size());
    lua_setfield(L, -2, "name");
    SetObjectField(L, "world", Level.World);
    SetObjectField(L, "player", Level.Player);
    SetObjectField(L, "playerController", Level.PlayerController);
    SetObjectField(L, "gameMode", Level.GameMode);
    SetNamedTable(L, "actors", Level.Actors);
    SetNamedTable(L, "lifts", Level.Lifts);
    SetNamedTable(L, "ai", Level.AI);
    SetNamedTable(L, "controllers", Level.Controllers);
    SetNamedTable(L, "sounds", Level.Sounds);
}

void AddMethods(FScriptState& State)
{
    // The first column is the name a script writes after the colon. LuaEntry takes the function as
    // a template argument, so each row is a plain lua_CFunction without captured state. A new
    // method needs its function above and one row here.
    static constexpr std::pair<const char*, lua_CFunction> Methods[] = {
        {"tick", &Script::LuaEntry<TickImpl>},
        {"time", &Script::LuaEntry<TimeImpl>},
        {"addBox", &Script::LuaEntry<AddBoxImpl>},
        {"addNavArea", &Script::LuaEntry<AddNavAreaImpl>},
        {"buildNavigation", &Script::LuaEntry<BuildNavigationImpl>},
        {"spawn", &Script::LuaEntry<SpawnImpl>},
        {"playerController", &Script::LuaEntry<PlayerControllerImpl>},
        {"setGameMode", &Script::LuaEntry<SetGameModeImpl>},
        {"gameMode", &Script::LuaEntry<GameModeImpl>},
        {"openLevel", &Script::LuaEntry<OpenLevelImpl>},
        {"find", &Script::LuaEntry<FindImpl>},
    };
    for (const auto& [Name, Function] : Methods)
    {
        State.AddMethod(UWorld::StaticClass(), Name, Function);
    }
}
} // namespace ScriptWorld
