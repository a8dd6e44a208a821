// The cost of reaching native code from Lua through the registry, against the same work done
// directly in C++: a call of the module's NormalizeRotation (a reflected static function), and a
// property read. Each benchmark
// does BatchSize operations per iteration; the run ends with the Lua / C++ ratios.

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Script/ScriptObject.h"
#include "Engine/Script/ScriptState.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <iostream>
#include <map>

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

    float Health = 100.f;
};

IMPLEMENT_UCLASS(UScriptBenchTarget, "/Script/UmbrixBench", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(UScriptBenchTarget);

void UScriptBenchTarget::RegisterReflection(TClassBuilder<UScriptBenchTarget>& B)
{
    UMBRIX_PROPERTY(B, Health, CPF_Edit | CPF_BlueprintVisible);
}

namespace
{
// A state with a target object as the global `target` and a loaded chunk `run(n)`.
class FLuaLoop
{
public:
    explicit FLuaLoop(const char* Loop)
    {
        Target = NewObject<UScriptBenchTarget>();
        lua_State* L = State.GetLuaState();
        ScriptObject::PushObject(L, Target);
        lua_setglobal(L, "target");
        const FScriptRunResult Result = State.RunString(Loop, "=bench");
        if (!Result.IsOk())
        {
            std::cerr << Result.GetError().Message << '\n';
            std::abort();
        }
        lua_getglobal(L, "run");
        RunRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    ~FLuaLoop() { Target->MarkPendingKill(); }

    void Run(benchmark::State& Bench)
    {
        lua_State* L = State.GetLuaState();
        lua_rawgeti(L, LUA_REGISTRYINDEX, RunRef);
        lua_pushinteger(L, BatchSize);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK)
        {
            Bench.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }

private:
    FScriptState State;
    UScriptBenchTarget* Target;
    int RunRef;
};

void BM_StaticCall_Cpp(benchmark::State& Bench)
{
    for (auto _ : Bench)
    {
        for (int I = 1; I <= BatchSize; ++I)
        {
            float Angle = static_cast<float>(I);
            benchmark::DoNotOptimize(Angle);
            benchmark::DoNotOptimize(UExtendedBPFunctionLibrary::NormalizeRotation(Angle));
        }
    }
    Bench.SetItemsProcessed(Bench.iterations() * BatchSize);
}
BENCHMARK(BM_StaticCall_Cpp);

// For reference: the same call through the registry from C++ (a parameter block, no Lua).
void BM_StaticCall_Reflected(benchmark::State& Bench)
{
    UFunction* Function = UExtendedBPFunctionLibrary::StaticClass()->FindFunctionByName("NormalizeRotation");
    const FProperty* Angle = Function->FindParam("A");
    const FProperty* Result = Function->GetReturnProperty();
    for (auto _ : Bench)
    {
        for (int I = 1; I <= BatchSize; ++I)
        {
            FParamBlock Parms(Function);
            *static_cast<float*>(Parms.GetValuePtr(*Angle)) = static_cast<float>(I);
            Function->Invoke(nullptr, Parms.GetData());
            benchmark::DoNotOptimize(*static_cast<float*>(Parms.GetValuePtr(*Result)));
        }
    }
    Bench.SetItemsProcessed(Bench.iterations() * BatchSize);
}
BENCHMARK(BM_StaticCall_Reflected);

void BM_StaticCall_Lua(benchmark::State& Bench)
{
    FLuaLoop Loop(R"(
        local Library = umbrix.class("ExtendedBPFunctionLibrary")
        function run(n)
          for i = 1, n do local r = Library.NormalizeRotation{A = i} end
        end
    )");
    for (auto _ : Bench)
    {
        Loop.Run(Bench);
    }
    Bench.SetItemsProcessed(Bench.iterations() * BatchSize);
}
BENCHMARK(BM_StaticCall_Lua);

void BM_PropertyRead_Cpp(benchmark::State& Bench)
{
    auto* Target = NewObject<UScriptBenchTarget>();
    for (auto _ : Bench)
    {
        for (int I = 0; I < BatchSize; ++I)
        {
            benchmark::DoNotOptimize(Target);
            benchmark::DoNotOptimize(Target->Health);
        }
    }
    Bench.SetItemsProcessed(Bench.iterations() * BatchSize);
    Target->MarkPendingKill();
}
BENCHMARK(BM_PropertyRead_Cpp);

void BM_PropertyRead_Lua(benchmark::State& Bench)
{
    FLuaLoop Loop(R"(
        function run(n)
          local t = target
          for i = 1, n do local h = t.Health end
        end
    )");
    for (auto _ : Bench)
    {
        Loop.Run(Bench);
    }
    Bench.SetItemsProcessed(Bench.iterations() * BatchSize);
}
BENCHMARK(BM_PropertyRead_Lua);

// The console report, then the time of each Lua benchmark over its C++ counterpart.
class FRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs)
        {
            if (!R.error_occurred && R.run_type == Run::RT_Iteration)
            {
                Times[R.benchmark_name()] = R.GetAdjustedRealTime();
            }
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        PrintRatio("static function call", "BM_StaticCall_Lua", "BM_StaticCall_Cpp");
        PrintRatio("static function call (registry from C++)", "BM_StaticCall_Reflected",
                   "BM_StaticCall_Cpp");
        PrintRatio("property read", "BM_PropertyRead_Lua", "BM_PropertyRead_Cpp");
    }

private:
    void PrintRatio(const char* What, const std::string& Slow, const std::string& Fast) const
    {
        const auto S = Times.find(Slow);
        const auto F = Times.find(Fast);
        if (S != Times.end() && F != Times.end() && F->second > 0.0)
        {
            std::cout << "Lua / C++ " << What << ": " << S->second / F->second << "x ("
                      << S->second / BatchSize << " vs " << F->second / BatchSize << " per operation)\n";
        }
    }
    std::map<std::string, double> Times;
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
