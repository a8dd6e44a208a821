#include "Engine/World/Collision.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Object/ClassBuilder.h"

UMBRIX_IMPLEMENT_PLAIN_ENUM(ECollisionChannel, "ECollisionChannel", "/Script/Engine",
                            {{"ECC_WorldStatic", 0},
                             {"ECC_WorldDynamic", 1},
                             {"ECC_Pawn", 2},
                             {"ECC_Visibility", 3},
                             {"ECC_Camera", 4},
                             {"ECC_PhysicsBody", 5}})
