#pragma once

// UWorld: a level being played. It owns its actors, runs the frame at the time step it is given,
// in fixed stages (see FTickFunction), updating its latent actions before the cameras, and keeps the game
// clock, which stops while the game is paused (real time goes on).
//
// Its collision holds the static boxes of the level (floors, walls, ledges, ramps; each turned
// any way) and the registered primitive components with a shape (boxes and capsules, turned
// with their component). Sweeps find the first of them a moving shape runs into; a broad phase
// keeps the cost of a query independent of how many shapes are far away. The conventions of
// hits (skin distance, touching, starting inside, normals) are CollisionScene.h's.

#include "Engine/Core/OrientedBox.h"
#include "Engine/World/Collision.h"
#include "Engine/World/HitResult.h"
#include "Engine/World/LatentActionManager.h"
#include "Engine/World/TickFunction.h"

#include <array>
#include <memory>
#include <vector>

class AActor;
class FCollisionScene;
class UPrimitiveComponent;

class UWorld : public UObject
{
    DECLARE_UCLASS(UWorld, UObject)

public:
    explicit UWorld(const FObjectInitializer& Initializer);
    ~UWorld() override;
    void BeginDestroy() override;
    UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

    // One frame of DeltaSeconds (seconds): every stage in order, the latent actions before the
    // camera stage, then the garbage collector when something was destroyed.
    void Tick(float DeltaSeconds);

    // Game time in seconds since the world began, not advancing while paused.
    float GetTimeSeconds() const { return static_cast<float>(TimeSeconds); }
    // Time in seconds since the world began, paused or not.
    float GetRealTimeSeconds() const { return static_cast<float>(RealTimeSeconds); }
    // The current frame's time step.
    float GetDeltaSeconds() const { return DeltaTimeSeconds; }
    uint64 GetFrameNumber() const { return FrameNumber; }

    // The game is paused while a pauser (the requesting player's state) is set.
    bool IsPaused() const { return Pauser != nullptr; }
    AActor* GetPauser() const { return Pauser; }
    void SetPauser(AActor* InPauser) { Pauser = InPauser; }

    void RegisterTickFunction(FTickFunction& Function);
    void UnregisterTickFunction(FTickFunction& Function);

    FLatentActionManager& GetLatentActionManager() { return LatentActionManager; }

    // The game mode of this world (an AGameMode), set when the level starts.
    AActor* GetAuthGameMode() const { return AuthorityGameMode; }
    void SetAuthGameMode(AActor* GameMode) { AuthorityGameMode = GameMode; }

    // Actors of this world, in spawn order (destroyed actors leave the list at once).
    const TArray<AActor*>& GetActors() const { return Actors; }

    // Constructs an actor of Class (AActor when null) in this world, places its root at Location
    // and Rotation, registers its tick and components and begins its play. Null when Class is
    // not an actor class that can be instantiated.
    AActor* SpawnActor(UClass* InClass, const FVector& Location = {}, const FRotator& Rotation = {},
                       FName InName = NAME_None);
    // The same, for a class that must be T or a subclass of it (T itself when Class is null).
    template <class T>
    T* SpawnActor(UClass* InClass = nullptr, const FVector& Location = {}, const FRotator& Rotation = {},
                  FName InName = NAME_None)
    {
        UClass* Actual = InClass ? InClass : T::StaticClass();
        if (!Actual->IsChildOf(T::StaticClass()))
        {
            return nullptr;
        }
        return static_cast<T*>(SpawnActor(Actual, Location, Rotation, InName));
    }
    // Called by AActor::Destroy.
    void RemoveActor(AActor* Actor);

    // Adds blocking level geometry: a box of half size Extent around Center (engine units),
    // turned by Rotation about its centre. A box that is not finite, or thinner than
    // Collision::MinHalfSize on an axis, is refused (false) and the world stays as it was:
    // callers that read boxes from content check them first and report where they came from.
    bool AddStaticBox(const FVector& Center, const FVector& Extent, const FRotator& Rotation = FRotator());
    bool AddStaticBox(const FOrientedBox& Box);
    // In the order they were added.
    const TArray<FOrientedBox>& GetStaticBoxes() const { return StaticBoxes; }

    // Gravity along Z (cm/s², negative: down).
    float GetGravityZ() const { return GravityZ; }

    // Kill height (cm): an actor whose body simulates physics and falls below it is destroyed
    // after the frame's physics step (it would fall for ever).
    float GetKillZ() const { return KillZ; }
    void SetKillZ(float InKillZ) { KillZ = InKillZ; }
    static constexpr float DefaultKillZ = -100000.f;

    // Sweeps Shape, turned by Rotation, from Start to End and reports the first blocking shape it
    // runs into (shapes of Params.IgnoredActor excepted). A shape the sweep starts inside blocks
    // only a move into it; it is reported with bStartPenetrating. A zero move reports the
    // deepest shape it starts inside. A shape that is not valid or a sweep that is not finite
    // hits nothing.
    bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                              const FQuat& Rotation, ECollisionChannel Channel, const FCollisionShape& Shape,
                              const FCollisionQueryParams& Params = FCollisionQueryParams()) const;
    // Whether Shape at Location overlaps a blocking shape deeper than touching.
    bool OverlapBlockingTestByChannel(const FVector& Location, const FQuat& Rotation,
                                      ECollisionChannel Channel, const FCollisionShape& Shape,
                                      const FCollisionQueryParams& Params = FCollisionQueryParams()) const;

    // The primitive components that block (kept by the primitives themselves as they register,
    // resize and unregister, and moved where their transform is written).
    void UpdateBlockingPrimitive(UPrimitiveComponent& Primitive);
    void MoveBlockingPrimitive(UPrimitiveComponent& Primitive);
    void RemoveBlockingPrimitive(UPrimitiveComponent& Primitive);
    int32 GetNumBlockingPrimitives() const;
    // The world's collision and physics (null until the first shape arrives); for the
    // primitives of Engine/World, which alone see its header.
    FCollisionScene* GetCollisionScene() const { return Collision.get(); }

protected:
    TArray<AActor*> Actors;

private:
    double TimeSeconds = 0.0;
    double RealTimeSeconds = 0.0;
    float DeltaTimeSeconds = 0.f;
    uint64 FrameNumber = 0;
    AActor* Pauser = nullptr;
    AActor* AuthorityGameMode = nullptr;
    std::array<std::vector<FTickFunction*>, static_cast<size_t>(ETickStage::Count)> TickFunctions;
    bool bTicking = false;
    bool bTickListsDirty = false;
    FLatentActionManager LatentActionManager;
    float GravityZ = -980.f;
    float KillZ = DefaultKillZ;
    TArray<FOrientedBox> StaticBoxes;
    // Made by the first shape to collide with (so a world with none, like the class default
    // object or a script's empty world, builds no Bullet objects); null until then,
    // and for good once the world is being destroyed (bCollisionClosed).
    std::unique_ptr<FCollisionScene> Collision;
    bool bCollisionClosed = false;
    // The scene, made if there is none yet; null once the world is being destroyed.
    FCollisionScene* FindOrCreateCollision();
    // Destroys the actors whose bodies fell below KillZ.
    // Raises OnComponentSleep on each primitive whose body fell asleep in the step.
    void NotifyBodiesFallenAsleep();
    void DestroyFallenBodies();
    std::vector<AActor*> FallenActors;
};

// The world an object belongs to (through its outers), or null for none.
UWorld* GetWorldFromContextObject(const UObject* WorldContextObject);
