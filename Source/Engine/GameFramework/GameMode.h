#pragma once

// AGameMode: the rules of a level. Among them, pausing: players ask for a pause with a delegate
// by which they later say whether their pause may end; the game stays paused while any asked
// pause holds. The world is paused while its Pauser (the first requester's player state) is set.

#include "Engine/Object/WeakObjectPtr.h"
#include "Engine/World/Actor.h"

#include <functional>
#include <memory>
#include <vector>

class AController;
class APlayerController;
class APlayerState;

// A requester's answer to "may your pause end now?". An unbound delegate never holds a pause.
// Copies of one delegate are equal (a request made twice with it is recorded once); delegates
// created separately are different, and all unbound delegates are equal.
class FCanUnpause
{
public:
    FCanUnpause() = default;

    static FCanUnpause CreateLambda(std::function<bool()> Function);
    // Calls Method on Object; unbound once Object is destroyed.
    template <typename T>
    static FCanUnpause CreateUObject(T* Object, bool (T::*Method)())
    {
        TWeakObjectPtr<T> Weak(Object);
        FCanUnpause Delegate = CreateLambda([Weak, Method] { return (Weak.Get()->*Method)(); });
        Delegate.State->Object = Object;
        Delegate.State->bBoundToObject = true;
        return Delegate;
    }

    bool IsBound() const { return State && (!State->bBoundToObject || State->Object.IsValid()); }
    // The answer; an unbound delegate answers true (its pause may end).
    bool ExecuteIfBound() const { return IsBound() ? State->Function() : true; }

    friend bool operator==(const FCanUnpause& A, const FCanUnpause& B) { return A.State == B.State; }

private:
    struct FState
    {
        std::function<bool()> Function;
        FWeakObjectPtr Object;
        bool bBoundToObject = false;
    };
    std::shared_ptr<FState> State;
};

class AGameMode : public AActor
{
    DECLARE_UCLASS(AGameMode, AActor)

public:
    explicit AGameMode(const FObjectInitializer& Initializer);

    // Whether PlayerController may pause the game (null: whether anyone may).
    virtual bool AllowPausing(APlayerController* PlayerController = nullptr);

    // Records the request (once per delegate) and, when nobody paused yet, makes the
    // controller's player state the world's Pauser. Returns false, changing nothing, when
    // pausing is not allowed, when there is no controller or when the game mode has no world.
    virtual bool RequestPause(APlayerController* PlayerController, FCanUnpause CanUnpauseDelegate);

    // Drops every request whose delegate is unbound or lets its pause end (every request when
    // pausing is not allowed at all); when none is left, clears the Pauser and the game runs.
    virtual void ReleasePause();

    int32 GetNumPendingPauseRequests() const { return static_cast<int32>(PendingPauseRequests.size()); }

    // The player state of Controller (its PlayerState), created and given to it on first use.
    APlayerState* FindOrCreatePlayerState(AController* Controller);

    // Anyone may pause this game.
    bool bPauseable = true;

private:
    std::vector<FCanUnpause> PendingPauseRequests;
    TArray<APlayerState*> PlayerStates;
};
