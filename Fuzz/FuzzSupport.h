#pragma once

// Shared by the fuzz targets: the registry built once (as the engine does at start-up), every
// reflected property the engine and the game module register, a value of any property in
// storage of its own, and a check that stops the run with a message (libFuzzer keeps the input).

#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"
#include "Engine/Object/Struct.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace Fuzz
{
inline void Check(bool bCondition, const char* What)
{
    if (!bCondition)
    {
        std::fprintf(stderr, "fuzz check failed: %s\n", What);
        std::abort();
    }
}

inline void BuildRegistryOnce()
{
    static const bool bBuilt = (Registry::ProcessNewlyLoadedObjects(), true);
    (void)bBuilt;
}

// Every property of every registered record and class, in registration order (so an input
// picks the same property in every run).
inline const std::vector<const FProperty*>& AllProperties()
{
    static const std::vector<const FProperty*> Properties = []
    {
        BuildRegistryOnce();
        std::vector<const FProperty*> Out;
        for (const UScriptStruct* Struct : Registry::GetAllStructs())
        {
            for (const auto& P : Struct->GetOwnProperties())
            {
                Out.push_back(P.get());
            }
        }
        for (const UClass* Class : Registry::GetAllClasses())
        {
            for (const auto& P : Class->GetOwnProperties())
            {
                Out.push_back(P.get());
            }
        }
        return Out;
    }();
    return Properties;
}

// A constructed value of a whole property (every element of a fixed array).
class FValue
{
public:
    explicit FValue(const FProperty& InProperty) : Property(InProperty)
    {
        const size_t Align = std::max<size_t>(static_cast<size_t>(Property.GetMinAlignment()), 16);
        const size_t Size = std::max<size_t>(static_cast<size_t>(Property.GetSize()), 1);
        Storage = static_cast<uint8*>(std::aligned_alloc(Align, (Size + Align - 1) / Align * Align));
        std::fill(Storage, Storage + Size, uint8{0});
        Property.InitializeValue(Storage);
    }
    ~FValue()
    {
        Property.DestroyValue(Storage);
        std::free(Storage);
    }
    FValue(const FValue&) = delete;
    FValue& operator=(const FValue&) = delete;
    void* Get() { return Storage; }

private:
    const FProperty& Property;
    uint8* Storage;
};
} // namespace Fuzz
