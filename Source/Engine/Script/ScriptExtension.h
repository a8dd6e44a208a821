#pragma once

// What libraries above the binding add to every script state. The binding knows the registry
// alone (classes, objects, functions, values); the world a script plays in, and the services it
// reaches through the `umbrix` table, come from the world facade (Engine/ScriptWorld), which
// registers an extension when its library is linked into a program (a static registrar, as
// classes register), before any state is made. A program without it has states with the
// registry's half of the `umbrix` table (class, enum, new, default, subclass, out) and no world.

#include "Engine/Core/CoreTypes.h"

class FScriptState;
class UClass;
class UFunction;
class UObject;

struct FScriptExtension
{
    // Called last in the set-up of every state: adds what the extension gives scripts.
    void (*Install)(FScriptState& State) = nullptr;
    // Why umbrix.new refuses to make an object of Class ("class 'Actor' is an actor: spawn it in
    // a world"), or empty when it does not; null refuses nothing.
    FString (*RefuseNew)(const UClass& Class) = nullptr;
    // Why a script may not call Function on Template, a class default object ("the class
    // default object of 'Actor' cannot be destroyed"), or empty when it may. A class default
    // object lives as long as its class: umbrix.default hands out the same one for good, so
    // a call that would end it is refused. Asked only for class default objects; null refuses
    // nothing.
    FString (*RefuseCallOnDefault)(const UObject& Template, const UFunction& Function) = nullptr;
};

namespace ScriptExtensions
{
// Registers Extension for the states made from now on (at static initialisation).
void Add(const FScriptExtension& Extension);

// Runs every extension's Install on State, in the order they were added.
void InstallAll(FScriptState& State);

// The first refusal of an extension to make an object of Class, or empty.
FString WhyNewIsRefused(const UClass& Class);

// The first refusal of an extension to call Function on Template (a class default object), or
// empty.
FString WhyCallOnDefaultIsRefused(const UObject& Template, const UFunction& Function);
} // namespace ScriptExtensions
