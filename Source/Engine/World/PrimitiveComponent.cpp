/*
 * Keeps the world's collision entry in step with a primitive and forwards physics calls to that
 * entry. Registration, the collision switch and the simulate switch all meet in UpdateCollision,
 * which has the world either refresh the body or remove it, while a transform change takes the
 * shorter path through MoveBlockingPrimitive. The velocity, mass and force methods share one
 * lookup and act only while CollisionBody is set and the world has a collision scene.
 */
#include "Engine/World/PrimitiveComponent.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/CollisionScene.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(UPrimitiveComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UPrimitiveComponent);

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

// The base leaves OutShape untouched. Until a subclass overrides this, UpdateCollision ends in
// removal and the primitive gets no body.
bool UPrimitiveComponent::GetCollisionShape(FCollisionShape&) const
{
    return false;
}

void UPrimitiveComponent::SetSimulatePhysics(bool bSimulate)
{
    if (bSimulatePhysics == bSimulate)
    {
        return;
    }
    bSimulatePhysics = bSimulate;
    UpdateCollision();
}

namespace
{
const FName NAME_OnComponentSleep("OnComponentSleep");

FCollisionScene* SceneOf(const UPrimitiveComponent& Primitive)
{
    // The body is tested before the world is looked up. A non-null scene therefore also tells the
    // callers that CollisionBody can be dereferenced.
    const UWorld* World = Primitive.CollisionBody ? Primitive.GetWorld() : nullptr;
    return World ? World->GetCollisionScene() : nullptr;
}
} // namespace

FVector UPrimitiveComponent::GetPhysicsLinearVelocity() const
{
    const FCollisionScene* Scene = SceneOf(*this);
    return Scene ? Scene->GetLinearVelocity(*CollisionBody) : FVector();
}

void UPrimitiveComponent::SetPhysicsLinearVelocity(FVector NewVelocity)
{
    if (FCollisionScene* Scene = SceneOf(*this))
    {
        Scene->SetLinearVelocity(*CollisionBody, NewVelocity);
    }
}

FVector UPrimitiveComponent::GetPhysicsAngularVelocityInRadians() const
{
    const FCollisionScene* Scene = SceneOf(*this);
    return Scene ? Scene->GetAngularVelocity(*CollisionBody) : FVector();
}

void UPrimitiveComponent::SetPhysicsAngularVelocityInRadians(FVector NewAngularVelocity)
{
    if (FCollisionScene* Scene = SceneOf(*this))
    {
        Scene->SetAngularVelocity(*CollisionBody, NewAngularVelocity);
    }
}

float UPrimitiveComponent::GetMass() const
{
    const FCollisionScene* Scene = SceneOf(*this);
    return Scene ? Scene->GetMass(*CollisionBody) : 0.f;
}

void UPrimitiveComponent::AddForce(FVector Force)
{
    if (FCollisionScene* Scene = SceneOf(*this))
    {
        Scene->AddForce(*CollisionBody, Force);
    }
}

void UPrimitiveComponent::AddTorqueInRadians(FVector Torque)
{
    if (FCollisionScene* Scene = SceneOf(*this))
    {
        Scene->AddTorque(*CollisionBody, Torque);
    }
}

bool UPrimitiveComponent::RigidBodyIsAwake() const
{
    const FCollisionScene* Scene = SceneOf(*this);
    return Scene && Scene->IsAwake(*CollisionBody);
}

void UPrimitiveComponent::NotifySleep()
{
    UFunction* Event = FindFunction(NAME_OnComponentSleep);
    // Without a script body for the event, no parameter block is built and nothing is called.
    if (Event != nullptr && Event->HasBody())
    {
        FParamBlock Parms(Event);
        ProcessEvent(Event, Parms.GetData());
    }
}

void UPrimitiveComponent::SetCollisionEnabled(bool bEnabled)
{
    // Before registration this just stores the flag, because UpdateCollision returns early;
    // OnRegister applies it later.
    bCollisionEnabled = bEnabled;
    UpdateCollision();
}

void UPrimitiveComponent::OnRegister()
{
    // The base call comes first because it computes the world transform at which UpdateCollision
    // then places the body.
    Super::OnRegister();
    UpdateCollision();
}

void UPrimitiveComponent::OnUnregister()
{
    if (UWorld* World = GetWorld())
    {
        // UpdateCollision would not serve here: it could refresh the body while the component
        // still counts as registered, and would do nothing once it does not.
        World->RemoveBlockingPrimitive(*this);
    }
    Super::OnUnregister();
}

void UPrimitiveComponent::OnUpdateTransform()
{
    Super::OnUpdateTransform();
    // A move never creates a body. The transform update inside a first registration arrives before
    // there is one and is skipped here.
    if (CollisionBody != nullptr)
    {
        if (UWorld* World = GetWorld())
        {
            World->MoveBlockingPrimitive(*this);
        }
    }
}

void UPrimitiveComponent::UpdateCollision()
{
    UWorld* World = GetWorld();
    if (World == nullptr || !IsRegistered())
    {
        return;
    }
    FCollisionShape Shape;
    // The shape serves as a yes or no answer here; UpdateBlockingPrimitive asks for it again.
    if (bCollisionEnabled && GetCollisionShape(Shape))
    {
        World->UpdateBlockingPrimitive(*this);
    }
    else
    {
        World->RemoveBlockingPrimitive(*this);
    }
}

void UPrimitiveComponent::RegisterReflection(TClassBuilder<UPrimitiveComponent>& B)
{
    UMBRIX_PROPERTY(B, BoundsScale, CPF_Edit | CPF_BlueprintVisible);
    // Read-only to scripts, since a plain write would skip UpdateCollision; they go through
    // SetSimulatePhysics.
    UMBRIX_PROPERTY(B, bSimulatePhysics, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    B.Function<&UPrimitiveComponent::SetSimulatePhysics>("SetSimulatePhysics", FUNC_BlueprintCallable,
                                                         {"bSimulate"});
    B.Function<&UPrimitiveComponent::IsSimulatingPhysics>("IsSimulatingPhysics", FUNC_BlueprintPure);
    UMBRIX_PROPERTY(B, MassInKg, CPF_Edit | CPF_BlueprintVisible);
    B.Function<&UPrimitiveComponent::GetPhysicsLinearVelocity>("GetPhysicsLinearVelocity",
                                                               FUNC_BlueprintPure);
    B.Function<&UPrimitiveComponent::SetPhysicsLinearVelocity>("SetPhysicsLinearVelocity",
                                                               FUNC_BlueprintCallable, {"NewVelocity"});
    B.Function<&UPrimitiveComponent::GetMass>("GetMass", FUNC_BlueprintPure);
    B.Function<&UPrimitiveComponent::AddForce>("AddForce", FUNC_BlueprintCallable, {"Force"});
    B.Function<&UPrimitiveComponent::RigidBodyIsAwake>("RigidBodyIsAwake", FUNC_BlueprintPure);
    B.Event<void()>("OnComponentSleep", FUNC_Public);
}
