// PhysicsBench: 1,000 crates (stacks and a pile) dropped on a floor and stepped for 10 s of
// play through the engine (UWorld::Tick: the dynamics, the write-back to the components, the
// sweep objects following them), against Bullet stepping the same bodies directly, with the
// same settings, in the same run: each iteration is one frame of each, timed apart, so both see
// the same phase of the drop (falling, piling, falling asleep).
//
// Counters: ratio (engine time over Bullet's, the goal is at most 1.2), engine_ms and
// bullet_ms (per frame), steady_allocs (heap allocations per engine frame, counted at the level
// of malloc, over the second half, when the pile is settling and sleeping; bullet_steady_allocs
// the same for Bullet alone). UMBRIX_ALLOC_TRACE=N prints where the engine's counted frames
// allocate (AllocationTracer.h).
//
//   build-dev/bin/PhysicsBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "AllocationCounter.h"
#include "AllocationTracer.h"
#include "Engine/Object/Registry.h"
#include "Engine/World/Actor.h"
#include "Engine/World/BoxComponent.h"
#include "Engine/World/Collision.h"
#include "Engine/World/World.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr float Dt = 1.f / 60.f;
constexpr int NumCrates = 1000;
constexpr int Frames = 600;
constexpr float Half = 20.f;

// Where the crates start: 50 stacks of 10 on a grid, and 500 dropped at random over a patch.
std::vector<btVector3> CrateStarts()
{
    std::vector<btVector3> Starts;
    for (int Stack = 0; Stack < 50; ++Stack)
    {
        const float X = static_cast<float>(Stack % 10) * 120.f;
        const float Y = static_cast<float>(Stack / 10) * 120.f;
        for (int Level = 0; Level < 10; ++Level)
        {
            Starts.emplace_back(X, Y, Half + static_cast<float>(Level) * (2.f * Half + 0.2f) + 0.1f);
        }
    }
    std::mt19937 Random(7);
    std::uniform_real_distribution<float> Across(-600.f, 0.f);
    for (int I = 0; I < 500; ++I)
    {
        Starts.emplace_back(Across(Random), Across(Random), 100.f + static_cast<float>(I) * 9.f);
    }
    return Starts;
}

// The engine: a world with a floor and 1,000 actors whose box roots simulate.
struct FEngineCrates
{
    FEngineCrates()
    {
        Registry::ProcessNewlyLoadedObjects();
        World = NewObject<UWorld>();
        World->AddStaticBox(FVector(0.f, 0.f, -50.f), FVector(1.e4f, 1.e4f, 50.f));
        for (const btVector3& Start : CrateStarts())
        {
            AActor* Crate = World->SpawnActor<AActor>();
            auto* Box = NewObject<UBoxComponent>(Crate);
            Box->BoxExtent = FVector(Half, Half, Half);
            Crate->SetRootComponent(Box);
            Box->SetWorldLocation(FVector(Start.x(), Start.y(), Start.z()));
            Box->RegisterComponent();
            Box->SetSimulatePhysics(true);
        }
    }
    ~FEngineCrates()
    {
        World->MarkPendingKill();
        CollectGarbage();
    }
    UWorld* World;
};

// Bullet alone, set up as the engine sets up its dynamics (FPhysicsWorld, FRigidTwin).
struct FBulletCrates
{
    static btDefaultCollisionConstructionInfo Pools()
    {
        btDefaultCollisionConstructionInfo Info;
        Info.m_defaultMaxPersistentManifoldPoolSize = 4096;
        Info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
        return Info;
    }
    FBulletCrates() : Dispatcher(&Configuration), World(&Dispatcher, &Broadphase, &Solver, &Configuration)
    {
        World.setGravity(btVector3(0.f, 0.f, -980.f));
        World.setForceUpdateAllAabbs(false);
        btContactSolverInfo& Info = World.getSolverInfo();
        Info.m_splitImpulse = 1;
        Info.m_splitImpulsePenetrationThreshold = -0.5f;
        Info.m_maxErrorReduction = 2000.f;
        Info.m_numIterations = 20;
        FloorShape.setMargin(0.04f);
        CrateShape.setMargin(0.04f);
        Add(0.f, FloorShape, btVector3(0.f, 0.f, -50.f));
        for (const btVector3& Start : CrateStarts())
        {
            Add(Physics::DefaultMass, CrateShape, Start);
        }
    }
    ~FBulletCrates()
    {
        for (auto& Body : Bodies)
        {
            World.removeRigidBody(Body.get());
        }
    }
    void Add(float Mass, btBoxShape& Shape, const btVector3& At)
    {
        btVector3 Inertia(0.f, 0.f, 0.f);
        if (Mass > 0.f)
        {
            Shape.calculateLocalInertia(Mass, Inertia);
        }
        Motions.push_back(
            std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), At)));
        btRigidBody::btRigidBodyConstructionInfo Info(Mass, Motions.back().get(), &Shape, Inertia);
        Info.m_friction = Physics::DefaultFriction;
        Info.m_restitution = Physics::DefaultRestitution;
        Info.m_linearDamping = Physics::LinearDamping;
        Info.m_angularDamping = Physics::AngularDamping;
        Info.m_linearSleepingThreshold = Physics::LinearSleepingThreshold;
        Info.m_angularSleepingThreshold = Physics::AngularSleepingThreshold;
        Bodies.push_back(std::make_unique<btRigidBody>(Info));
        if (Mass > 0.f)
        {
            Bodies.back()->setCcdMotionThreshold(Half / 3.f);
            Bodies.back()->setCcdSweptSphereRadius(Half * 0.5f);
        }
        World.addRigidBody(Bodies.back().get());
    }
    void Step() { World.stepSimulation(Dt, 0, Dt); }

    btDefaultCollisionConfiguration Configuration{Pools()};
    btCollisionDispatcher Dispatcher;
    btDbvtBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    btDiscreteDynamicsWorld World;
    btBoxShape FloorShape{btVector3(1.e4f, 1.e4f, 50.f)};
    btBoxShape CrateShape{btVector3(Half, Half, Half)};
    std::vector<std::unique_ptr<btDefaultMotionState>> Motions;
    std::vector<std::unique_ptr<btRigidBody>> Bodies;
};

double Seconds(std::chrono::steady_clock::time_point From)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
}

void BM_CratesEngineVsBullet(benchmark::State& State)
{
    double EngineSeconds = 0.0;
    double BulletSeconds = 0.0;
    uint64_t SteadyAllocations = 0;
    uint64_t BulletSteadyAllocations = 0;
    int SteadyFrames = 0;
    FAllocationTracer* Tracer = FAllocationTracer::Create();
    for (auto _ : State)
    {
        State.PauseTiming();
        auto Engine = std::make_unique<FEngineCrates>();
        auto Bullet = std::make_unique<FBulletCrates>();
        State.ResumeTiming();
        for (int Frame = 0; Frame < Frames; ++Frame)
        {
            // Which goes first takes turns, so neither always runs on a warmer cache.
            const bool bEngineFirst = (Frame % 2) == 0;
            for (int Turn = 0; Turn < 2; ++Turn)
            {
                const auto Start = std::chrono::steady_clock::now();
                if ((Turn == 0) == bEngineFirst)
                {
                    if (Tracer)
                    {
                        Tracer->BeginFrame();
                    }
                    const AllocationCounter::FScope Allocations;
                    Engine->World->Tick(Dt);
                    EngineSeconds += Seconds(Start);
                    if (Tracer)
                    {
                        Tracer->EndFrame(Frame >= Frames / 2);
                    }
                    if (Frame >= Frames / 2)
                    {
                        SteadyAllocations += Allocations.Allocations();
                        ++SteadyFrames;
                    }
                }
                else
                {
                    const AllocationCounter::FScope Allocations;
                    Bullet->Step();
                    BulletSeconds += Seconds(Start);
                    if (Frame >= Frames / 2)
                    {
                        BulletSteadyAllocations += Allocations.Allocations();
                    }
                }
            }
        }
        State.PauseTiming();
        Engine.reset();
        Bullet.reset();
        State.ResumeTiming();
    }
    if (Tracer)
    {
        Tracer->Report();
    }
    const double FramesRun = static_cast<double>(State.iterations()) * Frames;
    State.counters["ratio"] = EngineSeconds / BulletSeconds;
    State.counters["engine_ms"] = 1000.0 * EngineSeconds / FramesRun;
    State.counters["bullet_ms"] = 1000.0 * BulletSeconds / FramesRun;
    State.counters["steady_allocs"] =
        SteadyFrames > 0 ? static_cast<double>(SteadyAllocations) / SteadyFrames : 0.0;
    State.counters["bullet_steady_allocs"] =
        SteadyFrames > 0 ? static_cast<double>(BulletSteadyAllocations) / SteadyFrames : 0.0;
}
BENCHMARK(BM_CratesEngineVsBullet)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
