#include "ScriptTestContext.h"

#include "Engine/Script/ScriptObject.h"

#include <lua.hpp>

namespace
{
constexpr std::string_view Prelude = R"lua(
function same(a, b)
  if type(a) ~= type(b) then return false end
  if type(a) == "number" then
    return math.abs(a - b) <= 1e-5 * math.max(1, math.abs(a), math.abs(b))
  end
  if type(a) ~= "table" then return a == b end
  for k, v in pairs(a) do if not same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end
function show(v)
  if type(v) ~= "table" then return type(v) == "string" and string.format("%q", v) or tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = tostring(k) end
  table.sort(keys)
  local parts = {}
  for _, k in ipairs(keys) do
    local value = v[k]; if value == nil then value = v[tonumber(k)] end
    parts[#parts + 1] = k .. "=" .. show(value)
  end
  return "{" .. table.concat(parts, ", ") .. "}"
end
function check(a, b)
  if not same(a, b) then error("expected " .. show(b) .. ", got " .. show(a), 2) end
end
)lua";
} // namespace

void ScriptTest::SetUp()
{
    FScriptState::ClearInterrupt();
    State = std::make_unique<FScriptState>();
    Thing = NewObject<UScriptTestThing>();
    Expose("thing", Thing);
    const FScriptRunResult Result = State->RunString(Prelude, "=prelude");
    ASSERT_TRUE(Result.IsOk()) << Result.GetError().Message;
}

void ScriptTest::TearDown()
{
    State.reset();
    if (Thing != nullptr && !Thing->IsPendingKill())
    {
        Thing->MarkPendingKill();
    }
    CollectGarbage();
    FScriptState::ClearInterrupt();
}

void ScriptTest::Expose(const char* Name, UObject* Object)
{
    lua_State* L = State->GetLuaState();
    ScriptObject::PushObject(L, Object);
    lua_setglobal(L, Name);
}

FScriptRunResult ScriptTest::Run(std::string_view Code)
{
    return State->RunString(Code, "=test");
}

::testing::AssertionResult ScriptTest::Ok(std::string_view Code)
{
    const FScriptRunResult Result = Run(Code);
    if (Result.IsOk())
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "script failed:\n" << Code << "\n" << Result.GetError().Message;
}

::testing::AssertionResult ScriptTest::Fails(std::string_view Code,
                                             std::initializer_list<std::string_view> Fragments)
{
    const FScriptRunResult Result = Run(Code);
    if (Result.IsOk())
    {
        return ::testing::AssertionFailure() << "script succeeded but should fail:\n" << Code;
    }
    for (std::string_view Fragment : Fragments)
    {
        if (Result.GetError().Message.find(Fragment) == FString::npos)
        {
            return ::testing::AssertionFailure() << "error of:\n"
                                                 << Code << "\nlacks \"" << Fragment << "\":\n"
                                                 << Result.GetError().Message;
        }
    }
    return ::testing::AssertionSuccess();
}
