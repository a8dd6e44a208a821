#pragma once

// Script classes: classes made at run time (by content scripts) that derive from a registered
// class and override its events and functions with bodies given as callables. They are real
// classes of the registry: found by name, constructed like their native ancestor, and reached
// by the engine's dispatch by name. Package "/Game/Scripts".

#include "Engine/Object/Class.h"

#include "Engine/Core/Result.h"

#include <utility>
#include <vector>

namespace ScriptClass
{
struct FBody
{
    FName FunctionName;
    FScriptBody Body;
};

// The class made, or why not: the parent is missing (NotFound) or cannot be instantiated
// (Unsupported), the name is taken or a body is given twice (Invalid).
using FResult = TResult<UClass*>;

// Creates class Name under Parent. A body whose name is a function of Parent overrides it (same
// parameters); any other name becomes a new function of the class with one int32 parameter
// "Linkage" (the shape of a latent action's resume call). Fails, with a message, when the name
// is already registered or the parent cannot be instantiated.
FResult CreateScriptClass(UClass* Parent, FName Name, std::vector<FBody> Bodies);

// Runs the parent class's implementation of an overridden function on Object (a script's call
// to its parent): the native default body or the parent script class's body. Returns false when
// the parent has no such function.
bool CallSuper(UObject* Object, UFunction* Override, void* Parms);
} // namespace ScriptClass
