/*
 * Describes FVector and FRotator to the reflection system. Each Get passes ConstructNativeStruct
 * its own static pointer and a lambda that adds the three components as properties, while the
 * initializer at the end queues both Get functions under their struct names.
 */
#include "Engine/Object/CoreStructs.h"

UScriptStruct* TBaseStructure<FVector>::Get()
{
    static UScriptStruct* Struct = nullptr;
    return ObjectRegistration::ConstructNativeStruct<FVector>(
        Struct, "FVector", "/Script/Engine",
        [](TStructBuilder<FVector>& B)
        {
            using ThisClass = FVector;
            UMBRIX_PROPERTY(B, X, CPF_Edit | CPF_BlueprintVisible);
            UMBRIX_PROPERTY(B, Y, CPF_Edit | CPF_BlueprintVisible);
            UMBRIX_PROPERTY(B, Z, CPF_Edit | CPF_BlueprintVisible);
        });
}

UScriptStruct* TBaseStructure<FRotator>::Get()
{
    static UScriptStruct* Struct = nullptr;
    return ObjectRegistration::ConstructNativeStruct<FRotator>(
        Struct, "FRotator", "/Script/Engine",
        [](TStructBuilder<FRotator>& B)
        {
            using ThisClass = FRotator;
            UMBRIX_PROPERTY(B, Pitch, CPF_Edit | CPF_BlueprintVisible);
            UMBRIX_PROPERTY(B, Yaw, CPF_Edit | CPF_BlueprintVisible);
            UMBRIX_PROPERTY(B, Roll, CPF_Edit | CPF_BlueprintVisible);
        });
}

namespace
{
// Exists for its initializer: the comma operator makes both defer calls in order during static
// initialization, discards their results and leaves the constant true.
const bool GDeferredCoreStructs =
    (Registry::DeferStructRegistration("FVector", [] { TBaseStructure<FVector>::Get(); }),
     Registry::DeferStructRegistration("FRotator", [] { TBaseStructure<FRotator>::Get(); }), true);
}
