#include "Engine/World/Collision.h"

#include "Engine/Object/ClassBuilder.h"

#include <limits>

UMBRIX_IMPLEMENT_PLAIN_ENUM(ECollisionChannel, "ECollisionChannel", "/Script/Engine",
                            {{"ECC_WorldStatic", 0},
                             {"ECC_WorldDynamic", 1},
                             {"ECC_Pawn", 2},
                             {"ECC_Visibility", 3},
                             {"ECC_Camera", 4},
                             {"ECC_PhysicsBody", 5}})

namespace
{
float Axis(const FVector& V, int32 I)
{
    return I == 0 ? V.X : (I == 1 ? V.Y : V.Z);
}

FVector AxisNormal(int32 I, float Sign)
{
    return FVector(I == 0 ? Sign : 0.f, I == 1 ? Sign : 0.f, I == 2 ? Sign : 0.f);
}
} // namespace

namespace Collision
{
bool SweepBoxAgainstBox(const FVector& Start, const FVector& End, const FVector& Extent, const FBox& Target,
                        FBoxSweepResult& OutResult)
{
    // The Minkowski sum: the moving box meets Target when its centre enters Target grown by Extent.
    const FBox Grown = Target.ExpandBy(Extent);
    const FVector Delta = End - Start;
    float Enter = -std::numeric_limits<float>::infinity();
    float Exit = std::numeric_limits<float>::infinity();
    int32 EnterAxis = 0;
    float EnterSign = 0.f;
    for (int32 I = 0; I < 3; ++I)
    {
        const float S = Axis(Start, I);
        const float D = Axis(Delta, I);
        const float Lo = Axis(Grown.Min, I);
        const float Hi = Axis(Grown.Max, I);
        if (std::abs(D) < 1.e-12f)
        {
            // Moving parallel to this slab: touching its faces is no contact.
            if (S <= Lo || S >= Hi)
            {
                return false;
            }
            continue;
        }
        const float TLo = (Lo - S) / D;
        const float THi = (Hi - S) / D;
        const float Near = std::min(TLo, THi);
        const float Far = std::max(TLo, THi);
        if (Near > Enter)
        {
            Enter = Near;
            EnterAxis = I;
            EnterSign = D > 0.f ? -1.f : 1.f;
        }
        Exit = std::min(Exit, Far);
    }
    if (Enter == -std::numeric_limits<float>::infinity())
    {
        Enter = -1.f; // no move at all, and inside on every axis
        Exit = 1.f;
    }
    if (Enter >= Exit || Exit <= 0.f || Enter > 1.f)
    {
        return false;
    }
    if (Enter >= 0.f)
    {
        OutResult = {Enter, AxisNormal(EnterAxis, EnterSign), false, 0.f};
        return true;
    }
    // Started inside: the shortest way out.
    float Best = std::numeric_limits<float>::infinity();
    FVector Normal;
    for (int32 I = 0; I < 3; ++I)
    {
        const float ToLo = Axis(Start, I) - Axis(Grown.Min, I);
        const float ToHi = Axis(Grown.Max, I) - Axis(Start, I);
        if (ToLo < Best)
        {
            Best = ToLo;
            Normal = AxisNormal(I, -1.f);
        }
        if (ToHi < Best)
        {
            Best = ToHi;
            Normal = AxisNormal(I, 1.f);
        }
    }
    OutResult = {0.f, Normal, true, Best};
    return true;
}
} // namespace Collision
