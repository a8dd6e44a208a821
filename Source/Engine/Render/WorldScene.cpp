/*
 * Rebuilds a render scene from the world on each call: first the size and the matrices from the
 * viewer's camera view, then the static boxes, the actors and, when layers are asked for, the
 * debug lines. Colours are looked up in an FSceneColors, by index for static boxes and by address
 * for actors, with a fixed colour to fall back on. SetActor keeps the actor entries sorted by
 * address, which the binary search in FindActor relies on, and a weak pointer beside each address
 * tells whether the entry still belongs to the actor asked about.
 */
#include "Engine/Render/WorldScene.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/NavModifierVolume.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/AI/RecastNavMesh.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Render/ViewMatrices.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/CapsuleComponent.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <array>

namespace
{
FLinearColor ActorColor(const FSceneColors& Colors, const AActor* Actor, const FLinearColor& Default)
{
    return Colors.FindActor(Actor).value_or(Default);
}

// The twelve edges of a box of half size Extent around Center, turned by Rotation.
void AddBoxEdges(const FVector& Center, const FVector& Extent, const FQuat& Rotation,
                 const FLinearColor& Color, std::vector<FRenderLine>& Out)
{
    std::array<FVector, 8> Corners;
    for (int I = 0; I < 8; ++I)
    {
        // Each bit of the corner's index picks the sign on one axis, so corner 5 (binary 101) is
        // at +X, -Y, +Z.
        const FVector Local((I & 1) ? Extent.X : -Extent.X, (I & 2) ? Extent.Y : -Extent.Y,
                            (I & 4) ? Extent.Z : -Extent.Z);
        Corners[static_cast<size_t>(I)] = Center + Rotation.RotateVector(Local);
    }
    for (int I = 0; I < 8; ++I)
    {
        for (const int Bit : {1, 2, 4})
        {
            // An edge joins two corners whose indices differ in one bit. Taking it only from the
            // end where that bit is clear adds it once: 8 corners times 3 bits, halved, makes 12.
            if ((I & Bit) == 0)
            {
                Out.push_back(
                    {Corners[static_cast<size_t>(I)], Corners[static_cast<size_t>(I | Bit)], Color});
            }
        }
    }
}

// Only appends lines to Out. A world without a navmesh, or a controller without a valid path, adds
// none for that layer.
void ReadDebugLayers(const UWorld& World, uint8 Layers, FRenderScene& Out)
{
    if ((Layers & RL_NavMesh) != 0)
    {
        if (ARecastNavMesh* NavData = ARecastNavMesh::Get(World))
        {
            if (const FNavMesh* Mesh = NavData->GetNavMesh())
            {
                // A little above the floor, so that the floor does not hide its own polygons.
                const FVector Lift(0.f, 0.f, 2.f);
                Mesh->ForEachPolygon(
                    [&Out, &Lift](const FVector* Corners, int32 NumCorners, uint16 AreaFlags)
                    {
                        // The lowest flag does not count: area flags 0 and 1 take the plain
                        // colour, 2 or 3 the special one.
                        const FLinearColor Color =
                            (AreaFlags & ~1u) != 0 ? RenderColors::NavMeshSpecial : RenderColors::NavMesh;
                        for (int32 I = 0; I < NumCorners; ++I)
                        {
                            // The remainder closes the outline: with four corners the last edge
                            // runs from corner 3 back to corner 0.
                            Out.Lines.push_back(
                                {Corners[I] + Lift, Corners[(I + 1) % NumCorners] + Lift, Color});
                        }
                    });
            }
        }
    }
    for (const AActor* Actor : World.GetActors())
    {
        if ((Layers & RL_NavAreas) != 0)
        {
            if (const auto* Volume = Cast<ANavModifierVolume>(Actor))
            {
                // The edges follow the world's axes: the extent is used as it stands, with no
                // rotation.
                AddBoxEdges(Volume->GetActorLocation(), Volume->BoxExtent, FQuat::Identity(),
                            RenderColors::NavArea, Out.Lines);
            }
        }
        if ((Layers & RL_AIPaths) != 0)
        {
            const auto* Controller = Cast<AAIController>(Actor);
            const UPathFollowingComponent* Follower =
                Controller ? Controller->GetPathFollowingComponent() : nullptr;
            if (Follower != nullptr && Follower->GetPath().IsValid())
            {
                const auto& Points = Follower->GetPath().PathPoints;
                // Starts at the second point, so that n points give n - 1 lines and an empty or
                // single-point path gives none.
                for (size_t I = 1; I < Points.size(); ++I)
                {
                    Out.Lines.push_back({Points[I - 1].Location, Points[I].Location, RenderColors::AIPath});
                }
            }
        }
    }
}
} // namespace

void FSceneColors::SetActor(AActor* Actor, const FLinearColor& Color)
{
    // The first entry whose key is not below Actor: either Actor's own entry or the place where
    // inserting keeps the list sorted.
    const auto At =
        std::lower_bound(Actors.begin(), Actors.end(), Actor,
                         [](const FActorColor& Entry, const AActor* Key) { return Entry.Key < Key; });
    // Replaces the whole entry, weak pointer included, so an address taken over from a dead actor
    // is bound to the new one and no key appears twice.
    if (At != Actors.end() && At->Key == Actor)
    {
        *At = {Actor, Actor, Color};
        return;
    }
    Actors.insert(At, {Actor, Actor, Color});
}

// Entries of dead actors stop matching but stay in the list until their address is set again or
// Clear runs.
std::optional<FLinearColor> FSceneColors::FindActor(const AActor* Actor) const
{
    const auto At =
        std::lower_bound(Actors.begin(), Actors.end(), Actor,
                         [](const FActorColor& Entry, const AActor* Key) { return Entry.Key < Key; });
    // A dead actor's address may come back with another: its colour went with it.
    if (At != Actors.end() && At->Key == Actor && At->Actor.Get() == Actor)
    {
        return At->Color;
    }
    return std::nullopt;
}

// Box colours go by position, so if they were kept while the world's static boxes changed, they
// would colour the wrong ones.
void FSceneColors::Clear()
{
    Boxes.clear();
    Actors.clear();
}

void ReadWorldScene(const UWorld& World, const APlayerController& Viewer, const FSceneColors& Colors,
                    const FWorldSceneOptions& Options, FRenderScene& OutScene)
{
    // Must come before anything is filled in. The light direction used below is read from OutScene
    // after this call, so it is the one the scene holds once reset.
    OutScene.Reset();
    OutScene.Width = Options.Width;
    OutScene.Height = Options.Height;
    const FMinimalViewInfo& View = Viewer.GetCameraView();
    OutScene.Eye = View.Location;
    // Both sides are made float before dividing; as integers 320 / 180 would give 1 instead of
    // about 1.78. Height must not be zero.
    OutScene.ViewProjection =
        MakeViewProjection(View, static_cast<float>(Options.Width) / static_cast<float>(Options.Height));
    // Centred on the eye, with a depth of four half sides each way: at the default 4000 cm, what
    // stands up to 16000 cm from the eye towards the light is still in range.
    OutScene.LightViewProjection = MakeLightViewProjection(
        OutScene.Lighting.ToLight, View.Location, Options.ShadowHalfSize, 4.f * Options.ShadowHalfSize);

    const TArray<FOrientedBox>& Boxes = World.GetStaticBoxes();
    for (size_t I = 0; I < Boxes.size(); ++I)
    {
        const FOrientedBox& Box = Boxes[I];
        // The index is tested before the entry is read, as the list may be shorter than the boxes:
        // with two entries and five boxes, boxes 2 to 4 take the default.
        const FLinearColor Color =
            I < Colors.Boxes.size() && Colors.Boxes[I] ? *Colors.Boxes[I] : RenderColors::StaticBox;
        OutScene.Boxes.push_back({Box.Center, Box.Extent, Box.Rotation.Quaternion(), Color});
    }
    // The player's own body is not drawn: the camera looks out of it.
    const AActor* Body = Viewer.GetViewTarget();
    for (AActor* Actor : World.GetActors())
    {
        if (Actor == Body)
        {
            continue;
        }
        if (const auto* Character = Cast<ACharacter>(Actor))
        {
            if (const UCapsuleComponent* Capsule = Character->GetCapsuleComponent())
            {
                OutScene.Capsules.push_back({Capsule->GetComponentLocation(),
                                             Capsule->GetScaledCapsuleRadius(),
                                             Capsule->GetScaledCapsuleHalfHeight(),
                                             ActorColor(Colors, Actor, RenderColors::Character)});
            }
            // Outside the capsule test, so a character without a capsule is left out and not tried
            // as a box.
            continue;
        }
        // Only the root counts; a box lower in an actor's component tree is not drawn. The pose
        // comes from the component, so a moving actor shows where it is now.
        if (const auto* Box = Cast<UBoxComponent>(Actor->GetRootComponent()))
        {
            OutScene.Boxes.push_back({Box->GetComponentLocation(), Box->GetScaledBoxExtent(),
                                      Box->GetComponentQuat(),
                                      ActorColor(Colors, Actor, RenderColors::BoxActor)});
        }
    }
    // Spares a second walk over the actors when no layer is asked for.
    if (Options.Layers != RL_None)
    {
        ReadDebugLayers(World, Options.Layers, OutScene);
    }
}
