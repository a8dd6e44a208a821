#include "Engine/World/World.h"

#include "Engine/World/Actor.h"
#include "Engine/World/PrimitiveComponent.h"
#include "Engine/World/SceneComponent.h"

#include <algorithm>

IMPLEMENT_UCLASS(UWorld, "/Script/Engine", nullptr, CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UWorld);

UWorld::UWorld(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UWorld::RegisterReflection(TClassBuilder<UWorld>& B)
{
    UMBRIX_PROPERTY(B, Actors, CPF_Transient);
    UMBRIX_PROPERTY(B, Pauser, CPF_Transient);
    UMBRIX_PROPERTY(B, AuthorityGameMode, CPF_Transient);
    UMBRIX_PROPERTY(B, BlockingPrimitives, CPF_Transient);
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
                F->bRegistered = false;
            }
        }
        Stage.clear();
    }
    Super::BeginDestroy();
}

void UWorld::Tick(float DeltaSeconds)
{
    DeltaTimeSeconds = DeltaSeconds;
    RealTimeSeconds += static_cast<double>(DeltaSeconds);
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
            std::erase(Stage, nullptr);
        }
        bTickListsDirty = false;
    }
    ++FrameNumber;
    if (IsGarbagePending())
    {
        CollectGarbage();
    }
}

void UWorld::RegisterTickFunction(FTickFunction& Function)
{
    if (!Function.bRegistered)
    {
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
    UClass* Actual = InClass ? InClass : AActor::StaticClass();
    if (!Actual->IsChildOf(AActor::StaticClass()) || Actual->GetClassConstructor() == nullptr ||
        Actual->HasAnyClassFlags(CLASS_Abstract) || IsPendingKill())
    {
        return nullptr;
    }
    AActor* Actor = static_cast<AActor*>(StaticConstructObject(Actual, this, InName));
    Actors.push_back(Actor);
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        Root->SetWorldLocationAndRotation(Location, Rotation);
    }
    Actor->PostSpawnInitialize();
    return Actor;
}

void UWorld::RemoveActor(AActor* Actor)
{
    std::erase(Actors, Actor);
}

void UWorld::AddStaticBox(const FVector& Center, const FVector& Extent)
{
    const FVector Half(std::abs(Extent.X), std::abs(Extent.Y), std::abs(Extent.Z));
    StaticBoxes.push_back(FBox::FromCenterAndExtent(Center, Half));
}

void UWorld::UpdateBlockingPrimitive(UPrimitiveComponent& Primitive)
{
    if (Primitive.CollisionIndex == INDEX_NONE)
    {
        Primitive.CollisionIndex = static_cast<int32>(BlockingPrimitives.size());
        BlockingPrimitives.push_back(&Primitive);
        BlockingBounds.emplace_back();
    }
    BlockingBounds[static_cast<size_t>(Primitive.CollisionIndex)] = Primitive.GetCollisionBox();
}

void UWorld::RemoveBlockingPrimitive(UPrimitiveComponent& Primitive)
{
    const int32 Index = Primitive.CollisionIndex;
    if (Index == INDEX_NONE)
    {
        return;
    }
    // Swap with the last entry so removal is O(1); the moved primitive learns its new index.
    const size_t Last = BlockingPrimitives.size() - 1;
    if (static_cast<size_t>(Index) != Last)
    {
        BlockingPrimitives[static_cast<size_t>(Index)] = BlockingPrimitives[Last];
        BlockingBounds[static_cast<size_t>(Index)] = BlockingBounds[Last];
        if (UPrimitiveComponent* Moved = BlockingPrimitives[static_cast<size_t>(Index)])
        {
            Moved->CollisionIndex = Index;
        }
    }
    BlockingPrimitives.pop_back();
    BlockingBounds.pop_back();
    Primitive.CollisionIndex = INDEX_NONE;
}

namespace
{
FVector ComponentMin(const FVector& A, const FVector& B)
{
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::min(A.Z, B.Z)};
}
FVector ComponentMax(const FVector& A, const FVector& B)
{
    return {std::max(A.X, B.X), std::max(A.Y, B.Y), std::max(A.Z, B.Z)};
}
} // namespace

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat&,
                                  ECollisionChannel, const FCollisionShape& Shape,
                                  const FCollisionQueryParams& Params) const
{
    OutHit = FHitResult(Start, End);
    const FVector Delta = End - Start;
    const bool bMoving = !Delta.IsNearlyZero(1.e-6f);
    const FBox Swept(ComponentMin(Start, End) - Shape.Extent, ComponentMax(Start, End) + Shape.Extent);

    Collision::FBoxSweepResult Best;
    Best.Time = 2.f;
    UPrimitiveComponent* BestComponent = nullptr;
    bool bFound = false;
    auto Consider = [&](const FBox& Box, UPrimitiveComponent* Component)
    {
        if (!Swept.Intersect(Box))
        {
            return;
        }
        if (Component && Params.IgnoredActor && Component->GetOwner() == Params.IgnoredActor)
        {
            return;
        }
        Collision::FBoxSweepResult R;
        if (!Collision::SweepBoxAgainstBox(Start, End, Shape.Extent, Box, R))
        {
            return;
        }
        // Already inside and moving out: let it go.
        if (R.bStartPenetrating && bMoving && FVector::DotProduct(Delta, R.Normal) >= 0.f)
        {
            return;
        }
        if (R.Time < Best.Time)
        {
            Best = R;
            BestComponent = Component;
            bFound = true;
        }
    };
    for (const FBox& Box : StaticBoxes)
    {
        Consider(Box, nullptr);
    }
    for (size_t I = 0; I < BlockingPrimitives.size(); ++I)
    {
        // Bounds first: the owner is looked at only for the few shapes the sweep can reach.
        if (UPrimitiveComponent* Component = BlockingPrimitives[I])
        {
            Consider(BlockingBounds[I], Component);
        }
    }
    if (!bFound)
    {
        return false;
    }
    const float Length = Delta.Size();
    float Time = Best.Time;
    if (!Best.bStartPenetrating && Length > 0.f)
    {
        Time = std::max(0.f, Time - Collision::PullBackDistance / Length);
    }
    OutHit.bBlockingHit = true;
    OutHit.bStartPenetrating = Best.bStartPenetrating;
    OutHit.PenetrationDepth = Best.PenetrationDepth;
    OutHit.Time = Time;
    OutHit.Location = Start + Delta * Time;
    OutHit.Normal = Best.Normal;
    OutHit.ImpactNormal = Best.Normal;
    // The contact lies on the hit face: from the shape's centre, its half size along the normal.
    const float Reach = std::abs(FVector::DotProduct(Shape.Extent, Best.Normal));
    OutHit.ImpactPoint = OutHit.Location - Best.Normal * Reach;
    OutHit.Component = BestComponent;
    OutHit.Actor = BestComponent ? BestComponent->GetOwner() : nullptr;
    return true;
}

bool UWorld::OverlapBlockingTestByChannel(const FVector& Location, const FQuat& Rotation,
                                          ECollisionChannel Channel, const FCollisionShape& Shape,
                                          const FCollisionQueryParams& Params) const
{
    FHitResult Hit;
    return SweepSingleByChannel(Hit, Location, Location, Rotation, Channel, Shape, Params);
}
