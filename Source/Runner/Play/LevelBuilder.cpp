/*
 * Builds a playable world from a level description that has already been read and resolved.
 * ApplyLevel creates an FPlayedLevel and lets FLevelBuilder run its steps in a fixed order, each
 * spawning part of the level into the world and recording it in the played level; the first
 * failure ends the build and discards that record. During play FLiftMotionTick places the moving
 * lifts from the world's clock. The destructor of FPlayedLevel then takes the lift tick out of the
 * world and marks the trees, sound classes and waves for removal.
 */
#include "Runner/Play/LevelBuilder.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/BTTask_MoveTo.h"
#include "Engine/AI/BehaviorTree.h"
#include "Engine/AI/BehaviorTreeComponent.h"
#include "Engine/AI/NavModifierVolume.h"
#include "Engine/AI/RecastNavMesh.h"
#include "Engine/Audio/SoundWave.h"
#include "Engine/Core/LoadProgress.h"
#include "Engine/Core/TextFormatter.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Package.h"
#include "Engine/Script/ScriptState.h"
#include "Engine/Settings/DisplayModes.h"
#include "Engine/Settings/SoundClass.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/World.h"
#include "Runner/Level/PropertyImport.h"

#include <cmath>
#include <numbers>

// Follows a cosine from Origin to Origin + Offset and back once per period, at rest at both ends.
// With a period of 8 s the blend is 0 at 0 s, 0.5 at 2 s, 1 at 4 s and 0 again at 8 s. The result
// depends on the time alone, so no error builds up from frame to frame. Period must not be zero.
FVector LiftLocationAt(const FVector& Origin, const FLevelLiftMotion& Motion, double Seconds)
{
    const double Phase = 2.0 * std::numbers::pi * Seconds / static_cast<double>(Motion.Period);
    const float Blend = static_cast<float>((1.0 - std::cos(Phase)) * 0.5);
    return Origin + Motion.Offset * Blend;
}

void FLiftMotionTick::ExecuteTick(float /*DeltaSeconds*/)
{
    const UWorld* OwnWorld = World.Get();
    if (OwnWorld == nullptr)
    {
        return;
    }
    // The world's clock has already advanced to this frame's time.
    const double Seconds = static_cast<double>(OwnWorld->GetTimeSeconds());
    for (const FLiftMotion& Lift : Lifts)
    {
        if (AActor* Actor = Lift.Lift.Get())
        {
            const FVector Location = LiftLocationAt(Lift.Origin, Lift.Motion, Seconds);
            // A lift that does not turn has only its location set, so its rotation is left as it
            // is.
            if (Lift.Motion.Yaw == 0.f)
            {
                Actor->SetActorLocation(Location);
                continue;
            }
            // Yaw is the turn in degrees per period and keeps adding up, unlike the offset, which
            // swings back. With 90 degrees per 8 s, 40 s give 450, reduced to 90. Reducing in
            // double before the cast to float keeps the angle precise in a long session.
            const double Turned = std::fmod(static_cast<double>(Lift.Motion.Yaw) * Seconds /
                                                static_cast<double>(Lift.Motion.Period),
                                            360.0);
            // Starts from the placed rotation each frame, not the current one, because Turned is
            // the whole turn since time zero.
            FRotator Rotation = Lift.OriginRotation;
            Rotation.Yaw = FRotator::NormalizeAxis(Rotation.Yaw + static_cast<float>(Turned));
            Actor->SetActorLocationAndRotation(Location, Rotation);
        }
    }
}

FPlayedLevel::~FPlayedLevel()
{
    // The world was given LiftMotion itself, a member of this object, so it must be unregistered
    // before the member goes. A level without moving lifts never registered it.
    if (UWorld* OwnWorld = World.Get(); OwnWorld != nullptr && LiftMotion.bRegistered)
    {
        OwnWorld->UnregisterTickFunction(LiftMotion);
    }
    // The trees, sound classes and waves were made in packages and not as actors of the world, so
    // they are marked here. The pointers are checked first, as an object may already be gone.
    for (const FPlayedAI& Character : AI)
    {
        if (UBehaviorTree* Tree = Character.Tree.Get())
        {
            Tree->MarkPendingKill();
        }
    }
    for (const TWeakObjectPtr<USoundClass>& SoundClass : SoundClasses)
    {
        if (USoundClass* Class = SoundClass.Get())
        {
            Class->MarkPendingKill();
        }
    }
    for (const auto& Sound : Sounds)
    {
        if (USoundWave* Wave = Sound.second.Get())
        {
            Wave->MarkPendingKill();
        }
    }
}

namespace
{
// The sound class at an object path "/Game/Audio/SFX_Explosion": package "/Game/Audio/SFX_Explosion",
// object "SFX_Explosion", as the editor saves one asset per package.
USoundClass* CreateSoundClass(const FString& ObjectPath)
{
    const std::string_view Path = ObjectPath;
    const size_t Slash = Path.find_last_of('/');
    // A path without a slash serves whole as both package and object name.
    const std::string_view AssetName = Slash == std::string_view::npos ? Path : Path.substr(Slash + 1);
    return NewObject<USoundClass>(CreatePackage(FName(Path)), nullptr, FName(AssetName));
}

// Spawns Class at Location and Rotation, with a blocking box root of Extent when given.
AActor* SpawnPlaced(UWorld& World, UClass* Class, const FString& Name, const FVector& Location,
                    const FRotator& Rotation, const std::optional<FVector>& Extent)
{
    AActor* Actor = World.SpawnActor(Class, Location, Rotation, Name.empty() ? NAME_None : FName(Name));
    // Without an extent the actor keeps the root its class gave it.
    if (Actor == nullptr || !Extent)
    {
        return Actor;
    }
    auto* Box = NewObject<UBoxComponent>(Actor, nullptr, "Box");
    Box->BoxExtent = *Extent;
    Actor->SetRootComponent(Box);
    // The box becomes the root only after the spawn, so it has to be given the place again. This
    // and the extent come before RegisterComponent, so that the box is registered with its final
    // size and position.
    Box->SetWorldLocationAndRotation(Location, Rotation);
    Box->RegisterComponent();
    return Actor;
}

// A placed actor's "physics": its box root becomes a rigid body of that mass.
void SimulatePlaced(AActor& Actor, const std::optional<FLevelPhysics>& Physics)
{
    // Physics on an actor whose root is not a box is ignored without an error.
    auto* Box = Physics ? Cast<UBoxComponent>(Actor.GetRootComponent()) : nullptr;
    if (Box != nullptr)
    {
        Box->MassInKg = Physics->MassKg;
        Box->SetSimulatePhysics(true);
    }
}

FString CannotSpawn(const FLevelClassRef& Class)
{
    return Class.Source + ": cannot spawn an actor of class '" + Class.Name + "'";
}

class FLevelBuilder
{
public:
    FLevelBuilder(UWorld& InWorld, const FLevelDescription& InLevel, FPlayedLevel& InPlayed,
                  const FApplyLevelOptions& InOptions)
        : World(InWorld), Level(InLevel), Played(InPlayed), Options(InOptions)
    {
    }

    // The steps in order; the first that fails stops the build.
    TResult<void> Build()
    {
        using FStep = TResult<void> (FLevelBuilder::*)();
        // The order matters. Geometry builds the navigation mesh before the builder spawns any
        // lift, placed actor or pawn; Lifts registers its tick before the characters exist; AI
        // comes last because its behavior trees start at once, when the mesh, the actors and the
        // player are already there.
        for (const FStep Step : {&FLevelBuilder::Culture, &FLevelBuilder::Machine, &FLevelBuilder::GameMode,
                                 &FLevelBuilder::Geometry, &FLevelBuilder::Lifts, &FLevelBuilder::Actors,
                                 &FLevelBuilder::Player, &FLevelBuilder::AI})
        {
            if (TResult<void> Done = (this->*Step)(); !Done)
            {
                return Done;
            }
            LoadProgress::Report();
        }
        return TResult<void>::Ok();
    }

private:
    // A step that could not be done: Interrupted when Ctrl-C stopped it (a navmesh build), else
    // Invalid (the level asked for something the world cannot do).
    static FError Fail(FString Message)
    {
        return {FScriptState::IsInterruptRequested() ? EErrorKind::Interrupted : EErrorKind::Invalid,
                std::move(Message)};
    }

    TResult<void> Culture()
    {
        // The culture is set through a static call, not on the world, so it outlasts this level.
        if (!FTextFormatter::SetCurrentCulture(Level.Culture))
        {
            return Fail(Level.FileName + ": unknown culture '" + Level.Culture + "'");
        }
        return TResult<void>::Ok();
    }

    TResult<void> Machine()
    {
        // A failing listing takes precedence: the level's own modes are then not used at all.
        if (Level.bDisplayModesFail)
        {
            DisplayModes::SetListingFails();
        }
        else
        {
            // An empty list is a machine that lists no modes (and says so); a level without the
            // key was given the default mode when it was read.
            FScreenResolutionArray Modes;
            for (const FLevelDisplayMode& Mode : Level.DisplayModes)
            {
                Modes.push_back({Mode.Width, Mode.Height, Mode.RefreshRate});
            }
            DisplayModes::SetAvailableModes(std::move(Modes));
        }
        // Sound classes join the main audio device as they are made, in file order.
        Played.SoundClasses.reserve(Played.SoundClasses.size() + Level.SoundClasses.size());
        // The indices in SoundClassParents count from the start of this level's list, and First
        // shifts them past entries already present. With two earlier classes, child 1 and parent 0
        // mean entries 3 and 2.
        const size_t First = Played.SoundClasses.size();
        for (const FString& Path : Level.SoundClasses)
        {
            Played.SoundClasses.emplace_back(CreateSoundClass(Path));
        }
        // A second pass, once all the classes exist, so a parent may be listed after its child.
        for (const auto& [Child, Parent] : Level.SoundClassParents)
        {
            Played.SoundClasses[First + Child]->ParentClass = Played.SoundClasses[First + Parent].Get();
        }
        return TResult<void>::Ok();
    }

    TResult<void> GameMode()
    {
        auto* Mode = World.SpawnActor<AGameMode>(Level.GameMode.Class);
        if (Mode == nullptr)
        {
            return Fail(CannotSpawn(Level.GameMode));
        }
        World.SetAuthGameMode(Mode);
        Played.GameMode = Mode;
        return TResult<void>::Ok();
    }

    TResult<void> Geometry()
    {
        World.SetKillZ(Level.KillZ);
        for (size_t I = 0; I < Level.Boxes.size(); ++I)
        {
            // Reports after each 1024 boxes, first at index 1023, so a large level shows progress
            // without a call for every box.
            if (I % 1024 == 1023)
            {
                LoadProgress::Report();
            }
            const FLevelBox& Box = Level.Boxes[I];
            // The reader checked every box; the world refuses only what it cannot hold.
            if (!World.AddStaticBox(Box.Center, Box.Extent, Box.Rotation))
            {
                return Fail(Level.FileName + ": /boxes/" + std::to_string(I) + ": the box cannot be added");
            }
        }
        // The volumes have to be in the world before the rebuild below for the mesh to take their
        // area classes into account.
        for (const FLevelNavArea& Area : Level.NavAreas)
        {
            auto* Volume = World.SpawnActor<ANavModifierVolume>(nullptr, Area.Center);
            Volume->BoxExtent = Area.Extent;
            Volume->AreaClass = Area.Area.Class;
        }
        ARecastNavMesh* NavData = ARecastNavMesh::GetOrSpawn(World);
        const ENavMeshCache Cache = Options.bNavMeshCache ? ENavMeshCache::Use : ENavMeshCache::Skip;
        TResult<void> Built = NavData->RebuildNavigation(Cache);
        // Only a limit error is tried again, and only once. After an interrupt request a second
        // build would just delay the stop.
        if (!Built && Built.GetError().Kind == EErrorKind::Limit && !FScriptState::IsInterruptRequested())
        {
            // A tile too tall for the builder (a box kilometres high): the level gets the mesh of
            // the lowest part of such tiles rather than none.
            NavData->bClipTallTiles = true;
            // Copied now because the next line overwrites Built and the message in it.
            const FString Refused = Built.GetError().Message;
            Built = NavData->RebuildNavigation(Cache);
            if (Built)
            {
                // Recorded only when the clipped build succeeds; if that fails too, its own error
                // is handled below.
                Played.NavMeshClippedReason = Refused;
            }
        }
        if (!Built)
        {
            // Ctrl-C stops the play; anything else the level cannot be given (no floor, a box
            // taller than a tile may be) leaves it without a navmesh, which the world's path
            // queries report with this same message.
            if (Built.GetError().Kind == EErrorKind::Interrupted || FScriptState::IsInterruptRequested())
            {
                return Fail(Level.FileName +
                            ": cannot build the navigation mesh: " + Built.GetError().Message);
            }
            // The build goes on from here: a level without a navigation mesh is still playable, so
            // the step succeeds.
            Played.NoNavMeshReason = Built.GetError().Message;
        }
        Played.NavMeshBuild = NavData->GetLastBuildReport();
        return TResult<void>::Ok();
    }

    TResult<void> Lifts()
    {
        for (const FLevelLift& Lift : Level.Lifts)
        {
            LoadProgress::Report();
            AActor* Actor =
                SpawnPlaced(World, Lift.Class.Class, Lift.Name, Lift.Location, Lift.Rotation, Lift.Extent);
            if (Actor == nullptr)
            {
                return Fail(CannotSpawn(Lift.Class));
            }
            if (const TResult<void> Applied = ApplyProperties(Actor, Lift.Properties); !Applied)
            {
                return Fail(Applied.GetError().Message);
            }
            // The name is read back from the actor, since the level may give none.
            Played.Lifts.push_back({Actor->GetName(), Actor});
            if (Lift.Motion)
            {
                // The path starts from the described location and rotation, which is where
                // LiftLocationAt puts the lift at time zero.
                Played.LiftMotion.Lifts.push_back({Actor, Lift.Location, Lift.Rotation, *Lift.Motion});
            }
        }
        // Registered before any character's tick, so lifts move first in every frame and the
        // movement that follows carries their riders.
        Played.LiftMotion.World = &World;
        Played.LiftMotion.TickStage = ETickStage::ActorTick;
        // With no moving lift nothing is registered, and the destructor sees that from
        // bRegistered.
        if (!Played.LiftMotion.Lifts.empty())
        {
            World.RegisterTickFunction(Played.LiftMotion);
        }
        return TResult<void>::Ok();
    }

    TResult<void> Actors()
    {
        for (const FLevelActor& Placed : Level.Actors)
        {
            LoadProgress::Report();
            AActor* Actor = SpawnPlaced(World, Placed.Class.Class, Placed.Name, Placed.Location,
                                        Placed.Rotation, Placed.Extent);
            if (Actor == nullptr)
            {
                return Fail(CannotSpawn(Placed.Class));
            }
            if (const TResult<void> Applied = ApplyProperties(Actor, Placed.Properties); !Applied)
            {
                return Fail(Applied.GetError().Message);
            }
            // Simulation starts after the level's properties are applied, so the body does not
            // start with the class's defaults.
            SimulatePlaced(*Actor, Placed.Physics);
            Played.Actors.push_back({Actor->GetName(), Actor});
        }
        return TResult<void>::Ok();
    }

    TResult<void> Player()
    {
        // A level without a player is valid: Player and PlayerController stay null, and their
        // users must check.
        if (!Level.Player)
        {
            return TResult<void>::Ok();
        }
        const FLevelPlayer& Description = *Level.Player;
        auto* Pawn =
            World.SpawnActor<APawn>(Description.Class.Class, Description.Location, Description.Rotation);
        if (Pawn == nullptr)
        {
            return Fail(CannotSpawn(Description.Class));
        }
        // Applied before Possess, so whatever possession triggers sees the level's values.
        if (const TResult<void> Applied = ApplyProperties(Pawn, Description.Properties); !Applied)
        {
            return Fail(Applied.GetError().Message);
        }
        auto* Controller =
            World.SpawnActor<APlayerController>(nullptr, Description.Location, Description.Rotation);
        Controller->Possess(Pawn);
        Played.Player = Pawn;
        Played.PlayerController = Controller;
        return TResult<void>::Ok();
    }

    TResult<void> AI()
    {
        for (const FLevelAICharacter& Description : Level.AI)
        {
            LoadProgress::Report();
            auto* Pawn =
                World.SpawnActor<APawn>(Description.Class.Class, Description.Location, Description.Rotation,
                                        Description.Name.empty() ? NAME_None : FName(Description.Name));
            if (Pawn == nullptr)
            {
                return Fail(CannotSpawn(Description.Class));
            }
            if (const TResult<void> Applied = ApplyProperties(Pawn, Description.Properties); !Applied)
            {
                return Fail(Applied.GetError().Message);
            }
            auto* Controller = World.SpawnActor<AAIController>(Description.Controller.Class,
                                                               Description.Location, Description.Rotation);
            if (Controller == nullptr)
            {
                return Fail(CannotSpawn(Description.Controller));
            }
            Controller->Possess(Pawn);
            // This reference into the vector holds for the rest of the iteration, because nothing
            // else is added to Played.AI until the next character.
            FPlayedAI& Played_ = Played.AI.emplace_back();
            Played_.Name = Pawn->GetName();
            Played_.Pawn = Pawn;
            Played_.Controller = Controller;
            Played_.Tasks = Description.BehaviorTree;
            // Without tasks the pawn is possessed but gets no tree or brain, and Tree stays null.
            if (Description.BehaviorTree.empty())
            {
                continue;
            }
            UBehaviorTree* Tree = NewObject<UBehaviorTree>(GetTransientPackage());
            for (const FLevelMoveTask& Task : Description.BehaviorTree)
            {
                auto* Node = Tree->AddTask<UBTTask_MoveTo>(Task.Task.Class);
                Node->GoalLocation = Task.Goal;
                Node->AcceptableRadius = Task.AcceptanceRadius;
            }
            // Stored before the start, so that a tree that fails to start is still marked by the
            // destructor of FPlayedLevel.
            Played_.Tree = Tree;
            // The tree runs once: the tasks in order, then it ends.
            auto* Brain = NewObject<UBehaviorTreeComponent>(Controller, nullptr, "BTComponent");
            Controller->BrainComponent = Brain;
            if (!Brain->StartTree(*Tree, EBTExecutionMode::SingleRun))
            {
                return Fail(Description.Controller.Source + ": the behavior tree of '" + Played_.Name +
                            "' cannot start");
            }
        }
        return TResult<void>::Ok();
    }

    UWorld& World;
    const FLevelDescription& Level;
    FPlayedLevel& Played;
    const FApplyLevelOptions& Options;
};
} // namespace

FApplyLevelResult ApplyLevel(UWorld* World, const FLevelDescription& Level, const FApplyLevelOptions& Options)
{
    UMBRIX_CHECK(World != nullptr, "ApplyLevel needs a world");
    // The builder uses the class pointers as they stand and resolves no names itself.
    UMBRIX_CHECK(Level.bClassesResolved, "ApplyLevel needs a level whose classes are resolved");
    auto Played = std::make_unique<FPlayedLevel>();
    Played->Name = Level.Name;
    Played->World = World;
    FLevelBuilder Builder(*World, Level, *Played, Options);
    // On failure Played is destroyed on return, which unregisters the lift tick and marks the
    // trees and sound classes made so far. Actors already spawned stay in World.
    if (TResult<void> Built = Builder.Build(); !Built)
    {
        return Built.GetError();
    }
    return FApplyLevelResult(std::move(Played));
}
