#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include "Engine/Object/ClassBuilder.h"

void UExtendedBPFunctionLibrary::RegisterAIFunctions(TClassBuilder<UExtendedBPFunctionLibrary>&)
{
}
