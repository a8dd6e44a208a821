#pragma once

// UStruct: a reflected type with properties (records, classes, function signatures), and
// UScriptStruct: a record type, whose values can be created, copied and compared generically.

#include "Engine/Object/Field.h"
#include "Engine/Object/Property.h"

#include <functional>
#include <memory>
#include <vector>

class UStruct : public UField
{
public:
    UStruct(FName InName, UPackage* InPackage, UStruct* InSuper)
        : UField(InName, InPackage), SuperStruct(InSuper)
    {
    }

    UStruct* GetSuperStruct() const { return SuperStruct; }
    bool IsChildOf(const UStruct* Other) const;

    // Properties declared on this type itself, in declaration order.
    const std::vector<std::unique_ptr<FProperty>>& GetOwnProperties() const { return OwnProperties; }
    // Every property, the parents' first, each in declaration order.
    template <typename F>
    void ForEachProperty(F&& Visit) const
    {
        if (SuperStruct)
        {
            SuperStruct->ForEachProperty(Visit);
        }
        for (const auto& P : OwnProperties)
        {
            Visit(*P);
        }
    }
    // The property of that name on this type or a parent, or null.
    FProperty* FindPropertyByName(FName PropertyName) const;

    FProperty* AddProperty(std::unique_ptr<FProperty> Property);

protected:
    std::vector<std::unique_ptr<FProperty>> OwnProperties;

private:
    UStruct* SuperStruct;
};

class UScriptStruct final : public UStruct
{
public:
    UScriptStruct(FName InName, UPackage* InPackage, int32 InSize, int32 InAlignment,
                  const FPropertyTypeOps* InOps);

    int32 GetStructureSize() const { return Size; }
    int32 GetMinAlignment() const { return Alignment; }
    const FPropertyTypeOps* GetOps() const { return Ops; }

    void InitializeStruct(void* Dest) const { Ops->Construct(Dest); }
    void DestroyStruct(void* Dest) const { Ops->Destruct(Dest); }
    void CopyScriptStruct(void* Dest, const void* Src) const { Ops->Copy(Dest, Src); }
    // Field-by-field equality (a record has no comparison of its own).
    bool CompareScriptStruct(const void* A, const void* B) const;

    // Records that content writes as one word (a key: "SpaceBar") carry a text form; the others
    // are written field by field.
    using FExportText = std::function<FString(const void* Value)>;
    using FImportText = std::function<bool(void* Value, std::string_view Text)>;
    void SetTextForm(FExportText InExport, FImportText InImport);
    bool HasTextForm() const { return static_cast<bool>(ExportTextFn); }
    FString ExportText(const void* Value) const { return ExportTextFn(Value); }
    bool ImportText(void* Value, std::string_view Text) const { return ImportTextFn(Value, Text); }

private:
    int32 Size;
    int32 Alignment;
    const FPropertyTypeOps* Ops;
    FExportText ExportTextFn;
    FImportText ImportTextFn;
};
