// Script classes (umbrix.subclass): real registry classes whose events and functions run Lua
// bodies, reached by the engine's dispatch by name; Super and Raise.

#include "Engine/Object/Registry.h"
#include "Engine/Script/ScriptObject.h"
#include "ScriptTestContext.h"

#include <lua.hpp>

namespace
{
// Runs "Poke" on Object the way engine code raises an event.
void PokeNatively(UObject* Object, int32 Strength)
{
    // The block is built from the function found on this object by name, and `Strength` is then
    // filled in by name, so the event needs an int32 parameter called exactly that.
    FParamBlock Parms(Object->FindFunctionChecked("Poke"));
    Parms.Get<int32>("Strength") = Strength;
    Object->CallFunctionByName("Poke", Parms.GetData());
}
} // namespace

TEST_F(ScriptTest, ASubclassBodyIsReachedByNativeDispatchByName)
{
    // `PokeByName` goes from Lua into native code, which raises `Poke` by name and so lands back
    // in the Lua body. The body records its argument in the global `pokes`, which starts as {3}
    // here and is read again after the native call below.
    ASSERT_TRUE(Ok(R"(
        pokes = {}
        Poker = umbrix.subclass("ScriptTestThing", "LuaPoker", {
            Poke = function(self, params) pokes[#pokes + 1] = params.Strength end,
        })
        poker = umbrix.new(Poker)
        poker:PokeByName{Strength = 3}
    )"));
    UClass* Class = Registry::FindClass("LuaPoker");
    ASSERT_NE(Class, nullptr) << "the script class is registered";
    EXPECT_TRUE(Class->IsScriptClass());
    EXPECT_EQ(Class->GetSuperClass(), UScriptTestThing::StaticClass());

    // Built from C++ instead of `umbrix.new`, so the test itself marks the object for destruction
    // at the end.
    auto* Poker = Cast<UScriptTestThing>(StaticConstructObject(Class, nullptr, NAME_None));
    ASSERT_NE(Poker, nullptr) << "a script class constructs like its native parent";
    PokeNatively(Poker, 5);
    EXPECT_FALSE(State->HasPendingError());
    // The native default body is what fills the `Pokes` array. An empty array therefore shows that
    // it did not run beside the Lua body.
    EXPECT_TRUE(Poker->Pokes.empty()) << "the override replaces the native default body";
    // The Lua list keeps call order: 3 from the script's own call, then 5 from `PokeNatively`.
    // `Weight` is not set by the script class, so the 2 comes from the parent.
    EXPECT_TRUE(Ok(R"(
        check(pokes, {3, 5})
        check(umbrix.class("LuaPoker"), Poker)
        assert(Poker:IsChildOf("ScriptTestThing"))
        check(Poker.Path, "/Game/Scripts.LuaPoker")
        check(poker.Weight, 2)
    )"));
    // Objects of the parent class keep the native default body.
    PokeNatively(Thing, 7);
    EXPECT_EQ(Thing->Pokes, (TArray<int32>{7}));
    Poker->MarkPendingKill();
}

TEST_F(ScriptTest, SuperRunsTheParentImplementation)
{
    // `Super` has to continue from the class whose body is running, not from the object's class;
    // otherwise the base body's `Super` would find the base body again and never end. With
    // Strength 2 the trace gets "derived 2", then "base 2", and the native body is handed 20,
    // which leaves no entry in `trace`. `Measure` is absent from the derived class, so the base
    // body runs: 4 doubled is 8, plus one is 9.
    ASSERT_TRUE(Ok(R"(
        trace = {}
        local Base = umbrix.subclass("ScriptTestThing", "LuaSuperBase", {
            Poke = function(self, params)
                trace[#trace + 1] = "base " .. params.Strength
                self:Super("Poke", {Strength = params.Strength * 10})
            end,
            Measure = function(self, params)
                local native = self:Super("Measure", params).ReturnValue
                return {ReturnValue = native + 1}
            end,
        })
        local Derived = umbrix.subclass(Base, "LuaSuperDerived", {
            Poke = function(self, params)
                trace[#trace + 1] = "derived " .. params.Strength
                return self:Super("Poke", params)
            end,
        })
        derived = umbrix.new(Derived)
        derived:PokeByName{Strength = 2}
        check(trace, {"derived 2", "base 2"})
        -- Measure: the native default doubles, the base body adds one.
        check(derived:Raise("Measure", {Base = 4}), {ReturnValue = 9})
    )"));
    EXPECT_TRUE(Ok("assert(derived:IsValid())"));
    // Both bodies have returned by now, so a call from the top level of a chunk has no running
    // `Poke` to continue from and is refused, although the class does have a `Poke` body.
    EXPECT_TRUE(Fails(
        "derived:Super('Poke', {})",
        {"Super('Poke'): no script body of that name is running on this object of class 'LuaSuperDerived'"}));
}

TEST_F(ScriptTest, SuperThroughAScriptParentWithoutTheOverrideReachesTheNativeBody)
{
    // `LuaMiddle` has no bodies at all, so the lookup must pass over it to the native class. The
    // leaf adds one to Strength, so 1 arrives there as 2. `leaf` is a global so that the C++ code
    // below can fetch it and the object stays referenced.
    ASSERT_TRUE(Ok(R"(
        local Middle = umbrix.subclass("ScriptTestThing", "LuaMiddle", {})
        local Leaf = umbrix.subclass(Middle, "LuaLeaf", {
            Poke = function(self, params) self:Super("Poke", {Strength = params.Strength + 1}) end,
        })
        leaf = umbrix.new(Leaf)
        leaf:PokeByName{Strength = 1}
    )"));
    lua_State* L = State->GetLuaState();
    lua_getglobal(L, "leaf");
    // The pointer is read while the value is still on the stack; the pop then restores the
    // balance. The object outlives the pop because the global still holds it.
    auto* Leaf = Cast<UScriptTestThing>(ScriptObject::ToObject(L, -1).Object);
    lua_pop(L, 1);
    ASSERT_NE(Leaf, nullptr);
    EXPECT_EQ(Leaf->Pokes, (TArray<int32>{2}));
}

TEST_F(ScriptTest, RaiseDispatchesAnEventByName)
{
    // `Raise` returns a table of outputs, which is empty for an event without any, and the
    // parameter table may be left out. The native `Measure` doubles 5 to 10.
    EXPECT_TRUE(Ok(R"(
        check(thing:Raise("Poke", {Strength = 4}), {})
        check(thing:Raise("Measure", {Base = 5}), {ReturnValue = 10})
        check(thing:Raise("Ping"), {})
    )"));
    EXPECT_EQ(Thing->Pokes, (TArray<int32>{4}));
    // The same `Measure` call now yields 5 * 3 = 15 instead of the native 10, so `Raise` picks the
    // override. `Ping` has no output to compare, hence the global flag.
    EXPECT_TRUE(Ok(R"(
        local Loud = umbrix.subclass("ScriptTestThing", "LuaLoud", {
            Measure = function(self, params) return {ReturnValue = params.Base * 3} end,
            Ping = function(self) pinged = true end,
        })
        local loud = umbrix.new(Loud)
        check(loud:Raise("Measure", {Base = 5}), {ReturnValue = 15})
        loud:Raise("Ping")
        assert(pinged)
    )"));
    EXPECT_TRUE(Fails("thing:Raise('Nope', {})", {"test:1: class 'ScriptTestThing' has no event 'Nope'"}));
    // `Scaled` exists but is not an event, so it gets a different message from an unknown name,
    // one that shows the call to use.
    EXPECT_TRUE(
        Fails("thing:Raise('Scaled', {})",
              {"class 'ScriptTestThing', function 'Scaled' is not an event: call it as obj:Scaled{...}"}));
    EXPECT_TRUE(Fails("thing:Raise('Poke', {Strength = 'x'})",
                      {"function 'Poke', parameter 'Strength': expects an integer"}));
    // Lua would readily turn a number into a string, but `Raise` refuses it as a name.
    EXPECT_TRUE(Fails("thing:Raise(1)", {"Raise: expects the name of an event or function, got number"}));
}

TEST_F(ScriptTest, NewNamesBecomeFunctionsOfTheScriptClass)
{
    // The body can be reached both as a method and through `Raise`, and `Linkage` arrives under
    // its own name either way. It returns nothing, so both calls give an empty table.
    EXPECT_TRUE(Ok(R"(
        local Linked = umbrix.subclass("ScriptTestThing", "LuaLinked", {
            OnLinkFired = function(self, params) fired = params.Linkage end,
        })
        local linked = umbrix.new(Linked)
        check(linked:OnLinkFired{Linkage = 3}, {})
        check(fired, 3)
        check(linked:Raise("OnLinkFired", {Linkage = 4}), {})
        check(fired, 4)
    )"));
}

TEST_F(ScriptTest, ABodyErrorReachesTheScriptThatStartedTheNativeCall)
{
    ASSERT_TRUE(Ok(R"(
        calls = 0
        Faulty = umbrix.subclass("ScriptTestThing", "LuaFaulty", {
            Poke = function(self, params)
                calls = calls + 1
                error("poke " .. params.Strength .. " went wrong")
            end,
            Measure = function(self, params) return {ReturnValue = "many"} end,
            Ping = function(self) return 5 end,
        })
        faulty = umbrix.new(Faulty)
    )"));
    // The error starts in a Lua body, crosses the native `PokeByName` and still fails the outer
    // script with the body's own line.
    EXPECT_TRUE(Fails("faulty:PokeByName{Strength = 2}", {"test:6: poke 2 went wrong"}));
    // The body itself runs without error here; it is the returned "many" that cannot be stored in
    // an integer output.
    EXPECT_TRUE(Fails(
        "faulty:Raise('Measure', {Base = 1})",
        {"test:8: script body of class 'LuaFaulty', function 'Measure': output 'ReturnValue': expects an "
         "integer, got string"}));
    EXPECT_TRUE(Fails("faulty:Raise('Ping')", {"must return a table of outputs or nothing, got number"}));
    // A body that raises its own event without end runs out of Lua's C stack, not the process's.
    EXPECT_TRUE(Fails(R"(
        local Echo = umbrix.subclass("ScriptTestThing", "LuaEcho", {
            Ping = function(self) self:Raise("Ping") end,
        })
        umbrix.new(Echo):Raise("Ping")
    )",
                      {"stack overflow"}));

    // Native code alone: the error waits, and no other body runs until it is taken.
    ASSERT_TRUE(Ok("calls = 0"));
    UClass* Faulty = Registry::FindClass("LuaFaulty");
    auto* Object = StaticConstructObject(Faulty, nullptr, NAME_None);
    // No script is waiting for this call, so the error is kept in the state. The second call finds
    // it pending and skips the body, which is why the message taken below speaks of 8 and not 9.
    PokeNatively(Object, 8);
    PokeNatively(Object, 9);
    ASSERT_TRUE(State->HasPendingError());
    EXPECT_NE(State->TakePendingError().find("poke 8 went wrong"), FString::npos);
    EXPECT_FALSE(State->HasPendingError());
    // The counter was reset after the scripted calls, so the single count belongs to Strength 8.
    EXPECT_TRUE(Ok("check(calls, 1)"));
    Object->MarkPendingKill();
}

TEST_F(ScriptTest, SubclassRefusesWhatCannotBeAClass)
{
    // Takes the name first, so that the first case below is a duplicate of a script class; the
    // second collides with `ScriptTestPart`, which this script did not create.
    ASSERT_TRUE(Ok("umbrix.subclass('ScriptTestThing', 'LuaTaken', {})"));
    const std::pair<const char*, const char*> Cases[] = {
        {"umbrix.subclass('ScriptTestThing', 'LuaTaken', {})", "the name is already registered"},
        {"umbrix.subclass('ScriptTestThing', 'ScriptTestPart', {})", "the name is already registered"},
        {"umbrix.subclass('Nope', 'LuaX', {})", "umbrix.subclass: no class is registered as 'Nope'"},
        {"umbrix.subclass('ScriptTestThing', 'Lua X', {})", "the class name must be a name of letters"},
        {"umbrix.subclass('ScriptTestThing', 'LuaY', {Poke = 5})",
         "bodies map names to functions; 'Poke' is number 5"},
        {"umbrix.subclass('ScriptTestThing', 'LuaZ', {Scaled = function() end})",
         "class 'ScriptTestThing', function 'Scaled' is final and cannot be overridden"},
        {"umbrix.subclass('ScriptTestThing', 'LuaW', 5)", "expects a table of bodies, got number"},
    };
    for (const auto& [Code, Message] : Cases)
    {
        SCOPED_TRACE(Code);
        EXPECT_TRUE(Fails(Code, {"test:1: ", Message}));
    }
    // `LuaTaken` is left out because it was registered on purpose. The others must leave no
    // half-made class behind, even where the refusal concerns a single body.
    for (const char* Refused : {"LuaX", "LuaY", "LuaZ", "LuaW"})
    {
        EXPECT_EQ(Registry::FindClass(Refused), nullptr) << Refused << ": a refused class is not registered";
    }
}

TEST_F(ScriptTest, BodiesOfAClosedStateDoNothing)
{
    ASSERT_TRUE(
        Ok("umbrix.subclass('ScriptTestThing', 'LuaOrphan', {Poke = function() error('must not run') end})"));
    // Destroys the Lua state while the class stays in the registry, so objects of it can still be
    // constructed and receive events.
    State.reset();
    UObject* Orphan = StaticConstructObject(Registry::FindClass("LuaOrphan"), nullptr, NAME_None);
    PokeNatively(Orphan, 1); // reaches a body whose state is gone: nothing happens
    Orphan->MarkPendingKill();
    // Puts a new state in place so that `State` is not null when the test ends.
    State = std::make_unique<FScriptState>();
}
