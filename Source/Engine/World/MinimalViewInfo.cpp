/*
 * Describes the camera view struct to the reflection system, with its five fields editable and
 * visible to scripts, and hands that registration over through a file-scope constant, so it is
 * queued during static initialisation.
 */
#include "Engine/World/MinimalViewInfo.h"

IMPLEMENT_USTRUCT(FMinimalViewInfo, "/Script/Engine")

void FMinimalViewInfo::RegisterReflection(TStructBuilder<FMinimalViewInfo>& B)
{
    UMBRIX_PROPERTY(B, Location, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Rotation, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, FOV, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, AspectRatio, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bConstrainAspectRatio, CPF_Edit | CPF_BlueprintVisible);
}

namespace
{
const bool GDeferredMinimalViewInfo =
    (Registry::DeferStructRegistration("FMinimalViewInfo", [] { FMinimalViewInfo::StaticStruct(); }), true);
}
