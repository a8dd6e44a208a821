#pragma once

// AActor: an object placed in a world, with components. Its place is its root component's; its
// components are the UActorComponents created inside it (default subobjects or later).
//
// Life in a world: UWorld::SpawnActor constructs it, places it, registers its tick and its
// components, then calls BeginPlay. Destroy ends play (ticks and components unregister), takes it
// out of the world's actor list and marks it for the garbage collector, which deletes it after
// the frame. bPendingKillPending is set from the start of Destroy on.

#include "Engine/Object/Object.h"
#include "Engine/World/MinimalViewInfo.h"
#include "Engine/World/TickFunction.h"

class AActor;
class UActorComponent;
class USceneComponent;

// Runs an actor's Tick.
class FActorTickFunction final : public FTickFunction
{
public:
    void ExecuteTick(float DeltaSeconds) override;

    // Whether the actor has a tick at all; set in the constructor.
    bool bCanEverTick = false;
    AActor* Target = nullptr;
};

class AActor : public UObject
{
    DECLARE_UCLASS(AActor, UObject)

public:
    explicit AActor(const FObjectInitializer& Initializer);

    // Once per frame in ETickStage::ActorTick, while the actor plays and can tick.
    virtual void Tick(float DeltaSeconds);
    // Called once, after the actor was spawned and its components registered.
    virtual void BeginPlay();
    // Called once, when play ends for this actor (Destroy, or its world goes away).
    virtual void EndPlay();
    bool HasActorBegunPlay() const { return bActorHasBegunPlay; }

    // Ends play and marks the actor for destruction; true when it is (or already was) being
    // destroyed. A class default object is never destroyed (false): its class hands it out for
    // as long as the class exists.
    bool Destroy();
    void K2_DestroyActor() { Destroy(); }

    FVector GetActorLocation() const;
    FRotator GetActorRotation() const;
    FQuat GetActorQuat() const;
    // Moves the root component, without sweeping; false when the actor has no root.
    bool SetActorLocation(const FVector& NewLocation);
    bool SetActorRotation(const FRotator& NewRotation);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation);
    FVector GetActorForwardVector() const;
    FVector K2_GetActorLocation() const { return GetActorLocation(); }
    FRotator K2_GetActorRotation() const { return GetActorRotation(); }
    // False, and reported, for a location beyond the world's range (as level files refuse it).
    bool K2_SetActorLocation(FVector NewLocation);
    bool K2_SetActorRotation(FRotator NewRotation) { return SetActorRotation(NewRotation); }

    USceneComponent* GetRootComponent() const { return RootComponent; }
    USceneComponent* K2_GetRootComponent() const { return RootComponent; }
    void SetRootComponent(USceneComponent* NewRoot);

    // The first component of that class (or a subclass), or null.
    UActorComponent* GetComponentByClass(UClass* ComponentClass) const;
    // Script form: the class by registered name or path ("CameraComponent"); null for an unknown
    // name. (Classes are not values of the reflection system, so scripts name them.)
    UActorComponent* K2_GetComponentByClass(FString ComponentClass) const;
    template <typename T>
    T* FindComponentByClass() const
    {
        return static_cast<T*>(GetComponentByClass(T::StaticClass()));
    }
    const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
    // Registers every component that is not registered yet (the world does it at spawn).
    void RegisterAllComponents();
    // Called by a component created inside this actor.
    void AddOwnedComponent(UActorComponent* Component);

    // The point and direction this actor sees from: its location and rotation here; pawns look
    // from their eyes.
    virtual void GetEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
    // The view of this actor when it is a view target: here its eyes view point (location and
    // rotation only; the other members of OutResult are left as they are).
    virtual void ComputeViewTargetCamera(float DeltaTime, FMinimalViewInfo& OutResult);

    // Called by the world right after construction and placement.
    void PostSpawnInitialize();

    FActorTickFunction PrimaryActorTick;
    // Set when Destroy starts: the actor is on its way out.
    bool bPendingKillPending = false;
    // A view target looks through its active camera component when it has one.
    bool bFindCameraComponentWhenViewTarget = true;

protected:
    USceneComponent* RootComponent = nullptr;

private:
    TArray<UActorComponent*> OwnedComponents;
    bool bActorHasBegunPlay = false;
};
