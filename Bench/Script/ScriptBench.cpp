// The cost of reaching native code through the registry, each against its baseline in the same
// run: the module's NormalizeRotation (a reflected static function) and a property read.
//
//   C++:  a direct call                         vs a reflected call through a resolved handle
//   Lua:  a hand-written lua_CFunction binding  vs the positional call through a resolved handle,
//                                                  the named-table call (through the handle, and
//                                                  finding the function by name), a pure-Lua
//                                                  version, and the named form written by hand
//                                                  (the floor of that form: its two tables)
//         a hand-written userdata getter        vs a reflected property read
//         a reflected property read             vs a reflected property write (obj.X = v)
//         a record result as a new table        vs the same call filling an output table
//
// Every Lua benchmark runs in one FScriptState, the state content runs in (its hooks and
// metatables installed). Each benchmark does BatchSize operations per iteration and counts the
// heap allocations of its timed loop at the level of malloc ("allocs_per_op"). The run ends
// with the ratios of the medians of CPU time (of the single runs without repetitions); run with
//   --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true

#include "AllocationCounter.h"
#include "Engine/AI/BehaviorTreeTypes.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptState.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <ctime>
#include <iostream>
#include <map>
#include <memory>

namespace
{
constexpr int BatchSize = 1000;
} // namespace

// A property for the benchmark to reach.
class UScriptBenchTarget : public UObject
{
    DECLARE_UCLASS(UScriptBenchTarget, UObject)

public:
    explicit UScriptBenchTarget(const FObjectInitializer& Initializer) : Super(Initializer) {}

    // A function over the other kinds the positional path carries without allocating: an object,
    // a boolean, an enum, a name, an integer output.
    FName Relay(UScriptBenchTarget* Other, bool bFlag, TEnumAsByte<EBTNodeResult::Type> Result, FName Tag,
                int32& Seen) const
    {
        Seen = (Other == this ? 1 : 0) + (bFlag ? 1 : 0) + static_cast<int32>(Result.GetValue());
        return Tag;
    }

    // A record output: a new table per call, or filled into an output table.
    FVector GetSpot() const { return Spot; }

    float Health = 100.f;
    FVector Spot = FVector(1.f, 2.f, 3.f);
};

IMPLEMENT_UCLASS(UScriptBenchTarget, "/Script/UmbrixBench", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UScriptBenchTarget);

void UScriptBenchTarget::RegisterReflection(TClassBuilder<UScriptBenchTarget>& B)
{
    UMBRIX_PROPERTY(B, Health, CPF_Edit | CPF_BlueprintVisible);
    B.Function<&UScriptBenchTarget::Relay>("Relay", FUNC_BlueprintCallable,
                                           {"Other", "bFlag", "Result", "Tag", "Seen"});
    B.Function<&UScriptBenchTarget::GetSpot>("GetSpot", FUNC_BlueprintPure);
}

namespace
{
// The baselines a binding author would write by hand.
int HandNormalizeRotation(lua_State* L)
{
    lua_pushnumber(L, static_cast<lua_Number>(UExtendedBPFunctionLibrary::NormalizeRotation(
                          static_cast<float>(luaL_checknumber(L, 1)))));
    return 1;
}

// The named form written by hand: one table in (its one key checked, as the form refuses names it
// does not take), one table out, the result's key held by the closure.
int HandNamedNormalizeRotation(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Number Angle = 0;
    lua_pushnil(L);
    while (lua_next(L, 1) != 0)
    {
        if (lua_topointer(L, -2) != lua_topointer(L, lua_upvalueindex(1)))
        {
            return luaL_error(L, "unknown parameter");
        }
        Angle = luaL_checknumber(L, -1);
        lua_pop(L, 1);
    }
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushnumber(
        L, static_cast<lua_Number>(UExtendedBPFunctionLibrary::NormalizeRotation(static_cast<float>(Angle))));
    lua_rawset(L, -3);
    return 1;
}

constexpr const char* HandTargetMetatable = "bench.HandTarget";

int HandTargetIndex(lua_State* L)
{
    auto* Target = *static_cast<UScriptBenchTarget**>(luaL_checkudata(L, 1, HandTargetMetatable));
    size_t Length = 0;
    const char* Key = luaL_checklstring(L, 2, &Length);
    if (Length == 6 && std::memcmp(Key, "Health", 6) == 0)
    {
        lua_pushnumber(L, static_cast<lua_Number>(Target->Health));
        return 1;
    }
    return luaL_error(L, "no member '%s'", Key);
}

constexpr const char* Chunk = R"(
    local Library = umbrix.class("ExtendedBPFunctionLibrary")
    local normalize = Library.NormalizeRotation
    local hand = handNormalizeRotation
    local fmod = math.fmod

    local function pureNormalize(a)
      if a ~= a or a == math.huge or a == -math.huge then return a end
      a = fmod(a, 360)
      if a > 180 then a = a - 360 elseif a < -180 then a = a + 360 end
      return a
    end

    loops = {
      binding = function(n) local r for i = 1, n do r = hand(i) end return r end,
      positional = function(n) local r for i = 1, n do r = normalize(i) end return r end,
      named = function(n) local r for i = 1, n do r = normalize{A = i} end return r end,
      namedByName = function(n) local r for i = 1, n do r = Library.NormalizeRotation{A = i} end return r end,
      handNamed = function(n) local h, r = handNamedNormalizeRotation for i = 1, n do r = h{A = i} end return r end,
      pure = function(n) local r for i = 1, n do r = pureNormalize(i) end return r end,
      mixed = function(n)
        local t, seen, tag = target
        for i = 1, n do seen, tag = t:Relay(t, true, "Failed", "RelayTagLongerThanSixteen") end
        return tag
      end,
      record = function(n) local t, r = target for i = 1, n do r = t:GetSpot() end return r end,
      recordInto = function(n)
        local t, r, into = target, nil, umbrix.out()
        for i = 1, n do r = t:GetSpot(into) end
        return r
      end,
      handGetter = function(n) local t, h = handTarget for i = 1, n do h = t.Health end return h end,
      property = function(n) local t, h = target for i = 1, n do h = t.Health end return h end,
      propertyWrite = function(n) local t = target for i = 1, n do t.Health = i end return t.Health end,
    }
)";

// The one state every Lua benchmark runs in, with the chunk above loaded.
class FBenchState
{
public:
    static FBenchState& Get()
    {
        static FBenchState Instance;
        return Instance;
    }

    // Runs loops[Name](BatchSize) once.
    void Run(benchmark::State& Bench, const char* Name)
    {
        lua_State* L = State.GetLuaState();
        lua_rawgeti(L, LUA_REGISTRYINDEX, LoopsRef);
        lua_getfield(L, -1, Name);
        lua_pushinteger(L, BatchSize);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK)
        {
            Bench.SkipWithError(lua_tostring(L, -1));
        }
        lua_pop(L, 2);
    }

private:
    FBenchState()
    {
        Target = NewObject<UScriptBenchTarget>();
        lua_State* L = State.GetLuaState();
        ScriptObject::PushObject(L, Target);
        lua_setglobal(L, "target");
        lua_pushcfunction(L, &HandNormalizeRotation);
        lua_setglobal(L, "handNormalizeRotation");
        lua_pushstring(L, "A");
        lua_pushstring(L, "ReturnValue");
        lua_pushcclosure(L, &HandNamedNormalizeRotation, 2);
        lua_setglobal(L, "handNamedNormalizeRotation");
        luaL_newmetatable(L, HandTargetMetatable);
        lua_pushcfunction(L, &HandTargetIndex);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        *static_cast<UScriptBenchTarget**>(lua_newuserdatauv(L, sizeof(UScriptBenchTarget*), 0)) = Target;
        luaL_setmetatable(L, HandTargetMetatable);
        lua_setglobal(L, "handTarget");
        const FScriptRunResult Result = State.RunString(Chunk, "=bench");
        if (!Result.IsOk())
        {
            std::cerr << Result.GetError().Message << '\n';
            std::abort();
        }
        lua_getglobal(L, "loops");
        LoopsRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    FScriptState State;
    UScriptBenchTarget* Target = nullptr;
    int LoopsRef = LUA_NOREF;
};

// The thread's CPU time in seconds (time the thread was not running is not counted).
double ThreadSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

// A goal's ratio measured inside one benchmark: segments of SegmentBatches batches of the
// baseline and of the candidate alternate, which of the two comes first taking turns, each timed
// by the thread's CPU clock. A slow phase of the machine (another process, the host) then slows
// both alike instead of whichever benchmark happened to run in it. Reports "ratio" (the
// candidate's time over the baseline's, from the sums) and both in ns per operation; with
// repetitions, the median of the repetitions' ratios is the figure.
constexpr int SegmentBatches = 10;

template <typename FBaseline, typename FCandidate>
void MeasurePair(benchmark::State& Bench, FBaseline&& Baseline, FCandidate&& Candidate)
{
    Baseline(); // warm-up, as in Measure
    Candidate();
    const auto Timed = [](auto& Body)
    {
        const double Start = ThreadSeconds();
        for (int I = 0; I < SegmentBatches; ++I)
        {
            Body();
        }
        return ThreadSeconds() - Start;
    };
    double BaselineSeconds = 0.0;
    double CandidateSeconds = 0.0;
    bool bBaselineFirst = true;
    for (auto _ : Bench)
    {
        if (bBaselineFirst)
        {
            BaselineSeconds += Timed(Baseline);
            CandidateSeconds += Timed(Candidate);
        }
        else
        {
            CandidateSeconds += Timed(Candidate);
            BaselineSeconds += Timed(Baseline);
        }
        bBaselineFirst = !bBaselineFirst;
    }
    const double Operations = static_cast<double>(Bench.iterations()) * SegmentBatches * BatchSize;
    Bench.counters["ratio"] = BaselineSeconds > 0.0 ? CandidateSeconds / BaselineSeconds : 0.0;
    Bench.counters["baseline_ns"] = BaselineSeconds * 1e9 / Operations;
    Bench.counters["candidate_ns"] = CandidateSeconds * 1e9 / Operations;
}

// Runs Body (BatchSize operations) per iteration; reports items per second and allocations per
// operation.
template <typename F>
void Measure(benchmark::State& Bench, F&& Body)
{
    Body(); // warm-up: first-use caches are not steady state
    const AllocationCounter::FScope Allocations;
    for (auto _ : Bench)
    {
        Body();
    }
    Bench.SetItemsProcessed(Bench.iterations() * BatchSize);
    Bench.counters["allocs_per_op"] =
        static_cast<double>(Allocations.Allocations()) / static_cast<double>(Bench.iterations() * BatchSize);
}

// A batch of direct calls.
void DirectBatch()
{
    for (int I = 1; I <= BatchSize; ++I)
    {
        float Angle = static_cast<float>(I);
        benchmark::DoNotOptimize(Angle);
        benchmark::DoNotOptimize(UExtendedBPFunctionLibrary::NormalizeRotation(Angle));
    }
}

// A batch through a resolved handle from C++: the function and its parameters found once, a
// block on the stack.
class FReflectedBatch
{
public:
    FReflectedBatch()
        : Function(UExtendedBPFunctionLibrary::StaticClass()->FindFunctionByName("NormalizeRotation")),
          Angle(Function->FindParam("A")), Result(Function->GetReturnProperty())
    {
    }
    void operator()() const
    {
        for (int I = 1; I <= BatchSize; ++I)
        {
            FParamBlock Parms(Function);
            *static_cast<float*>(Parms.GetValuePtr(*Angle)) = static_cast<float>(I);
            Function->Invoke(nullptr, Parms.GetData());
            benchmark::DoNotOptimize(*static_cast<float*>(Parms.GetValuePtr(*Result)));
        }
    }

private:
    UFunction* Function;
    const FProperty* Angle;
    const FProperty* Result;
};

void BM_Cpp_Direct(benchmark::State& Bench)
{
    Measure(Bench, &DirectBatch);
}
BENCHMARK(BM_Cpp_Direct);

void BM_Cpp_Reflected(benchmark::State& Bench)
{
    Measure(Bench, FReflectedBatch());
}
BENCHMARK(BM_Cpp_Reflected);

void BM_Lua_Binding(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "binding"); });
}
BENCHMARK(BM_Lua_Binding);

void BM_Lua_Positional(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "positional"); });
}
BENCHMARK(BM_Lua_Positional);

void BM_Lua_Named(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "named"); });
}
BENCHMARK(BM_Lua_Named);

// The same, finding the function by name on every call.
void BM_Lua_NamedByName(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "namedByName"); });
}
BENCHMARK(BM_Lua_NamedByName);

// A member call with an object, a boolean, an enum by name and a name in, an integer and a name
// out (allocations per call should read 0).
void BM_Lua_PositionalMixed(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "mixed"); });
}
BENCHMARK(BM_Lua_PositionalMixed);

// A record result: a new vector table per call, against the same call filling one output table
// (allocations per call should read 0).
void BM_Lua_PositionalRecord(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "record"); });
}
BENCHMARK(BM_Lua_PositionalRecord);

void BM_Lua_PositionalRecordInto(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "recordInto"); });
}
BENCHMARK(BM_Lua_PositionalRecordInto);

void BM_Lua_HandNamed(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "handNamed"); });
}
BENCHMARK(BM_Lua_HandNamed);

void BM_Lua_Pure(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "pure"); });
}
BENCHMARK(BM_Lua_Pure);

void BM_Lua_HandGetter(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "handGetter"); });
}
BENCHMARK(BM_Lua_HandGetter);

void BM_Lua_PropertyRead(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "property"); });
}
BENCHMARK(BM_Lua_PropertyRead);

// The assignment path: checked, converted and stored, with nothing allocated when it succeeds.
void BM_Lua_PropertyWrite(benchmark::State& Bench)
{
    Measure(Bench, [&] { FBenchState::Get().Run(Bench, "propertyWrite"); });
}
BENCHMARK(BM_Lua_PropertyWrite);

// Each goal as a pair in one benchmark (MeasurePair): baseline first, candidate second.
void BM_CppPair(benchmark::State& Bench)
{
    MeasurePair(Bench, &DirectBatch, FReflectedBatch());
}
BENCHMARK(BM_CppPair);

// A pair of loops of the Lua chunk.
void BM_LuaPair(benchmark::State& Bench, const char* Baseline, const char* Candidate)
{
    MeasurePair(
        Bench, [&] { FBenchState::Get().Run(Bench, Baseline); },
        [&] { FBenchState::Get().Run(Bench, Candidate); });
}
BENCHMARK_CAPTURE(BM_LuaPair, PositionalVsBinding, "binding", "positional");
BENCHMARK_CAPTURE(BM_LuaPair, NamedVsBinding, "binding", "named");
BENCHMARK_CAPTURE(BM_LuaPair, HandNamedVsBinding, "binding", "handNamed");
BENCHMARK_CAPTURE(BM_LuaPair, NamedVsHandNamed, "handNamed", "named");
BENCHMARK_CAPTURE(BM_LuaPair, PropertyVsHandGetter, "handGetter", "property");

// The console report, then each ratio of medians (or of single runs without repetitions).
class FRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
        {
            if (R.error_occurred)
            {
                continue;
            }
            const auto Ratio = R.counters.find("ratio");
            if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
            {
                Medians[R.run_name.function_name] = R.GetAdjustedCPUTime();
                if (Ratio != R.counters.end())
                {
                    PairMedians[R.run_name.function_name] = Ratio->second.value;
                }
            }
            else if (R.run_type == Run::RT_Iteration)
            {
                Singles[R.run_name.function_name] = R.GetAdjustedCPUTime();
                if (Ratio != R.counters.end())
                {
                    PairSingles[R.run_name.function_name] = Ratio->second.value;
                }
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const FComparison& C : Comparisons)
        {
            PrintRatio(C);
        }
        for (const FComparison& C : Comparisons)
        {
            if (C.Pair != nullptr)
            {
                PrintPair(C);
            }
        }
    }

private:
    // A ratio the run prints: Slow over Fast from their own benchmarks and, where Pair names one,
    // the same measured as a pair in one benchmark.
    struct FComparison
    {
        const char* What;
        const char* Slow;
        const char* Fast;
        const char* Pair;
    };
    static constexpr FComparison Comparisons[] = {
        {"reflected call through a handle / direct C++ call (goal <= 1.5)", "BM_Cpp_Reflected",
         "BM_Cpp_Direct", "BM_CppPair"},
        {"Lua positional call / hand-written binding (goal <= 3)", "BM_Lua_Positional", "BM_Lua_Binding",
         "BM_LuaPair/PositionalVsBinding"},
        {"Lua named-table call through a handle / hand-written binding (goal <= 6)", "BM_Lua_Named",
         "BM_Lua_Binding", "BM_LuaPair/NamedVsBinding"},
        {"Lua named-table call, found by name each time / hand-written binding", "BM_Lua_NamedByName",
         "BM_Lua_Binding", nullptr},
        {"hand-written named binding / hand-written binding", "BM_Lua_HandNamed", "BM_Lua_Binding",
         "BM_LuaPair/HandNamedVsBinding"},
        {"Lua named-table call through a handle / hand-written named binding", "BM_Lua_Named",
         "BM_Lua_HandNamed", "BM_LuaPair/NamedVsHandNamed"},
        {"pure Lua / hand-written binding", "BM_Lua_Pure", "BM_Lua_Binding", nullptr},
        {"record result into an output table / as a new table", "BM_Lua_PositionalRecordInto",
         "BM_Lua_PositionalRecord", nullptr},
        {"Lua property read / hand-written userdata getter (goal <= 1.5)", "BM_Lua_PropertyRead",
         "BM_Lua_HandGetter", "BM_LuaPair/PropertyVsHandGetter"},
        {"Lua property write / Lua property read", "BM_Lua_PropertyWrite", "BM_Lua_PropertyRead", nullptr},
    };

    void PrintRatio(const FComparison& C) const
    {
        const auto& Times = Medians.empty() ? Singles : Medians;
        const auto S = Times.find(C.Slow);
        const auto F = Times.find(C.Fast);
        if (S != Times.end() && F != Times.end() && F->second > 0.0)
        {
            std::cout << C.What << ": " << S->second / F->second << "x (" << S->second / BatchSize << " vs "
                      << F->second / BatchSize << " ns per operation" << (Medians.empty() ? "" : ", medians")
                      << ")\n";
        }
    }
    void PrintPair(const FComparison& C) const
    {
        const auto& Ratios = PairMedians.empty() ? PairSingles : PairMedians;
        if (const auto Found = Ratios.find(C.Pair); Found != Ratios.end())
        {
            std::cout << "paired: " << C.What << ": " << Found->second << "x ("
                      << (PairMedians.empty() ? "one run" : "median of the repetitions' ratios") << ")\n";
        }
    }
    std::map<std::string, double> Medians;
    std::map<std::string, double> Singles;
    std::map<std::string, double> PairMedians;
    std::map<std::string, double> PairSingles;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Registry::ProcessNewlyLoadedObjects();
    FRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    benchmark::Shutdown();
    return 0;
}
