// The sandbox of level scripts and the limits of a script state: what a level script cannot
// reach, each refused with FILE:LINE; the instruction budget and the memory cap, which pcall
// and coroutines cannot get around; and the plain script state that keeps the whole library.

#include "Engine/Object/ObjectIterator.h"
#include "Engine/Script/ScriptChunk.h"
#include "Engine/Script/ScriptLimits.h"
#include "ScriptTestContext.h"

#include <lua.hpp>

#include <cstring>
#include <vector>

#ifdef UMBRIX_ASAN_POISONING
#include <sanitizer/asan_interface.h>
#endif

namespace
{
class ScriptSandboxTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Limits = FScriptLimits{};
    }

    // A fresh sandboxed state with Limits and the test's `thing`.
    void Sandbox()
    {
        FScriptStateOptions Options;
        Options.bSandbox = true;
        Options.bMayReplaceWorld = false;
        Options.Limits = Limits;
        State = std::make_unique<FScriptState>(Options);
        Expose("thing", Thing);
    }

    FScriptRunResult RunLevel(std::string_view Code) { return State->RunString(Code, "@Level.lua"); }

    FScriptLimits Limits;
};

// The test parts not yet destroyed.
int32 LiveParts()
{
    int32 Parts = 0;
    for (TObjectIterator<UScriptTestPart> It; It; ++It)
    {
        Parts += It->IsPendingKill() ? 0 : 1;
    }
    return Parts;
}
} // namespace

TEST_F(ScriptSandboxTest, EveryEscapeIsRefusedWithFileAndLine)
{
    Sandbox();
    struct FCase
    {
        const char* Code;
        const char* Message;
    };
    const FCase Cases[] = {
        {"os.execute('echo escaped')", "Level.lua:2: 'os.execute' is not available to level scripts"},
        {"os.exit(3)", "Level.lua:2: 'os.exit' is not available"},
        {"os.getenv('HOME')", "Level.lua:2: 'os.getenv' is not available"},
        {"os.remove('x')", "Level.lua:2: 'os.remove' is not available"},
        {"io.open('/etc/passwd')", "Level.lua:2: 'io' is not available"},
        {"io.popen('ls')", "Level.lua:2: 'io' is not available"},
        {"package.loadlib('./x.so', 'f')", "Level.lua:2: 'package' is not available"},
        {"require('lfs')", "Level.lua:2: 'require' is not available"},
        {"debug.getinfo(1)", "Level.lua:2: 'debug' is not available"},
        {"dofile('x.lua')", "Level.lua:2: 'dofile' is not available"},
        {"loadfile('x.lua')", "Level.lua:2: 'loadfile' is not available"},
        {"assert(load('\\27Lua\\84\\0'))", "Level.lua:2: attempt to load a binary chunk (mode is 't')"},
        {"load('return 1', 'x', 'bt')", "Level.lua:2: load: level scripts load text chunks only"},
        {"load(string.dump(function() end))", "Level.lua:2: 'string.dump' is not available"},
        {"local s = 'x'; s:dump()", "Level.lua:2: 'string.dump' is not available"},
        {"getmetatable('').__index = {}", "Level.lua:2: getmetatable: the string metatable is not available"},
        {"getmetatable(thing).__index = nil", "Level.lua:2: getmetatable: the metatable of an engine object"},
        {"rawset(_G, 'io', {})", "Level.lua:2: rawset: the environment of a level script"},
        {"setmetatable(_G, nil)", "Level.lua:2: cannot change a protected metatable"},
        {"collectgarbage()", "Level.lua:2: collectgarbage(\"collect\") is not available"},
        {"collectgarbage('stop')", "Level.lua:2: collectgarbage(\"stop\") is not available"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Code);
        const FScriptRunResult Result = RunLevel(FString("local x = 1\n") + Case.Code);
        ASSERT_FALSE(Result.IsOk());
        EXPECT_NE(Result.GetError().Message.find(Case.Message), FString::npos) << Result.GetError().Message;
    }
}

TEST_F(ScriptSandboxTest, WhatLevelScriptsUseStillWorks)
{
    Sandbox();
    const FScriptRunResult Result = RunLevel(R"(
        assert(os.time() > 0 and os.clock() >= 0 and os.date("%Y"))
        assert(collectgarbage("count") > 0)
        assert(load("return 1 + 1")() == 2)
        local env = {}
        load("answer = 42", "=data", "t", env)()
        assert(env.answer == 42 and answer == nil)
        assert(getmetatable(setmetatable({}, {__metatable = "mine"})) == "mine")
        local t = {}; rawset(t, "k", 1); assert(t.k == 1)
        assert(("%d"):format(3) == "3" and utf8.char(72) == "H" and math.floor(2.5) == 2)
        local co = coroutine.wrap(function() coroutine.yield(1) return 2 end)
        assert(co() == 1 and co() == 2)
        assert(noSuchGlobal == nil and os.noSuchField == nil)
        newGlobal = 1
    )");
    EXPECT_TRUE(Result.IsOk()) << Result.GetError().Message;
}

TEST_F(ScriptSandboxTest, TheTrustedStateKeepsTheWholeLibrary)
{
    EXPECT_TRUE(Ok("assert(io.open and os.execute and debug.getinfo and package and require)"));
    // Content is still text only, even for the trusted tool's own files.
    EXPECT_TRUE(Fails("assert(load(string.dump(function() end), 'x', 't'))", {"binary chunk"}));
}

TEST_F(ScriptSandboxTest, AnEndlessLoopRunsOutOfItsBudget)
{
    Limits.InstructionBudget = 2'000'000;
    Sandbox();
    for (const char* Code : {
             "while true do end",
             // pcall and coroutines hand the error on instead of swallowing it.
             "while true do pcall(function() while true do end end) end",
             "coroutine.wrap(function() while true do end end)()",
             "local co = coroutine.create(function() while true do end end)\n"
             "while true do coroutine.resume(co) end",
         })
    {
        SCOPED_TRACE(Code);
        const FScriptRunResult Result = RunLevel(Code);
        ASSERT_FALSE(Result.IsOk());
        EXPECT_NE(Result.GetError().Message.find("Level.lua:"), FString::npos) << Result.GetError().Message;
        EXPECT_NE(Result.GetError().Message.find(
                      "instruction budget exhausted: one call into the script ran more than "
                      "2000000 Lua instructions"),
                  FString::npos)
            << Result.GetError().Message;
        EXPECT_EQ(Result.GetError().Kind, EErrorKind::Limit) << "a budget, not an interrupt";
    }
    // The budget is per call: the next call starts afresh.
    EXPECT_TRUE(RunLevel("for i = 1, 1000 do end").IsOk());
}

TEST_F(ScriptSandboxTest, AnAllocationBombRunsIntoTheMemoryCap)
{
    Limits.MemoryLimit = size_t{32} << 20;
    Sandbox();
    for (const char* Code : {
             "local t = {} while true do t[#t + 1] = ('x'):rep(1000) .. #t end",
             "local ok = pcall(function() local t = {} while true do t[#t + 1] = {} end end) while true do "
             "end",
         })
    {
        SCOPED_TRACE(Code);
        const FScriptRunResult Result = RunLevel(Code);
        ASSERT_FALSE(Result.IsOk());
        EXPECT_NE(Result.GetError().Message.find(
                      "Level.lua: memory budget exhausted: the script would hold more than 32 MiB"),
                  FString::npos)
            << Result.GetError().Message;
        EXPECT_EQ(Result.GetError().Kind, EErrorKind::Limit);
    }
    lua_gc(State->GetLuaState(), LUA_GCCOLLECT);
    EXPECT_LT(State->GetMemoryUsed(), size_t{32} << 20);
    EXPECT_TRUE(RunLevel("local t = {1, 2, 3}").IsOk());
}

// The allocator keeps freed small blocks for reuse, yet counts exactly the bytes Lua holds, so
// the memory cap means what it says; what it keeps is bounded.
TEST(ScriptAllocatorTest, CountsExactlyWhatLuaHoldsAndBoundsWhatItKeeps)
{
    FScriptAllocator Allocator;
    Allocator.Limit = 4096;
    void* Block = FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TTABLE, 56);
    ASSERT_NE(Block, nullptr);
    std::memset(Block, 0x5a, 56);
    EXPECT_EQ(Allocator.Used, 56u);
    // Within its size class a block stays where it is; out of it, its contents move along.
    EXPECT_EQ(FScriptAllocator::Allocate(&Allocator, Block, 56, 64), Block);
    EXPECT_EQ(Allocator.Used, 64u);
    Block = FScriptAllocator::Allocate(&Allocator, Block, 64, 1000);
    ASSERT_NE(Block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(Block)[55], 0x5a);
    EXPECT_EQ(Allocator.Used, 1000u);
    // Past the cap: refused, and nothing counted.
    EXPECT_EQ(FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TSTRING, 3097), nullptr);
    EXPECT_TRUE(Allocator.bRefused);
    EXPECT_EQ(Allocator.Used, 1000u);
    Block = FScriptAllocator::Allocate(&Allocator, Block, 1000, 40);
    EXPECT_EQ(static_cast<unsigned char*>(Block)[39], 0x5a);
    EXPECT_EQ(Allocator.Used, 40u);
    EXPECT_EQ(FScriptAllocator::Allocate(&Allocator, Block, 40, 0), nullptr);
    EXPECT_EQ(Allocator.Used, 0u);
    // Kept: the 56-byte block when it grew out of the small sizes (its class holds 64), and now
    // the 40-byte one (48).
    EXPECT_EQ(Allocator.GetCachedBytes(), 64u + 48u);
    // A freed block is handed out again.
    void* Again = FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TTABLE, 33);
    EXPECT_EQ(Again, Block);
    EXPECT_EQ(FScriptAllocator::Allocate(&Allocator, Again, 33, 0), nullptr);

    // Freeing more small blocks than the lists may keep gives the rest back to malloc.
    Allocator.Limit = 0;
    std::vector<void*> Blocks(FScriptAllocator::MaxCachedBytes / 256 + 100);
    for (void*& Each : Blocks)
    {
        Each = FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TTABLE, 256);
    }
    EXPECT_EQ(Allocator.Used, Blocks.size() * 256);
    for (void* Each : Blocks)
    {
        FScriptAllocator::Allocate(&Allocator, Each, 256, 0);
    }
    EXPECT_EQ(Allocator.Used, 0u);
    EXPECT_LE(Allocator.GetCachedBytes(), FScriptAllocator::MaxCachedBytes);
    EXPECT_GT(Allocator.GetCachedBytes(), FScriptAllocator::MaxCachedBytes - 512);
}

#ifdef UMBRIX_ASAN_POISONING
// A block the lists keep is poisoned (past its first 8 bytes, the list's link) until it is
// handed out again, and then only the size asked for is open: AddressSanitizer reports a use
// after free of a small Lua block, or a read past it.
TEST(ScriptAllocatorTest, KeptBlocksArePoisonedUnderAddressSanitizer)
{
    FScriptAllocator Allocator;
    auto* Block = static_cast<char*>(FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TTABLE, 40));
    ASSERT_NE(Block, nullptr);
    EXPECT_EQ(__asan_region_is_poisoned(Block, 40), nullptr);
    EXPECT_NE(__asan_address_is_poisoned(Block + 40), 0) << "past the size asked for, within the class";
    EXPECT_EQ(FScriptAllocator::Allocate(&Allocator, Block, 40, 0), nullptr);
    EXPECT_NE(__asan_address_is_poisoned(Block + 8), 0) << "a freed table's type tag";
    EXPECT_NE(__asan_address_is_poisoned(Block + 39), 0);
    // Handed out again (same class) for 33 bytes, then grown in place to 48 and shrunk to 40.
    ASSERT_EQ(FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TSTRING, 33), Block);
    EXPECT_EQ(__asan_region_is_poisoned(Block, 33), nullptr);
    EXPECT_NE(__asan_address_is_poisoned(Block + 40), 0);
    ASSERT_EQ(FScriptAllocator::Allocate(&Allocator, Block, 33, 48), Block);
    EXPECT_EQ(__asan_region_is_poisoned(Block, 48), nullptr);
    ASSERT_EQ(FScriptAllocator::Allocate(&Allocator, Block, 48, 40), Block);
    EXPECT_NE(__asan_address_is_poisoned(Block + 40), 0);
    // A block of a few bytes is freed onto its list like any other.
    auto* Tiny = static_cast<char*>(FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TSTRING, 4));
    ASSERT_NE(Tiny, nullptr);
    EXPECT_NE(__asan_address_is_poisoned(Tiny + 8), 0);
    EXPECT_EQ(FScriptAllocator::Allocate(&Allocator, Tiny, 4, 0), nullptr);
    EXPECT_EQ(FScriptAllocator::Allocate(&Allocator, Block, 40, 0), nullptr);
    EXPECT_NE(__asan_address_is_poisoned(Block + 8), 0);
}
#endif

TEST_F(ScriptSandboxTest, ParserAndMessageLimitsStayReadable)
{
    // A very deep expression: its line, not a bare "C stack overflow".
    const FString Deep =
        "local a = 1\nlocal b = 2\nreturn " + FString(300, '(') + "1" + FString(300, ')') + "\n";
    FScriptRunResult Result = State->RunString(Deep, "@Deep.lua");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_NE(Result.GetError().Message.find("Deep.lua:3: the code is nested too deeply"), FString::npos)
        << Result.GetError().Message;

    // A huge message is cut, and says so.
    Result = Run("error(string.rep('e', 50 * 1024 * 1024))");
    ASSERT_FALSE(Result.IsOk());
    EXPECT_LT(Result.GetError().Message.size(), Script::MaxErrorLength + 1000);
    EXPECT_NE(Result.GetError().Message.find("more bytes of the message cut"), FString::npos);
}

TEST_F(ScriptSandboxTest, ObjectsTheScriptDropsAreDestroyedUnlessReferenced)
{
    // 300 dropped objects (more than one batch) and one kept through the test thing's property.
    // Counted against the parts other tests left alive.
    const int32 Before = LiveParts();
    ASSERT_TRUE(Ok(R"(
        for i = 1, 300 do umbrix.new("ScriptTestPart") end
        thing.Part = umbrix.new("ScriptTestPart")
        kept = umbrix.new("ScriptTestPart")
        collectgarbage()
    )"));
    State->ReleaseDroppedObjects(true);
    // The one the property references and the one a global holds.
    EXPECT_EQ(LiveParts() - Before, 2);
    EXPECT_TRUE(Ok("assert(thing.Part:IsValid() and kept:IsValid())"));
}

TEST_F(ScriptSandboxTest, ObjectsDroppedAfterTheyGrewOldAreDestroyedToo)
{
    // Waves of objects, each held while the script made garbage enough for many young
    // collections (so their handles grew old), then dropped. Lua frees old values only in a full
    // collection, which it runs once its own heap has doubled; with the 4 MiB the script keeps,
    // the waves' handles never double it (the objects' memory is the engine's). The objects kept
    // stay within twice the most held at once and the collection's minimum, however many waves
    // come.
    ASSERT_TRUE(Ok(R"(
        ballast = string.rep("x", 4 * 1024 * 1024)
        for wave = 1, 5 do
            local held = {}
            for i = 1, 1000 do held[i] = umbrix.new("ScriptTestPart") end
            for i = 1, 100000 do local garbage = {i} end
            held = nil
            for i = 1, 100000 do local garbage = {i} end
        end
    )"));
    EXPECT_LE(LiveParts(), 2 * 1000 + 1024);
}

// A list that ran empty is refilled in a batch when asked (after a call), not block by block.
TEST(ScriptAllocatorTest, AListThatRanEmptyIsRefilledInABatch)
{
    FScriptAllocator Allocator;
    void* First = FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TTABLE, 56);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Allocator.GetCachedBytes(), 0u);
    Allocator.Replenish();
    EXPECT_EQ(Allocator.GetCachedBytes(), FScriptAllocator::RefillBlocks * 64);
    Allocator.Replenish();
    EXPECT_EQ(Allocator.GetCachedBytes(), FScriptAllocator::RefillBlocks * 64) << "nothing ran empty since";
    // The batch serves the class's next blocks; Used counts only what Lua holds.
    std::vector<void*> Blocks;
    for (size_t I = 0; I < FScriptAllocator::RefillBlocks; ++I)
    {
        Blocks.push_back(FScriptAllocator::Allocate(&Allocator, nullptr, LUA_TTABLE, 50));
    }
    EXPECT_EQ(Allocator.GetCachedBytes(), 0u);
    EXPECT_EQ(Allocator.Used, 56u + FScriptAllocator::RefillBlocks * 50);
    for (void* Block : Blocks)
    {
        FScriptAllocator::Allocate(&Allocator, Block, 50, 0);
    }
    FScriptAllocator::Allocate(&Allocator, First, 56, 0);
    EXPECT_EQ(Allocator.Used, 0u);
}
