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
    // `TempDir()` already ends with a path separator, so the name is simply appended.
    FTempScript(const char* Name, std::string_view Code) : Path(::testing::TempDir() + Name)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any test can run the file.
        std::ofstream(Path) << Code;
    }
    ~FTempScript() { std::remove(Path.c_str()); }
    const FString Path;
};
} // namespace

TEST_F(ScriptTest, AFileGetsItsArguments)
{
    // Arguments arrive twice, in the global `arg` and as the chunk's varargs. `arg[0]` is the
    // script's path; "umbrix_args.lua" has 15 characters, so `sub(-15)` compares the file name
    // without its folder.
    const FTempScript Script("umbrix_args.lua", R"(
        local a, b = ...
        check({arg[1], arg[2], a, b}, {"one", "--two", "one", "--two"})
        check(arg[0]:sub(-15), "umbrix_args.lua")
    )");
    const FScriptRunResult Result = State->RunFile(Script.Path, {"one", "--two"});
    EXPECT_TRUE(Result.IsOk()) << Result.GetError().Message;
}

TEST_F(ScriptTest, ErrorsNameTheFileAndLine)
{
    const FTempScript Script("umbrix_error.lua", "local x = 1\nthing.Count = 'many'\n");
    FScriptRunResult Result = State->RunFile(Script.Path);
    ASSERT_FALSE(Result.IsOk());
    EXPECT_NE(Result.GetError().Message.find(
                  "umbrix_error.lua:2: class 'ScriptTestThing', property 'Count': expects an integer"),
              FString::npos)
        << Result.GetError().Message;
    EXPECT_NE(Result.GetError().Message.find("stack traceback:"), FString::npos) << Result.GetError().Message;
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Invalid);

    // This file is never written. Failure to open it is reported as `Io`, apart from the `Invalid`
    // of a script that was read but is wrong.
    Result = State->RunFile(::testing::TempDir() + "umbrix_missing.lua");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_NE(Result.GetError().Message.find("cannot open"), FString::npos) << Result.GetError().Message;
    EXPECT_NE(Result.GetError().Message.find("umbrix_missing.lua"), FString::npos)
        << Result.GetError().Message;
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Io);

    const FTempScript Broken("umbrix_syntax.lua", "local x = \n\n)");
    Result = State->RunFile(Broken.Path);
    ASSERT_FALSE(Result.IsOk());
    EXPECT_NE(Result.GetError().Message.find("umbrix_syntax.lua:3:"), FString::npos)
        << Result.GetError().Message;
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Invalid);

    // The error value is a table without text, so a placeholder naming its type stands in for the
    // message.
    EXPECT_TRUE(Fails("error({})", {"(error object is a table value)"}));
}

TEST_F(ScriptTest, AnInterruptStopsAScriptThatLoopsForever)
{
    // The request is static, not tied to a state, and is made before the script starts, so
    // starting a run must not clear it. Otherwise the loop would never end.
    FScriptState::RequestInterrupt();
    FScriptRunResult Result = Run("while true do end");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Interrupted);
    EXPECT_NE(Result.GetError().Message.find("interrupted"), FString::npos) << Result.GetError().Message;

    // A script cannot swallow it with pcall: the next check raises it again.
    Result = Run("while true do pcall(function() while true do end end) end");
    // No second request was made: the one at the top of the test is still in force and stops this
    // run too.
    ASSERT_FALSE(Result.IsOk());
    EXPECT_EQ(Result.GetError().Kind, EErrorKind::Interrupted);

    // Native loops look at it too: world:tick (Engine/ScriptWorld, ScriptWorldLibraryTests.cpp).
}

TEST_F(ScriptTest, CoroutinesReachTheBinding)
{
    // Object creation, a native call and a Lua event body all run on the coroutine's own Lua
    // thread here. The first resume yields the whole part of 3.5, which is 3; the second pokes
    // with 6 and returns what the body stored in `poked`.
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
