#include "Runner/RegistryDump.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Package.h"
#include "Runner/Level/PropertyJson.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace Runner
{
namespace
{
using nlohmann::json;

json PropertyJson(const FProperty& Property)
{
    return {{"name", Property.GetName()},
            {"type", Property.GetTypeName()},
            {"flags", ObjectFlagNames::PropertyFlags(Property.GetPropertyFlags())}};
}

json ClassJson(UClass& Class)
{
    json Out{{"name", Class.GetName()},
             {"path", Class.GetPathName()},
             {"parent", Class.GetSuperClass() ? json(Class.GetSuperClass()->GetPathName()) : json(nullptr)},
             {"config", Class.GetConfigName().ToString()},
             {"flags", ObjectFlagNames::ClassFlags(Class.GetClassFlags())}};
    const UObject* Default = Class.GetDefaultObject();
    json Properties = json::array();
    for (const auto& P : Class.GetOwnProperties())
    {
        json Entry = PropertyJson(*P);
        Entry["default"] =
            Default ? ::PropertyJson::Write(*P, P->ContainerPtrToValuePtr(Default)) : json(nullptr);
        Properties.push_back(std::move(Entry));
    }
    Out["properties"] = std::move(Properties);
    json Functions = json::array();
    for (const auto& F : Class.GetOwnFunctions())
    {
        json Params = json::array();
        for (const auto& P : F->GetParams())
        {
            Params.push_back(PropertyJson(*P));
        }
        json Entry{{"name", F->GetName()},
                   {"flags", ObjectFlagNames::FunctionFlags(F->GetFunctionFlags())},
                   {"params", std::move(Params)}};
        if (!F->GetMetaData().empty())
        {
            Entry["meta"] = F->GetMetaData();
        }
        Functions.push_back(std::move(Entry));
    }
    Out["functions"] = std::move(Functions);
    return Out;
}

json RegistryJson()
{
    json Packages = json::array();
    for (const UPackage* Package : GetAllPackages())
    {
        if (Package->HasAnyPackageFlags(PKG_CompiledIn))
        {
            Packages.push_back(Package->GetName());
        }
    }
    json Classes = json::array();
    for (UClass* Class : Registry::GetAllClasses())
    {
        Classes.push_back(ClassJson(*Class));
    }
    json Enums = json::array();
    for (const UEnum* Enum : Registry::GetAllEnums())
    {
        json Entries = json::array();
        for (int32 I = 0; I < Enum->NumEnums(); ++I)
        {
            Entries.push_back(
                {{"name", Enum->GetNameByIndex(I).ToString()}, {"value", Enum->GetValueByIndex(I)}});
        }
        Enums.push_back(
            {{"name", Enum->GetName()},
             {"path", Enum->GetPathName()},
             {"owner", Enum->GetOwnerClass() ? json(Enum->GetOwnerClass()->GetPathName()) : json(nullptr)},
             {"entries", std::move(Entries)}});
    }
    json Structs = json::array();
    for (const UScriptStruct* Struct : Registry::GetAllStructs())
    {
        json Fields = json::array();
        Struct->ForEachProperty([&](const FProperty& P) { Fields.push_back(PropertyJson(P)); });
        Structs.push_back({{"name", Struct->GetName()},
                           {"path", Struct->GetPathName()},
                           {"owner", Struct->GetOwnerClass() ? json(Struct->GetOwnerClass()->GetPathName())
                                                             : json(nullptr)},
                           {"fields", std::move(Fields)}});
    }
    return {{"packages", std::move(Packages)},
            {"classes", std::move(Classes)},
            {"enums", std::move(Enums)},
            {"structs", std::move(Structs)}};
}

void WriteFlags(std::ostream& Out, const std::vector<std::string>& Flags)
{
    bool bFirst = true;
    for (const std::string& Flag : Flags)
    {
        Out << (bFirst ? "" : " ") << Flag;
        bFirst = false;
    }
}
} // namespace

void WriteRegistryJson(std::ostream& Out)
{
    Out << RegistryJson().dump(2) << '\n';
}

// Walks the registry directly rather than through RegistryJson: `umbrix registry` is run often
// and building the whole JSON tree first was most of its time. Default values are shown as
// their JSON text, as in the JSON form.
void WriteRegistryText(std::ostream& Out)
{
    Out << "Packages:";
    for (const UPackage* Package : GetAllPackages())
    {
        if (Package->HasAnyPackageFlags(PKG_CompiledIn))
        {
            Out << ' ' << Package->GetName();
        }
    }
    Out << "\n\n";
    for (UClass* Class : Registry::GetAllClasses())
    {
        Out << "class " << Class->GetPathName();
        if (Class->GetSuperClass() != nullptr)
        {
            Out << " : " << Class->GetSuperClass()->GetPathName();
        }
        Out << "  [config " << Class->GetConfigName().ToString() << "] ";
        WriteFlags(Out, ObjectFlagNames::ClassFlags(Class->GetClassFlags()));
        Out << '\n';
        const UObject* Default = Class->GetDefaultObject();
        for (const auto& P : Class->GetOwnProperties())
        {
            Out << "    " << P->GetTypeName() << ' ' << P->GetName() << " = "
                << (Default ? ::PropertyJson::Write(*P, P->ContainerPtrToValuePtr(Default)).dump()
                            : FString("null"))
                << "  ";
            WriteFlags(Out, ObjectFlagNames::PropertyFlags(P->GetPropertyFlags()));
            Out << '\n';
        }
        for (const auto& F : Class->GetOwnFunctions())
        {
            Out << "    function " << F->GetName() << '(';
            bool bFirst = true;
            for (const auto& P : F->GetParams())
            {
                Out << (bFirst ? "" : ", ") << P->GetTypeName() << ' ' << P->GetName();
                bFirst = false;
            }
            Out << ")  ";
            WriteFlags(Out, ObjectFlagNames::FunctionFlags(F->GetFunctionFlags()));
            Out << '\n';
        }
    }
    Out << '\n';
    for (const UEnum* Enum : Registry::GetAllEnums())
    {
        Out << "enum " << Enum->GetPathName() << ':';
        for (int32 I = 0; I < Enum->NumEnums(); ++I)
        {
            Out << ' ' << Enum->GetNameByIndex(I).ToString() << '=' << Enum->GetValueByIndex(I);
        }
        Out << '\n';
    }
    for (const UScriptStruct* Struct : Registry::GetAllStructs())
    {
        Out << "struct " << Struct->GetPathName() << " {";
        Struct->ForEachProperty([&](const FProperty& P)
                                { Out << ' ' << P.GetTypeName() << ' ' << P.GetName() << ';'; });
        Out << " }\n";
    }
}
} // namespace Runner
