#include "Engine/World/ActorComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(UActorComponent, "/Script/Engine", nullptr, CLASS_DefaultToInstanced)
UMBRIX_DEFER_CLASS_REGISTRATION(UActorComponent);

void FActorComponentTickFunction::ExecuteTick(float DeltaSeconds)
{
    if (Target->IsActive())
    {
        Target->TickComponent(DeltaSeconds);
    }
}

UActorComponent::UActorComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
    PrimaryComponentTick.Target = this;
    if (AActor* Owner = Cast<AActor>(Initializer.GetOuter()))
    {
        Owner->AddOwnedComponent(this);
    }
}

void UActorComponent::BeginDestroy()
{
    UnregisterComponent();
    Super::BeginDestroy();
}

AActor* UActorComponent::GetOwner() const
{
    return Cast<AActor>(GetOuter());
}

UWorld* UActorComponent::GetWorld() const
{
    return GetOuter() ? GetOuter()->GetWorld() : nullptr;
}

void UActorComponent::RegisterComponent()
{
    UWorld* World = GetWorld();
    if (bRegistered || World == nullptr || IsTemplate())
    {
        return;
    }
    bRegistered = true;
    OnRegister();
    if (bAutoActivate)
    {
        Activate();
    }
    if (PrimaryComponentTick.bCanEverTick)
    {
        World->RegisterTickFunction(PrimaryComponentTick);
    }
}

void UActorComponent::UnregisterComponent()
{
    if (!bRegistered)
    {
        return;
    }
    if (UWorld* World = GetWorld())
    {
        World->UnregisterTickFunction(PrimaryComponentTick);
    }
    OnUnregister();
    bRegistered = false;
}

void UActorComponent::TickComponent(float)
{
}

void UActorComponent::Activate()
{
    bIsActive = true;
}

void UActorComponent::Deactivate()
{
    bIsActive = false;
}

void UActorComponent::RegisterReflection(TClassBuilder<UActorComponent>& B)
{
    UMBRIX_PROPERTY(B, bAutoActivate, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bIsActive, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    B.Function<&UActorComponent::SetActive>("SetActive", FUNC_BlueprintCallable, {"bNewActive"});
    B.Function<&UActorComponent::IsActive>("IsActive", FUNC_BlueprintPure);
    B.Function<&UActorComponent::GetOwner>("GetOwner", FUNC_BlueprintPure);
}
