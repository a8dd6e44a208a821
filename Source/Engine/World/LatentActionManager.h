#pragma once

// Latent actions: script nodes that keep running over several frames and resume the script when
// they finish. The world's FLatentActionManager owns every pending action, keyed by the object
// that started it (the callback target) and the node's UUID, and updates each once per frame.

#include "Engine/Core/BlockPool.h"
#include "Engine/Object/ClassBuilder.h"

#include <memory>
#include <vector>

// "LatentActionInfo": the link a latent node resumes: on completion the function
// ExecutionFunction of CallbackTarget is called with one int32 parameter, Linkage.
struct FLatentActionInfo
{
    DECLARE_USTRUCT(FLatentActionInfo)

    int32 Linkage = INDEX_NONE;
    int32 UUID = INDEX_NONE;
    FName ExecutionFunction;
    UObject* CallbackTarget = nullptr;

    FLatentActionInfo() = default;
    FLatentActionInfo(int32 InLinkage, int32 InUUID, FName InFunction, UObject* InTarget)
        : Linkage(InLinkage), UUID(InUUID), ExecutionFunction(InFunction), CallbackTarget(InTarget)
    {
    }
};

// What a timed component move node does with its running move: start (or restart) it, stop it
// where it is, or send it back to where it started.
namespace EMoveComponentAction
{
enum Type : uint8
{
    Move,
    Stop,
    Return,
};
} // namespace EMoveComponentAction
UMBRIX_DECLARE_ENUM(EMoveComponentAction::Type)

// What an action's update reports back.
class FLatentResponse
{
public:
    explicit FLatentResponse(float InDeltaTime) : DeltaTime(InDeltaTime) {}

    float ElapsedTime() const { return DeltaTime; }
    // Finishes the action now when Condition holds, and fires the link.
    FLatentResponse& FinishAndTriggerIf(bool Condition, FName ExecutionFunction, int32 Linkage,
                                        const FWeakObjectPtr& CallbackTarget);
    // Finishes the action without firing anything when Condition holds.
    FLatentResponse& DoneIf(bool Condition);

private:
    friend class FLatentActionManager;
    float DeltaTime;
    bool bRemoveAction = false;
    bool bTrigger = false;
    FName TriggerFunction;
    int32 TriggerLinkage = INDEX_NONE;
    FWeakObjectPtr TriggerTarget;
};

// Actions come from the block pool: a move makes one for each leg, at the rate links fire.
class FPendingLatentAction : public FPooledAllocation
{
public:
    virtual ~FPendingLatentAction() = default;
    // Once per frame. The base finishes at once.
    virtual void UpdateOperation(FLatentResponse& Response) { Response.DoneIf(true); }
    // The object that owns the action is being destroyed.
    virtual void NotifyObjectDestroyed() {}
    // The action is dropped before it finished.
    virtual void NotifyActionAborted() {}
};

class FLatentActionManager
{
public:
    FLatentActionManager() = default;
    ~FLatentActionManager();
    FLatentActionManager(const FLatentActionManager&) = delete;
    FLatentActionManager& operator=(const FLatentActionManager&) = delete;

    // The first action registered for (CallbackTarget, UUID), if it is a T; else null (a node
    // id reused by another kind of latent node never hands out the wrong type).
    template <typename T>
    T* FindExistingAction(const UObject* CallbackTarget, int32 UUID) const
    {
        return dynamic_cast<T*>(FindExistingActionRaw(CallbackTarget, UUID));
    }
    FPendingLatentAction* FindExistingActionRaw(const UObject* CallbackTarget, int32 UUID) const;

    // Takes ownership; the action is updated from the next frame on.
    void AddNewAction(UObject* CallbackTarget, int32 UUID, std::unique_ptr<FPendingLatentAction> Action);

    // Updates every action once with the frame time, fires the links of finished ones and
    // destroys them. Actions whose callback target is gone are told and dropped.
    void ProcessLatentActions(float DeltaTime);

    // Drops (destroying them) every action of an object that is being destroyed.
    void RemoveActionsForObject(const UObject* Object);

    int32 GetNumActions() const { return static_cast<int32>(Actions.size()); }

private:
    struct FEntry
    {
        FWeakObjectPtr CallbackTarget;
        const UObject* TargetKey;
        int32 UUID;
        std::unique_ptr<FPendingLatentAction> Action;
    };
    std::vector<FEntry> Actions;
    bool bProcessing = false;
};
