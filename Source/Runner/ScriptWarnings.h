#pragma once

// Engine reports (Engine/Object/Diagnostics.h) as warnings on standard error for the commands
// that run content scripts outside a play session (`umbrix script`, `umbrix test`):
//
//   umbrix script: warning: KeyRebinding.lua:12: input settings: action 'Jump' is bound to ...
//
// The location is the innermost line of Lua running when the engine reported (the script call
// that led to it), left out when no Lua is running.

#include "Engine/Object/Diagnostics.h"

class FScriptState;

namespace Runner
{
// A sink that prints "<Command>: warning: [FILE:LINE: ]<report>" to standard error.
Diagnostics::FSink MakeScriptWarningSink(const FScriptState& State, FString Command);
} // namespace Runner
