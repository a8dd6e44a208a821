#include "Engine/Input/Key.h"

IMPLEMENT_USTRUCT(FKey, "/Script/Engine")

void FKey::RegisterReflection(TStructBuilder<FKey>& B)
{
    UMBRIX_PROPERTY(B, KeyName, CPF_None);
    FKey::StaticStruct()->SetTextForm(
        [](const void* Value) { return static_cast<const FKey*>(Value)->KeyName.ToString(); },
        [](void* Value, std::string_view Text) {
            static_cast<FKey*>(Value)->KeyName = FName(Text);
            return true;
        });
}

namespace
{
const bool GDeferredKey = (Registry::DeferStructRegistration("FKey", [] { FKey::StaticStruct(); }), true);
}
