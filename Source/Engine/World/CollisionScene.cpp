// FCollisionScene on Bullet's collision module (see CollisionScene.h).

#include "Engine/World/CollisionScene.h"

#include "Engine/World/HitResult.h"
#include "Engine/World/PrimitiveComponent.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace
{
// Slack (engine units) around a moving body's box in the broad phase: a body is refiled only
// when it has moved about this far.
constexpr btScalar BroadphaseSlack = 8.f;
// Bullet rounds convex shapes by a margin; boxes keep their true size (the margin is taken from
// the inside), but a margin must stay well below the box's half size.
constexpr btScalar DefaultBoxMargin = 0.04f;
// How far (engine units) around a sweep's box the bodies are gathered for the sweeps after it:
// a little to the sides, and up and down as far as a character's floor search and step up go.
constexpr btScalar NearbySideReach = 4.f;
constexpr btScalar NearbyUpDownReach = 50.f;
// A static box wider than this (engine units) on some axis is filed with the large ones.
constexpr btScalar LargeBoxSize = 1000.f;
// How close to a box face (engine units) a contact point counts as lying on it.
constexpr btScalar FaceTolerance = 0.1f;
// Shallowest angle (its cosine) the skin pull-back is computed for; grazier hits pull back as
// if hit at this angle, so a graze never costs more than a short stretch of the move.
constexpr float MinPullBackCosine = 0.2f;

btVector3 ToBullet(const FVector& V)
{
    return {V.X, V.Y, V.Z};
}

FVector ToVector(const btVector3& V)
{
    return {static_cast<float>(V.x()), static_cast<float>(V.y()), static_cast<float>(V.z())};
}

btTransform ToBullet(const FQuat& Rotation, const FVector& Location)
{
    btQuaternion Q(Rotation.X, Rotation.Y, Rotation.Z, Rotation.W);
    if (!(Q.length2() > 1.e-12f))
    {
        Q = btQuaternion::getIdentity();
    }
    Q.normalize();
    return btTransform(Q, ToBullet(Location));
}

// A static box's place: its axes are the columns of the basis, exactly the axes its corners are
// built from for the navigation mesh (FOrientedBox::GetAxes), so both see one box.
btTransform ToBullet(const FOrientedBox& Box)
{
    const FOrientedBox::FAxes Axes = Box.GetAxes();
    const btMatrix3x3 Basis(Axes.X.X, Axes.Y.X, Axes.Z.X, //
                            Axes.X.Y, Axes.Y.Y, Axes.Z.Y, //
                            Axes.X.Z, Axes.Y.Z, Axes.Z.Z);
    return btTransform(Basis, ToBullet(Box.Center));
}

bool IsFiniteVector(const FVector& V)
{
    return !V.ContainsNaN();
}

bool IsFiniteQuat(const FQuat& Q)
{
    return std::isfinite(Q.X) && std::isfinite(Q.Y) && std::isfinite(Q.Z) && std::isfinite(Q.W);
}

// One of Bullet's convex shapes, built in place from an FCollisionShape (no heap).
class FConvexShape
{
public:
    explicit FConvexShape(const FCollisionShape& InShape) { Build(InShape); }
    ~FConvexShape() { Destroy(); }
    FConvexShape(const FConvexShape&) = delete;
    FConvexShape& operator=(const FConvexShape&) = delete;

    void Rebuild(const FCollisionShape& InShape)
    {
        Destroy();
        Build(InShape);
    }

    btConvexShape* Get() const { return Shape; }
    ECollisionShape GetType() const { return Type; }
    // Box: the half size, margin included.
    btVector3 GetBoxHalfSize() const
    {
        return static_cast<const btBoxShape*>(Shape)->getHalfExtentsWithMargin();
    }

private:
    void Build(const FCollisionShape& In)
    {
        Type = In.ShapeType;
        const float Radius = In.Extent.X;
        const float CylinderHalf = In.Extent.Z - Radius;
        if (Type == ECollisionShape::Capsule && CylinderHalf < Collision::MinHalfSize)
        {
            Type = ECollisionShape::Sphere; // a capsule with no cylinder is its sphere
        }
        switch (Type)
        {
        case ECollisionShape::Box:
        {
            auto* Box = new (Storage) btBoxShape(ToBullet(In.Extent));
            const float Smallest = std::min({In.Extent.X, In.Extent.Y, In.Extent.Z});
            Box->setMargin(std::min(DefaultBoxMargin, 0.25f * Smallest));
            Shape = Box;
            break;
        }
        case ECollisionShape::Sphere:
            Shape = new (Storage) btSphereShape(Radius);
            break;
        case ECollisionShape::Capsule:
            Shape = new (Storage) btCapsuleShapeZ(Radius, 2.f * CylinderHalf);
            break;
        }
    }
    void Destroy()
    {
        if (Shape)
        {
            Shape->~btConvexShape();
            Shape = nullptr;
        }
    }

    static constexpr size_t StorageSize =
        std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShapeZ)});
    alignas(16) unsigned char Storage[StorageSize];
    btConvexShape* Shape = nullptr;
    ECollisionShape Type = ECollisionShape::Box;
};

// The normal of the face of a box (of HalfSize, placed at Transform) that Point lies on and
// that most opposes Direction; Fallback when Point lies on none.
btVector3 BoxFaceNormal(const btTransform& Transform, const btVector3& HalfSize, const btVector3& Point,
                        const btVector3& Direction, const btVector3& Fallback)
{
    const btVector3 Local = Transform.invXform(Point);
    const btMatrix3x3& Basis = Transform.getBasis();
    btVector3 Best = Fallback;
    btScalar BestScore = BT_LARGE_FLOAT;
    for (int Axis = 0; Axis < 3; ++Axis)
    {
        if (HalfSize[Axis] - std::abs(Local[Axis]) > FaceTolerance)
        {
            continue;
        }
        const btVector3 Normal = Basis.getColumn(Axis) * (Local[Axis] >= 0.f ? 1.f : -1.f);
        const btScalar Score = Normal.dot(Direction);
        if (Score < BestScore)
        {
            BestScore = Score;
            Best = Normal;
        }
    }
    return Best;
}
} // namespace

struct FCollisionLayer;

// A body of the dynamics on the shape of a collision body (no second copy of the shape).
struct FRigidTwin
{
    FRigidTwin(btScalar Mass, btCollisionShape* Shape, const btTransform& Transform)
        : Motion(Transform), Body(Info(Mass, &Motion, Shape))
    {
    }
    static btRigidBody::btRigidBodyConstructionInfo Info(btScalar Mass, btMotionState* Motion,
                                                         btCollisionShape* Shape)
    {
        btVector3 Inertia(0.f, 0.f, 0.f);
        if (Mass > 0.f)
        {
            Shape->calculateLocalInertia(Mass, Inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo Info(Mass, Motion, Shape, Inertia);
        Info.m_friction = Physics::DefaultFriction;
        Info.m_restitution = Physics::DefaultRestitution;
        Info.m_linearDamping = Physics::LinearDamping;
        Info.m_angularDamping = Physics::AngularDamping;
        Info.m_linearSleepingThreshold = Physics::LinearSleepingThreshold;
        Info.m_angularSleepingThreshold = Physics::AngularSleepingThreshold;
        return Info;
    }
    btDefaultMotionState Motion;
    btRigidBody Body;
};

struct FCollisionBody
{
    explicit FCollisionBody(const FCollisionShape& InShape) : Shape(InShape)
    {
        Object.setCollisionShape(Shape.Get());
        Object.setUserPointer(this);
    }

    btCollisionObject Object;
    FConvexShape Shape;
    // Null for static level geometry.
    UPrimitiveComponent* Primitive = nullptr;
    const AActor* Owner = nullptr;
    // Where the body is filed in the broad phase (its box grown by the slack).
    btVector3 FiledMin;
    btVector3 FiledMax;
    // The layer a static box is filed in.
    FCollisionLayer* Layer = nullptr;
    // Index in FImpl::Bodies (primitives' bodies only).
    size_t Index = 0;
    // The body's twin in the dynamics, while there is a dynamics (fixed, kinematic or simulated).
    std::unique_ptr<FRigidTwin> Rigid;
    // Index in FImpl::Simulated, when Rigid simulates.
    size_t SimulatedIndex = 0;
    bool bSimulated = false;
};

// A broad phase and the collision world over it. Static geometry and moving bodies live in
// separate layers: the static trees are built balanced once, the moving one is kept balanced as
// bodies are refiled, and huge static boxes (floors) do not bloat the moving tree. Large static
// boxes have a tree of their own: among the small ones, every node above a floor would span the
// floor, and every query would walk down to it through them.
struct FCollisionLayer
{
    FCollisionLayer(btCollisionDispatcher& Dispatcher, btCollisionConfiguration& Configuration)
        : Broadphase(&PairCache), World(&Dispatcher, &Broadphase, &Configuration)
    {
        // Nothing here asks for overlapping pairs: moving a body must not search for them.
        Broadphase.m_deferedcollide = true;
    }

    btNullPairCache PairCache;
    btDbvtBroadphase Broadphase;
    btCollisionWorld World;
};

// Bullet's dynamics over the same shapes, made with the first simulated body.
struct FPhysicsWorld
{
    // Contact pools for a level's worth of touching pairs (a pile of 1,000 crates fits; more are
    // allocated as they come). Zero-filled once, with the first simulated body (about 4 MB).
    static btDefaultCollisionConstructionInfo Pools()
    {
        btDefaultCollisionConstructionInfo Info;
        Info.m_defaultMaxPersistentManifoldPoolSize = 4096;
        Info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
        return Info;
    }
    explicit FPhysicsWorld(float GravityZ)
        : Dispatcher(&Configuration), World(&Dispatcher, &Broadphase, &Solver, &Configuration)
    {
        gDeactivationTime = Physics::DeactivationSeconds;
        World.setGravity(btVector3(0.f, 0.f, GravityZ));
        // Only bodies that move need their bounds refreshed each step (fixed and sleeping ones
        // stay where they are filed).
        World.setForceUpdateAllAabbs(false);
        // Penetration is resolved by moving bodies apart, not by pushing them apart with velocity
        // (a body spawned in contact does not jump); the threshold is in centimetres.
        btContactSolverInfo& Info = World.getSolverInfo();
        Info.m_splitImpulse = 1;
        Info.m_splitImpulsePenetrationThreshold = -0.5f;
        // Bullet's thresholds that carry a length, given in metres by default, in centimetres:
        // corrections up to 20 m/s.
        Info.m_maxErrorReduction = 2000.f;
        // Enough iterations for a stack of ten to stand.
        Info.m_numIterations = 20;
    }
    btDefaultCollisionConfiguration Configuration{Pools()};
    btCollisionDispatcher Dispatcher;
    btDbvtBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    btDiscreteDynamicsWorld World;
};

struct FCollisionScene::FImpl
{
    FImpl()
        : Dispatcher(&Configuration), Static(Dispatcher, Configuration),
          LargeStatic(Dispatcher, Configuration), Moving(Dispatcher, Configuration)
    {
        // Room for the walks and neighbourhoods of a crowd's sweeps, so they do not grow mid-game.
        Stack.reserve(256);
        Nearby.reserve(256);
    }
    ~FImpl()
    {
        for (auto& Body : StaticBodies)
        {
            RemoveTwin(*Body);
        }
        for (FCollisionBody* Body : Bodies)
        {
            RemoveTwin(*Body);
        }
        for (FCollisionBody* Body : Bodies)
        {
            Moving.World.removeCollisionObject(&Body->Object);
            delete Body;
        }
        for (auto& Body : StaticBodies)
        {
            Body->Layer->World.removeCollisionObject(&Body->Object);
        }
    }

    void Refile(FCollisionBody& Body)
    {
        btVector3 Min, Max;
        Body.Shape.Get()->getAabb(Body.Object.getWorldTransform(), Min, Max);
        const btVector3 Slack(BroadphaseSlack, BroadphaseSlack, BroadphaseSlack);
        Body.FiledMin = Min - Slack;
        Body.FiledMax = Max + Slack;
        Moving.Broadphase.setAabb(Body.Object.getBroadphaseHandle(), Body.FiledMin, Body.FiledMax,
                                  &Dispatcher);
    }

    // Rebuilds the static tree balanced after boxes were added (not per frame: once after
    // loading, and after a script adds geometry).
    void BalanceStatic()
    {
        if (bStaticDirty)
        {
            Static.Broadphase.m_sets[0].optimizeTopDown();
            LargeStatic.Broadphase.m_sets[0].optimizeTopDown();
            bStaticDirty = false;
        }
    }

    // Only sweeps run here (no overlapping pairs, no contact manifolds), so the dispatcher's pools
    // stay small: Bullet's defaults (4096 manifolds and 4096 algorithms) are megabytes zero-filled
    // for every world, the class default object's included, which doubled umbrix's start-up.
    static btDefaultCollisionConstructionInfo SweepOnlyPools()
    {
        btDefaultCollisionConstructionInfo Info;
        Info.m_defaultMaxPersistentManifoldPoolSize = 16;
        Info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
        return Info;
    }

    btDefaultCollisionConfiguration Configuration{SweepOnlyPools()};
    btCollisionDispatcher Dispatcher;
    FCollisionLayer Static;
    FCollisionLayer LargeStatic;
    FCollisionLayer Moving;
    bool bStaticDirty = false;
    // Leaves of the moving tree when it was last rebuilt.
    int MovingLeavesBalanced = 0;
    std::vector<std::unique_ptr<FCollisionBody>> StaticBodies;
    std::vector<FCollisionBody*> Bodies;
    // The broad phase's walk through its trees (a query's scratch, kept so queries allocate
    // nothing in steady state).
    std::vector<const btDbvtNode*> Stack;

    // The bodies near the last sweep, for the sweeps that follow it from about the same place
    // (a character walks, then looks for its floor, steps up...): a sweep inside NearbyRegion,
    // ignoring the same actor, takes its candidates from here instead of walking the trees. The
    // list holds the bodies in the order the walk met them, each with the box it is filed under,
    // so it yields the very candidates the walk would. Any change to a body other than the
    // ignored actor's own ones (which no such sweep can hit) drops it.
    struct FNearbyBody
    {
        btDbvtVolume Box;
        const btCollisionObject* Object;
    };
    std::vector<FNearbyBody> Nearby;
    btDbvtVolume NearbyRegion;
    const AActor* NearbyIgnoredActor = nullptr;
    bool bNearbyValid = false;

    // The dynamics: made with the first simulated body; null until then.
    std::unique_ptr<FPhysicsWorld> Physics;
    std::vector<FCollisionBody*> Simulated;
    // FindFallenBodies' answer, kept so that asking allocates nothing once it has grown.
    std::vector<UPrimitiveComponent*> Fallen;
    float GravityZ = -980.f;
    // Set while StepPhysics writes bodies' places back to their primitives.
    bool bWritingBack = false;

    static bool WantsSimulation(const FCollisionBody& Body)
    {
        return Body.Primitive != nullptr && Body.Primitive->IsSimulatingPhysics() &&
               ::Physics::IsValidMass(Body.Primitive->MassInKg);
    }

    // Gives Body its twin in the dynamics (when there is one): simulated, kinematic (another
    // primitive) or fixed (a static box).
    void AddTwin(FCollisionBody& Body)
    {
        if (!Physics)
        {
            return;
        }
        const bool bSimulate = WantsSimulation(Body);
        const btScalar Mass = bSimulate ? Body.Primitive->MassInKg : 0.f;
        Body.Rigid = std::make_unique<FRigidTwin>(Mass, Body.Shape.Get(), Body.Object.getWorldTransform());
        btRigidBody& Rigid = Body.Rigid->Body;
        if (Body.Primitive == nullptr)
        {
            Rigid.setCollisionFlags(Rigid.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        }
        else if (!bSimulate)
        {
            Rigid.setCollisionFlags(Rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        else
        {
            // Continuous collision for a body that moves more than a third of its smallest
            // half size in a step: it is swept as a sphere inside it, so it cannot pass through
            // a thin wall or floor.
            btVector3 Min, Max;
            Body.Shape.Get()->getAabb(btTransform::getIdentity(), Min, Max);
            const btVector3 Half = (Max - Min) * 0.5f;
            const btScalar Smallest = Half[Half.minAxis()];
            Rigid.setCcdMotionThreshold(Smallest / 3.f);
            Rigid.setCcdSweptSphereRadius(Smallest * 0.5f);
            Body.bSimulated = true;
            Body.SimulatedIndex = Simulated.size();
            Simulated.push_back(&Body);
        }
        Physics->World.addRigidBody(&Rigid);
    }

    void RemoveTwin(FCollisionBody& Body)
    {
        if (!Body.Rigid)
        {
            return;
        }
        if (Body.bSimulated)
        {
            FCollisionBody* Last = Simulated.back();
            Simulated[Body.SimulatedIndex] = Last;
            Last->SimulatedIndex = Body.SimulatedIndex;
            Simulated.pop_back();
            Body.bSimulated = false;
        }
        Physics->World.removeRigidBody(&Body.Rigid->Body);
        Body.Rigid.reset();
    }

    // The first simulated body makes the dynamics and every body's twin.
    void EnsurePhysics()
    {
        if (Physics)
        {
            return;
        }
        Physics = std::make_unique<FPhysicsWorld>(GravityZ);
        for (auto& Body : StaticBodies)
        {
            AddTwin(*Body);
        }
        for (FCollisionBody* Body : Bodies)
        {
            AddTwin(*Body);
        }
    }

    void BodiesChanged() { bNearbyValid = false; }
    void BodyMoved(const FCollisionBody& Body)
    {
        if (NearbyIgnoredActor == nullptr || Body.Owner != NearbyIgnoredActor)
        {
            bNearbyValid = false;
        }
    }
};

FCollisionScene::FCollisionScene() : Impl(std::make_unique<FImpl>()) {}

FCollisionScene::~FCollisionScene() = default;

bool FCollisionScene::AddStaticBox(const FOrientedBox& Box)
{
    const FCollisionShape Shape = FCollisionShape::MakeBox(Box.Extent);
    const FRotator& R = Box.Rotation;
    if (!Shape.IsValid() || !IsFiniteVector(Box.Center) ||
        !(FMath::IsFinite(R.Pitch) && FMath::IsFinite(R.Yaw) && FMath::IsFinite(R.Roll)))
    {
        return false;
    }
    auto Body = std::make_unique<FCollisionBody>(Shape);
    Body->Object.setWorldTransform(ToBullet(Box));
    Body->Object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    btVector3 Min, Max;
    Body->Shape.Get()->getAabb(Body->Object.getWorldTransform(), Min, Max);
    const btVector3 Size = Max - Min;
    Body->Layer = Size[Size.maxAxis()] > LargeBoxSize ? &Impl->LargeStatic : &Impl->Static;
    Body->Layer->World.addCollisionObject(&Body->Object);
    Impl->AddTwin(*Body);
    Impl->StaticBodies.push_back(std::move(Body));
    Impl->bStaticDirty = true;
    Impl->BodiesChanged();
    return true;
}

FCollisionBody* FCollisionScene::SetBody(FCollisionBody* Body, UPrimitiveComponent& Primitive,
                                         const AActor* Owner, const FCollisionShape& Shape,
                                         const FTransform& Transform)
{
    Impl->BodiesChanged();
    if (Body == nullptr)
    {
        Body = new FCollisionBody(Shape);
        Body->Primitive = &Primitive;
        Body->Owner = Owner;
        Body->Index = Impl->Bodies.size();
        Impl->Bodies.push_back(Body);
        Body->Object.setWorldTransform(ToBullet(Transform.Rotation, Transform.Translation));
        Impl->Moving.World.addCollisionObject(&Body->Object);
        Impl->Refile(*Body);
    }
    else
    {
        Impl->RemoveTwin(*Body);
        Body->Shape.Rebuild(Shape);
        Body->Object.setCollisionShape(Body->Shape.Get());
        Body->Object.setWorldTransform(ToBullet(Transform.Rotation, Transform.Translation));
        Impl->Refile(*Body);
    }
    if (FImpl::WantsSimulation(*Body))
    {
        Impl->EnsurePhysics(); // gives every body its twin, this one's included
    }
    if (!Body->Rigid)
    {
        Impl->AddTwin(*Body);
    }
    return Body;
}

void FCollisionScene::MoveBody(FCollisionBody& Body, const FTransform& Transform)
{
    if (!IsFiniteVector(Transform.Translation) || !IsFiniteQuat(Transform.Rotation))
    {
        return; // a broken transform keeps the body where it was
    }
    Impl->BodyMoved(Body);
    const btTransform Place = ToBullet(Transform.Rotation, Transform.Translation);
    Body.Object.setWorldTransform(Place);
    if (Body.Rigid && !Impl->bWritingBack)
    {
        btRigidBody& Rigid = Body.Rigid->Body;
        Body.Rigid->Motion.setWorldTransform(Place);
        if (Body.bSimulated)
        {
            // Placed by a script or the game: a teleport, at rest where it lands.
            Rigid.setWorldTransform(Place);
            Rigid.setInterpolationWorldTransform(Place);
            Rigid.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
            Rigid.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
        }
        Rigid.activate(true); // a kinematic body's velocity is taken from this move
    }
    btVector3 Min, Max;
    Body.Shape.Get()->getAabb(Body.Object.getWorldTransform(), Min, Max);
    const bool bInside = Min.x() >= Body.FiledMin.x() && Min.y() >= Body.FiledMin.y() &&
                         Min.z() >= Body.FiledMin.z() && Max.x() <= Body.FiledMax.x() &&
                         Max.y() <= Body.FiledMax.y() && Max.z() <= Body.FiledMax.z();
    if (!bInside)
    {
        Impl->Refile(Body);
    }
}

void FCollisionScene::DestroyBody(FCollisionBody* Body)
{
    if (Body == nullptr)
    {
        return;
    }
    Impl->BodiesChanged();
    Impl->RemoveTwin(*Body);
    Impl->Moving.World.removeCollisionObject(&Body->Object);
    // Swap with the last body so removal is O(1).
    std::vector<FCollisionBody*>& Bodies = Impl->Bodies;
    FCollisionBody* Last = Bodies.back();
    Bodies[Body->Index] = Last;
    Last->Index = Body->Index;
    Bodies.pop_back();
    delete Body;
}

int32 FCollisionScene::GetNumBodies() const
{
    return static_cast<int32>(Impl->Bodies.size());
}

void FCollisionScene::EndFrame()
{
    Impl->BodiesChanged(); // the moving tree is reshaped
    Impl->BalanceStatic();
    btDbvt& Tree = Impl->Moving.Broadphase.m_sets[0];
    if (Tree.m_leaves > Impl->MovingLeavesBalanced + Impl->MovingLeavesBalanced / 2 + 16)
    {
        // Many bodies joined (a level was spawned): rebuild the tree once, balanced.
        Tree.optimizeTopDown();
        Impl->MovingLeavesBalanced = Tree.m_leaves;
    }
    else
    {
        Tree.optimizeIncremental(1 + Tree.m_leaves / 64);
    }
}

void FCollisionScene::SetGravityZ(float GravityZ)
{
    Impl->GravityZ = GravityZ;
    if (Impl->Physics)
    {
        Impl->Physics->World.setGravity(btVector3(0.f, 0.f, GravityZ));
    }
}

void FCollisionScene::StepPhysics(float DeltaSeconds)
{
    if (!Impl->Physics || Impl->Simulated.empty() || !(DeltaSeconds > 0.f) || !FMath::IsFinite(DeltaSeconds))
    {
        return;
    }
    const int Steps =
        std::max(1, static_cast<int>(std::ceil(DeltaSeconds / Physics::MaxStepSeconds - 1.e-4f)));
    const btScalar Step = DeltaSeconds / static_cast<btScalar>(Steps);
    for (int I = 0; I < Steps; ++I)
    {
        // No substeps and no interpolation: exactly one step of Step.
        Impl->Physics->World.stepSimulation(Step, 0, Step);
    }
    // Each awake body's primitive goes where the step left it (its sweep object follows through
    // MoveBody). The list is copied by index: a primitive's move runs no game code.
    Impl->bWritingBack = true;
    for (size_t I = 0; I < Impl->Simulated.size(); ++I)
    {
        FCollisionBody& Body = *Impl->Simulated[I];
        btRigidBody& Rigid = Body.Rigid->Body;
        if (!Rigid.isActive() || Body.Primitive == nullptr)
        {
            continue;
        }
        btTransform Place = Rigid.getWorldTransform();
        const btVector3& Origin = Place.getOrigin();
        const btQuaternion Turn = Place.getRotation();
        const bool bFinite = std::isfinite(Origin.x()) && std::isfinite(Origin.y()) &&
                             std::isfinite(Origin.z()) && std::isfinite(Turn.x()) &&
                             std::isfinite(Turn.y()) && std::isfinite(Turn.z()) && std::isfinite(Turn.w());
        if (!bFinite)
        {
            // Never a NaN in the world: the body stops where its sweep object last was.
            Place = Body.Object.getWorldTransform();
            Rigid.setWorldTransform(Place);
            Rigid.setInterpolationWorldTransform(Place);
            Rigid.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
            Rigid.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
            continue;
        }
        const FQuat Rotation(static_cast<float>(Turn.x()), static_cast<float>(Turn.y()),
                             static_cast<float>(Turn.z()), static_cast<float>(Turn.w()));
        Body.Primitive->SetWorldLocationAndRotation(ToVector(Origin), Rotation.Rotator());
    }
    Impl->bWritingBack = false;
}

bool FCollisionScene::IsSimulated(const FCollisionBody& Body) const
{
    return Body.bSimulated;
}

FVector FCollisionScene::GetLinearVelocity(const FCollisionBody& Body) const
{
    return Body.bSimulated ? ToVector(Body.Rigid->Body.getLinearVelocity()) : FVector();
}

void FCollisionScene::SetLinearVelocity(FCollisionBody& Body, const FVector& Velocity)
{
    if (Body.bSimulated && IsFiniteVector(Velocity))
    {
        Body.Rigid->Body.setLinearVelocity(ToBullet(Velocity));
        Body.Rigid->Body.activate(true);
    }
}

FVector FCollisionScene::GetAngularVelocity(const FCollisionBody& Body) const
{
    return Body.bSimulated ? ToVector(Body.Rigid->Body.getAngularVelocity()) : FVector();
}

void FCollisionScene::SetAngularVelocity(FCollisionBody& Body, const FVector& RadiansPerSecond)
{
    if (Body.bSimulated && IsFiniteVector(RadiansPerSecond))
    {
        Body.Rigid->Body.setAngularVelocity(ToBullet(RadiansPerSecond));
        Body.Rigid->Body.activate(true);
    }
}

float FCollisionScene::GetMass(const FCollisionBody& Body) const
{
    const btScalar InverseMass = Body.bSimulated ? Body.Rigid->Body.getInvMass() : 0.f;
    return InverseMass > 0.f ? static_cast<float>(1.f / InverseMass) : 0.f;
}

void FCollisionScene::AddForce(FCollisionBody& Body, const FVector& Force)
{
    if (Body.bSimulated && IsFiniteVector(Force))
    {
        Body.Rigid->Body.applyCentralForce(ToBullet(Force));
        Body.Rigid->Body.activate(true);
    }
}

void FCollisionScene::AddTorque(FCollisionBody& Body, const FVector& Torque)
{
    if (Body.bSimulated && IsFiniteVector(Torque))
    {
        Body.Rigid->Body.applyTorque(ToBullet(Torque));
        Body.Rigid->Body.activate(true);
    }
}

bool FCollisionScene::IsAwake(const FCollisionBody& Body) const
{
    return Body.bSimulated && Body.Rigid->Body.isActive();
}

const std::vector<UPrimitiveComponent*>& FCollisionScene::FindFallenBodies(float KillZ)
{
    std::vector<UPrimitiveComponent*>& Fallen = Impl->Fallen;
    Fallen.clear();
    for (const FCollisionBody* Body : Impl->Simulated)
    {
        if (Body->Primitive != nullptr && Body->Object.getWorldTransform().getOrigin().z() < KillZ)
        {
            Fallen.push_back(Body->Primitive);
        }
    }
    return Fallen;
}

int32 FCollisionScene::GetNumSimulatedBodies() const
{
    return static_cast<int32>(Impl->Simulated.size());
}

void FCollisionScene::ReleasePrimitives()
{
    Impl->BodiesChanged();
    for (FCollisionBody* Body : Impl->Bodies)
    {
        if (Body->Primitive)
        {
            Body->Primitive->CollisionBody = nullptr;
            Body->Primitive = nullptr;
        }
    }
}

namespace
{
const FCollisionBody* BodyOf(const btCollisionObject* Object)
{
    return static_cast<const FCollisionBody*>(Object->getUserPointer());
}

bool IsIgnored(const btCollisionObject* Object, const AActor* IgnoredActor)
{
    return IgnoredActor != nullptr && BodyOf(Object)->Owner == IgnoredActor;
}

// Every leaf of Tree whose box meets Box, deepest first, through Stack (kept between calls so a
// query allocates nothing once it has grown).
template <class F>
void ForEachLeafIn(const btDbvt& Tree, const btDbvtVolume& Box, std::vector<const btDbvtNode*>& Stack,
                   F&& Visit)
{
    if (Tree.m_root == nullptr)
    {
        return;
    }
    Stack.clear();
    Stack.push_back(Tree.m_root);
    while (!Stack.empty())
    {
        const btDbvtNode* Node = Stack.back();
        Stack.pop_back();
        if (!Intersect(Node->volume, Box))
        {
            continue;
        }
        if (Node->isinternal())
        {
            Stack.push_back(Node->childs[0]);
            Stack.push_back(Node->childs[1]);
        }
        else
        {
            Visit(*Node, static_cast<const btCollisionObject*>(
                             static_cast<const btBroadphaseProxy*>(Node->data)->m_clientObject));
        }
    }
}

// How close (engine units) the cast comes before its contact counts as made.
constexpr btScalar ContactDistance = 0.001f;
// Room (engine units) left around a sweep's reach when a large box is cut down to it.
constexpr btScalar SweepReachPad = 1.f;
// How far off a box's axis (1 less the cosine) a capsule's axis may be and still count as along it.
constexpr btScalar AxisAlignment = 1.e-6f;
// A capsule's core closer than this (engine units) to a box counts as touching its inside.
constexpr btScalar CoreTouchDistance = 1.e-3f;
// Most steps of the conservative advance towards one contact.
constexpr int MaxAdvanceSteps = 64;

// A sphere, or a capsule whose axis lies along one of a box's axes, against that box, in the
// box's frame: the closest points of the shape's core segment and the box follow from the box's
// extent on each axis, exactly and at once (the closest points that GJK would approach step by
// step). The box is taken with its true, sharp edges.
struct FAxisCore
{
    bool bAlongAxis = false;
    // The box's axis the core segment lies along, and the segment's half length.
    int Axis = 2;
    btScalar HalfLength = 0.f;
    btScalar Radius = 0.f;
    btVector3 BoxHalf;

    static FAxisCore Of(const btConvexShape& Shape, const btMatrix3x3& LocalBasis, const btVector3& BoxHalf)
    {
        FAxisCore Core;
        Core.BoxHalf = BoxHalf;
        if (Shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        {
            Core.bAlongAxis = true;
            Core.Radius = static_cast<const btSphereShape&>(Shape).getRadius();
            return Core;
        }
        if (Shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE)
        {
            return Core;
        }
        const auto& Capsule = static_cast<const btCapsuleShape&>(Shape);
        const btVector3 Direction = LocalBasis.getColumn(Capsule.getUpAxis());
        for (int Axis = 0; Axis < 3; ++Axis)
        {
            if (std::abs(Direction[Axis]) >= 1.f - AxisAlignment)
            {
                Core.bAlongAxis = true;
                Core.Axis = Axis;
                Core.HalfLength = Capsule.getHalfHeight();
                Core.Radius = Capsule.getRadius();
            }
        }
        return Core;
    }

    // The gap between the shape centred at Center and the box, the box's normal there (towards
    // the shape) and the box's closest point. False when the core touches or enters the box
    // (the depth needs the general test).
    bool Closest(const btVector3& Center, btScalar& OutGap, btVector3& OutNormal, btVector3& OutPoint) const
    {
        btVector3 OnCore = Center;
        const btScalar Low = Center[Axis] - HalfLength;
        const btScalar High = Center[Axis] + HalfLength;
        const btScalar Half = BoxHalf[Axis];
        // The core's point nearest the box along the axis: an end outside the box's slab, or the
        // middle of the stretch the two share.
        OnCore[Axis] = High < -Half ? High
                       : Low > Half ? Low
                                    : 0.5f * (std::max(Low, -Half) + std::min(High, Half));
        btVector3 OnBox;
        for (int I = 0; I < 3; ++I)
        {
            OnBox[I] = std::clamp(OnCore[I], -BoxHalf[I], BoxHalf[I]);
        }
        const btVector3 Between = OnCore - OnBox;
        const btScalar Distance = Between.length();
        if (!(Distance > CoreTouchDistance))
        {
            return false;
        }
        OutGap = Distance - Radius;
        OutNormal = Between / Distance;
        OutPoint = OnBox;
        return true;
    }
};

// The closest hit of one sweep (a pure translation of a convex shape), through the candidates
// the broad phase hands it.
struct FSweepCast
{
    FSweepCast(const btConvexShape* InCast, const btTransform& InFrom, const btVector3& InMove)
        : Cast(InCast), From(InFrom), Move(InMove)
    {
    }

    const btConvexShape* Cast;
    btTransform From;
    btVector3 Move;
    // The closest contact so far: its fraction of the move, object, normal (pointing back at the
    // cast) and point, in world space.
    btScalar Fraction = 1.f;
    const btCollisionObject* Object = nullptr;
    btVector3 Normal;
    btVector3 Point;

    // Advances the cast towards Object, in Object's own frame (coordinates stay small, so the
    // contact is as precise near the far corners of a level as near its origin), stepping by
    // the gap over the approach speed along the closest points' normal until the gap closes.
    // A cast that starts touching or inside and is not moving in is no contact; one that moves
    // in from inside is a contact at fraction 0.
    void Test(const btCollisionObject* Target)
    {
        const auto* TargetShape = static_cast<const btConvexShape*>(Target->getCollisionShape());
        const btTransform& TargetTransform = Target->getWorldTransform();
        const btTransform ToLocal = TargetTransform.inverse();
        btTransform LocalFrom = ToLocal * From;
        const btVector3 LocalMove = ToLocal.getBasis() * Move;

        // A box much larger than the sweep (a floor) is cut down to the part the sweep can reach:
        // the contact is the same, and the closest points are found on coordinates of the
        // sweep's size rather than the floor's (far fewer, and exact, steps).
        const bool bBox = TargetShape->getShapeType() == BOX_SHAPE_PROXYTYPE;
        const FAxisCore Core =
            bBox ? FAxisCore::Of(*Cast, LocalFrom.getBasis(),
                                 static_cast<const btBoxShape*>(TargetShape)->getHalfExtentsWithMargin())
                 : FAxisCore();
        std::optional<btBoxShape> Part;
        btVector3 PartCenter(0.f, 0.f, 0.f);
        if (bBox && !Core.bAlongAxis)
        {
            const btVector3 Half = static_cast<const btBoxShape*>(TargetShape)->getHalfExtentsWithMargin();
            btVector3 Lo, Hi;
            Cast->getAabb(LocalFrom, Lo, Hi);
            const btVector3 Reach(SweepReachPad, SweepReachPad, SweepReachPad);
            btVector3 PartMin = Lo - Reach, PartMax = Hi + Reach;
            PartMin.setMin(Lo + LocalMove - Reach);
            PartMax.setMax(Hi + LocalMove + Reach);
            bool bCut = false;
            for (int Axis = 0; Axis < 3; ++Axis)
            {
                // Only across a slab that holds the whole reach: the cut faces stay out of it.
                if (PartMin[Axis] > -Half[Axis] && PartMax[Axis] < Half[Axis])
                {
                    bCut = true;
                }
                else
                {
                    PartMin[Axis] = -Half[Axis];
                    PartMax[Axis] = Half[Axis];
                }
            }
            if (bCut)
            {
                PartCenter = (PartMin + PartMax) * 0.5f;
                Part.emplace((PartMax - PartMin) * 0.5f);
                Part->setMargin(TargetShape->getMargin());
                TargetShape = &*Part;
                LocalFrom.getOrigin() -= PartCenter;
            }
        }

        btVoronoiSimplexSolver Simplex;
        btGjkEpaPenetrationDepthSolver Depth;
        btGjkPairDetector Gjk(Cast, TargetShape, &Simplex, &Depth);
        btGjkPairDetector::ClosestPointInput Input;
        Input.m_transformA = LocalFrom;
        Input.m_transformB.setIdentity();
        // The gap between the cast at Origin and the target, the normal on the target towards the
        // cast and the target's closest point; false when none was found.
        auto ClosestAt =
            [&](const btVector3& Origin, btScalar& OutGap, btVector3& OutNormal, btVector3& OutPoint)
        {
            if (Core.bAlongAxis && Core.Closest(Origin, OutGap, OutNormal, OutPoint))
            {
                return true;
            }
            Input.m_transformA.setOrigin(Origin);
            btPointCollector Closest;
            Gjk.getClosestPoints(Input, Closest, nullptr);
            OutGap = Closest.m_distance;
            OutNormal = Closest.m_normalOnBInWorld;
            OutPoint = Closest.m_pointInWorld;
            return Closest.m_hasResult;
        };
        btScalar Gap;
        btVector3 N, C;
        if (!ClosestAt(LocalFrom.getOrigin(), Gap, N, C))
        {
            return;
        }
        btScalar Lambda = 0.f;
        if (-LocalMove.dot(N) <= SIMD_EPSILON)
        {
            return;
        }
        for (int Step = 0; Gap > ContactDistance; ++Step)
        {
            const btScalar Approach = -LocalMove.dot(N);
            if (Step >= MaxAdvanceSteps || Approach <= SIMD_EPSILON)
            {
                return;
            }
            const btScalar Next = Lambda + Gap / Approach;
            if (!(Next <= 1.f) || !(Next > Lambda) || Next >= Fraction)
            {
                return; // no contact on this move, or not before the closest one
            }
            Lambda = Next;
            if (!ClosestAt(LocalFrom.getOrigin() + LocalMove * Lambda, Gap, N, C))
            {
                return;
            }
        }
        if (!(N.length2() > 1.e-4f) || !(Lambda < Fraction))
        {
            return;
        }
        Fraction = Lambda;
        Object = Target;
        Normal = TargetTransform.getBasis() * N.normalized();
        Point = TargetTransform * (C + PartCenter);
    }
};

// Every body whose broad-phase box meets a box, passing through the ignored actor's.
template <class F>
struct FOverlapCandidates : btBroadphaseAabbCallback
{
    FOverlapCandidates(const AActor* InIgnoredActor, F& InVisit)
        : IgnoredActor(InIgnoredActor), Visit(InVisit)
    {
    }

    bool process(const btBroadphaseProxy* Proxy)
    {
        const auto* Object = static_cast<const btCollisionObject*>(Proxy->m_clientObject);
        if (!IsIgnored(Object, IgnoredActor))
        {
            Visit(Object);
        }
        return true;
    }

    const AActor* IgnoredActor;
    F& Visit;
};

// How deep Shape at Transform sinks into Object (engine units, > 0) and the way out; false when
// they do not overlap.
bool Penetration(const btConvexShape* Shape, const btTransform& Transform, const btCollisionObject* Object,
                 btScalar& OutDepth, btVector3& OutNormal, btVector3& OutPoint)
{
    btGjkEpaSolver2::sResults Result;
    const auto* Target = static_cast<const btConvexShape*>(Object->getCollisionShape());
    const btVector3 Guess = Transform.getOrigin() - Object->getWorldTransform().getOrigin();
    if (!btGjkEpaSolver2::Penetration(Shape, Transform, Target, Object->getWorldTransform(), Guess, Result))
    {
        return false;
    }
    OutDepth = -Result.distance;
    OutNormal = Result.normal;
    OutPoint = Result.witnesses[1];
    if (!(OutNormal.length2() > 1.e-12f) || !(OutDepth > 0.f))
    {
        return false;
    }
    OutNormal.normalize();
    return true;
}

// The primitive a hit names (null for static geometry); the world fills the hit's weak pointers.
UPrimitiveComponent* TargetOf(const btCollisionObject* Object)
{
    return BodyOf(Object)->Primitive;
}

btVector3 SurfaceNormal(const btCollisionObject* Object, const btVector3& Point, const btVector3& Direction,
                        const btVector3& Normal)
{
    const FCollisionBody* Body = BodyOf(Object);
    if (Body->Shape.GetType() != ECollisionShape::Box)
    {
        return Normal; // round shapes: the surface's normal is the contact's
    }
    return BoxFaceNormal(Object->getWorldTransform(), Body->Shape.GetBoxHalfSize(), Point, Direction, Normal);
}

// A query that starts Depth deep inside Object: no hit along the move, but the way out (Normal,
// pointing away from Object) for the caller to depenetrate first.
void FillPenetrationHit(FHitResult& OutHit, UPrimitiveComponent*& OutPrimitive,
                        const btCollisionObject* Object, const FVector& Location, btScalar Depth,
                        const btVector3& Normal, const btVector3& Point)
{
    OutHit.bBlockingHit = true;
    OutHit.bStartPenetrating = true;
    OutHit.Time = 0.f;
    OutHit.PenetrationDepth = static_cast<float>(Depth);
    OutHit.Location = Location;
    OutHit.Normal = ToVector(Normal);
    OutHit.ImpactPoint = ToVector(Point);
    OutHit.ImpactNormal = ToVector(SurfaceNormal(Object, Point, -Normal, Normal));
    OutPrimitive = TargetOf(Object);
}
} // namespace

bool FCollisionScene::Sweep(FHitResult& OutHit, UPrimitiveComponent*& OutPrimitive, const FVector& Start,
                            const FVector& End, const FQuat& Rotation, const FCollisionShape& Shape,
                            const AActor* IgnoredActor) const
{
    const FConvexShape Cast(Shape);
    const btTransform From = ToBullet(Rotation, Start);
    const btVector3 Move = ToBullet(End - Start);
    // The box the shape sweeps through: candidates are the bodies whose boxes meet it.
    btVector3 Min, Max;
    Cast.Get()->getAabb(From, Min, Max);
    btVector3 SweptMin = Min, SweptMax = Max;
    SweptMin.setMin(Min + Move);
    SweptMax.setMax(Max + Move);
    const btDbvtVolume Swept = btDbvtVolume::FromMM(SweptMin, SweptMax);
    FSweepCast Closest(Cast.Get(), From, Move);
    Impl->BalanceStatic();
    if (!Impl->bNearbyValid || Impl->NearbyIgnoredActor != IgnoredActor || !Impl->NearbyRegion.Contain(Swept))
    {
        const btVector3 Reach(NearbySideReach, NearbySideReach, NearbyUpDownReach);
        Impl->NearbyRegion = btDbvtVolume::FromMM(SweptMin - Reach, SweptMax + Reach);
        Impl->NearbyIgnoredActor = IgnoredActor;
        Impl->Nearby.clear();
        // Static geometry belongs to no actor: nothing of it is ignored.
        auto GatherStatic = [&](const btDbvtNode& Leaf, const btCollisionObject* Object) {
            Impl->Nearby.push_back({Leaf.volume, Object});
        };
        auto GatherMoving = [&](const btDbvtNode& Leaf, const btCollisionObject* Object)
        {
            if (!IsIgnored(Object, IgnoredActor))
            {
                Impl->Nearby.push_back({Leaf.volume, Object});
            }
        };
        // Static geometry first, then the moving bodies; a later candidate wins only when closer.
        for (FCollisionLayer* Layer : {&Impl->Static, &Impl->LargeStatic})
        {
            for (const btDbvt& Tree : Layer->Broadphase.m_sets)
            {
                ForEachLeafIn(Tree, Impl->NearbyRegion, Impl->Stack, GatherStatic);
            }
        }
        for (const btDbvt& Tree : Impl->Moving.Broadphase.m_sets)
        {
            ForEachLeafIn(Tree, Impl->NearbyRegion, Impl->Stack, GatherMoving);
        }
        Impl->bNearbyValid = true;
    }
    for (const FImpl::FNearbyBody& Body : Impl->Nearby)
    {
        if (Intersect(Body.Box, Swept))
        {
            Closest.Test(Body.Object);
        }
    }
    if (Closest.Object == nullptr || !(Closest.Normal.length2() > 1.e-12f))
    {
        return false;
    }
    const FVector Delta = End - Start;
    const float Length = Delta.Size();
    const btVector3 Direction = ToBullet(Delta / Length);
    btVector3 Normal = Closest.Normal.normalized();
    const float Fraction = static_cast<float>(Closest.Fraction);

    btScalar Depth = 0.f;
    btVector3 OutNormal, Point;
    if (Fraction * Length <= Collision::PenetrationTolerance &&
        Penetration(Cast.Get(), From, Closest.Object, Depth, OutNormal, Point) &&
        Depth > Collision::PenetrationTolerance)
    {
        // Started inside it, moving further in: the caller gets out first.
        FillPenetrationHit(OutHit, OutPrimitive, Closest.Object, Start, Depth, OutNormal, Point);
        return true;
    }

    // Back off along the move until the gap along the normal is the skin distance.
    const float Cosine = std::max(MinPullBackCosine, static_cast<float>(-Direction.dot(Normal)));
    const float Travel = std::max(0.f, Fraction * Length - Collision::SkinDistance / Cosine);
    OutHit.bBlockingHit = true;
    OutHit.bStartPenetrating = false;
    OutHit.Time = Travel / Length;
    OutHit.Location = Start + Delta * OutHit.Time;
    OutHit.Normal = ToVector(Normal);
    OutHit.ImpactPoint = ToVector(Closest.Point);
    OutHit.ImpactNormal = ToVector(SurfaceNormal(Closest.Object, Closest.Point, Direction, Normal));
    OutPrimitive = TargetOf(Closest.Object);
    return true;
}

bool FCollisionScene::FindPenetration(FHitResult& OutHit, UPrimitiveComponent*& OutPrimitive,
                                      const FVector& Location, const FQuat& Rotation,
                                      const FCollisionShape& Shape, const AActor* IgnoredActor) const
{
    const FConvexShape Query(Shape);
    const btTransform Transform = ToBullet(Rotation, Location);
    btVector3 Min, Max;
    Query.Get()->getAabb(Transform, Min, Max);
    const btCollisionObject* Deepest = nullptr;
    btScalar DeepestDepth = Collision::PenetrationTolerance;
    btVector3 DeepestNormal, DeepestPoint;
    auto Visit = [&](const btCollisionObject* Object)
    {
        btScalar Depth;
        btVector3 Normal, Point;
        if (Penetration(Query.Get(), Transform, Object, Depth, Normal, Point) && Depth > DeepestDepth)
        {
            Deepest = Object;
            DeepestDepth = Depth;
            DeepestNormal = Normal;
            DeepestPoint = Point;
        }
    };
    FOverlapCandidates<decltype(Visit)> Candidates(IgnoredActor, Visit);
    Impl->BalanceStatic();
    Impl->Static.Broadphase.aabbTest(Min, Max, Candidates);
    Impl->LargeStatic.Broadphase.aabbTest(Min, Max, Candidates);
    Impl->Moving.Broadphase.aabbTest(Min, Max, Candidates);
    if (Deepest == nullptr)
    {
        return false;
    }
    FillPenetrationHit(OutHit, OutPrimitive, Deepest, Location, DeepestDepth, DeepestNormal, DeepestPoint);
    return true;
}
