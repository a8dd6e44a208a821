// Memory left behind by content that makes and drops objects in a loop: a character spawned and
// destroyed, an object made with umbrix.new and dropped. Memory is read at the level of malloc
// (mallinfo2: every byte C, C++, Lua and the libraries hold), after warm-up rounds and with the
// collectors run at both ends; the counter live_bytes_per_object is what each object left
// behind (0 when memory stays flat).

#include "Engine/Object/Object.h"
#include "Engine/Script/ScriptState.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <malloc.h>

namespace
{
constexpr int ObjectsPerCall = 1000;

constexpr const char* Loops = R"lua(
local world = umbrix.world
world:addBox{Center = {X = 0, Y = 0, Z = -50}, Extent = {X = 5000, Y = 5000, Z = 50}}
function spawnAndDestroy(n)
  for i = 1, n do
    world:spawn("Character", {Location = {X = 0, Y = 0, Z = 100}}):K2_DestroyActor{}
    if i % 100 == 0 then world:tick(1 / 60) end
  end
  world:tick(1 / 60)
end
function makeAndDrop(n)
  for i = 1, n do umbrix.new("BehaviorTree") end
end
)lua";

size_t LiveBytes(FScriptState& State)
{
    lua_gc(State.GetLuaState(), LUA_GCCOLLECT);
    State.ReleaseDroppedObjects(true);
    CollectGarbage();
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void RunLoop(benchmark::State& Bench, const char* Function)
{
    FScriptState State;
    if (!State.RunString(Loops, "=bench").IsOk())
    {
        Bench.SkipWithError("the loops do not run");
        return;
    }
    lua_State* L = State.GetLuaState();
    const auto Call = [&]
    {
        lua_getglobal(L, Function);
        lua_pushinteger(L, ObjectsPerCall);
        return State.Call(1, 0);
    };
    // Warm-up: tables, pools and caches reach their size.
    for (int Round = 0; Round < 5; ++Round)
    {
        if (const FScriptRunResult Called = Call(); !Called)
        {
            Bench.SkipWithError(Called.GetError().Message.c_str());
            return;
        }
    }
    const size_t Before = LiveBytes(State);
    for (auto _ : Bench)
    {
        if (const FScriptRunResult Called = Call(); !Called)
        {
            Bench.SkipWithError(Called.GetError().Message.c_str());
            return;
        }
    }
    const double Left = static_cast<double>(LiveBytes(State)) - static_cast<double>(Before);
    const double Objects = static_cast<double>(Bench.iterations()) * ObjectsPerCall;
    Bench.counters["live_bytes_per_object"] = Left / Objects;
    Bench.SetItemsProcessed(static_cast<int64_t>(Objects));
}

void BM_SpawnAndDestroyCharacter(benchmark::State& Bench)
{
    RunLoop(Bench, "spawnAndDestroy");
}
BENCHMARK(BM_SpawnAndDestroyCharacter)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MakeAndDropScriptObject(benchmark::State& Bench)
{
    RunLoop(Bench, "makeAndDrop");
}
BENCHMARK(BM_MakeAndDropScriptObject)->Unit(benchmark::kMillisecond)->Iterations(50);
} // namespace

BENCHMARK_MAIN();
