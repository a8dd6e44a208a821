/*
 * Keeps the list of characters aboard a lift. AddBasedCharacter and RemoveBasedCharacter only
 * raise events by name; unless a script overrides them, the _Implementation bodies bound in
 * RegisterReflection edit BasedCharacters. A character can die or be destroyed without a remove
 * event, so HasBasedCharacters prunes the list before it answers.
 */
#include "UmbrixGame/Character/LiftBase.h"

#include "Engine/Object/ClassBuilder.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"
#include "UmbrixGame/UmbrixGame.h"

#include <algorithm>

IMPLEMENT_UCLASS(ALiftBase, "/Script/UmbrixGame", nullptr, CLASS_None)

namespace
{
const FName NAME_BasedCharacter("BasedCharacter");

bool IsBeingDestroyed(const AUmbrixBaseCharacter& Character)
{
    return Character.bPendingKillPending || Character.IsPendingKill();
}

void RaiseLiftEvent(ALiftBase& Lift, FName EventName, AUmbrixBaseCharacter* BasedCharacter)
{
    // The function is needed before the call because its signature lays out the parameter block;
    // without one the event is dropped.
    const UFunction* Event = Lift.FindFunction(EventName);
    if (Event == nullptr)
    {
        return;
    }
    FParamBlock Parms(Event);
    // The parameter is looked up by name, so NAME_BasedCharacter must match the parameter name
    // given in RegisterReflection.
    Parms.Get<AUmbrixBaseCharacter*>(NAME_BasedCharacter) = BasedCharacter;
    Lift.CallFunctionByName(EventName, Parms.GetData());
}
} // namespace

ALiftBase::ALiftBase(const FObjectInitializer& Initializer) : Super(Initializer)
{
}

void ALiftBase::AddBasedCharacter(AUmbrixBaseCharacter* BasedCharacter)
{
    RaiseLiftEvent(*this, UmbrixGame::NAME_AddBasedCharacter, BasedCharacter);
}

void ALiftBase::RemoveBasedCharacter(AUmbrixBaseCharacter* BasedCharacter)
{
    RaiseLiftEvent(*this, UmbrixGame::NAME_RemoveBasedCharacter, BasedCharacter);
}

void ALiftBase::RemoveBasedCharacter_Implementation(AUmbrixBaseCharacter* BasedCharacter)
{
    // Only null is refused here: a dead or dying character must still be removable.
    if (BasedCharacter == nullptr)
    {
        return;
    }
    const auto It = std::find(BasedCharacters.begin(), BasedCharacters.end(), BasedCharacter);
    if (It != BasedCharacters.end())
    {
        BasedCharacters.erase(It);
    }
}

void ALiftBase::AddBasedCharacter_Implementation(AUmbrixBaseCharacter* BasedCharacter)
{
    if (BasedCharacter == nullptr || IsBeingDestroyed(*BasedCharacter) || BasedCharacter->IsDead)
    {
        return;
    }
    if (std::find(BasedCharacters.begin(), BasedCharacters.end(), BasedCharacter) == BasedCharacters.end())
    {
        BasedCharacters.push_back(BasedCharacter);
    }
}

bool ALiftBase::HasBasedCharacters()
{
    // The null test comes first because the later tests dereference the entry. Standing on another
    // actor, or on nothing, also makes an entry stale.
    std::erase_if(BasedCharacters, [this](const AUmbrixBaseCharacter* Character) {
        return Character == nullptr || IsBeingDestroyed(*Character) || Character->IsDead ||
               APawn::GetMovementBaseActor(Character) != this;
    });
    return !BasedCharacters.empty();
}

void ALiftBase::RegisterReflection(TClassBuilder<ALiftBase>& B)
{
    UMBRIX_PROPERTY(B, BasedCharacters, CPF_None);
    // The event names carry no _Implementation suffix: RaiseLiftEvent finds them by these names.
    B.Function<&ALiftBase::AddBasedCharacter_Implementation>("AddBasedCharacter", FUNC_Event | FUNC_BlueprintEvent,
                                                             {"BasedCharacter"});
    B.Function<&ALiftBase::HasBasedCharacters>("HasBasedCharacters", FUNC_BlueprintCallable);
    B.Function<&ALiftBase::RemoveBasedCharacter_Implementation>("RemoveBasedCharacter", FUNC_Event | FUNC_BlueprintEvent,
                                                                {"BasedCharacter"});
}
