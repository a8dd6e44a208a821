#pragma once

// Shared behavior tree types: a node's result and how a tree is run.

#include "Engine/Object/ClassBuilder.h"

// The result of a task node, registered as the engine enum "EBTNodeResult".
namespace EBTNodeResult
{
enum Type : uint8
{
    // Finished and did what it was for.
    Succeeded,
    // Finished without doing it.
    Failed,
    // Stopped from outside before it finished.
    Aborted,
    // Still running: the node finishes later with FinishLatentTask.
    InProgress,
};
} // namespace EBTNodeResult
UMBRIX_DECLARE_ENUM(EBTNodeResult::Type)

enum class EBTExecutionMode : uint8
{
    // Runs the tree once and stops.
    SingleRun,
    // Starts the tree again, on the next frame, each time it finishes.
    Looped,
};
