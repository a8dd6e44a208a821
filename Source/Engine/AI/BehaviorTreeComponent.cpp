/*
 * Runs a behavior tree's tasks in order from the world tick. StartTree lays out one block of node
 * memory for the tasks and files an execution request. TickComponent ticks the active task or
 * carries out the request through ProcessExecutionRequest, which starts tasks until one stays in
 * progress or the sequence ends. OnTaskFinished stores a latent result and files the next request.
 * RunSerial tells a loop that the task it just called has stopped or restarted the tree.
 */
#include "Engine/AI/BehaviorTreeComponent.h"

#include "Engine/AI/AIController.h"
#include "Engine/AI/BTTaskNode.h"
#include "Engine/AI/BehaviorTree.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/World/World.h"

IMPLEMENT_UCLASS(UBehaviorTreeComponent, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UBehaviorTreeComponent);

UBehaviorTreeComponent::UBehaviorTreeComponent(const FObjectInitializer& Initializer) : Super(Initializer)
{
    // ExecuteTick uses Owner without a null check, so it is set before the tick function can be
    // registered.
    TickFunction.Owner = this;
    TickFunction.TickStage = ETickStage::BehaviorTree;
}

void UBehaviorTreeComponent::RegisterReflection(TClassBuilder<UBehaviorTreeComponent>& B)
{
    UMBRIX_PROPERTY(B, TreeAsset, CPF_Transient);
}

void UBehaviorTreeComponent::BeginDestroy()
{
    // Stopped while the object is still whole, since aborting a task and cleaning its memory call
    // back with this component.
    StopTree();
    if (UWorld* World = GetWorld(); World && TickFunction.bRegistered)
    {
        World->UnregisterTickFunction(TickFunction);
    }
    Super::BeginDestroy();
}

AAIController* UBehaviorTreeComponent::GetAIOwner() const
{
    return Cast<AAIController>(GetOuter());
}

bool UBehaviorTreeComponent::StartTree(UBehaviorTree& Asset, EBTExecutionMode ExecutionMode)
{
    StopTree();
    UWorld* World = GetWorld();
    if (World == nullptr)
    {
        return false;
    }
    TreeAsset = &Asset;
    Mode = ExecutionMode;
    LastTreeResult = EBTNodeResult::InProgress;
    // StopTree leaves the serial alone when nothing runs, so a start has to change it itself.
    ++RunSerial;

    FInstance& Instance = InstanceStack.emplace_back();
    Instance.Tree = &Asset;
    size_t Words = 0;
    for (const UBTTaskNode* Task : Asset.Tasks)
    {
        // A null task gets an offset too, which keeps MemoryOffsets parallel to Tasks.
        Instance.MemoryOffsets.push_back(static_cast<int32>(Words));
        const size_t Bytes = Task ? Task->GetInstanceMemorySize() : 0;
        // Rounds up to whole 8-byte words: a task of 12 bytes takes 2 words, and one of 0 bytes
        // takes none.
        Words += (Bytes + sizeof(uint64) - 1) / sizeof(uint64);
    }
    // Sized in one go before the tasks initialize, so the pointers handed out below are not moved
    // by later growth.
    Instance.Memory.assign(Words, 0);
    for (size_t I = 0; I < Asset.Tasks.size(); ++I)
    {
        if (const UBTTaskNode* Task = Asset.Tasks[I])
        {
            Task->InitializeMemory(*this, GetNodeMemory(Instance, static_cast<int32>(I)));
        }
    }
    // No task starts here; the first one runs on the component's next tick.
    bRequestedExecution = true;
    World->RegisterTickFunction(TickFunction);
    return true;
}

void UBehaviorTreeComponent::StopTree()
{
    if (InstanceStack.empty())
    {
        bRequestedExecution = false;
        return;
    }
    // Changed before any task is called, so a ProcessExecutionRequest further up the call stack
    // sees that its run is over.
    ++RunSerial;
    const uint32 Serial = RunSerial;
    // Top of the stack first, as instances run nested.
    while (!InstanceStack.empty())
    {
        FInstance& Instance = InstanceStack.back();
        UBehaviorTree* Tree = Instance.Tree.Get();
        if (Tree && Instance.ActiveTaskIndex != INDEX_NONE &&
            Instance.ActiveTaskIndex < static_cast<int32>(Tree->Tasks.size()))
        {
            const int32 Active = Instance.ActiveTaskIndex;
            // Cleared before the abort: if AbortTask calls StopTree again the task is not aborted
            // twice, and a finish it reports no longer matches the active task and is ignored.
            Instance.ActiveTaskIndex = INDEX_NONE;
            if (UBTTaskNode* Task = Tree->Tasks[static_cast<size_t>(Active)])
            {
                Task->AbortTask(*this, GetNodeMemory(Instance, Active));
            }
            if (Serial != RunSerial)
            {
                return; // the abort started another tree; that one is not ours to stop
            }
        }
        CleanupInstance(InstanceStack.back());
        InstanceStack.pop_back();
    }
    bRequestedExecution = false;
    PendingTaskResult = EBTNodeResult::InProgress;
    if (UWorld* World = GetWorld(); World && TickFunction.bRegistered)
    {
        World->UnregisterTickFunction(TickFunction);
    }
}

// Lets each task release its node memory, then drops the block. If the asset is gone there is no
// task left to call. Both counts bound the loop because tasks may have been added to the shared
// asset after this instance was laid out.
void UBehaviorTreeComponent::CleanupInstance(FInstance& Instance)
{
    if (UBehaviorTree* Tree = Instance.Tree.Get())
    {
        for (size_t I = 0; I < Tree->Tasks.size() && I < Instance.MemoryOffsets.size(); ++I)
        {
            if (const UBTTaskNode* Task = Tree->Tasks[I])
            {
                Task->CleanupMemory(*this, GetNodeMemory(Instance, static_cast<int32>(I)));
            }
        }
    }
    Instance.Memory.clear();
    Instance.MemoryOffsets.clear();
}

// Turns a task index into a pointer into the instance's block. A task without an offset, such as
// one appended after the start, gets null.
uint8* UBehaviorTreeComponent::GetNodeMemory(FInstance& Instance, int32 TaskIndex)
{
    if (TaskIndex < 0 || TaskIndex >= static_cast<int32>(Instance.MemoryOffsets.size()))
    {
        return nullptr;
    }
    // One past the end for a node without memory in last place: never read through.
    return reinterpret_cast<uint8*>(Instance.Memory.data() +
                                    Instance.MemoryOffsets[static_cast<size_t>(TaskIndex)]);
}

UBTTaskNode* UBehaviorTreeComponent::GetActiveTask() const
{
    if (InstanceStack.empty())
    {
        return nullptr;
    }
    const FInstance& Instance = InstanceStack.back();
    UBehaviorTree* Tree = Instance.Tree.Get();
    if (Tree == nullptr || Instance.ActiveTaskIndex == INDEX_NONE ||
        Instance.ActiveTaskIndex >= static_cast<int32>(Tree->Tasks.size()))
    {
        return nullptr;
    }
    return Tree->Tasks[static_cast<size_t>(Instance.ActiveTaskIndex)];
}

void UBehaviorTreeComponent::OnTaskFinished(const UBTTaskNode& TaskNode, EBTNodeResult::Type TaskResult)
{
    // Only the active task may report, so a late result from an earlier task cannot end the
    // current one.
    if (TaskResult == EBTNodeResult::InProgress || GetActiveTask() != &TaskNode)
    {
        return;
    }
    PendingTaskResult = TaskResult;
    bRequestedExecution = true;
}

void UBehaviorTreeComponent::TickComponent(float DeltaSeconds)
{
    if (InstanceStack.empty())
    {
        return;
    }
    // With a request waiting, the task has already finished or none has started, so nothing is
    // ticked.
    if (!bRequestedExecution)
    {
        FInstance& Instance = InstanceStack.back();
        if (UBTTaskNode* Active = GetActiveTask())
        {
            Active->TickTask(*this, GetNodeMemory(Instance, Instance.ActiveTaskIndex), DeltaSeconds);
        }
    }
    // Checked again after the tick, so a task that finishes in TickTask hands over to the next one
    // in the same frame.
    if (bRequestedExecution)
    {
        ProcessExecutionRequest();
    }
}

void UBehaviorTreeComponent::ProcessExecutionRequest()
{
    bRequestedExecution = false;
    if (InstanceStack.empty())
    {
        return;
    }
    const uint32 Serial = RunSerial;
    FInstance* Instance = &InstanceStack.back();
    UBehaviorTree* Tree = Instance->Tree.Get();
    if (Tree == nullptr)
    {
        StopTree(); // the asset was destroyed under us
        return;
    }

    // The task in progress has reported its result.
    if (Instance->ActiveTaskIndex != INDEX_NONE)
    {
        const EBTNodeResult::Type Result = PendingTaskResult;
        // Consumed here, so the same result cannot be applied to the next task.
        PendingTaskResult = EBTNodeResult::InProgress;
        if (Result == EBTNodeResult::InProgress)
        {
            return; // still running: nothing to do
        }
        const int32 Finished = Instance->ActiveTaskIndex;
        Instance->ActiveTaskIndex = INDEX_NONE;
        if (Result != EBTNodeResult::Succeeded)
        {
            FinishSequence(Result);
            return;
        }
        Instance->NextTaskIndex = Finished + 1;
    }

    while (Instance->NextTaskIndex < static_cast<int32>(Tree->Tasks.size()))
    {
        const int32 Index = Instance->NextTaskIndex;
        UBTTaskNode* Task = Tree->Tasks[static_cast<size_t>(Index)];
        if (Task == nullptr)
        {
            FinishSequence(EBTNodeResult::Failed);
            return;
        }
        // Active while it executes, so a FinishLatentTask from inside ExecuteTask is kept.
        Instance->ActiveTaskIndex = Index;
        PendingTaskResult = EBTNodeResult::InProgress;
        const EBTNodeResult::Type Result = Task->ExecuteTask(*this, GetNodeMemory(*Instance, Index));
        // Checked before Instance is touched again, as the instance it points to may have been
        // popped.
        if (Serial != RunSerial)
        {
            return; // the task stopped or restarted the tree
        }
        Instance = &InstanceStack.back();
        if (Result == EBTNodeResult::InProgress)
        {
            return;
        }
        Instance->ActiveTaskIndex = INDEX_NONE;
        PendingTaskResult = EBTNodeResult::InProgress;
        // The returned result wins: a finish also reported from inside ExecuteTask is dropped, or
        // it would trigger another request next frame.
        bRequestedExecution = false;
        if (Result != EBTNodeResult::Succeeded)
        {
            FinishSequence(Result);
            return;
        }
        ++Instance->NextTaskIndex;
    }
    FinishSequence(EBTNodeResult::Succeeded);
}

// Records the result, then stops or rewinds the tree. A single run pops the instance, so callers
// return at once and do not use their Instance pointer afterwards.
void UBehaviorTreeComponent::FinishSequence(EBTNodeResult::Type Result)
{
    LastTreeResult = Result;
    if (Mode == EBTExecutionMode::SingleRun)
    {
        StopTree();
        return;
    }
    // Looped: start over on the next frame, so a tree whose tasks all finish at once does not
    // spin inside one frame.
    InstanceStack.back().NextTaskIndex = 0;
    bRequestedExecution = true;
}
