#pragma once

// Console variables: named integer settings of the running engine ("sg.ShadowQuality",
// "r.VSync") that systems read and the settings write. A variable is registered once by the
// system that owns it; other code finds it by name once and keeps the pointer (variables are
// never removed, so the pointer stays valid for the whole process).

#include "Engine/Core/CoreTypes.h"

#include <memory>
#include <string_view>
#include <vector>

class FConsoleVariable
{
public:
    FConsoleVariable(FString InName, int32 InDefault, FString InHelp)
        : Name(std::move(InName)), Help(std::move(InHelp)), Value(InDefault)
    {
    }

    const FString& GetName() const { return Name; }
    const FString& GetHelp() const { return Help; }
    int32 GetInt() const { return Value; }
    void Set(int32 NewValue) { Value = NewValue; }

private:
    FString Name;
    FString Help;
    int32 Value;
};

class FConsoleManager
{
public:
    static FConsoleManager& Get();

    // Registers an integer variable, or returns the one already registered under that name
    // (whose value is kept).
    FConsoleVariable* RegisterInt(std::string_view Name, int32 Default, std::string_view Help);
    // The variable of that name, ignoring case; null when none is registered.
    FConsoleVariable* Find(std::string_view Name) const;
    // Every variable, in registration order.
    const std::vector<std::unique_ptr<FConsoleVariable>>& GetAll() const { return Variables; }

private:
    std::vector<std::unique_ptr<FConsoleVariable>> Variables;
};
