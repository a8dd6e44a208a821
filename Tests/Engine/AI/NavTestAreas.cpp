/*
 * Defines the reflection glue for the navigation test areas, whose RegisterReflection bodies are
 * empty because the header's constructors set all their flags and costs.
 */
#include "NavTestAreas.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UTestJumpArea, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestJumpArea::RegisterReflection(TClassBuilder<UTestJumpArea>&) {}

IMPLEMENT_UCLASS(UTestCrouchArea, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestCrouchArea::RegisterReflection(TClassBuilder<UTestCrouchArea>&) {}

IMPLEMENT_UCLASS(UTestTollArea, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestTollArea::RegisterReflection(TClassBuilder<UTestTollArea>&) {}
// Unlike the toll area, this one leaves DefaultCost as the base constructor set it and changes
// only the entering cost.
IMPLEMENT_UCLASS(UTestGateArea, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestGateArea::RegisterReflection(TClassBuilder<UTestGateArea>&) {}

// Keep its DefaultCost at 0, since that invalid value is the class's whole point.
IMPLEMENT_UCLASS(UTestFreeArea, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestFreeArea::RegisterReflection(TClassBuilder<UTestFreeArea>&) {}

IMPLEMENT_UCLASS(UTestRoadArea, "/Script/UmbrixAITests", nullptr, CLASS_None)
void UTestRoadArea::RegisterReflection(TClassBuilder<UTestRoadArea>&) {}
