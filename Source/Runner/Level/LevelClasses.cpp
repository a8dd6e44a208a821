#include "Runner/Level/LevelFile.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Runner/Level/NameSuggestion.h"
#include "Runner/Level/PropertyImport.h"

// Class resolution: the second step of reading a level (see LevelFile.h).

namespace
{
// Resolves Ref to a registered, instantiable class deriving from BaseName.
TResult<void> ResolveClass(FLevelClassRef& Ref, const char* BaseName)
{
    const UClass* Base = Registry::FindClass(BaseName);
    if (Base == nullptr)
    {
        return TResult<void>::Error(EErrorKind::NotFound,
                                    Ref.Source + ": the base class '" + BaseName +
                                        "' is not registered (is the game module loaded?)");
    }
    UClass* Class = Registry::FindClass(Ref.Name);
    if (Class == nullptr)
    {
        std::vector<FString> Candidates;
        for (const UClass* Candidate : Registry::GetAllClasses())
        {
            if (Candidate->IsChildOf(Base))
            {
                Candidates.push_back(Candidate->GetName());
            }
        }
        return TResult<void>::Error(EErrorKind::NotFound, Ref.Source + ": unknown class '" + Ref.Name + "'" +
                                                              SuggestName(Ref.Name, Candidates));
    }
    if (!Class->IsChildOf(Base))
    {
        return TResult<void>::Error(EErrorKind::Invalid, Ref.Source + ": class '" + Class->GetName() +
                                                             "' does not derive from " + BaseName);
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract) || Class->GetClassConstructor() == nullptr)
    {
        return TResult<void>::Error(EErrorKind::Invalid, Ref.Source + ": class '" + Class->GetName() +
                                                             "' is abstract: it cannot be instantiated");
    }
    Ref.Class = Class;
    return TResult<void>::Ok();
}

TResult<void> ResolveWithProperties(FLevelClassRef& Ref, const char* BaseName,
                                    const FPropertyValues& Properties)
{
    if (TResult<void> Resolved = ResolveClass(Ref, BaseName); !Resolved)
    {
        return Resolved;
    }
    return CheckPropertyValues(*Ref.Class, Properties);
}

TResult<void> ResolveAll(FLevelDescription& Level)
{
    if (TResult<void> GameMode = ResolveClass(Level.GameMode, "GameMode"); !GameMode)
    {
        return GameMode;
    }
    for (FLevelNavArea& Area : Level.NavAreas)
    {
        if (TResult<void> Resolved = ResolveClass(Area.Area, "NavArea"); !Resolved)
        {
            return Resolved;
        }
    }
    if (Level.Player)
    {
        if (TResult<void> Player =
                ResolveWithProperties(Level.Player->Class, "Pawn", Level.Player->Properties);
            !Player)
        {
            return Player;
        }
    }
    for (FLevelActor& Actor : Level.Actors)
    {
        if (TResult<void> Resolved = ResolveWithProperties(Actor.Class, "Actor", Actor.Properties); !Resolved)
        {
            return Resolved;
        }
    }
    for (FLevelLift& Lift : Level.Lifts)
    {
        if (TResult<void> Resolved = ResolveWithProperties(Lift.Class, "LiftBase", Lift.Properties);
            !Resolved)
        {
            return Resolved;
        }
    }
    for (FLevelAICharacter& Character : Level.AI)
    {
        if (TResult<void> Pawn = ResolveWithProperties(Character.Class, "Pawn", Character.Properties); !Pawn)
        {
            return Pawn;
        }
        if (TResult<void> Controller = ResolveClass(Character.Controller, "AIController"); !Controller)
        {
            return Controller;
        }
        for (FLevelMoveTask& Task : Character.BehaviorTree)
        {
            if (TResult<void> Resolved = ResolveClass(Task.Task, "BTTask_MoveTo"); !Resolved)
            {
                return Resolved;
            }
        }
    }
    return TResult<void>::Ok();
}
} // namespace

TResult<void> ResolveLevelClasses(FLevelDescription& Level)
{
    // Resolve a copy, so that a failure leaves the level as it was.
    FLevelDescription Resolved = Level;
    if (TResult<void> Result = ResolveAll(Resolved); !Result)
    {
        return Result;
    }
    Resolved.bClassesResolved = true;
    Level = std::move(Resolved);
    return TResult<void>::Ok();
}
