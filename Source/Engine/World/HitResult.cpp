#include "Engine/World/HitResult.h"

#include "Engine/World/Actor.h"
#include "Engine/World/PrimitiveComponent.h"

IMPLEMENT_USTRUCT(FHitResult, "/Script/Engine")

AActor* FHitResult::GetActor() const
{
    return Actor.Get();
}

UPrimitiveComponent* FHitResult::GetComponent() const
{
    return Component.Get();
}

void FHitResult::RegisterReflection(TStructBuilder<FHitResult>& B)
{
    UMBRIX_PROPERTY(B, bBlockingHit, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bStartPenetrating, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Time, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, PenetrationDepth, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Location, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, ImpactPoint, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Normal, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, ImpactNormal, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, TraceStart, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, TraceEnd, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Actor, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Component, CPF_BlueprintVisible);
}

namespace
{
const bool GDeferredHitResult =
    (Registry::DeferStructRegistration("FHitResult", [] { FHitResult::StaticStruct(); }), true);
}
