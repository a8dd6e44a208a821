#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include "Engine/Object/ClassBuilder.h"

void UExtendedBPFunctionLibrary::RegisterSettingsFunctions(TClassBuilder<UExtendedBPFunctionLibrary>&)
{
}
