#include "Engine/Render/ViewMatrices.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/World/MinimalViewInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// A matrix whose rows 0 to 2 map P to Scale * dot(P - Origin, Axis) + Offset, and row 3 as given.
void SetRow(FRenderMatrix& M, int Row, const FVector& Axis, float Scale, const FVector& Origin, float Offset)
{
    M.At(Row, 0) = Axis.X * Scale;
    M.At(Row, 1) = Axis.Y * Scale;
    M.At(Row, 2) = Axis.Z * Scale;
    M.At(Row, 3) = -FVector::DotProduct(Axis, Origin) * Scale + Offset;
}
} // namespace

FRenderMatrix MakeViewProjection(const FMinimalViewInfo& View, float Aspect)
{
    FVector Forward;
    FVector Right;
    FVector Up;
    View.Rotation.GetAxes(Forward, Right, Up);
    const float Fov = std::clamp(View.FOV, 1.f, 179.f);
    const float XScale = 1.f / std::tan(FMath::DegreesToRadians(Fov) * 0.5f);
    const float YScale = XScale * Aspect;
    constexpr float N = ViewNearPlane;
    constexpr float F = ViewFarPlane;
    FRenderMatrix M;
    SetRow(M, 0, Right, XScale, View.Location, 0.f);
    SetRow(M, 1, Up, YScale, View.Location, 0.f);
    // Depth: clip z = d (F + N) / (F - N) - 2 F N / (F - N), w = d, for d the distance along the axis.
    SetRow(M, 2, Forward, (F + N) / (F - N), View.Location, -2.f * F * N / (F - N));
    SetRow(M, 3, Forward, 1.f, View.Location, 0.f);
    return M;
}

FRenderMatrix MakeLightViewProjection(const FVector& ToLight, const FVector& Focus, float HalfSize,
                                      float Depth)
{
    const FVector Forward = -ToLight.GetSafeNormal();
    // Any side axis will do: the shadow map is square and nothing depends on its turn.
    const FVector Reference = std::abs(Forward.Z) > 0.9f ? FVector(1.f, 0.f, 0.f) : FVector(0.f, 0.f, 1.f);
    const FVector Right = FVector::CrossProduct(Reference, Forward).GetSafeNormal();
    const FVector Up = FVector::CrossProduct(Forward, Right);
    FRenderMatrix M;
    SetRow(M, 0, Right, 1.f / HalfSize, Focus, 0.f);
    SetRow(M, 1, Up, 1.f / HalfSize, Focus, 0.f);
    SetRow(M, 2, Forward, 1.f / Depth, Focus, 0.f);
    M.At(3, 0) = 0.f;
    M.At(3, 1) = 0.f;
    M.At(3, 2) = 0.f;
    M.At(3, 3) = 1.f;
    return M;
}

bool ProjectToPixel(const FRenderMatrix& ViewProjection, const FVector& World, int32 Width, int32 Height,
                    float& OutX, float& OutY)
{
    float Clip[4];
    for (int Row = 0; Row < 4; ++Row)
    {
        Clip[Row] = ViewProjection.At(Row, 0) * World.X + ViewProjection.At(Row, 1) * World.Y +
                    ViewProjection.At(Row, 2) * World.Z + ViewProjection.At(Row, 3);
    }
    if (Clip[3] <= 0.f)
    {
        return false;
    }
    OutX = (Clip[0] / Clip[3] * 0.5f + 0.5f) * static_cast<float>(Width);
    OutY = (0.5f - Clip[1] / Clip[3] * 0.5f) * static_cast<float>(Height);
    return true;
}
