#include "Runner/Level/LevelFile.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Runner/Level/NameSuggestion.h"
#include "Runner/Level/PropertyImport.h"

// Class resolution: the second step of reading a level (see LevelFile.h).

namespace
{
// Resolves Ref to a registered, instantiable class deriving from BaseName; Error on failure.
bool ResolveClass(FLevelClassRef& Ref, const char* BaseName, FString& Error)
{
    const UClass* Base = Registry::FindClass(BaseName);
    if (Base == nullptr)
    {
        Error =
            Ref.Source + ": the base class '" + BaseName + "' is not registered (is the game module loaded?)";
        return false;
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
        Error = Ref.Source + ": unknown class '" + Ref.Name + "'" + SuggestName(Ref.Name, Candidates);
        return false;
    }
    if (!Class->IsChildOf(Base))
    {
        Error = Ref.Source + ": class '" + Class->GetName() + "' does not derive from " + BaseName;
        return false;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract) || Class->GetClassConstructor() == nullptr)
    {
        Error = Ref.Source + ": class '" + Class->GetName() + "' is abstract: it cannot be instantiated";
        return false;
    }
    Ref.Class = Class;
    return true;
}

bool ResolveWithProperties(FLevelClassRef& Ref, const char* BaseName, const FPropertyValues& Properties,
                           FString& Error)
{
    if (!ResolveClass(Ref, BaseName, Error))
    {
        return false;
    }
    Error = CheckPropertyValues(*Ref.Class, Properties);
    return Error.empty();
}

bool ResolveAll(FLevelDescription& Level, FString& Error)
{
    if (!ResolveClass(Level.GameMode, "GameMode", Error))
    {
        return false;
    }
    for (FLevelNavArea& Area : Level.NavAreas)
    {
        if (!ResolveClass(Area.Area, "NavArea", Error))
        {
            return false;
        }
    }
    if (Level.Player && !ResolveWithProperties(Level.Player->Class, "Pawn", Level.Player->Properties, Error))
    {
        return false;
    }
    for (FLevelActor& Actor : Level.Actors)
    {
        if (!ResolveWithProperties(Actor.Class, "Actor", Actor.Properties, Error))
        {
            return false;
        }
    }
    for (FLevelLift& Lift : Level.Lifts)
    {
        if (!ResolveWithProperties(Lift.Class, "LiftBase", Lift.Properties, Error))
        {
            return false;
        }
    }
    for (FLevelAICharacter& Character : Level.AI)
    {
        if (!ResolveWithProperties(Character.Class, "Pawn", Character.Properties, Error) ||
            !ResolveClass(Character.Controller, "AIController", Error))
        {
            return false;
        }
        for (FLevelMoveTask& Task : Character.BehaviorTree)
        {
            if (!ResolveClass(Task.Task, "BTTask_MoveTo", Error))
            {
                return false;
            }
        }
    }
    return true;
}
} // namespace

FString ResolveLevelClasses(FLevelDescription& Level)
{
    // Resolve a copy, so that a failure leaves the level as it was.
    FLevelDescription Resolved = Level;
    FString Error;
    if (!ResolveAll(Resolved, Error))
    {
        return Error;
    }
    Resolved.bClassesResolved = true;
    Level = std::move(Resolved);
    return {};
}
