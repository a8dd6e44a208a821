// "ai": AI characters, their controllers and behavior trees of move tasks.

#include "Runner/Level/LevelReader.h"

#include "Runner/Level/LevelDefaults.h"
#include "Runner/Level/LevelFile.h"

namespace LevelReading
{
// Reads one AI character and the move tasks of its behavior tree. Each || chain checks the keys
// first, then reads values in order, and ends at the first failure with its message already
// recorded. A missing class, controller or task takes its name from GetLevelDefaults, but a task
// without a goal is a mistake. Tasks are read straight into Out.BehaviorTree, and the properties
// come last.
bool FLevelReader::ReadAICharacter(const FJsonValue& Json, const FString& Pointer, FLevelAICharacter& Out)
{
    if (!CheckKeys(
            Json, Pointer,
            {"name", "class", "controller", "location", "rotation", "behaviorTree", "color", "properties"}) ||
        !ReadEntryName(Json, Pointer, Out.Name) || !ReadColor(Json, Pointer, Out.Color) ||
        !ReadClass(Json, "class", Pointer, GetLevelDefaults().AICharacter, Out.Class) ||
        !ReadClass(Json, "controller", Pointer, GetLevelDefaults().AIController, Out.Controller) ||
        !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
        !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation))
    {
        return false;
    }
    if (const FJsonValue Tree = Find(Json, "behaviorTree"))
    {
        const FString TreePointer = Pointer + "/behaviorTree";
        if (!Tree.IsArray())
        {
            return Fail(TreePointer, "expected an array of move tasks" + Got(Tree));
        }
        // Sized once, so the loop makes one task per element; an empty array gives an empty tree
        // without a mistake.
        Out.BehaviorTree.resize(Tree.Size());
        FJsonValue Task = Tree.First();
        for (size_t I = 0; I < Out.BehaviorTree.size(); ++I, Task = Task.Next())
        {
            if (!ReadMoveTask(Task, TreePointer + IndexSegment(I), Out.BehaviorTree[I]))
            {
                return false;
            }
        }
    }
    return ReadProperties(Json, Pointer, Out.Properties);
}

bool FLevelReader::ReadMoveTask(const FJsonValue& Json, const FString& Pointer, FLevelMoveTask& Out)
{
    if (!CheckKeys(Json, Pointer, {"task", "goal", "acceptanceRadius"}) ||
        !ReadClass(Json, "task", Pointer, GetLevelDefaults().MoveTask, Out.Task) ||
        !ReadRequired(Json, "goal", Pointer, Out.Goal, &FLevelReader::ReadLocation))
    {
        return false;
    }
    // Looked up by hand because ReadOptional's ReadFn has no room for limits and a label. Without
    // the key, the radius keeps the value it already had.
    const FJsonValue Radius = Find(Json, "acceptanceRadius");
    return !Radius || ReadNumber(Radius, Pointer + "/acceptanceRadius", 0., MaxLevelCoordinate,
                                 "acceptance radius", Out.AcceptanceRadius);
}
} // namespace LevelReading
