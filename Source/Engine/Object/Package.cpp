#include "Engine/Object/Package.h"

#include "Engine/Object/ClassBuilder.h"

IMPLEMENT_UCLASS(UPackage, "/Script/Engine", nullptr, CLASS_Transient)
UMBRIX_DEFER_CLASS_REGISTRATION(UPackage);

void UPackage::RegisterReflection(TClassBuilder<UPackage>&) {}

namespace
{
std::vector<UPackage*>& Packages()
{
    static std::vector<UPackage*>* List = new std::vector<UPackage*>;
    return *List;
}
} // namespace

UPackage* FindPackage(FName PackageName)
{
    for (UPackage* Package : Packages())
    {
        if (Package->GetFName() == PackageName)
        {
            return Package;
        }
    }
    return nullptr;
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
    Packages().push_back(Package);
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
    return Packages();
}
