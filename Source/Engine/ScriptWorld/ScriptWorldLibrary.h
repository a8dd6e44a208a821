#pragma once

// The world facade of the scripting binding: what a script state gets, besides the registry's
// binding (Engine/Script), when this library is linked into the program. It registers itself as
// a script extension (Engine/Script/ScriptExtension.h), so every state made in the program has:
//
//   umbrix.world          the state's world: the one given (FScriptStateOptions::World) or a
//                         fresh one, which the state destroys when it closes
//   umbrix.newWorld()     destroys the current world and makes a fresh one (refused in a script
//                         body, and in a level script: FScriptStateOptions::bMayReplaceWorld)
//   umbrix.configDir(), umbrix.settings(), umbrix.failedSaves()
//                         the config folder, the user settings object (ScriptHooks.h) and the
//                         failed saves of the user's ini files
//   world methods         world:tick, world:spawn, world:buildNavigation... (ScriptWorld.h)
//
// and umbrix.new refuses actors (they are spawned in a world) and worlds.

class FScriptState;
class UWorld;

namespace ScriptWorld
{
// State's current world (umbrix.world), null once destroyed.
UWorld* GetWorld(const FScriptState& State);
// Destroys State's current world and makes a fresh one, which becomes umbrix.world.
UWorld* NewWorld(FScriptState& State);
} // namespace ScriptWorld
