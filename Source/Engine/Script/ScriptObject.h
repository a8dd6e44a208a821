#pragma once

// Objects and classes as scripts see them.
//
// An object is a userdata holding a weak reference, so a destroyed object is never read:
// obj:IsValid() turns false and any other use raises an error. The same object is always the
// same userdata (while the script holds it), so == compares objects. obj.Name reads and
// obj.Name = v writes a property visible to scripts (CPF_BlueprintVisible; read-only ones,
// CPF_BlueprintReadOnly or CPF_EditConst, refuse writes); obj:Fn{...} calls a function that
// scripts may call (FUNC_BlueprintCallable or FUNC_BlueprintPure). Besides these: GetClass,
// IsValid, Super, Raise and the methods a state adds for a class (world:tick).
//
// A class is a userdata with Name, Path, Super, IsChildOf and its static functions
// (Class.Fn{...}).
//
// Member names are resolved once per class and name, then found in a per-class table keyed by
// the script's (interned) name string.

#include "Engine/Core/Result.h"
#include "Engine/Object/Object.h"

struct lua_State;

namespace ScriptObject
{
// Creates the metatables and caches in a new state.
void Install(lua_State* L);

// Pushes the object (nil for null or an object being destroyed) or the class (nil for null).
void PushObject(lua_State* L, UObject* Object);
// Pushes an object the script owns (umbrix.new made it): once no script holds it any more (its
// userdata is collected), the state lets it go (FScriptState::ReleaseDroppedObjects).
void PushOwnedObject(lua_State* L, UObject* Object);
// Whether a script holds Object now (its userdata is alive).
bool IsHeld(lua_State* L, const UObject* Object);
void PushClass(lua_State* L, UClass* Class);

// The value at Index as an object reference.
struct FObjectArg
{
    bool bIsObject = false;    // an object userdata (alive or not)
    UObject* Object = nullptr; // null when destroyed or not an object
    UClass* Class = nullptr;   // the object's class, known even once it is destroyed
};
FObjectArg ToObject(lua_State* L, int Index);
// The class userdata at Index, or null.
UClass* ToClass(lua_State* L, int Index);
// A class given as a class userdata or a registered name or path (never null); an error for a
// value of another type (Invalid) or a name no class is registered as (NotFound).
TResult<UClass*> ResolveClass(lua_State* L, int Index);

// obj[key] = value for the key (a string) at KeyIndex and the value at ValueIndex, with the rules
// and messages of a script's assignment ("class 'Character', property 'bIsCrouched' is
// read-only"). On an error the stored value is left as it was; its kind is NotFound for a
// destroyed object, a member scripts do not have or a value naming what does not exist (an enum
// entry, a record field), Limit for a value nested too deep or too long, else Invalid.
TResult<void> SetProperty(lua_State* L, UObject* Object, int KeyIndex, int ValueIndex);

// Adds a method that objects of Class and its subclasses have besides their reflected members.
void AddMethod(lua_State* L, UClass* Class, const char* Name, int (*Function)(lua_State*));

// Pushes a new table whose keys ("k") or values ("v") do not keep what they refer to alive.
void PushWeakTable(lua_State* L, const char* Mode);
} // namespace ScriptObject
