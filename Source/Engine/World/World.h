#pragma once

// UWorld: a level being played. It owns its actors, runs the frame at the time step it is given,
// in fixed stages (see FTickFunction), updating its latent actions before the cameras, and keeps the game
// clock, which stops while the game is paused (real time goes on).
//
// Its collision is a set of axis-aligned boxes: the static boxes of the level (floors, walls,
// ledges) and the registered primitive components with a shape (Collision.h). Sweeps find the
// first of them a moving shape runs into.

#include "Engine/Core/Box.h"
#include "Engine/World/Collision.h"
#include "Engine/World/HitResult.h"
#include "Engine/World/LatentActionManager.h"
#include "Engine/World/TickFunction.h"

#include <array>
#include <vector>

class AActor;
class UPrimitiveComponent;

class UWorld : public UObject
{
    DECLARE_UCLASS(UWorld, UObject)

public:
    explicit UWorld(const FObjectInitializer& Initializer);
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

    // Adds blocking level geometry: a box of half size Extent around Center (engine units).
    void AddStaticBox(const FVector& Center, const FVector& Extent);
    const TArray<FBox>& GetStaticBoxes() const { return StaticBoxes; }

    // Gravity along Z (cm/s², negative: down).
    float GetGravityZ() const { return GravityZ; }

    // Sweeps Shape from Start to End and reports the first blocking shape it runs into (shapes of
    // Params.IgnoredActor excepted). A shape the sweep starts inside blocks only a move into it
    // (or a zero move); it is reported with bStartPenetrating. The shape keeps its orientation:
    // Rotation is accepted for the engine's signature and ignored (everything is axis-aligned).
    bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                              const FQuat& Rotation, ECollisionChannel Channel, const FCollisionShape& Shape,
                              const FCollisionQueryParams& Params = FCollisionQueryParams()) const;
    // Whether Shape at Location overlaps a blocking shape.
    bool OverlapBlockingTestByChannel(const FVector& Location, const FQuat& Rotation,
                                      ECollisionChannel Channel, const FCollisionShape& Shape,
                                      const FCollisionQueryParams& Params = FCollisionQueryParams()) const;

    // The primitive components that block (kept by the primitives themselves as they register,
    // move, resize and unregister).
    void UpdateBlockingPrimitive(UPrimitiveComponent& Primitive);
    void RemoveBlockingPrimitive(UPrimitiveComponent& Primitive);
    int32 GetNumBlockingPrimitives() const { return static_cast<int32>(BlockingPrimitives.size()); }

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
    TArray<FBox> StaticBoxes;
    // Parallel arrays: each blocking primitive and the world box it collides as; a primitive's
    // CollisionIndex is its index here.
    TArray<UPrimitiveComponent*> BlockingPrimitives;
    TArray<FBox> BlockingBounds;
};

// The world an object belongs to (through its outers), or null for none.
UWorld* GetWorldFromContextObject(const UObject* WorldContextObject);
