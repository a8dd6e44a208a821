#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include "Engine/Object/ClassBuilder.h"

void UExtendedBPFunctionLibrary::RegisterFlowFunctions(TClassBuilder<UExtendedBPFunctionLibrary>&)
{
}
