#pragma once

// The methods a world has in scripts besides its reflected members:
//
//   world:tick(dt [, frames])   advances one frame (or `frames` frames) of dt seconds
//   world:time()                the world's game time in seconds
//
// More are added the same way, with FScriptState::AddMethod on the world class.

class FScriptState;

namespace ScriptWorld
{
void AddMethods(FScriptState& State);
} // namespace ScriptWorld
