#include "Engine/Object/Package.h"

#include "Engine/Object/ClassBuilder.h"

#include <unordered_map>

IMPLEMENT_UCLASS(UPackage, "/Script/Engine", nullptr, CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UPackage);

void UPackage::RegisterReflection(TClassBuilder<UPackage>&) {}

namespace
{
// Every package in creation order (GetAllPackages), and the same packages by name: a level may
// create hundreds of thousands (one per sound class), so lookups must not walk the list.
struct FPackageTable
{
    std::vector<UPackage*> List;
    std::unordered_map<FName, UPackage*> ByName;
};

FPackageTable& Packages()
{
    static FPackageTable* Table = new FPackageTable;
    return *Table;
}
} // namespace

UPackage* FindPackage(FName PackageName)
{
    const auto& ByName = Packages().ByName;
    const auto It = ByName.find(PackageName);
    return It == ByName.end() ? nullptr : It->second;
}

UPackage* CreatePackage(FName PackageName)
{
    // While Object and Package bootstrap, constructing the Package class creates the engine's
    // package itself: look again afterwards.
    UPackage::StaticClass();
    if (UPackage* Existing = FindPackage(PackageName))
    {
        return Existing;
    }
    auto* Package = NewObject<UPackage>(nullptr, nullptr, PackageName, RF_Public | RF_Standalone);
    Packages().List.push_back(Package);
    Packages().ByName.emplace(PackageName, Package);
    return Package;
}

UPackage* FindOrCreateCompiledInPackage(FName PackageName)
{
    UPackage* Package = CreatePackage(PackageName);
    Package->SetPackageFlags(PKG_CompiledIn);
    return Package;
}

const std::vector<UPackage*>& GetAllPackages()
{
    return Packages().List;
}
