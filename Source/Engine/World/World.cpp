/*
 * Runs the world's frame and manages its actors, tick lists and collision scene. Tick advances the
 * clocks and goes through the stages in enum order, with physics and then latent actions slipped
 * in just before the camera stage; compacting the tick lists and collecting garbage wait until the
 * stages are done. The collision scene is created when a static box or blocking primitive first
 * needs it, and sweeps and overlap tests read that same scene. Primitives point into it through
 * CollisionBody, so teardown has them let go before the scene is freed.
 */
#include "Engine/World/World.h"

#include "Engine/World/Actor.h"
#include "Engine/World/CollisionScene.h"
#include "Engine/World/PrimitiveComponent.h"
#include "Engine/World/SceneComponent.h"

#include <algorithm>

IMPLEMENT_UCLASS(UWorld, "/Script/Engine", nullptr, CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UWorld);

UWorld::UWorld(const FObjectInitializer& Initializer) : Super(Initializer) {}

UWorld::~UWorld()
{
    // After BeginDestroy the scene is already gone and this is skipped. It covers a world
    // destructed without that call, whose primitives would otherwise point into a freed scene.
    if (Collision)
    {
        Collision->ReleasePrimitives();
    }
}

void UWorld::RegisterReflection(TClassBuilder<UWorld>& B)
{
    UMBRIX_PROPERTY(B, Actors, CPF_Transient);
    UMBRIX_PROPERTY(B, Pauser, CPF_Transient);
    UMBRIX_PROPERTY(B, AuthorityGameMode, CPF_Transient);
}

void UWorld::BeginDestroy()
{
    for (AActor* Actor : Actors)
    {
        if (Actor)
        {
            Actor->bPendingKillPending = true;
            Actor->MarkPendingKill();
        }
    }
    for (auto& Stage : TickFunctions)
    {
        for (FTickFunction* F : Stage)
        {
            if (F)
            {
                // With the flag cleared, a later UnregisterTickFunction returns without searching
                // the emptied lists.
                F->bRegistered = false;
            }
        }
        Stage.clear();
    }
    // The primitives may outlive this call by a little (they unregister as they are destroyed):
    // they forget their bodies now, and find no collision to leave later.
    if (Collision)
    {
        Collision->ReleasePrimitives();
        Collision.reset();
    }
    // From here on FindOrCreateCollision returns null instead of building a new scene for a late
    // caller.
    bCollisionClosed = true;
    Super::BeginDestroy();
}

void UWorld::Tick(float DeltaSeconds)
{
    DeltaTimeSeconds = DeltaSeconds;
    RealTimeSeconds += static_cast<double>(DeltaSeconds);
    // The pause state is read once, so a tick that pauses the game takes effect from the next
    // frame. Real time keeps running meanwhile: ten frames of 0.1 s, five of them paused, add 1.0
    // to RealTimeSeconds and 0.5 to TimeSeconds.
    const bool bPaused = IsPaused();
    if (!bPaused)
    {
        TimeSeconds += static_cast<double>(DeltaSeconds);
    }
    bTicking = true;
    for (size_t StageIndex = 0; StageIndex < TickFunctions.size(); ++StageIndex)
    {
        if (StageIndex == static_cast<size_t>(ETickStage::Camera) && !bPaused)
        {
            // The bodies move after everything that pushes or pulls them (movement, the
            // physics handle) and before the cameras take their view.
            if (Collision)
            {
                Collision->StepPhysics(DeltaSeconds);
                // Sleep events follow directly on the step that filled their list, before fallen
                // actors are destroyed and bodies leave the scene.
                NotifyBodiesFallenAsleep();
                DestroyFallenBodies();
            }
            // Running after physics, latent actions find the bodies where this frame's step left
            // them.
            LatentActionManager.ProcessLatentActions(DeltaSeconds);
        }
        // Index loop: a tick may register others (spawning), which join at the end of their
        // stage; one unregistered during the frame leaves a null slot, removed after the frame.
        auto& Stage = TickFunctions[StageIndex];
        for (size_t I = 0; I < Stage.size(); ++I)
        {
            FTickFunction* F = Stage[I];
            if (F && F->bTickEnabled && (!bPaused || F->bTickEvenWhenPaused))
            {
                F->ExecuteTick(DeltaSeconds);
            }
        }
    }
    bTicking = false;
    if (bTickListsDirty)
    {
        for (auto& Stage : TickFunctions)
        {
            // Compacting is left until no stage loop is running, as it shifts the entries.
            std::erase(Stage, nullptr);
        }
        bTickListsDirty = false;
    }
    if (Collision)
    {
        Collision->EndFrame();
    }
    ++FrameNumber;
    // Collection waits for the end of the frame, when no tick function called from here is still
    // on the stack.
    if (IsGarbagePending())
    {
        CollectGarbage();
    }
}

void UWorld::RegisterTickFunction(FTickFunction& Function)
{
    if (!Function.bRegistered)
    {
        // TickStage picks the list here and again on unregistering, so it must not change in
        // between: the search would look in the wrong list and leave this pointer behind.
        TickFunctions[static_cast<size_t>(Function.TickStage)].push_back(&Function);
        Function.bRegistered = true;
    }
}

void UWorld::UnregisterTickFunction(FTickFunction& Function)
{
    if (Function.bRegistered)
    {
        auto& Stage = TickFunctions[static_cast<size_t>(Function.TickStage)];
        if (bTicking)
        {
            // Erasing would shift later entries: if entry 2 unregistered itself while running,
            // entry 3 would slide into its slot and the loop would step past it. A null keeps the
            // positions.
            std::replace(Stage.begin(), Stage.end(), &Function, static_cast<FTickFunction*>(nullptr));
            bTickListsDirty = true;
        }
        else
        {
            std::erase(Stage, &Function);
        }
        Function.bRegistered = false;
    }
}

UWorld* GetWorldFromContextObject(const UObject* WorldContextObject)
{
    return WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
}

AActor* UWorld::SpawnActor(UClass* InClass, const FVector& Location, const FRotator& Rotation, FName InName)
{
    // A null class spawns a plain AActor. A class that is abstract, has no constructor or is not
    // an actor gives null, as does a world already pending kill.
    UClass* Actual = InClass ? InClass : AActor::StaticClass();
    if (!Actual->IsChildOf(AActor::StaticClass()) || Actual->GetClassConstructor() == nullptr ||
        Actual->HasAnyClassFlags(CLASS_Abstract) || IsPendingKill())
    {
        return nullptr;
    }
    AActor* Actor = static_cast<AActor*>(StaticConstructObject(Actual, this, InName));
    // The actor is listed before it is placed and initialised, so code run by those steps can
    // already find it in Actors.
    Actors.push_back(Actor);
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        // Placed before PostSpawnInitialize, so initialisation sees the final transform. An actor
        // without a root component ignores the location and rotation.
        Root->SetWorldLocationAndRotation(Location, Rotation);
    }
    Actor->PostSpawnInitialize();
    return Actor;
}

void UWorld::RemoveActor(AActor* Actor)
{
    std::erase(Actors, Actor);
}

bool UWorld::AddStaticBox(const FVector& Center, const FVector& Extent, const FRotator& Rotation)
{
    return AddStaticBox(FOrientedBox{Center, Extent, Rotation});
}

void UWorld::NotifyBodiesFallenAsleep()
{
    // By index into the scene's list: only a step changes it, and an event runs no step.
    const std::vector<UPrimitiveComponent*>& Asleep = Collision->GetBodiesFallenAsleep();
    for (size_t I = 0; I < Asleep.size(); ++I)
    {
        // Tested at each turn rather than up front, because an earlier event may have marked a
        // primitive further down the list.
        if (!Asleep[I]->IsPendingKill())
        {
            Asleep[I]->NotifySleep();
        }
    }
}

void UWorld::DestroyFallenBodies()
{
    // Copied out first: destroying an actor takes its body out of the scene's lists.
    FallenActors.clear();
    for (UPrimitiveComponent* Primitive : Collision->FindFallenBodies(KillZ))
    {
        if (AActor* Owner = Primitive->GetOwner(); Owner != nullptr)
        {
            FallenActors.push_back(Owner);
        }
    }
    for (AActor* Actor : FallenActors)
    {
        // An actor with two fallen primitives is listed twice, and destroying one actor may take
        // another with it; those already on their way out are skipped.
        if (!Actor->bPendingKillPending)
        {
            Actor->Destroy();
        }
    }
}

// Callers must check for null, which is the answer once the world has been torn down. GravityZ is
// handed over at creation, before the scene's first step.
FCollisionScene* UWorld::FindOrCreateCollision()
{
    if (Collision == nullptr && !bCollisionClosed)
    {
        Collision = std::make_unique<FCollisionScene>();
        Collision->SetGravityZ(GravityZ);
    }
    return Collision.get();
}

bool UWorld::AddStaticBox(const FOrientedBox& Box)
{
    FCollisionScene* Scene = FindOrCreateCollision();
    if (Scene == nullptr || !Scene->AddStaticBox(Box))
    {
        return false;
    }
    // Reached only when the scene accepted the box, so a refused one is not recorded.
    StaticBoxes.push_back(Box);
    return true;
}

void UWorld::UpdateBlockingPrimitive(UPrimitiveComponent& Primitive)
{
    FCollisionShape Shape;
    FCollisionScene* Scene = nullptr;
    // The order matters: the scene is looked up last, so a primitive without a valid shape does
    // not cause one to be created. Any failure also removes an existing body, so a shape that
    // became invalid stops blocking.
    if (!Primitive.GetCollisionShape(Shape) || !Shape.IsValid() ||
        (Scene = FindOrCreateCollision()) == nullptr)
    {
        RemoveBlockingPrimitive(Primitive);
        return;
    }
    // The current pointer, null the first time, goes in and the returned one replaces it.
    Primitive.CollisionBody = Scene->SetBody(Primitive.CollisionBody, Primitive, Primitive.GetOwner(), Shape,
                                             Primitive.GetComponentTransform());
}

void UWorld::MoveBlockingPrimitive(UPrimitiveComponent& Primitive)
{
    if (Collision && Primitive.CollisionBody)
    {
        Collision->MoveBody(*Primitive.CollisionBody, Primitive.GetComponentTransform());
    }
}

void UWorld::RemoveBlockingPrimitive(UPrimitiveComponent& Primitive)
{
    if (Collision && Primitive.CollisionBody)
    {
        Collision->DestroyBody(Primitive.CollisionBody);
    }
    // Cleared even when the scene is already gone, so no stale pointer remains.
    Primitive.CollisionBody = nullptr;
}

int32 UWorld::GetNumBlockingPrimitives() const
{
    return Collision ? Collision->GetNumBodies() : 0;
}

namespace
{
bool IsFiniteQuery(const FVector& Start, const FVector& End, const FQuat& Rotation)
{
    return !Start.ContainsNaN() && !End.ContainsNaN() && FMath::IsFinite(Rotation.X) &&
           FMath::IsFinite(Rotation.Y) && FMath::IsFinite(Rotation.Z) && FMath::IsFinite(Rotation.W);
}
} // namespace

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End,
                                  const FQuat& Rotation, ECollisionChannel, const FCollisionShape& Shape,
                                  const FCollisionQueryParams& Params) const
{
    // Reset before the early return, so a reused OutHit does not carry an older result.
    OutHit = FHitResult(Start, End);
    if (Collision == nullptr || !Shape.IsValid() || !IsFiniteQuery(Start, End, Rotation))
    {
        return false;
    }
    UPrimitiveComponent* HitPrimitive = nullptr;
    const bool bHit =
        (End - Start).IsNearlyZero(1.e-6f)
            ? Collision->FindPenetration(OutHit, HitPrimitive, Start, Rotation, Shape, Params.IgnoredActor)
            : Collision->Sweep(OutHit, HitPrimitive, Start, End, Rotation, Shape, Params.IgnoredActor);
    if (bHit)
    {
        OutHit.Component = HitPrimitive;
        // A hit without a primitive still counts, with component and actor left null.
        OutHit.Actor = HitPrimitive ? HitPrimitive->GetOwner() : nullptr;
    }
    return bHit;
}

bool UWorld::OverlapBlockingTestByChannel(const FVector& Location, const FQuat& Rotation,
                                          ECollisionChannel Channel, const FCollisionShape& Shape,
                                          const FCollisionQueryParams& Params) const
{
    FHitResult Hit;
    // Equal start and end select the penetration test; the hit details are dropped.
    return SweepSingleByChannel(Hit, Location, Location, Rotation, Channel, Shape, Params);
}
