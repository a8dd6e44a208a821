#pragma once

// UPackage: the outermost container of objects. Compiled-in packages ("/Script/Engine",
// "/Script/UmbrixGame") hold the registered types of a library; "/Engine/Transient" holds
// objects that are never saved.

#include "Engine/Object/Object.h"

enum EPackageFlags : uint32
{
    PKG_None = 0,
    PKG_CompiledIn = 0x10,
};

class UPackage final : public UObject
{
    DECLARE_UCLASS(UPackage, UObject)

public:
    explicit UPackage(const FObjectInitializer& Initializer) : UObject(Initializer) {}

    uint32 GetPackageFlags() const { return PackageFlags; }
    void SetPackageFlags(uint32 Mask) { PackageFlags |= Mask; }
    bool HasAnyPackageFlags(uint32 Mask) const { return (PackageFlags & Mask) != 0; }

private:
    uint32 PackageFlags = PKG_None;
};

// The package of that name, or null.
UPackage* FindPackage(FName PackageName);
// The package of that name, created when missing.
UPackage* CreatePackage(FName PackageName);
// The package of a compiled-in library, created and marked compiled-in on first use.
UPackage* FindOrCreateCompiledInPackage(FName PackageName);
// Every package, in order of creation.
const std::vector<UPackage*>& GetAllPackages();
