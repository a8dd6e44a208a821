// Content calling into the engine: every function the registry offers scripts, called from a
// sandboxed level-script state in both call forms, and every property read and written, on
// objects of every class (actors spawned in
// the state's world, objects made with umbrix.new, class default objects, the class tables for
// static functions and the objects calls return), with arguments built from the input (numbers of every kind, strings,
// booleans, nested tables, objects, output tables). A call may succeed or be refused with a
// message; it must not crash, corrupt memory or leave the state unusable. The world advances a
// frame now and then, so what a call started (moves, timers, possessions) runs too, and the
// frame's collection deletes what was destroyed: any object the harness holds may be destroyed
// (its actor's K2_DestroyActor, the world by umbrix.newWorld) and is then still used.
//
// The state and its world carry over from input to input, as a level's do over its frames; the
// world and its objects are made afresh every RefillPeriod inputs. Config files go to a folder
// of the run's own.

#include "Engine/Config/ConfigCache.h"
#include "Engine/Object/Function.h"
#include "Engine/Script/ScriptState.h"
#include "FuzzLuaValue.h"
#include "FuzzSupport.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace
{
constexpr int RefillPeriod = 256;

// Runs in the state once. Takes the registered class names, their functions ({class, name,
// static, params}) and their properties ({class, name}); returns the harness's entry points.
constexpr const char* Harness = R"(
local classes, functions, properties = ...
local pool = {}

local function refill()
  umbrix.newWorld()
  pool = {umbrix.world}
  for _, name in ipairs(classes) do
    local ok, object = pcall(umbrix.world.spawn, umbrix.world, name)
    if not ok then ok, object = pcall(umbrix.new, name) end
    if ok and object ~= nil then pool[#pool + 1] = object end
    ok, object = pcall(umbrix.default, name)
    if ok and object ~= nil then pool[#pool + 1] = object end
  end
  for _, f in ipairs(functions) do
    f.classTable = umbrix.class(f.class)
  end
end

local function object(k)
  if #pool == 0 then return nil end
  return pool[k % #pool + 1]
end

local function has(target, name)
  local ok, member = pcall(function() return target[name] end)
  return ok and member ~= nil
end

-- The pool's object chosen by ti that has member name (else the one chosen by ti).
local function holder(ti, name)
  for k = 0, #pool - 1 do
    local candidate = object(ti + k)
    if has(candidate, name) then return candidate end
  end
  return object(ti)
end

-- Reads (kind 7) or writes (kind 6) property pi of an object chosen by ti.
local function access(pi, ti, kind, value)
  local p = properties[pi % #properties + 1]
  local target = holder(ti, p.name)
  if target == nil then return true end
  local ok, err = pcall(function()
    if kind == 6 then target[p.name] = value else return target[p.name] end
  end)
  return ok or (type(err) == "string" and #err > 0)
end

-- Destroys the pool's object chosen by ti: an actor (a class default object refuses), the world
-- (every actor in it goes too; the pool keeps them, destroyed), anything else is left. Refusals
-- must say why.
local function destroy(ti)
  local target = object(ti)
  if target == nil then return true end
  local ok, err = true, nil
  if target == umbrix.world then
    ok, err = pcall(umbrix.newWorld)
  elseif has(target, "K2_DestroyActor") then
    ok, err = pcall(target.K2_DestroyActor, target)
  end
  return ok or (type(err) == "string" and #err > 0)
end

-- Mode 248 and above destroys the target chosen by ti (destroy). Otherwise, by kind (mode % 8):
-- calls function fi on a target chosen by ti in the positional form (kinds
-- 0, 2, 4) or the named form (1, 3, 5; kind 3 gives its first argument a numeric key), with the
-- arguments after mode; or reads or writes a property (6, 7). Returns whether the outcome was
-- well formed: a result, or an error with a message.
local function call(fi, ti, mode, ...)
  if mode >= 248 then return destroy(ti) end
  local kind = mode % 8
  if kind >= 6 then return access(fi, ti, kind, (...)) end
  local f = functions[fi % #functions + 1]
  local target = f.static and f.classTable or holder(ti, f.name)
  if target == nil then return true end
  local ok, fn = pcall(function() return target[f.name] end)
  if not ok or fn == nil then return true end
  local outcome
  if kind % 2 == 0 then
    outcome = table.pack(pcall(fn, target, ...))
  else
    local args, named = table.pack(...), {}
    for i = 1, args.n do
      local key = f.params[i] or ("Extra" .. i)
      if kind == 3 and i == 1 then key = i end
      if args[i] ~= nil then named[key] = args[i] end
    end
    outcome = table.pack(pcall(fn, target, named))
  end
  if not outcome[1] then
    return type(outcome[2]) == "string" and #outcome[2] > 0
  end
  for i = 2, outcome.n do
    if type(outcome[i]) == "userdata" and #pool < 200 then pool[#pool + 1] = outcome[i] end
  end
  return true
end

local function tick()
  pcall(umbrix.world.tick, umbrix.world, 1 / 60)
end

refill()
return {refill = refill, object = object, call = call, tick = tick}
)";

class FHarness
{
public:
    // Made once and kept to the end of the process (as the state of a level is kept to its end),
    // so that no engine object outlives the registry at exit.
    static FHarness& Get()
    {
        static FHarness* const Instance = new FHarness;
        return *Instance;
    }

    void Run(const uint8_t* Data, size_t Size)
    {
        lua_State* L = State->GetLuaState();
        if (++Inputs % RefillPeriod == 0)
        {
            CallEntry("refill", 0);
        }
        Fuzz::FBytes In{Data, Size};
        const int Top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, EntriesRef);
        lua_getfield(L, -1, "call");
        lua_remove(L, -2);
        // The input: the function (two bytes), the target, the form, the argument count, then the
        // arguments (PushArgument).
        const int High = In.Next();
        lua_pushinteger(L, High << 8 | In.Next());
        lua_pushinteger(L, In.Next());
        lua_pushinteger(L, In.Next());
        const int Count = In.Next() % 8;
        for (int I = 0; I < Count; ++I)
        {
            PushArgument(L, In);
        }
        // As a level's update is called: with the state's limits, and dropped objects released.
        const FScriptRunResult Called = State->Call(Count + 3, 1);
        if (Called)
        {
            Fuzz::Check(lua_toboolean(L, -1), "a refused call says why, in a message");
        }
        else
        {
            // Only the state's limits may stop the harness itself.
            Fuzz::Check(!Called.GetError().Message.empty(), "the harness stops with a message");
        }
        lua_settop(L, Top);
        if (Inputs % 8 == 0)
        {
            CallEntry("tick", 0);
        }
        lua_gc(L, LUA_GCSTEP, 0);
    }

private:
    FHarness()
    {
        Fuzz::BuildRegistryOnce();
        static char Folder[] = "/tmp/umbrix-fuzz-call-XXXXXX";
        Fuzz::Check(mkdtemp(Folder) != nullptr, "a config folder of the run's own");
        std::atexit(
            []
            {
                std::error_code Ignored;
                std::filesystem::remove_all(Folder, Ignored);
            });
        FConfigCache::Get().SetConfigDir(Folder);

        FScriptStateOptions Options;
        Options.bSandbox = true;
        Options.Limits = FScriptLimits::LevelDefaults();
        State = std::make_unique<FScriptState>(Options);
        lua_State* L = State->GetLuaState();
        Fuzz::Check(luaL_loadbuffer(L, Harness, std::strlen(Harness), "=harness") == LUA_OK,
                    "the harness loads");
        PushRegistry(L);
        if (lua_pcall(L, 3, 1, 0) != LUA_OK)
        {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            Fuzz::Check(false, "the harness starts");
        }
        EntriesRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    // A new table {class = the class's name, name = Name}, with room for Extra more fields.
    static void PushMember(lua_State* L, const UClass& Class, const FString& Name, int Extra)
    {
        lua_createtable(L, 0, 2 + Extra);
        lua_pushstring(L, Class.GetName().c_str());
        lua_setfield(L, -2, "class");
        lua_pushstring(L, Name.c_str());
        lua_setfield(L, -2, "name");
    }

    // The class names, {class, name, static, params} for every function of every class and
    // {class, name} for every property.
    static void PushRegistry(lua_State* L)
    {
        lua_newtable(L);
        lua_newtable(L);
        lua_newtable(L);
        int ClassCount = 0;
        int FunctionCount = 0;
        int PropertyCount = 0;
        for (const UClass* Class : Registry::GetAllClasses())
        {
            lua_pushstring(L, Class->GetName().c_str());
            lua_rawseti(L, -4, ++ClassCount);
            for (const auto& Property : Class->GetOwnProperties())
            {
                PushMember(L, *Class, Property->GetName(), 0);
                lua_rawseti(L, -2, ++PropertyCount);
            }
            for (const auto& Function : Class->GetOwnFunctions())
            {
                PushMember(L, *Class, Function->GetName(), 2);
                lua_pushboolean(L, Function->HasAnyFunctionFlags(FUNC_Static));
                lua_setfield(L, -2, "static");
                lua_newtable(L);
                int ParamCount = 0;
                for (const auto& Param : Function->GetParams())
                {
                    lua_pushstring(L, Param->GetName().c_str());
                    lua_rawseti(L, -2, ++ParamCount);
                }
                lua_setfield(L, -2, "params");
                lua_rawseti(L, -3, ++FunctionCount);
            }
        }
    }

    // One argument: a kind byte, then (kind 3 of every 8) a new output table, (kind 7) one of the
    // pool's objects chosen by the next byte, or else a value of the input.
    void PushArgument(lua_State* L, Fuzz::FBytes& In)
    {
        switch (In.Next() % 8)
        {
        case 3:
            lua_getglobal(L, "umbrix");
            lua_getfield(L, -1, "out");
            lua_call(L, 0, 1);
            lua_remove(L, -2);
            break;
        case 7:
            lua_rawgeti(L, LUA_REGISTRYINDEX, EntriesRef);
            lua_getfield(L, -1, "object");
            lua_pushinteger(L, In.Next());
            lua_call(L, 1, 1);
            lua_remove(L, -2);
            break;
        default:
            Fuzz::PushValue(L, In, 2);
            break;
        }
    }

    void CallEntry(const char* Name, int Arguments)
    {
        lua_State* L = State->GetLuaState();
        lua_rawgeti(L, LUA_REGISTRYINDEX, EntriesRef);
        lua_getfield(L, -1, Name);
        lua_remove(L, -2);
        (void)State->Call(Arguments, 0);
    }

    std::unique_ptr<FScriptState> State;
    int EntriesRef = LUA_NOREF;
    uint64_t Inputs = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FHarness::Get().Run(Data, Size);
    return 0;
}
