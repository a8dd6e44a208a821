#include "UmbrixGame/AI/NavArea_Jump.h"

#include "Engine/Object/ClassBuilder.h"

UMBRIX_IMPLEMENT_NAMESPACED_ENUM(ENavAreaFlag::Type, "ENavAreaFlag", "/Script/UmbrixGame",
                                 {"Default", "Jump", "Crouch"})

IMPLEMENT_UCLASS(UNavArea_Jump, "/Script/UmbrixGame", nullptr, CLASS_None)

UNavArea_Jump::UNavArea_Jump(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // On top of the base's Default flag: the class default object carries 0x3.
    AreaFlags |= static_cast<uint16>(1u << ENavAreaFlag::Jump);
}

void UNavArea_Jump::RegisterReflection(TClassBuilder<UNavArea_Jump>& B)
{
    B.Enum(StaticEnum<ENavAreaFlag::Type>());
}
