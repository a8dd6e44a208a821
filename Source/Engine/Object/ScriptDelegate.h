#pragma once

// FScriptDelegate ("ScriptDelegate"): a function of a script held by the engine, to be called
// back later (an input binding's handler). Scripts pass a Lua function where a function takes
// one; the script binding fills in the callable, and the engine calls it with a few numbers.
// An unbound delegate does nothing. Copies share the one function; the script's hold on it ends
// with the last copy, or when the script state closes (a delegate of a closed state does
// nothing).
//
// It has no fields: level files and ini text cannot hold one (they read and write it as an
// empty record), and it reads back in scripts as nil.

#include "Engine/Object/ClassBuilder.h"

#include <functional>
#include <memory>
#include <span>

struct FScriptDelegate
{
    DECLARE_USTRUCT(FScriptDelegate)

    // Called with the arguments, in order, as Lua numbers.
    using FCallable = std::function<void(std::span<const float> Arguments)>;

    bool IsBound() const { return Callable != nullptr; }
    // The function may unbind or destroy this delegate while it runs: it is held for the call.
    void ExecuteIfBound(std::span<const float> Arguments = {}) const
    {
        if (const std::shared_ptr<const FCallable> Held = Callable)
        {
            (*Held)(Arguments);
        }
    }
    void Unbind() { Callable.reset(); }

    // Shared by the copies (copying one allocates nothing).
    std::shared_ptr<const FCallable> Callable;
};
