#pragma once

// The module manager: libraries that are statically linked into the process enter their game
// or engine module here at static initialisation, with a factory for the module object; the
// launch code loads them by name. FApp holds the application's identity (the game name).

#include "Engine/Core/Name.h"

#include <memory>
#include <vector>

class IModuleInterface
{
public:
    virtual ~IModuleInterface() = default;
    virtual void StartupModule() {}
    virtual void ShutdownModule() {}
    virtual bool IsGameModule() const { return false; }
};

class FDefaultGameModuleImpl : public IModuleInterface
{
public:
    bool IsGameModule() const override { return true; }
};

class FModuleManager
{
public:
    using FFactory = std::unique_ptr<IModuleInterface> (*)();
    static FModuleManager& Get();
    void RegisterStaticModule(FName ModuleName, FFactory Factory);
    bool IsModuleRegistered(FName ModuleName) const;
    // Creates (once) and starts the module object.
    IModuleInterface* LoadModule(FName ModuleName);
    std::vector<FName> GetRegisteredModules() const;

private:
    struct FEntry
    {
        FName Name;
        FFactory Factory;
        std::unique_ptr<IModuleInterface> Module;
    };
    std::vector<FEntry> Modules;
};

// The game name the launch code reads, held as the engine holds it: a fixed buffer of 64 wide
// characters (longer names are cut, never overrun).
namespace FApp
{
void SetGameName(std::string_view Name);
FString GetGameName();
} // namespace FApp
