#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UExtendedBPFunctionLibrary, "/Script/UmbrixGame", nullptr, CLASS_None)

UExtendedBPFunctionLibrary::UExtendedBPFunctionLibrary(const FObjectInitializer& Initializer)
    : Super(Initializer)
{
}

void UExtendedBPFunctionLibrary::RegisterReflection(TClassBuilder<UExtendedBPFunctionLibrary>& B)
{
    // InputData is declared with the library, before any function that takes or returns it.
    B.Struct(FInputData::StaticStruct());
    RegisterSettingsFunctions(B);
    RegisterInputFunctions(B);
    RegisterTimeFunctions(B);
    RegisterFlowFunctions(B);
    RegisterAIFunctions(B);
}
