#pragma once

// ReadWorldScene: one frame of a world as the player sees it, read into an FRenderScene
// (Render/RenderScene.h) for the renderer. It only reads: the world, its actors and the player's
// view stay as they were, so a play draws or not with the same trace.
//
// The camera is the player controller's view of the frame: the one its camera step computed
// from its view target (ComputeViewTargetCamera; for the player character the first-person
// camera raised by the eye offsets, on the lean arm's socket, turned with the lean's roll), the
// same view the trace writes, with that view's horizontal field of view and the picture's
// aspect. What is drawn: the world's static boxes (turned ones and ramps included), every actor
// whose root is a box where it is now (lifts, crates, doors), every character as its capsule
// except the player's own body (the view target: the camera is inside it), and the debug
// layers asked for (the navmesh's polygons, the navigation areas, the paths the AI follow) as
// lines. The sun's shadow map covers the square of ShadowHalfSize around the eye.

#include "Engine/Core/Color.h"
#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/Render/RenderScene.h"

#include <optional>
#include <utility>
#include <vector>

class AActor;
class APlayerController;
class UWorld;

// The colours of what is drawn when nothing says otherwise (linear RGB).
namespace RenderColors
{
inline constexpr FLinearColor StaticBox(0.55f, 0.55f, 0.53f);
inline constexpr FLinearColor BoxActor(0.60f, 0.36f, 0.16f);
// For the lifts of a level (the runner knows which actors they are).
inline constexpr FLinearColor Lift(0.22f, 0.36f, 0.66f);
inline constexpr FLinearColor Character(0.62f, 0.14f, 0.10f);
inline constexpr FLinearColor NavMesh(0.10f, 0.75f, 0.25f);
inline constexpr FLinearColor NavMeshSpecial(1.00f, 0.45f, 0.05f);
inline constexpr FLinearColor NavArea(1.00f, 0.55f, 0.00f);
inline constexpr FLinearColor AIPath(0.95f, 0.90f, 0.10f);
} // namespace RenderColors

// The debug layers (flags).
enum ERenderLayer : uint8
{
    RL_None = 0,
    RL_NavMesh = 1 << 0,  // the navmesh's polygon edges (areas with flags beyond the default orange)
    RL_NavAreas = 1 << 1, // the navigation areas' boxes
    RL_AIPaths = 1 << 2,  // the path each AI follows
};

// Colours a level gives its boxes and actors; the rest take RenderColors.
class FSceneColors
{
public:
    // By index in the world's static boxes; none (or beyond the list): RenderColors::StaticBox.
    std::vector<std::optional<FLinearColor>> Boxes;

    void SetActor(AActor* Actor, const FLinearColor& Color);
    // The colour given to Actor (while it lives), or none. A binary search: a frame of a level
    // of many coloured actors costs a logarithm an actor.
    std::optional<FLinearColor> FindActor(const AActor* Actor) const;
    void Clear();

private:
    struct FActorColor
    {
        const AActor* Key;
        TWeakObjectPtr<AActor> Actor;
        FLinearColor Color;
    };
    // Sorted by Key.
    std::vector<FActorColor> Actors;
};

struct FWorldSceneOptions
{
    int32 Width = 320;
    int32 Height = 180;
    uint8 Layers = RL_None;
    // The half side of the square around the eye whose shadows are drawn (cm).
    float ShadowHalfSize = 4000.f;
};

void ReadWorldScene(const UWorld& World, const APlayerController& Viewer, const FSceneColors& Colors,
                    const FWorldSceneOptions& Options, FRenderScene& OutScene);
