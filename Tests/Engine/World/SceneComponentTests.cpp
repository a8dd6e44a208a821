/*
 * Checks how transforms pass down a component hierarchy, which attachments are refused, and how a
 * spawned actor exposes its components. Each test builds its own world and hangs components under
 * an actor spawned there, so nothing carries over between tests. The world is never stepped: the
 * expected places must hold as soon as the setters return.
 */
#include "Engine/World/SceneComponent.h"
#include "Support/TestMacros.h"
#include "WorldTestContext.h"

#include <gtest/gtest.h>

namespace
{
USceneComponent* MakeComponent(AActor* Owner)
{
    return NewObject<USceneComponent>(Owner);
}
} // namespace

TEST(SceneComponent, ChildrenFollowTheirParentAtOnce)
{
    FWorldTestContext Ctx;
    AActor* Actor = Ctx.Spawn<AActor>(FVector::ZeroVector());
    USceneComponent* Root = MakeComponent(Actor);
    USceneComponent* Child = MakeComponent(Actor);
    USceneComponent* Grandchild = MakeComponent(Actor);
    Actor->SetRootComponent(Root);
    ASSERT_TRUE(Child->AttachTo(Root));
    ASSERT_TRUE(Grandchild->AttachTo(Child));
    Child->SetRelativeLocation(FVector(10.f, 0.f, 0.f));
    Grandchild->SetRelativeLocation(FVector(0.f, 0.f, 5.f));

    // Only the actor moves here, after both offsets are set, so the new places below can come only
    // from the parent chain. The child's (10, 0, 0) turns into (0, 10, 0) and lands at (100, 10,
    // 0).
    Actor->SetActorLocationAndRotation(FVector(100.f, 0.f, 0.f), FRotator(0.f, 90.f, 0.f));
    // Yaw 90 turns +X into +Y.
    EXPECT_VECTOR_NEAR(Child->GetComponentLocation(), FVector(100.f, 10.f, 0.f), 1e-3f);
    // The grandchild's offset lies along the yaw axis, so the turn leaves it alone and it just
    // adds 5 in Z.
    EXPECT_VECTOR_NEAR(Grandchild->GetComponentLocation(), FVector(100.f, 10.f, 5.f), 1e-3f);
    EXPECT_ROTATOR_NEAR(Grandchild->GetComponentRotation(), FRotator(0.f, 90.f, 0.f), 1e-3f);
    EXPECT_VECTOR_NEAR(Child->GetForwardVector(), FVector(0.f, 1.f, 0.f), 1e-5f);
}

TEST(SceneComponent, AbsoluteRotationIsNotInherited)
{
    FWorldTestContext Ctx;
    AActor* Actor = Ctx.Spawn<AActor>(FVector::ZeroVector());
    USceneComponent* Root = MakeComponent(Actor);
    USceneComponent* Child = MakeComponent(Actor);
    Actor->SetRootComponent(Root);
    Child->bAbsoluteRotation = true;
    Child->AttachTo(Root);
    Child->SetRelativeLocation(FVector(10.f, 0.f, 0.f));
    Root->SetWorldRotation(FRotator(0.f, 90.f, 0.f));
    EXPECT_ROTATOR_NEAR(Child->GetComponentRotation(), FRotator::ZeroRotator(), 1e-3f);
    EXPECT_VECTOR_NEAR(Child->GetComponentLocation(), FVector(0.f, 10.f, 0.f), 1e-3f) << "the location still is";
}

TEST(SceneComponent, AttachingIntoItsOwnSubtreeIsRefused)
{
    FWorldTestContext Ctx;
    AActor* Actor = Ctx.Spawn<AActor>(FVector::ZeroVector());
    USceneComponent* Parent = MakeComponent(Actor);
    USceneComponent* Child = MakeComponent(Actor);
    ASSERT_TRUE(Child->AttachTo(Parent));
    // Either call would close a loop in the attachment chain, the second one being the shortest
    // loop possible.
    EXPECT_FALSE(Parent->AttachTo(Child));
    EXPECT_FALSE(Parent->AttachTo(Parent));
    EXPECT_EQ(Parent->GetAttachParent(), nullptr);
    // Attaching to null detaches, and the parent's list of children has to drop the entry too.
    Child->AttachTo(nullptr);
    EXPECT_TRUE(Parent->GetAttachChildren().empty());
}

TEST(Actor, SpawnRegistersComponentsAndFindsThemByClass)
{
    FWorldTestContext Ctx;
    AActor* Crate = Ctx.SpawnBox<AActor>(FVector(1.f, 2.f, 3.f), FVector(5.f, 5.f, 5.f));
    EXPECT_VECTOR_NEAR(Crate->GetActorLocation(), FVector(1.f, 2.f, 3.f), 1e-6f);
    EXPECT_EQ(Crate->GetComponentByClass(UBoxComponent::StaticClass()), Crate->GetRootComponent());
    // The root is a box, so finding it under this name shows that the lookup by name also matches
    // a base class.
    EXPECT_EQ(Crate->K2_GetComponentByClass("PrimitiveComponent"), Crate->GetRootComponent());
    EXPECT_EQ(Crate->K2_GetComponentByClass("NoSuchClass"), nullptr);
    EXPECT_EQ(Crate->GetWorld(), &Ctx.GetWorld());
    EXPECT_EQ(Ctx.GetWorld().SpawnActor(USceneComponent::StaticClass()), nullptr) << "not an actor class";
}
