#include "Engine/Object/ModuleManager.h"

#include "Engine/Core/Assert.h"

#include <iterator>

FModuleManager& FModuleManager::Get()
{
    static FModuleManager* Instance = new FModuleManager;
    return *Instance;
}

void FModuleManager::RegisterStaticModule(FName ModuleName, FFactory Factory)
{
    UMBRIX_CHECK(!IsModuleRegistered(ModuleName),
                 "module '" + ModuleName.ToString() + "' is registered twice");
    Modules.push_back({ModuleName, Factory, nullptr});
}

bool FModuleManager::IsModuleRegistered(FName ModuleName) const
{
    for (const FEntry& E : Modules)
    {
        if (E.Name == ModuleName)
        {
            return true;
        }
    }
    return false;
}

IModuleInterface* FModuleManager::LoadModule(FName ModuleName)
{
    for (FEntry& E : Modules)
    {
        if (E.Name == ModuleName)
        {
            if (!E.Module)
            {
                E.Module = E.Factory();
                E.Module->StartupModule();
            }
            return E.Module.get();
        }
    }
    return nullptr;
}

std::vector<FName> FModuleManager::GetRegisteredModules() const
{
    std::vector<FName> Names;
    for (const FEntry& E : Modules)
    {
        Names.push_back(E.Name);
    }
    return Names;
}

namespace
{
char16_t GInternalGameName[64] = u"None";
}

namespace FApp
{
void SetGameName(std::string_view Name)
{
    // ASCII names widen one to one; the last slot always keeps the terminator.
    size_t I = 0;
    for (; I < Name.size() && I + 1 < std::size(GInternalGameName); ++I)
    {
        GInternalGameName[I] = static_cast<char16_t>(static_cast<unsigned char>(Name[I]));
    }
    GInternalGameName[I] = u'\0';
}

FString GetGameName()
{
    FString Out;
    for (const char16_t* C = GInternalGameName; *C != u'\0'; ++C)
    {
        Out.push_back(static_cast<char>(*C));
    }
    return Out;
}
} // namespace FApp
