#pragma once

// UField: what every reflected type (class, record, enum, function) has in common: a registered
// name, the package it lives in, and the class it was declared with (its owner).

#include "Engine/Core/Name.h"

class UClass;
class UPackage;

class UField
{
public:
    UField(FName InName, UPackage* InPackage) : Name(InName), Package(InPackage) {}
    virtual ~UField() = default;
    UField(const UField&) = delete;
    UField& operator=(const UField&) = delete;

    FName GetFName() const { return Name; }
    const FString& GetName() const { return Name.ToString(); }
    UPackage* GetPackage() const { return Package; }
    void SetPackage(UPackage* InPackage) { Package = InPackage; }
    // "/Script/UmbrixGame.LiftBase"; a function: "<class path>:<name>".
    virtual FString GetPathName() const;

    // The class this type was declared with (records and enums; null when declared alone).
    UClass* GetOwnerClass() const { return OwnerClass; }
    void SetOwnerClass(UClass* InOwner) { OwnerClass = InOwner; }

private:
    FName Name;
    UPackage* Package;
    UClass* OwnerClass = nullptr;
};
