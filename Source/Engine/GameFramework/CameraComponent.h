#pragma once

// UCameraComponent: a camera view point. Active from registration on (an inactive camera gives
// no view); its view is its world location and rotation with its lens settings.

#include "Engine/World/MinimalViewInfo.h"
#include "Engine/World/SceneComponent.h"

class UCameraComponent : public USceneComponent
{
    DECLARE_UCLASS(UCameraComponent, USceneComponent)

public:
    explicit UCameraComponent(const FObjectInitializer& Initializer);

    // Fills the whole of DesiredView from the camera's current world transform and settings;
    // with bUsePawnControlRotation the camera first turns to the owning pawn's view rotation.
    virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView);

    // Horizontal field of view (degrees).
    float FieldOfView = 90.f;
    float AspectRatio = 1.777778f;
    bool bConstrainAspectRatio = false;
    bool bUsePawnControlRotation = false;
};
