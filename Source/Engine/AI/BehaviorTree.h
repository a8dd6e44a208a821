#pragma once

// UBehaviorTree: a behavior tree asset. Its root is a sequence: the tasks run one after the
// other; the tree succeeds when the last one succeeds and fails at the first task that does not
// succeed. The nodes belong to the asset and are shared by every component that runs it.

#include "Engine/AI/BTTaskNode.h"
#include "Engine/Core/Array.h"

class UBehaviorTree : public UObject
{
    DECLARE_UCLASS(UBehaviorTree, UObject)

public:
    explicit UBehaviorTree(const FObjectInitializer& Initializer);

    // Creates a task of class T (or TaskClass, a subclass of T) in this asset and appends it.
    template <typename T>
    T* AddTask(UClass* TaskClass = nullptr)
    {
        T* Task = NewObject<T>(this, TaskClass);
        Tasks.push_back(Task);
        return Task;
    }

    // The root sequence, in order. A null entry (a node whose object was destroyed) fails.
    TArray<UBTTaskNode*> Tasks;
};
