#pragma once

// FLevelDefaults: the classes a level file gets where it names none, and the class every lift
// derives from. They belong to the game module that is played, not to the level reader: the
// module's game observer (Runner/Play/GameObserver.h) sets them when it is registered. Without
// one a level is played with the engine's own classes (below).
//
// They are read when a level is read (LevelFile.h) and when its classes are resolved, so they are
// set before either runs: at static initialisation or at the start of a program or test.

#include "Engine/Core/CoreTypes.h"

struct FLevelDefaults
{
    FString GameMode = "GameMode";         // "gameMode"
    FString Player = "Character";          // "player": "class"
    FString Actor = "Actor";               // "actors": "class"
    FString Lift = "Actor";                // "lifts": "class"
    FString LiftParent = "Actor";          // the class every lift derives from
    FString AICharacter = "Character";     // "ai": "class"
    FString AIController = "AIController"; // "ai": "controller"
    FString MoveTask = "BTTask_MoveTo";    // "behaviorTree": "task"
    // A navigation area class the messages give as an example.
    FString NavAreaExample = "NavArea";
};

const FLevelDefaults& GetLevelDefaults();
void SetLevelDefaults(FLevelDefaults Defaults);
