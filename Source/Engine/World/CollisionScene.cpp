// FCollisionScene on Bullet's collision module (see CollisionScene.h).

#include "Engine/World/CollisionScene.h"

#include "Engine/World/HitResult.h"
#include "Engine/World/PrimitiveComponent.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btPoolAllocator.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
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

// What a body is to the dynamics, and the broad-phase tree it is filed in.
enum class EBodyKind : uint8_t
{
    Static,      // level geometry: never moves
    LargeStatic, // level geometry wider than LargeBoxSize (floors): a tree of its own
    Kinematic,   // a primitive that does not simulate: moved by the game, pushes simulated bodies
    Simulated,   // a rigid body the dynamics moves
};

// The collision filter groups of the one world: one group per kind (the broad phase files a
// proxy by its group). A simulated body pairs with every kind; any other pairs with simulated
// bodies only (fixed and kinematic bodies never make contacts among themselves).
constexpr int StaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int LargeStaticGroup = 1 << 6;
constexpr int KinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int SimulatedGroup = btBroadphaseProxy::DefaultFilter;

int GroupOf(EBodyKind Kind)
{
    switch (Kind)
    {
    case EBodyKind::Static:
        return StaticGroup;
    case EBodyKind::LargeStatic:
        return LargeStaticGroup;
    case EBodyKind::Kinematic:
        return KinematicGroup;
    case EBodyKind::Simulated:
        break;
    }
    return SimulatedGroup;
}

int MaskOf(EBodyKind Kind)
{
    return Kind == EBodyKind::Simulated ? btBroadphaseProxy::AllFilter : SimulatedGroup;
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

// The broad phase of the one world: a dynamic AABB tree (btDbvt, through btDbvtBroadphase) per
// kind of body, so that the queries keep the trees they are fast on: the static trees are built
// balanced once and a floor does not bloat the tree of the small boxes, the kinematic tree (the
// crowd) is kept balanced as bodies are refiled, and the few simulated bodies are a small tree a
// crowd's sweeps reject at its root when they are far. A body moving in the kinematic or
// simulated tree is filed under its box grown by BroadphaseSlack, and refiled only when it leaves
// that box.
//
// Contact pairs (for the dynamics) are kept incrementally: a pair for every two filed boxes that
// meet where one body simulates (the groups' masks say which). A proxy filed anew (added or
// refiled) looks for the boxes it now meets when the dynamics next asks: a simulated one in
// every tree, any other in the simulated tree only; the pairs whose boxes parted are dropped
// then. A crowd that walks far from the bodies costs one rejected root a refiled character.
class FLayeredBroadphase final : public btBroadphaseInterface
{
public:
    FLayeredBroadphase()
    {
        // The trees' own pair search is never run (FindPairs replaces it): nothing here asks for
        // pairs when a body moves.
        for (btDbvtBroadphase* Layer : Layers())
        {
            Layer->m_deferedcollide = true;
        }
        Stack.reserve(256);
    }

    btDbvtBroadphase& LayerOf(int Group)
    {
        return Group == StaticGroup        ? Static
               : Group == LargeStaticGroup ? LargeStatic
               : Group == KinematicGroup   ? Kinematic
                                           : Simulated;
    }
    std::array<btDbvtBroadphase*, 4> Layers() { return {&Static, &LargeStatic, &Kinematic, &Simulated}; }

    btBroadphaseProxy* createProxy(const btVector3& Min, const btVector3& Max, int ShapeType, void* Client,
                                   int Group, int Mask, btDispatcher* Dispatcher) override
    {
        btDbvtBroadphase& Layer = LayerOf(Group);
        auto* Proxy = static_cast<btDbvtProxy*>(
            Layer.createProxy(Min, Max, ShapeType, Client, Group, Mask, Dispatcher));
        // Pairs are keyed by the proxies' ids: one count for every tree.
        Proxy->m_uniqueId = ++LastId;
        if (Group == KinematicGroup || Group == SimulatedGroup)
        {
            btDbvtVolume FiledBox = Slackened(Min, Max);
            Layer.m_sets[0].update(Proxy->leaf, FiledBox);
        }
        Filed(Proxy);
        return Proxy;
    }

    void destroyProxy(btBroadphaseProxy* Proxy, btDispatcher* Dispatcher) override
    {
        Pairs.removeOverlappingPairsContainingProxy(Proxy, Dispatcher);
        std::erase(Changed, static_cast<btDbvtProxy*>(Proxy));
        LayerOf(Proxy->m_collisionFilterGroup).destroyProxy(Proxy, Dispatcher);
    }

    // The one rule of filing: a box still inside the one it is filed under changes nothing;
    // otherwise the leaf is refiled under the new box (grown by the slack for moving kinds).
    void setAabb(btBroadphaseProxy* AnyProxy, const btVector3& Min, const btVector3& Max,
                 btDispatcher* /*Dispatcher*/) override
    {
        auto* Proxy = static_cast<btDbvtProxy*>(AnyProxy);
        Proxy->m_aabbMin = Min;
        Proxy->m_aabbMax = Max;
        const btDbvtVolume Box = btDbvtVolume::FromMM(Min, Max);
        if (Proxy->leaf->volume.Contain(Box))
        {
            return;
        }
        const int Group = Proxy->m_collisionFilterGroup;
        const bool bMoving = Group == KinematicGroup || Group == SimulatedGroup;
        btDbvtVolume FiledBox = bMoving ? Slackened(Min, Max) : Box;
        LayerOf(Group).m_sets[0].update(Proxy->leaf, FiledBox);
        Filed(Proxy);
    }

    void getAabb(btBroadphaseProxy* Proxy, btVector3& Min, btVector3& Max) const override
    {
        Min = Proxy->m_aabbMin;
        Max = Proxy->m_aabbMax;
    }

    void rayTest(const btVector3& From, const btVector3& To, btBroadphaseRayCallback& Callback,
                 const btVector3& Min, const btVector3& Max) override
    {
        for (btDbvtBroadphase* Layer : Layers())
        {
            Layer->rayTest(From, To, Callback, Min, Max);
        }
    }

    void aabbTest(const btVector3& Min, const btVector3& Max, btBroadphaseAabbCallback& Callback) override
    {
        for (btDbvtBroadphase* Layer : Layers())
        {
            Layer->aabbTest(Min, Max, Callback);
        }
    }

    void calculateOverlappingPairs(btDispatcher* Dispatcher) override { FindPairs(Dispatcher); }

    // Room for this many proxies filed anew between two steps.
    void Reserve(int Proxies) { Changed.reserve(static_cast<size_t>(Proxies)); }

    btOverlappingPairCache* getOverlappingPairCache() override { return &Pairs; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &Pairs; }

    void getBroadphaseAabb(btVector3& Min, btVector3& Max) const override
    {
        Min = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        Max = -Min;
        for (const btDbvtBroadphase* Layer : {&Static, &LargeStatic, &Kinematic, &Simulated})
        {
            btVector3 LayerMin, LayerMax;
            Layer->getBroadphaseAabb(LayerMin, LayerMax);
            Min.setMin(LayerMin);
            Max.setMax(LayerMax);
        }
    }

    void printStats() override {}

    btDbvtBroadphase Static{&NoPairs};
    btDbvtBroadphase LargeStatic{&NoPairs};
    btDbvtBroadphase Kinematic{&NoPairs};
    btDbvtBroadphase Simulated{&NoPairs};

private:
    static btDbvtVolume Slackened(const btVector3& Min, const btVector3& Max)
    {
        const btVector3 Slack(BroadphaseSlack, BroadphaseSlack, BroadphaseSlack);
        return btDbvtVolume::FromMM(Min - Slack, Max + Slack);
    }

    // A proxy was filed anew: it looks for its pairs when the dynamics next asks. Only while a
    // body simulates (before, there is nothing to pair with; the first simulated body looks for
    // its own). A list that grew past the bodies (no step for a long time) is dropped for one
    // search from every simulated body.
    void Filed(btDbvtProxy* Proxy)
    {
        if (bSearchAll ||
            (Simulated.m_sets[0].m_root == nullptr && Proxy->m_collisionFilterGroup != SimulatedGroup))
        {
            return;
        }
        if (Changed.size() >= ChangedLimit())
        {
            Changed.clear();
            bSearchAll = true;
            return;
        }
        Changed.push_back(Proxy);
    }
    size_t ChangedLimit() const
    {
        return 1024 + static_cast<size_t>(Static.m_sets[0].m_leaves + LargeStatic.m_sets[0].m_leaves +
                                          Kinematic.m_sets[0].m_leaves + Simulated.m_sets[0].m_leaves);
    }

    // Pairs for Proxy's filed box: with every tree for a simulated one, with the simulated tree
    // for any other.
    void Search(btDbvtProxy* Proxy)
    {
        auto Pair = [&](const btDbvtNode& Leaf, const btCollisionObject*)
        {
            auto* Other = static_cast<btDbvtProxy*>(Leaf.data);
            if (Other != Proxy)
            {
                Pairs.addOverlappingPair(Proxy, Other);
            }
        };
        const btDbvtVolume& Box = Proxy->leaf->volume;
        if (Proxy->m_collisionFilterGroup == SimulatedGroup)
        {
            for (btDbvtBroadphase* Layer : Layers())
            {
                ForEachLeafIn(Layer->m_sets[0], Box, Stack, Pair);
            }
        }
        else
        {
            ForEachLeafIn(Simulated.m_sets[0], Box, Stack, Pair);
        }
    }

    void FindPairs(btDispatcher* Dispatcher)
    {
        if (bSearchAll)
        {
            bSearchAll = false;
            Changed.clear();
            const btDbvt& Tree = Simulated.m_sets[0];
            if (Tree.m_root != nullptr)
            {
                ForEachLeafIn(Tree, Tree.m_root->volume, Stack,
                              [&](const btDbvtNode& Leaf, const btCollisionObject*)
                              { Changed.push_back(static_cast<btDbvtProxy*>(Leaf.data)); });
            }
            bDropParted = true;
        }
        if (Changed.empty() && !bDropParted)
        {
            return;
        }
        // The last filed first (a fixed order, so a play repeats; a stack's pairs are then made
        // from the top down, which the solver settles faster than from the floor up).
        for (auto Proxy = Changed.rbegin(); Proxy != Changed.rend(); ++Proxy)
        {
            Search(*Proxy);
        }
        Changed.clear();
        // Pairs whose filed boxes no longer meet (one of them was refiled away) are dropped: a
        // pair's removal moves the last pair into its place.
        btBroadphasePairArray& Array = Pairs.getOverlappingPairArray();
        for (int I = 0; I < Array.size();)
        {
            auto* A = static_cast<btDbvtProxy*>(Array[I].m_pProxy0);
            auto* B = static_cast<btDbvtProxy*>(Array[I].m_pProxy1);
            if (Intersect(A->leaf->volume, B->leaf->volume))
            {
                ++I;
            }
            else
            {
                Pairs.removeOverlappingPair(A, B, Dispatcher);
            }
        }
        bDropParted = false;
    }

    btNullPairCache NoPairs;
    btHashedOverlappingPairCache Pairs;
    int LastId = 0;
    std::vector<btDbvtProxy*> Changed;
    bool bSearchAll = false;
    bool bDropParted = false;
    std::vector<const btDbvtNode*> Stack;
};

// Grows Array to hold at least Needed elements, at least doubling it, so that a count that
// creeps up step by step reallocates a few times, not every step (Bullet reserves exact counts).
template <class T>
void Grow(btAlignedObjectArray<T>& Array, int Needed)
{
    if (Array.capacity() < Needed)
    {
        Array.reserve(std::max(Needed, 2 * Array.capacity()));
    }
}

// The dispatcher of the one world, whose contact pools can be replaced by larger ones while no
// contact exists (when the first body simulates).
class FDispatcher final : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    void UsePools(btPoolAllocator& Manifolds, btPoolAllocator& Algorithms)
    {
        m_persistentManifoldPoolAllocator = &Manifolds;
        m_collisionAlgorithmPoolAllocator = &Algorithms;
        m_manifoldsPtr.reserve(Manifolds.getMaxCount());
    }
};

// Bullet's solver, whose scratch arrays grow geometrically ahead of each group it solves (the
// stock one reserves the exact counts: an allocation whenever a pile wakes one body more).
class FSolver final : public btSequentialImpulseConstraintSolver
{
public:
    // Room for a small level's bodies and contacts, made with the first simulated body.
    void Reserve(int Bodies, int Contacts)
    {
        Grow(m_tmpSolverBodyPool, Bodies);
        Grow(m_tmpSolverContactConstraintPool, Contacts);
        Grow(m_tmpSolverContactFrictionConstraintPool, Contacts);
        Grow(m_orderTmpConstraintPool, Contacts);
        Grow(m_orderFrictionConstraintPool, Contacts);
    }

    btScalar solveGroup(btCollisionObject** Bodies, int NumBodies, btPersistentManifold** Manifolds,
                        int NumManifolds, btTypedConstraint** Constraints, int NumConstraints,
                        const btContactSolverInfo& Info, btIDebugDraw* Draw,
                        btDispatcher* Dispatcher) override
    {
        int Contacts = 0;
        for (int I = 0; I < NumManifolds; ++I)
        {
            Contacts += Manifolds[I]->getNumContacts();
        }
        // Static and kinematic bodies in contact take solver bodies too: at most one a contact.
        Reserve(NumBodies + 1 + Contacts, Contacts);
        return btSequentialImpulseConstraintSolver::solveGroup(
            Bodies, NumBodies, Manifolds, NumManifolds, Constraints, NumConstraints, Info, Draw, Dispatcher);
    }
};

// Bullet's dynamics world, whose list of the step's predictive (continuous collision) contacts
// keeps its storage from step to step (the stock one frees it every step).
class FDynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    // Room for this many predictive contacts a step.
    void Reserve(int Contacts) { m_predictiveManifolds.reserve(Contacts); }

protected:
    void createPredictiveContacts(btScalar TimeStep) override
    {
        for (int I = 0; I < m_predictiveManifolds.size(); ++I)
        {
            m_dispatcher1->releaseManifold(m_predictiveManifolds[I]);
        }
        m_predictiveManifolds.resize(0);
        if (m_nonStaticRigidBodies.size() > 0)
        {
            createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(),
                                             TimeStep);
        }
    }
};
} // namespace

struct FCollisionBody
{
    explicit FCollisionBody(const FCollisionShape& InShape)
        : Shape(InShape), Object(btRigidBody::btRigidBodyConstructionInfo(0.f, nullptr, Shape.Get()))
    {
        Object.setUserPointer(this);
        Object.setFriction(Physics::DefaultFriction);
        Object.setRestitution(Physics::DefaultRestitution);
        Object.setDamping(Physics::LinearDamping, Physics::AngularDamping);
        Object.setSleepingThresholds(Physics::LinearSleepingThreshold, Physics::AngularSleepingThreshold);
    }

    FConvexShape Shape;
    // The body in the one world: fixed, kinematic or simulated (Kind).
    btRigidBody Object;
    // Null for static level geometry.
    UPrimitiveComponent* Primitive = nullptr;
    const AActor* Owner = nullptr;
    EBodyKind Kind = EBodyKind::Static;
    // Index in FImpl::Bodies (primitives' bodies only).
    size_t Index = 0;
    // Index in FImpl::Simulated, when it simulates.
    size_t SimulatedIndex = 0;
    bool bSimulated = false;
    // Whether the body was awake after the last step (a simulated body starts awake).
    bool bAwake = true;
};

struct FCollisionScene::FImpl
{
    // Only level geometry and moving primitives until a body simulates: a handful of contact
    // slots, since Bullet's defaults (4096 manifolds and 4096 algorithms, megabytes written
    // through) for every world, the class default object's included, doubled umbrix's start-up.
    static btDefaultCollisionConstructionInfo SmallPools()
    {
        btDefaultCollisionConstructionInfo Info;
        Info.m_defaultMaxPersistentManifoldPoolSize = 16;
        Info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
        return Info;
    }
    // Contact pools for a level's worth of touching pairs once a body simulates (a pile of 1,000
    // crates fits; more are allocated as they come): about 4 MB, written through once.
    static constexpr int ContactPoolSize = 4096;
    // The solver's room made then (about 100 kB), grown as piles need more.
    static constexpr int SolverBodies = 64;
    static constexpr int SolverContacts = 256;

    FImpl() : Dispatcher(&Configuration), World(&Dispatcher, &Broadphase, &Solver, &Configuration)
    {
        // Room for the walks and neighbourhoods of a crowd's sweeps, so they do not grow mid-game.
        Stack.reserve(256);
        Nearby.reserve(256);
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
        WarmUpIslands();
    }

    // Bodies in the scratch island of WarmUpIslands.
    static constexpr int WarmUpBodies = 16;

    // Bullet keeps per-island lists (the island manager's bodies and contact manifolds, the
    // solver callback's batch of islands) that are private to it and grow by doubling to the
    // largest island met: mid-play, at a level's first contacts. So the world, still empty,
    // steps once over a scratch island of its own, a column of WarmUpBodies boxes each touching
    // the next, which grows them (and the pair cache, the dispatcher's list of manifolds) for
    // islands that size; the boxes are then removed, with their pairs and contacts, and leave
    // nothing behind but that room.
    void WarmUpIslands()
    {
        btBoxShape Box(btVector3(10.f, 10.f, 10.f));
        btVector3 Inertia(0.f, 0.f, 0.f);
        Box.calculateLocalInertia(1.f, Inertia);
        std::vector<std::unique_ptr<btRigidBody>> Column;
        Column.reserve(WarmUpBodies);
        for (int I = 0; I < WarmUpBodies; ++I)
        {
            Column.push_back(std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1.f, nullptr, &Box, Inertia)));
            // 1 cm into the box below: a contact with each neighbour.
            Column.back()->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(0.f, 0.f, 19.f * static_cast<float>(I))));
            World.addRigidBody(Column.back().get(), SimulatedGroup, btBroadphaseProxy::AllFilter);
        }
        World.stepSimulation(Physics::MaxStepSeconds, 0, Physics::MaxStepSeconds);
        for (const std::unique_ptr<btRigidBody>& Body : Column)
        {
            World.removeRigidBody(Body.get());
        }
    }
    ~FImpl()
    {
        for (FCollisionBody* Body : Bodies)
        {
            World.removeRigidBody(&Body->Object);
            delete Body;
        }
        for (auto& Body : StaticBodies)
        {
            World.removeRigidBody(&Body->Object);
        }
    }

    // Rebuilds the static trees balanced after boxes were added (not per frame: once after
    // loading, and after a script adds geometry).
    void BalanceStatic()
    {
        if (bStaticDirty)
        {
            Broadphase.Static.m_sets[0].optimizeTopDown();
            Broadphase.LargeStatic.m_sets[0].optimizeTopDown();
            bStaticDirty = false;
        }
    }

    static bool WantsSimulation(const FCollisionBody& Body)
    {
        return Body.Primitive != nullptr && Body.Primitive->IsSimulatingPhysics() &&
               ::Physics::IsValidMass(Body.Primitive->MassInKg);
    }

    // The first simulated body brings the contact pools it needs.
    void EnsureContactPools()
    {
        if (ManifoldPool)
        {
            return;
        }
        ManifoldPool.emplace(static_cast<int>(sizeof(btPersistentManifold)), ContactPoolSize);
        AlgorithmPool.emplace(Configuration.getCollisionAlgorithmPool()->getElementSize(), ContactPoolSize);
        Dispatcher.UsePools(*ManifoldPool, *AlgorithmPool);
        Solver.Reserve(SolverBodies, SolverContacts);
        Broadphase.Reserve(SolverBodies);
        World.Reserve(SolverBodies);
    }

    // Files Body in the world as what it is now (Kind from its primitive), with a fresh state:
    // at rest where its transform is, awake.
    void AddToWorld(FCollisionBody& Body, EBodyKind StaticKind)
    {
        btRigidBody& Rigid = Body.Object;
        const bool bSimulate = WantsSimulation(Body);
        Body.Kind = Body.Primitive == nullptr ? StaticKind
                    : bSimulate               ? EBodyKind::Simulated
                                              : EBodyKind::Kinematic;
        btVector3 Inertia(0.f, 0.f, 0.f);
        const btScalar Mass = bSimulate ? Body.Primitive->MassInKg : 0.f;
        if (bSimulate)
        {
            Body.Shape.Get()->calculateLocalInertia(Mass, Inertia);
        }
        Rigid.setMassProps(Mass, Inertia);
        Rigid.updateInertiaTensor();
        int Flags = Rigid.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (Body.Kind == EBodyKind::Kinematic)
        {
            Flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        }
        else if (Body.Kind != EBodyKind::Simulated)
        {
            Flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        Rigid.setCollisionFlags(Flags);
        Rigid.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
        Rigid.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
        Rigid.setInterpolationWorldTransform(Rigid.getWorldTransform());
        Rigid.setInterpolationLinearVelocity(btVector3(0.f, 0.f, 0.f));
        Rigid.setInterpolationAngularVelocity(btVector3(0.f, 0.f, 0.f));
        Rigid.clearForces();
        Rigid.setHitFraction(1.f);
        Rigid.setDeactivationTime(0.f);
        Rigid.forceActivationState(ACTIVE_TAG);
        if (bSimulate)
        {
            EnsureContactPools();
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
            Body.bAwake = true;
            Body.SimulatedIndex = Simulated.size();
            Simulated.push_back(&Body);
            // Room for every simulated body in the step's answers, so that a step allocates
            // nothing when many fall asleep or below the kill height at once.
            FellAsleep.reserve(Simulated.capacity());
            Fallen.reserve(Simulated.capacity());
        }
        else
        {
            Rigid.setCcdMotionThreshold(0.f);
        }
        World.addRigidBody(&Rigid, GroupOf(Body.Kind), MaskOf(Body.Kind));
    }

    void RemoveFromWorld(FCollisionBody& Body)
    {
        if (Body.bSimulated)
        {
            FCollisionBody* Last = Simulated.back();
            Simulated[Body.SimulatedIndex] = Last;
            Last->SimulatedIndex = Body.SimulatedIndex;
            Simulated.pop_back();
            Body.bSimulated = false;
        }
        World.removeRigidBody(&Body.Object);
    }

    // Files a primitive's body under its shape's box where it is now.
    void Refile(FCollisionBody& Body)
    {
        btVector3 Min, Max;
        Body.Shape.Get()->getAabb(Body.Object.getWorldTransform(), Min, Max);
        Broadphase.setAabb(Body.Object.getBroadphaseHandle(), Min, Max, &Dispatcher);
    }

    // Kinematic bodies take their velocity from their move since the last step; after frames
    // without a step (no body simulated), that move is forgotten rather than taken as one step's.
    void ForgetKinematicMoves()
    {
        for (FCollisionBody* Body : Bodies)
        {
            if (Body->Kind == EBodyKind::Kinematic)
            {
                Body->Object.setInterpolationWorldTransform(Body->Object.getWorldTransform());
            }
        }
    }

    btDefaultCollisionConfiguration Configuration{SmallPools()};
    std::optional<btPoolAllocator> ManifoldPool;
    std::optional<btPoolAllocator> AlgorithmPool;
    FDispatcher Dispatcher;
    FLayeredBroadphase Broadphase;
    FSolver Solver;
    FDynamicsWorld World;
    bool bStaticDirty = false;
    // Leaves of the moving trees when they were last rebuilt.
    int KinematicLeavesBalanced = 0;
    int SimulatedLeavesBalanced = 0;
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

    std::vector<FCollisionBody*> Simulated;
    // FindFallenBodies' answer, kept so that asking allocates nothing once it has grown.
    std::vector<UPrimitiveComponent*> Fallen;
    // The primitives whose bodies fell asleep in the last step (GetBodiesFallenAsleep).
    std::vector<UPrimitiveComponent*> FellAsleep;
    float GravityZ = -980.f;
    // The body StepPhysics is writing back to its primitive (its place is the dynamics' own).
    const FCollisionBody* WritingBack = nullptr;
    // Whether the last frame stepped the dynamics.
    bool bSteppedLastFrame = false;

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
    btVector3 Min, Max;
    Body->Shape.Get()->getAabb(Body->Object.getWorldTransform(), Min, Max);
    const btVector3 Size = Max - Min;
    Impl->AddToWorld(*Body, Size[Size.maxAxis()] > LargeBoxSize ? EBodyKind::LargeStatic : EBodyKind::Static);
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
    }
    else
    {
        Impl->RemoveFromWorld(*Body);
        Body->Shape.Rebuild(Shape);
        Body->Object.setCollisionShape(Body->Shape.Get());
    }
    Body->Object.setWorldTransform(ToBullet(Transform.Rotation, Transform.Translation));
    Impl->AddToWorld(*Body, EBodyKind::Static);
    return Body;
}

void FCollisionScene::MoveBody(FCollisionBody& Body, const FTransform& Transform)
{
    if (!IsFiniteVector(Transform.Translation) || !IsFiniteQuat(Transform.Rotation))
    {
        return; // a broken transform keeps the body where it was
    }
    Impl->BodyMoved(Body);
    btRigidBody& Rigid = Body.Object;
    if (&Body != Impl->WritingBack)
    {
        const btTransform Place = ToBullet(Transform.Rotation, Transform.Translation);
        Rigid.setWorldTransform(Place);
        if (Body.bSimulated)
        {
            // Placed by a script or the game: a teleport, at rest where it lands.
            Rigid.setInterpolationWorldTransform(Place);
            Rigid.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
            Rigid.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
        }
        Rigid.activate(true); // a kinematic body's velocity is taken from this move
    }
    Impl->Refile(Body);
}

void FCollisionScene::DestroyBody(FCollisionBody* Body)
{
    if (Body == nullptr)
    {
        return;
    }
    Impl->BodiesChanged();
    Impl->RemoveFromWorld(*Body);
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
    Impl->BodiesChanged(); // the moving trees are reshaped
    Impl->BalanceStatic();
    for (auto [Tree, Balanced] :
         {std::pair{&Impl->Broadphase.Kinematic.m_sets[0], &Impl->KinematicLeavesBalanced},
          std::pair{&Impl->Broadphase.Simulated.m_sets[0], &Impl->SimulatedLeavesBalanced}})
    {
        if (Tree->m_leaves > *Balanced + *Balanced / 2 + 16)
        {
            // Many bodies joined (a level was spawned): rebuild the tree once, balanced.
            Tree->optimizeTopDown();
            *Balanced = Tree->m_leaves;
        }
        else
        {
            Tree->optimizeIncremental(1 + Tree->m_leaves / 64);
        }
    }
}

void FCollisionScene::SetGravityZ(float GravityZ)
{
    Impl->GravityZ = GravityZ;
    Impl->World.setGravity(btVector3(0.f, 0.f, GravityZ));
}

void FCollisionScene::StepPhysics(float DeltaSeconds)
{
    Impl->FellAsleep.clear();
    if (Impl->Simulated.empty() || !(DeltaSeconds > 0.f) || !FMath::IsFinite(DeltaSeconds))
    {
        Impl->bSteppedLastFrame = false;
        return;
    }
    if (!Impl->bSteppedLastFrame)
    {
        Impl->ForgetKinematicMoves();
        Impl->bSteppedLastFrame = true;
    }
    const int Steps =
        std::max(1, static_cast<int>(std::ceil(DeltaSeconds / Physics::MaxStepSeconds - 1.e-4f)));
    const btScalar Step = DeltaSeconds / static_cast<btScalar>(Steps);
    for (int I = 0; I < Steps; ++I)
    {
        // No substeps and no interpolation: exactly one step of Step.
        Impl->World.stepSimulation(Step, 0, Step);
    }
    Impl->BodiesChanged(); // the step refiles the bodies it moves
    // Each awake body's primitive goes where the step left it (and the body is refiled there,
    // through MoveBody). The list is copied by index: a primitive's move runs no game code.
    for (size_t I = 0; I < Impl->Simulated.size(); ++I)
    {
        FCollisionBody& Body = *Impl->Simulated[I];
        btRigidBody& Rigid = Body.Object;
        const bool bAwake = Rigid.isActive();
        if (Body.bAwake && !bAwake && Body.Primitive != nullptr)
        {
            Impl->FellAsleep.push_back(Body.Primitive);
        }
        Body.bAwake = bAwake;
        if (!bAwake || Body.Primitive == nullptr)
        {
            continue;
        }
        const btTransform& Place = Rigid.getWorldTransform();
        const btVector3& Origin = Place.getOrigin();
        const btQuaternion Turn = Place.getRotation();
        const bool bFinite = std::isfinite(Origin.x()) && std::isfinite(Origin.y()) &&
                             std::isfinite(Origin.z()) && std::isfinite(Turn.x()) &&
                             std::isfinite(Turn.y()) && std::isfinite(Turn.z()) && std::isfinite(Turn.w());
        if (!bFinite)
        {
            // Never a NaN in the world: the body stops where its primitive last was.
            const FTransform& Last = Body.Primitive->GetComponentTransform();
            const btTransform Back = ToBullet(Last.Rotation, Last.Translation);
            Rigid.setWorldTransform(Back);
            Rigid.setInterpolationWorldTransform(Back);
            Rigid.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
            Rigid.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
            Impl->Refile(Body);
            continue;
        }
        const FQuat Rotation(static_cast<float>(Turn.x()), static_cast<float>(Turn.y()),
                             static_cast<float>(Turn.z()), static_cast<float>(Turn.w()));
        Impl->WritingBack = &Body;
        Body.Primitive->SetWorldLocationAndRotation(ToVector(Origin), Rotation.Rotator());
        Impl->WritingBack = nullptr;
    }
}

bool FCollisionScene::IsSimulated(const FCollisionBody& Body) const
{
    return Body.bSimulated;
}

FVector FCollisionScene::GetLinearVelocity(const FCollisionBody& Body) const
{
    return Body.bSimulated ? ToVector(Body.Object.getLinearVelocity()) : FVector();
}

void FCollisionScene::SetLinearVelocity(FCollisionBody& Body, const FVector& Velocity)
{
    if (Body.bSimulated && IsFiniteVector(Velocity))
    {
        Body.Object.setLinearVelocity(ToBullet(Velocity));
        Body.Object.activate(true);
    }
}

FVector FCollisionScene::GetAngularVelocity(const FCollisionBody& Body) const
{
    return Body.bSimulated ? ToVector(Body.Object.getAngularVelocity()) : FVector();
}

void FCollisionScene::SetAngularVelocity(FCollisionBody& Body, const FVector& RadiansPerSecond)
{
    if (Body.bSimulated && IsFiniteVector(RadiansPerSecond))
    {
        Body.Object.setAngularVelocity(ToBullet(RadiansPerSecond));
        Body.Object.activate(true);
    }
}

float FCollisionScene::GetMass(const FCollisionBody& Body) const
{
    const btScalar InverseMass = Body.bSimulated ? Body.Object.getInvMass() : 0.f;
    return InverseMass > 0.f ? static_cast<float>(1.f / InverseMass) : 0.f;
}

void FCollisionScene::AddForce(FCollisionBody& Body, const FVector& Force)
{
    if (Body.bSimulated && IsFiniteVector(Force))
    {
        Body.Object.applyCentralForce(ToBullet(Force));
        Body.Object.activate(true);
    }
}

void FCollisionScene::AddTorque(FCollisionBody& Body, const FVector& Torque)
{
    if (Body.bSimulated && IsFiniteVector(Torque))
    {
        Body.Object.applyTorque(ToBullet(Torque));
        Body.Object.activate(true);
    }
}

bool FCollisionScene::IsAwake(const FCollisionBody& Body) const
{
    return Body.bSimulated && Body.Object.isActive();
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

const std::vector<UPrimitiveComponent*>& FCollisionScene::GetBodiesFallenAsleep() const
{
    return Impl->FellAsleep;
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
        FLayeredBroadphase& Layers = Impl->Broadphase;
        for (const btDbvtBroadphase* Layer : {&Layers.Static, &Layers.LargeStatic})
        {
            ForEachLeafIn(Layer->m_sets[0], Impl->NearbyRegion, Impl->Stack, GatherStatic);
        }
        for (const btDbvtBroadphase* Layer : {&Layers.Kinematic, &Layers.Simulated})
        {
            ForEachLeafIn(Layer->m_sets[0], Impl->NearbyRegion, Impl->Stack, GatherMoving);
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
    Impl->Broadphase.aabbTest(Min, Max, Candidates);
    if (Deepest == nullptr)
    {
        return false;
    }
    FillPenetrationHit(OutHit, OutPrimitive, Deepest, Location, DeepestDepth, DeepestNormal, DeepestPoint);
    return true;
}
