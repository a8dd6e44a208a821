/*
 * Defines an actor that marks a box in the level by its location and an extent that can be edited.
 */
#include "Engine/AI/NavModifierVolume.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/SceneComponent.h"

IMPLEMENT_UCLASS(ANavModifierVolume, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(ANavModifierVolume);

ANavModifierVolume::ANavModifierVolume(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // Only a place in the level: no shape, no collision.
    SetRootComponent(Initializer.CreateDefaultSubobject<USceneComponent>(this, "Root"));
}

void ANavModifierVolume::RegisterReflection(TClassBuilder<ANavModifierVolume>& B)
{
    UMBRIX_PROPERTY(B, BoxExtent, CPF_Edit);
}

FBox ANavModifierVolume::GetBounds() const
{
    // Uses only the actor's location, so rotating or scaling the actor does not change the box.
    return FBox::FromCenterAndExtent(GetActorLocation(), BoxExtent);
}
