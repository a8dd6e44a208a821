/*
 * Checks the order in which one world frame runs its tick functions and latent actions, and what a
 * pause leaves running. The probes and one latent action append their names to a shared log, which
 * is compared with the expected sequence after each frame.
 */
#include "WorldTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using FLog = std::vector<std::string>;

class FProbeTick final : public FTickFunction
{
public:
    FProbeTick(FLog& InLog, std::string InName, ETickStage Stage, bool bEvenWhenPaused)
        : Log(InLog), Name(std::move(InName))
    {
        TickStage = Stage;
        bTickEvenWhenPaused = bEvenWhenPaused;
    }
    void ExecuteTick(float) override { Log.push_back(Name); }

    // Held by reference, so the log has to outlive the probe; the test declares it before the
    // probes for that reason.
    FLog& Log;
    std::string Name;
};

// Stays pending and logs every update.
class FProbeAction final : public FPendingLatentAction
{
public:
    explicit FProbeAction(FLog& InLog) : Log(InLog) {}
    void UpdateOperation(FLatentResponse&) override { Log.push_back("latent"); }

    FLog& Log;
};
} // namespace

TEST(TickStages, RunInOrderWithTheLatentActionsBeforeTheCamera)
{
    FWorldTestContext Ctx;
    FLog Log;
    // Registered in reverse, so only the stages can put them in order.
    const std::vector<std::pair<const char*, ETickStage>> Stages = {
        {"camera", ETickStage::Camera},
        {"behavior tree", ETickStage::BehaviorTree},
        {"path following", ETickStage::PathFollowing},
        {"spring arm", ETickStage::SpringArm},
        {"movement", ETickStage::Movement},
        {"actor", ETickStage::ActorTick}};
    // Registration passes the probe itself by reference, so each one lives on the heap, where its
    // address stays the same while this vector grows.
    std::vector<std::unique_ptr<FProbeTick>> Probes;
    for (const auto& [Name, Stage] : Stages)
    {
        // Only the camera keeps going while paused.
        Probes.push_back(std::make_unique<FProbeTick>(Log, Name, Stage, Stage == ETickStage::Camera));
        Ctx.GetWorld().RegisterTickFunction(*Probes.back());
    }
    Ctx.GetWorld().GetLatentActionManager().AddNewAction(&Ctx.GetWorld(), 1,
                                                         std::make_unique<FProbeAction>(Log));

    Ctx.Step();
    EXPECT_EQ(Log, (FLog{"actor", "movement", "spring arm", "path following", "behavior tree", "latent",
                         "camera"}));

    // The latent action is still pending at this point, so its absence from the next frame's log
    // is due to the pause and not to its having finished.
    Log.clear();
    Ctx.GetWorld().SetPauser(Ctx.Spawn<AActor>(FVector::ZeroVector()));
    Ctx.Step();
    EXPECT_EQ(Log, (FLog{"camera"})) << "paused: no latent actions, only the ticks that run while paused";

    // Probes is declared after Ctx and so is destroyed before the world, which must not be left
    // with ticks that are gone.
    for (auto& Probe : Probes)
    {
        Ctx.GetWorld().UnregisterTickFunction(*Probe);
    }
}
