#include "Engine/ScriptWorld/ScriptWorldLibrary.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/Package.h"
#include "Engine/Script/ScriptEntry.h"
#include "Engine/Script/ScriptExtension.h"
#include "Engine/Script/ScriptLibrary.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/ScriptWorld/ScriptHooks.h"
#include "Engine/ScriptWorld/ScriptWorld.h"
#include "Engine/World/Actor.h"
#include "Engine/World/World.h"

namespace ScriptWorld
{
UWorld* GetWorld(const FScriptState& State)
{
    return static_cast<UWorld*>(State.GetWorldObject());
}

UWorld* NewWorld(FScriptState& State)
{
    UWorld* Fresh = NewObject<UWorld>(GetTransientPackage());
    State.SetWorldObject(Fresh, true);
    return Fresh;
}
} // namespace ScriptWorld

namespace
{
using Script::Fail;
using Script::LuaEntry;

int NewWorldImpl(lua_State* L)
{
    FScriptState& State = FScriptState::Get(L);
    if (State.IsRunningBody())
    {
        return Fail(L, "umbrix.newWorld cannot be called from a script body (the world may be ticking)");
    }
    if (!State.GetOptions().bMayReplaceWorld)
    {
        return Fail(L, "umbrix.newWorld: a level script plays in its level's world and cannot replace it "
                       "(world:openLevel changes level)");
    }
    ScriptObject::PushObject(L, ScriptWorld::NewWorld(State));
    return 1;
}

int ConfigDirImpl(lua_State* L)
{
    const FString Dir = ScriptHooks::GetConfigDirProvider()();
    lua_pushlstring(L, Dir.data(), Dir.size());
    return 1;
}

int FailedSavesImpl(lua_State* L)
{
    lua_pushinteger(L, FConfigCache::Get().GetFailedSaveCount());
    return 1;
}

int SettingsImpl(lua_State* L)
{
    UObject* Settings = ScriptHooks::GetSettingsProvider()();
    if (Settings == nullptr)
    {
        return Fail(L, "umbrix.settings: this process has no user settings object");
    }
    ScriptObject::PushObject(L, Settings);
    return 1;
}

void Install(FScriptState& State)
{
    if (State.GetOptions().World == nullptr)
    {
        State.SetWorldObject(NewObject<UWorld>(GetTransientPackage()), true);
    }
    static const luaL_Reg Functions[] = {
        {"newWorld", &LuaEntry<NewWorldImpl>},
        {"configDir", &LuaEntry<ConfigDirImpl>},
        {"settings", &LuaEntry<SettingsImpl>},
        {"failedSaves", &LuaEntry<FailedSavesImpl>},
        {nullptr, nullptr},
    };
    ScriptLibrary::AddFunctions(State.GetLuaState(), Functions);
    ScriptWorld::AddMethods(State);
}

FString RefuseNew(const UClass& Class)
{
    if (Class.IsChildOf(AActor::StaticClass()))
    {
        return "class '" + Class.GetName() + "' is an actor: spawn it in a world";
    }
    if (Class.IsChildOf(UWorld::StaticClass()))
    {
        return "make a world with umbrix.newWorld()";
    }
    return {};
}

FString RefuseCallOnDefault(const UObject& Template, const UFunction& Function)
{
    static const UFunction* const DestroyActor = AActor::StaticClass()->FindFunctionByName("K2_DestroyActor");
    if (&Function == DestroyActor)
    {
        return "K2_DestroyActor: the class default object of '" + Template.GetClass()->GetName() +
               "' cannot be destroyed (it lives as long as its class)";
    }
    return {};
}

// Registers the facade with the binding when the program starts (the library is linked whole).
struct FRegistrar
{
    FRegistrar() { ScriptExtensions::Add({&Install, &RefuseNew, &RefuseCallOnDefault}); }
} Registrar;
} // namespace
