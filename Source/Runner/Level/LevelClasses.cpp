#include "Runner/Level/LevelFile.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Runner/Level/NameSuggestion.h"
#include "Runner/Level/PropertyImport.h"

// Class resolution: the second step of reading a level (see LevelFile.h).

namespace
{
// Resolves Ref to a registered, instantiable class deriving from BaseName into Out; Error on
// failure.
bool ResolveClass(const FLevelClassRef& Ref, const char* BaseName, UClass*& Out, FString& Error)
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
    Out = Class;
    return true;
}

// Calls Visit(Ref, BaseName, Properties or null) for every class a level names, in the order
// its classes are checked (so the first mistake reported is the same however they are
// visited); stops at the first false.
template <typename FVisit>
bool ForEachClassRef(FLevelDescription& Level, FVisit&& Visit)
{
    if (!Visit(Level.GameMode, "GameMode", nullptr))
    {
        return false;
    }
    for (FLevelNavArea& Area : Level.NavAreas)
    {
        if (!Visit(Area.Area, "NavArea", nullptr))
        {
            return false;
        }
    }
    if (Level.Player && !Visit(Level.Player->Class, "Pawn", &Level.Player->Properties))
    {
        return false;
    }
    for (FLevelActor& Actor : Level.Actors)
    {
        if (!Visit(Actor.Class, "Actor", &Actor.Properties))
        {
            return false;
        }
    }
    for (FLevelLift& Lift : Level.Lifts)
    {
        if (!Visit(Lift.Class, "LiftBase", &Lift.Properties))
        {
            return false;
        }
    }
    for (FLevelAICharacter& Character : Level.AI)
    {
        if (!Visit(Character.Class, "Pawn", &Character.Properties) ||
            !Visit(Character.Controller, "AIController", nullptr))
        {
            return false;
        }
        for (FLevelMoveTask& Task : Character.BehaviorTree)
        {
            if (!Visit(Task.Task, "BTTask_MoveTo", nullptr))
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
    // Every class is resolved (and its properties checked) before any is stored, so that a
    // failure leaves the level as it was.
    std::vector<UClass*> Classes;
    FString Error;
    const bool bResolved = ForEachClassRef(
        Level,
        [&](const FLevelClassRef& Ref, const char* BaseName, const FPropertyValues* Properties)
        {
            UClass* Class = nullptr;
            if (!ResolveClass(Ref, BaseName, Class, Error))
            {
                return false;
            }
            Classes.push_back(Class);
            if (Properties != nullptr)
            {
                Error = CheckPropertyValues(*Class, *Properties);
            }
            return Error.empty();
        });
    if (!bResolved)
    {
        return Error;
    }
    size_t Next = 0;
    ForEachClassRef(Level,
                    [&](FLevelClassRef& Ref, const char*, const FPropertyValues*)
                    {
                        Ref.Class = Classes[Next++];
                        return true;
                    });
    Level.bClassesResolved = true;
    return {};
}
