#pragma once

// A fresh script state per test, with a UScriptTestThing exposed as the global `thing`, and
// Lua helpers for checks inside scripts:
//   same(a, b)   deep equality of values and tables (numbers within a relative 1e-5)
//   check(a, b)  raises "expected <b>, got <a>" unless same(a, b)

#include "Engine/Script/ScriptState.h"
#include "ScriptTestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes Object the Lua global Name.
    void Expose(const char* Name, UObject* Object);

    // Runs a chunk named "=test" (messages start with "test:LINE:").
    FScriptRunResult Run(std::string_view Code);
    ::testing::AssertionResult Ok(std::string_view Code);
    // The chunk fails with a message that contains every fragment.
    ::testing::AssertionResult Fails(std::string_view Code,
                                     std::initializer_list<std::string_view> Fragments);

    std::unique_ptr<FScriptState> State;
    UScriptTestThing* Thing = nullptr;
};
