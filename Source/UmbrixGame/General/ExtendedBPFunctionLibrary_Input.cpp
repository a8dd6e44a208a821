#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include "Engine/Object/ClassBuilder.h"

void UExtendedBPFunctionLibrary::RegisterInputFunctions(TClassBuilder<UExtendedBPFunctionLibrary>&)
{
}
