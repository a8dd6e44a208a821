/*
 * Registers an abstract reflected class that adds no properties or functions; its constructor just
 * hands the initializer to the base.
 */
#include "Engine/GameFramework/BlueprintFunctionLibrary.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UBlueprintFunctionLibrary, "/Script/Engine", nullptr, CLASS_Abstract)
UMBRIX_DEFER_CLASS_REGISTRATION(UBlueprintFunctionLibrary);

UBlueprintFunctionLibrary::UBlueprintFunctionLibrary(const FObjectInitializer& Initializer)
    : Super(Initializer)
{
}

void UBlueprintFunctionLibrary::RegisterReflection(TClassBuilder<UBlueprintFunctionLibrary>&) {}
