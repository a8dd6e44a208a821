#pragma once

// UPrimitiveComponent: A scene component with a shape that can block.

#include "Engine/World/SceneComponent.h"

class UPrimitiveComponent : public USceneComponent
{
    DECLARE_UCLASS(UPrimitiveComponent, USceneComponent)

public:
    explicit UPrimitiveComponent(const FObjectInitializer& Initializer);

    // Factor by which the computed bounds are enlarged, used the next time they are computed.
    float BoundsScale = 1.f;
};
