// What the interrupt and budget machinery costs pure Lua code: a loop of arithmetic and a loop of
// Lua function calls, each run as a call from native code into a sandboxed level-script state
// with the level scripts' limits (no hook: calls under the watchdog's grace period never see
// one), against the same state with a count hook set for good, every 1000 instructions, as the
// state had before. The run ends with the hooked / hook-free ratios (medians with
// --benchmark_repetitions).

#include "Engine/Script/ScriptState.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

namespace
{
// Iterations of the Lua loop per call into the script: about a millisecond, well under the grace
// period after which the budget hook is armed.
constexpr int LoopLength = 50'000;

constexpr const char* Loops = R"lua(
function arithmetic(n)
  local s = 0
  for i = 1, n do s = s + i % 7 end
  return s
end
local function add(a, b) return a + b end
function calls(n)
  local s = 0
  for i = 1, n do s = add(s, i) end
  return s
end
)lua";

void OldInterruptHook(lua_State* L, lua_Debug*)
{
    if (FScriptState::IsInterruptRequested())
    {
        luaL_error(L, "interrupted");
    }
}

void RunLoop(benchmark::State& Bench, const char* Function, bool bHooked)
{
    FScriptStateOptions Options;
    Options.bSandbox = true;
    Options.Limits = FScriptLimits::LevelDefaults();
    FScriptState State(Options);
    if (!State.RunString(Loops, "=bench").IsOk())
    {
        Bench.SkipWithError("the loops do not compile");
        return;
    }
    lua_State* L = State.GetLuaState();
    if (bHooked)
    {
        lua_sethook(L, &OldInterruptHook, LUA_MASKCOUNT, 1000);
    }
    for (auto _ : Bench)
    {
        lua_getglobal(L, Function);
        lua_pushinteger(L, LoopLength);
        if (const FScriptRunResult Called = State.Call(1, 1); !Called)
        {
            Bench.SkipWithError(Called.GetError().Message.c_str());
            return;
        }
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_pop(L, 1);
    }
    Bench.SetItemsProcessed(Bench.iterations() * LoopLength);
}

void BM_LuaArithmetic_NoHook(benchmark::State& Bench)
{
    RunLoop(Bench, "arithmetic", false);
}
BENCHMARK(BM_LuaArithmetic_NoHook)->Unit(benchmark::kMicrosecond);

void BM_LuaArithmetic_CountHook(benchmark::State& Bench)
{
    RunLoop(Bench, "arithmetic", true);
}
BENCHMARK(BM_LuaArithmetic_CountHook)->Unit(benchmark::kMicrosecond);

void BM_LuaCalls_NoHook(benchmark::State& Bench)
{
    RunLoop(Bench, "calls", false);
}
BENCHMARK(BM_LuaCalls_NoHook)->Unit(benchmark::kMicrosecond);

void BM_LuaCalls_CountHook(benchmark::State& Bench)
{
    RunLoop(Bench, "calls", true);
}
BENCHMARK(BM_LuaCalls_CountHook)->Unit(benchmark::kMicrosecond);

// Prints hooked / hook-free, from the medians when repetitions were asked for.
class FRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
        {
            const bool bMedian = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if (!R.error_occurred && (bMedian || R.run_type == Run::RT_Iteration))
            {
                Times[R.run_name.function_name] = R.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* Loop : {"BM_LuaArithmetic", "BM_LuaCalls"})
        {
            const std::string Name(Loop);
            if (Times.contains(Name + "_NoHook") && Times.contains(Name + "_CountHook"))
            {
                std::cout << Name << ": the count hook makes it "
                          << Times[Name + "_CountHook"] / Times[Name + "_NoHook"] << "x slower\n";
            }
        }
    }

private:
    std::map<std::string, double> Times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    FRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
