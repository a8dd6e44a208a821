#pragma once

// UActorComponent: a part of an actor (its outer). A component takes part in the world once it is
// registered (RegisterComponent, done for every component of an actor when the actor is
// spawned): from then on it ticks, if it can, in its tick function's stage, and its OnRegister
// work (entering the collision of the world, placing a spring arm) has happened. Unregistering
// undoes both; a component unregisters itself at the latest when it is destroyed.

#include "Engine/Object/Object.h"
#include "Engine/World/TickFunction.h"

class AActor;
class UActorComponent;

// Runs a component's TickComponent.
class FActorComponentTickFunction final : public FTickFunction
{
public:
    void ExecuteTick(float DeltaSeconds) override;

    // Whether the component has a tick at all; set in the constructor.
    bool bCanEverTick = false;
    UActorComponent* Target = nullptr;
};

class UActorComponent : public UObject
{
    DECLARE_UCLASS(UActorComponent, UObject)

public:
    explicit UActorComponent(const FObjectInitializer& Initializer);
    void BeginDestroy() override;

    // The actor this component belongs to (its outer), or null.
    AActor* GetOwner() const;
    UWorld* GetWorld() const override;

    // Enters the owner's world: OnRegister, activation when bAutoActivate, and the tick.
    void RegisterComponent();
    void UnregisterComponent();
    bool IsRegistered() const { return bRegistered; }

    // Once per frame in PrimaryComponentTick's stage while registered and active.
    virtual void TickComponent(float DeltaSeconds);

    void Activate();
    void Deactivate();
    void SetActive(bool bNewActive) { bNewActive ? Activate() : Deactivate(); }
    bool IsActive() const { return bIsActive; }

    FActorComponentTickFunction PrimaryComponentTick;
    // Activated when registered.
    bool bAutoActivate = false;
    // Active components tick and, for a camera, provide the view.
    bool bIsActive = false;

protected:
    virtual void OnRegister() {}
    virtual void OnUnregister() {}

private:
    bool bRegistered = false;
};
