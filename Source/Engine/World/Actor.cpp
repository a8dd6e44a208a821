/*
 * Carries an actor through its life in a world and moves it through its root component.
 * PostSpawnInitialize registers the tick function and the components and then begins play; Destroy
 * ends play, takes the actor out of the world and marks it as pending kill. The actor stores no
 * transform of its own, so without a root the getters give fixed defaults and the setters return
 * false.
 */
#include "Engine/World/Actor.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/SceneComponent.h"
#include "Engine/World/World.h"

#include <algorithm>

IMPLEMENT_UCLASS(AActor, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(AActor);

void FActorTickFunction::ExecuteTick(float DeltaSeconds)
{
    Target->Tick(DeltaSeconds);
}

AActor::AActor(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // ExecuteTick follows this pointer without a check, so it is set before anything can register
    // the tick function.
    PrimaryActorTick.Target = this;
}

void AActor::Tick(float) {}

void AActor::BeginPlay()
{
    bActorHasBegunPlay = true;
}

void AActor::EndPlay()
{
    if (UWorld* World = GetWorld())
    {
        // The tick function is a member of the actor, so the world must let go of it before the
        // actor is gone. There is no bCanEverTick test here, so this also runs for an actor that
        // never registered one.
        World->UnregisterTickFunction(PrimaryActorTick);
    }
    // Unlike RegisterAllComponents this iterates directly, so UnregisterComponent must not add or
    // remove entries of OwnedComponents.
    for (UActorComponent* Component : OwnedComponents)
    {
        if (Component)
        {
            Component->UnregisterComponent();
        }
    }
    bActorHasBegunPlay = false;
}

void AActor::PostSpawnInitialize()
{
    UWorld* World = GetWorld();
    // The actor's own tick comes before its components' in the same stage.
    if (World && PrimaryActorTick.bCanEverTick)
    {
        World->RegisterTickFunction(PrimaryActorTick);
    }
    RegisterAllComponents();
    // Comes last, so BeginPlay code finds the components already registered.
    BeginPlay();
}

bool AActor::Destroy()
{
    if (IsTemplate())
    {
        return false;
    }
    // A repeated call reports success without ending play a second time.
    if (bPendingKillPending || IsPendingKill())
    {
        return true;
    }
    // Set before EndPlay, so a Destroy called from inside EndPlay returns at the check above
    // instead of recursing.
    bPendingKillPending = true;
    EndPlay();
    if (UWorld* World = GetWorld())
    {
        // EndPlay has already run, so its code still had the actor in the world. The pending-kill
        // mark follows after the removal.
        World->RemoveActor(this);
        World->GetLatentActionManager().RemoveActionsForObject(this);
    }
    MarkPendingKill();
    return true;
}

bool AActor::K2_SetActorLocation(FVector NewLocation)
{
    // A location that fails the check leaves the actor where it is, since the second call is then
    // skipped.
    return USceneComponent::AcceptsScriptLocation(this, "K2_SetActorLocation", NewLocation) &&
           SetActorLocation(NewLocation);
}

FVector AActor::GetActorLocation() const
{
    return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector();
}

FRotator AActor::GetActorRotation() const
{
    return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator();
}

FQuat AActor::GetActorQuat() const
{
    return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity();
}

bool AActor::SetActorLocation(const FVector& NewLocation)
{
    if (RootComponent == nullptr)
    {
        return false;
    }
    RootComponent->SetWorldLocation(NewLocation);
    // True means there was a root to move, not that the location changed.
    return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation)
{
    if (RootComponent == nullptr)
    {
        return false;
    }
    RootComponent->SetWorldRotation(NewRotation);
    return true;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
    if (RootComponent == nullptr)
    {
        return false;
    }
    // One call hands the root both values, so it is never asked to take the new location with the
    // old rotation.
    RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation);
    return true;
}

FVector AActor::GetActorForwardVector() const
{
    // Without a root this is the unit X axis rather than a zero vector, so callers still get a
    // usable direction.
    return RootComponent ? RootComponent->GetForwardVector() : FVector(1.f, 0.f, 0.f);
}

void AActor::SetRootComponent(USceneComponent* NewRoot)
{
    // Null is allowed and clears the root. Only the pointer is changed: the component is neither
    // registered nor added to OwnedComponents here.
    UMBRIX_CHECK(NewRoot == nullptr || NewRoot->GetOwner() == this,
                 "the root component must belong to the actor");
    RootComponent = NewRoot;
}

UActorComponent* AActor::GetComponentByClass(UClass* ComponentClass) const
{
    if (ComponentClass == nullptr)
    {
        return nullptr;
    }
    // Array order decides between several matches: the first one wins.
    for (UActorComponent* Component : OwnedComponents)
    {
        if (Component && Component->IsA(ComponentClass))
        {
            return Component;
        }
    }
    return nullptr;
}

UActorComponent* AActor::K2_GetComponentByClass(FString ComponentClass) const
{
    // If no class is found under that name, the null passes through and the result is null.
    return GetComponentByClass(Registry::FindClass(ComponentClass));
}

void AActor::RegisterAllComponents()
{
    // The root first, so attached children are placed relative to a placed parent.
    if (RootComponent)
    {
        // If the root is also listed in OwnedComponents, the loop below reaches it again, so
        // RegisterComponent has to cope with a second call.
        RootComponent->RegisterComponent();
    }
    // Index loop: registering may create components.
    for (size_t I = 0; I < OwnedComponents.size(); ++I)
    {
        if (UActorComponent* Component = OwnedComponents[I])
        {
            Component->RegisterComponent();
        }
    }
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
    // Adding the same component twice keeps one entry.
    if (std::find(OwnedComponents.begin(), OwnedComponents.end(), Component) == OwnedComponents.end())
    {
        OwnedComponents.push_back(Component);
    }
}

void AActor::GetEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
    OutLocation = GetActorLocation();
    OutRotation = GetActorRotation();
}

void AActor::ComputeViewTargetCamera(float, FMinimalViewInfo& OutResult)
{
    // Sets only location and rotation; the other fields keep what the caller put in them.
    GetEyesViewPoint(OutResult.Location, OutResult.Rotation);
}

void AActor::RegisterReflection(TClassBuilder<AActor>& B)
{
    UMBRIX_PROPERTY(B, bFindCameraComponentWhenViewTarget, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, RootComponent, CPF_ExportObject | CPF_InstancedReference);
    UMBRIX_PROPERTY(B, OwnedComponents, CPF_Transient | CPF_ExportObject | CPF_InstancedReference);
    B.Function<&AActor::K2_GetActorLocation>("K2_GetActorLocation", FUNC_BlueprintPure);
    B.Function<&AActor::K2_GetActorRotation>("K2_GetActorRotation", FUNC_BlueprintPure);
    B.Function<&AActor::K2_SetActorLocation>("K2_SetActorLocation", FUNC_BlueprintCallable, {"NewLocation"});
    B.Function<&AActor::K2_SetActorRotation>("K2_SetActorRotation", FUNC_BlueprintCallable, {"NewRotation"});
    B.Function<&AActor::K2_GetRootComponent>("K2_GetRootComponent", FUNC_BlueprintPure);
    B.Function<&AActor::K2_DestroyActor>("K2_DestroyActor", FUNC_BlueprintCallable);
    // Registered without the K2_ prefix, so this name leads to the version taking a class name,
    // not to the C++ method that takes a UClass.
    B.Function<&AActor::K2_GetComponentByClass>("GetComponentByClass", FUNC_BlueprintCallable,
                                                {"ComponentClass"});
    B.Function<&AActor::GetActorForwardVector>("GetActorForwardVector", FUNC_BlueprintPure);
}
