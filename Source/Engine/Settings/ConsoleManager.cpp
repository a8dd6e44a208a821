#include "Engine/Settings/ConsoleManager.h"

#include "Engine/Core/StringUtil.h"

FConsoleManager& FConsoleManager::Get()
{
    static FConsoleManager Manager;
    return Manager;
}

FConsoleVariable* FConsoleManager::RegisterInt(std::string_view Name, int32 Default, std::string_view Help)
{
    if (FConsoleVariable* Existing = Find(Name))
    {
        return Existing;
    }
    Variables.push_back(std::make_unique<FConsoleVariable>(FString(Name), Default, FString(Help)));
    return Variables.back().get();
}

FConsoleVariable* FConsoleManager::Find(std::string_view Name) const
{
    for (const auto& V : Variables)
    {
        if (StringUtil::EqualsIgnoreCase(V->GetName(), Name))
        {
            return V.get();
        }
    }
    return nullptr;
}
