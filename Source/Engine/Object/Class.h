#pragma once

// UClass: a reflected class. It knows its parent, package, flags, config file name, required
// outer class, how to construct an instance (its construction entry) and its class default
// object, and holds its functions by name. Script classes are UClasses made at run time over a
// native ancestor: they construct like it and override its events and functions with bodies.

#include "Engine/Object/Function.h"
#include "Engine/Object/ObjectFlags.h"

#include <unordered_map>

class FObjectInitializer;
class UEnum;
class UObject;
class UScriptStruct;

using FClassConstructor = UObject* (*)(const FObjectInitializer& Initializer);

class UClass final : public UStruct
{
public:
    UClass(FName InName, UPackage* InPackage, UClass* InSuper, uint32 InClassFlags, FName InConfigName,
           FClassConstructor InConstructor);
    ~UClass() override;

    UClass* GetSuperClass() const { return static_cast<UClass*>(GetSuperStruct()); }

    uint32 GetClassFlags() const { return ClassFlags; }
    bool HasAnyClassFlags(uint32 Mask) const { return (ClassFlags & Mask) != 0; }
    void AddClassFlags(uint32 Mask) { ClassFlags |= Mask; }

    // Config file name ("Engine", "Game", "Input", "GameUserSettings").
    FName GetConfigName() const { return ConfigName; }
    void SetConfigName(FName InName) { ConfigName = InName; }
    bool IsConfigClass() const { return HasAnyClassFlags(CLASS_Config); }

    // The class an instance's outer must be (Object for every class here).
    UClass* GetClassWithin() const { return ClassWithin; }
    void SetClassWithin(UClass* InWithin) { ClassWithin = InWithin; }

    FClassConstructor GetClassConstructor() const { return ClassConstructor; }

    // The native C++ name ("AUmbrixBaseCharacter"); empty for a script class.
    const FString& GetNativeName() const { return NativeName; }
    void SetNativeName(FString InName) { NativeName = std::move(InName); }
    bool IsScriptClass() const { return HasAnyClassFlags(CLASS_CompiledFromBlueprint); }
    // The nearest native class: this one, or the native ancestor of a script class.
    UClass* GetNativeClass();

    // The class default object, created (and cached) on first use unless bCreateIfNeeded is
    // false.
    UObject* GetDefaultObject(bool bCreateIfNeeded = true);

    // Functions declared here, in registration order.
    const std::vector<std::unique_ptr<UFunction>>& GetOwnFunctions() const { return Functions; }
    // The function of that name here or on a parent (the most derived wins), or null.
    UFunction* FindFunctionByName(FName FunctionName, bool bIncludeSuper = true) const;
    UFunction* AddFunction(std::unique_ptr<UFunction> Function);

    // Types declared with the class (listed by the registry under it).
    const std::vector<UEnum*>& GetChildEnums() const { return ChildEnums; }
    const std::vector<UScriptStruct*>& GetChildStructs() const { return ChildStructs; }
    void AddChildEnum(UEnum* Enum) { ChildEnums.push_back(Enum); }
    void AddChildStruct(UScriptStruct* Struct) { ChildStructs.push_back(Struct); }

    // Every function and property is in place; called once at the end of construction.
    void Link() { AddClassFlags(CLASS_Constructed); }
    bool IsConstructed() const { return HasAnyClassFlags(CLASS_Constructed); }

private:
    uint32 ClassFlags;
    FName ConfigName;
    UClass* ClassWithin = nullptr;
    FClassConstructor ClassConstructor;
    FString NativeName;
    UObject* ClassDefaultObject = nullptr;
    std::vector<std::unique_ptr<UFunction>> Functions;
    std::unordered_map<FName, UFunction*> FunctionMap;
    std::vector<UEnum*> ChildEnums;
    std::vector<UScriptStruct*> ChildStructs;
};
