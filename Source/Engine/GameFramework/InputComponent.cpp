/*
 * Stores script functions bound to named actions and axes, and runs them when the dispatch
 * functions are called. Bindings are kept in the order made and run in that order. The bound
 * functions may change the lists while a dispatch is walking them, which is why both loops limit
 * their index in two ways.
 */
#include "Engine/GameFramework/InputComponent.h"

#include "Engine/Input/PlayerInput.h"
#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UInputComponent, "/Script/Engine", "Input", CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UInputComponent);

UInputComponent::UInputComponent(const FObjectInitializer& Initializer) : Super(Initializer) {}

void UInputComponent::RegisterReflection(TClassBuilder<UInputComponent>& B)
{
    B.Function<&UInputComponent::BindAction>("BindAction", FUNC_BlueprintCallable,
                                             {"ActionName", "KeyEvent", "Function", "bExecuteWhenPaused"});
    B.Function<&UInputComponent::BindAxis>("BindAxis", FUNC_BlueprintCallable, {"AxisName", "Function"});
    B.Function<&UInputComponent::ClearBindings>("ClearBindings", FUNC_BlueprintCallable);
    B.Function<&UInputComponent::GetNumActionBindings>("GetNumActionBindings", FUNC_BlueprintPure);
    B.Function<&UInputComponent::GetNumAxisBindings>("GetNumAxisBindings", FUNC_BlueprintPure);
}

void UInputComponent::BindAction(FName ActionName, EInputEvent KeyEvent, FScriptDelegate Function,
                                 bool bExecuteWhenPaused)
{
    // An unbound function is dropped silently, so it doesn't count in GetNumActionBindings.
    if (Function.IsBound())
    {
        // The values follow the field order of FActionBinding; reordering the fields means
        // reordering them here.
        ActionBindings.push_back({ActionName, KeyEvent, bExecuteWhenPaused, std::move(Function)});
    }
}

void UInputComponent::BindAxis(FName AxisName, FScriptDelegate Function)
{
    if (Function.IsBound())
    {
        AxisBindings.push_back({AxisName, std::move(Function)});
    }
}

void UInputComponent::ClearBindings()
{
    ActionBindings.clear();
    AxisBindings.clear();
}

void UInputComponent::DispatchAction(FName ActionName, EInputEvent Event, bool bPaused) const
{
    // By index, counted first: a function may bind more (they run from the next event on).
    const size_t Count = ActionBindings.size();
    // The second test covers a function that clears the bindings. With three bound, if the second
    // calls ClearBindings, the index reaches 2, the size is 0 and the loop ends.
    for (size_t I = 0; I < Count && I < ActionBindings.size(); ++I)
    {
        const FActionBinding& Binding = ActionBindings[I];
        if (Binding.ActionName == ActionName && Binding.KeyEvent == Event &&
            (!bPaused || Binding.bExecuteWhenPaused))
        {
            Binding.Function.ExecuteIfBound();
        }
    }
}

// Has no pause test of its own, so holding axes back during a pause is up to the caller. A value
// of zero is passed on like any other.
void UInputComponent::DispatchAxes(const UPlayerInput& Input) const
{
    const size_t Count = AxisBindings.size();
    for (size_t I = 0; I < Count && I < AxisBindings.size(); ++I)
    {
        const float Value = Input.GetAxisValue(AxisBindings[I].AxisName);
        // The span of one float is the function's single argument; it points at a local, so it is
        // valid only during the call.
        AxisBindings[I].Function.ExecuteIfBound(std::span<const float>(&Value, 1));
    }
}
