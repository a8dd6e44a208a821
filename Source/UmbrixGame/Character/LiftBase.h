#pragma once

// ALiftBase: the compiled base of the game's lifts. Scripted subclasses move the lift; this part
// keeps track of the characters standing on it. Characters report themselves (their movement
// base changing onto or off the lift's components) by raising AddBasedCharacter and
// RemoveBasedCharacter through dispatch by name, so a script class of the lift may override
// either event. HasBasedCharacters drops the entries that went stale (dead, destroyed, or no
// longer standing here) and tells whether anybody is aboard.

#include "Engine/World/Actor.h"

class AUmbrixBaseCharacter;

class ALiftBase : public AActor
{
    DECLARE_UCLASS(ALiftBase, AActor)

public:
    explicit ALiftBase(const FObjectInitializer& Initializer);

    // Raise the events (script override if the class has one, else the native default body).
    void AddBasedCharacter(AUmbrixBaseCharacter* BasedCharacter);
    void RemoveBasedCharacter(AUmbrixBaseCharacter* BasedCharacter);

    // Native default bodies. Remove: takes the first occurrence of BasedCharacter out of the
    // list, keeping the order of the others. Add: appends BasedCharacter unless it is null,
    // being destroyed, dead or already listed.
    virtual void RemoveBasedCharacter_Implementation(AUmbrixBaseCharacter* BasedCharacter);
    virtual void AddBasedCharacter_Implementation(AUmbrixBaseCharacter* BasedCharacter);

    // Removes every entry that is null, being destroyed, dead or not standing on this lift, then
    // returns whether any remains.
    bool HasBasedCharacters();

    // Characters counted as standing on the lift, in order of arrival.
    TArray<AUmbrixBaseCharacter*> BasedCharacters;
};
