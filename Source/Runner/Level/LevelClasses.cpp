#include "Runner/Level/LevelFile.h"

#include "Engine/Core/NameSuggestion.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Runner/Level/PropertyImport.h"

// Class resolution: the second step of reading a level (see LevelFile.h).

namespace
{
// Resolves Ref to a registered, instantiable class deriving from BaseName; the level is left as
// it was (the caller stores the class).
TResult<UClass*> ResolveClass(const FLevelClassRef& Ref, const char* BaseName)
{
    using FResult = TResult<UClass*>;
    const UClass* Base = Registry::FindClass(BaseName);
    if (Base == nullptr)
    {
        return FResult::Error(EErrorKind::NotFound, Ref.Source + ": the base class '" + BaseName +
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
        return FResult::Error(EErrorKind::NotFound, Ref.Source + ": unknown class '" + Ref.Name + "'" +
                                                        SuggestName(Ref.Name, Candidates));
    }
    if (!Class->IsChildOf(Base))
    {
        return FResult::Error(EErrorKind::Invalid, Ref.Source + ": class '" + Class->GetName() +
                                                       "' does not derive from " + BaseName);
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract) || Class->GetClassConstructor() == nullptr)
    {
        return FResult::Error(EErrorKind::Invalid, Ref.Source + ": class '" + Class->GetName() +
                                                       "' is abstract: it cannot be instantiated");
    }
    return Class;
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

TResult<void> ResolveLevelClasses(FLevelDescription& Level)
{
    // Every class is resolved (and its properties checked) before any is stored, so that a
    // failure leaves the level as it was.
    std::vector<UClass*> Classes;
    TResult<void> Result = TResult<void>::Ok();
    ForEachClassRef(Level,
                    [&](const FLevelClassRef& Ref, const char* BaseName, const FPropertyValues* Properties)
                    {
                        TResult<UClass*> Class = ResolveClass(Ref, BaseName);
                        if (!Class)
                        {
                            Result = Class.GetError();
                            return false;
                        }
                        Classes.push_back(Class.GetValue());
                        if (Properties != nullptr)
                        {
                            Result = CheckPropertyValues(*Class.GetValue(), *Properties);
                        }
                        return static_cast<bool>(Result);
                    });
    if (!Result)
    {
        return Result;
    }
    size_t Next = 0;
    ForEachClassRef(Level,
                    [&](FLevelClassRef& Ref, const char*, const FPropertyValues*)
                    {
                        Ref.Class = Classes[Next++];
                        return true;
                    });
    Level.bClassesResolved = true;
    return TResult<void>::Ok();
}
