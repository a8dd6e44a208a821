// Running scripts: files and arguments, error messages with FILE:LINE, interrupts, coroutines.

#include "ScriptTestContext.h"

#include <cstdio>
#include <fstream>

namespace
{
// A script file in the test's temporary folder, removed at the end of the scope.
class FTempScript
{
public:
    FTempScript(const char* Name, std::string_view Code) : Path(::testing::TempDir() + Name)
    {
        std::ofstream(Path) << Code;
    }
    ~FTempScript() { std::remove(Path.c_str()); }
    const FString Path;
};
} // namespace

TEST_F(ScriptTest, AFileGetsItsArguments)
{
    const FTempScript Script("umbrix_args.lua", R"(
        local a, b = ...
        check({arg[1], arg[2], a, b}, {"one", "--two", "one", "--two"})
        check(arg[0]:sub(-15), "umbrix_args.lua")
    )");
    const FScriptRunResult Result = State->RunFile(Script.Path, {"one", "--two"});
    EXPECT_TRUE(Result.bSucceeded) << Result.Error;
}

TEST_F(ScriptTest, ErrorsNameTheFileAndLine)
{
    const FTempScript Script("umbrix_error.lua", "local x = 1\nthing.Count = 'many'\n");
    FScriptRunResult Result = State->RunFile(Script.Path);
    EXPECT_FALSE(Result.bSucceeded);
    EXPECT_NE(Result.Error.find(
                  "umbrix_error.lua:2: class 'ScriptTestThing', property 'Count': expects an integer"),
              FString::npos)
        << Result.Error;
    EXPECT_NE(Result.Error.find("stack traceback:"), FString::npos) << Result.Error;

    Result = State->RunFile(::testing::TempDir() + "umbrix_missing.lua");
    EXPECT_FALSE(Result.bSucceeded);
    EXPECT_NE(Result.Error.find("cannot open"), FString::npos) << Result.Error;
    EXPECT_NE(Result.Error.find("umbrix_missing.lua"), FString::npos) << Result.Error;

    const FTempScript Broken("umbrix_syntax.lua", "local x = \n\n)");
    Result = State->RunFile(Broken.Path);
    EXPECT_FALSE(Result.bSucceeded);
    EXPECT_NE(Result.Error.find("umbrix_syntax.lua:3:"), FString::npos) << Result.Error;

    EXPECT_TRUE(Fails("error({})", {"(error object is a table value)"}));
}

TEST_F(ScriptTest, AnInterruptStopsAScriptThatLoopsForever)
{
    FScriptState::RequestInterrupt();
    FScriptRunResult Result = Run("while true do end");
    EXPECT_FALSE(Result.bSucceeded);
    EXPECT_TRUE(Result.bInterrupted);
    EXPECT_NE(Result.Error.find("interrupted"), FString::npos) << Result.Error;

    // A script cannot swallow it with pcall: the next check raises it again.
    Result = Run("while true do pcall(function() while true do end end) end");
    EXPECT_TRUE(Result.bInterrupted);
    EXPECT_FALSE(Result.bSucceeded);

    // Native loops look at it too.
    Result = Run("umbrix.world:tick(0.01, math.maxinteger)");
    EXPECT_TRUE(Result.bInterrupted);
    EXPECT_NE(Result.Error.find("test:1: interrupted"), FString::npos) << Result.Error;

    FScriptState::ClearInterrupt();
    EXPECT_TRUE(Ok("umbrix.world:tick(0.01, 3)"));
}

TEST_F(ScriptTest, CoroutinesReachTheBinding)
{
    EXPECT_TRUE(Ok(R"(
        local Counter = umbrix.subclass("ScriptTestThing", "LuaCoroutinePoker", {
            Poke = function(self, params) poked = params.Strength end,
        })
        local co = coroutine.wrap(function()
            local c = umbrix.new(Counter)
            coroutine.yield(c:Split{Seconds = 3.5}.Whole)
            c:PokeByName{Strength = 6}
            return poked
        end)
        check(co(), 3)
        check(co(), 6)
    )"));
}
