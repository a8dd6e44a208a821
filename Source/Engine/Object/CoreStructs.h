#pragma once

// Registered records of the engine core: Vector (X, Y, Z) and Rotator (Pitch, Yaw, Roll), in
// "/Script/Engine".

#include "Engine/Core/Rotator.h"
#include "Engine/Object/ClassBuilder.h"

template <>
struct TBaseStructure<FVector>
{
    static UScriptStruct* Get();
};
template <>
struct TBaseStructure<FRotator>
{
    static UScriptStruct* Get();
};
