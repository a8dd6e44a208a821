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

FString JoinFlags(const json& Flags)
{
    FString Out;
    for (const auto& F : Flags)
    {
        Out += (Out.empty() ? "" : " ") + F.get<FString>();
    }
    return Out;
}
} // namespace

void WriteRegistryJson(std::ostream& Out)
{
    Out << RegistryJson().dump(2) << '\n';
}

void WriteRegistryText(std::ostream& Out)
{
    const json R = RegistryJson();
    Out << "Packages:";
    for (const auto& P : R["packages"])
    {
        Out << ' ' << P.get<FString>();
    }
    Out << "\n\n";
    for (const auto& C : R["classes"])
    {
        Out << "class " << C["path"].get<FString>();
        if (!C["parent"].is_null())
        {
            Out << " : " << C["parent"].get<FString>();
        }
        Out << "  [config " << C["config"].get<FString>() << "] " << JoinFlags(C["flags"]) << '\n';
        for (const auto& P : C["properties"])
        {
            Out << "    " << P["type"].get<FString>() << ' ' << P["name"].get<FString>() << " = "
                << P["default"].dump() << "  " << JoinFlags(P["flags"]) << '\n';
        }
        for (const auto& F : C["functions"])
        {
            Out << "    function " << F["name"].get<FString>() << '(';
            bool bFirst = true;
            for (const auto& P : F["params"])
            {
                Out << (bFirst ? "" : ", ") << P["type"].get<FString>() << ' ' << P["name"].get<FString>();
                bFirst = false;
            }
            Out << ")  " << JoinFlags(F["flags"]) << '\n';
        }
    }
    Out << '\n';
    for (const auto& E : R["enums"])
    {
        Out << "enum " << E["path"].get<FString>() << ':';
        for (const auto& Entry : E["entries"])
        {
            Out << ' ' << Entry["name"].get<FString>() << '=' << Entry["value"].get<int64>();
        }
        Out << '\n';
    }
    for (const auto& S : R["structs"])
    {
        Out << "struct " << S["path"].get<FString>() << " {";
        for (const auto& F : S["fields"])
        {
            Out << ' ' << F["type"].get<FString>() << ' ' << F["name"].get<FString>() << ';';
        }
        Out << " }\n";
    }
}
} // namespace Runner
