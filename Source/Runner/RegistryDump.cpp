/*
 * Writes the registered packages, classes, enums and structs, either as one JSON object or as
 * readable lines. The JSON path builds a tree, with RegistryJson calling ClassJson and
 * PropertyJson for the parts, and prints it at the end. The text path makes its own walk over the
 * same registry calls and shares only the flag names and the writing of default values, so a
 * change to what is listed has to be made in both.
 */
#include "Runner/RegistryDump.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Package.h"
#include "Runner/Level/PropertyJson.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Runner
{
namespace
{
using nlohmann::json;

json PropertyJson(const FProperty& Property)
{
    // The JSON library reads a braced list as an object only if each element is a pair that starts
    // with a string; otherwise it becomes an array.
    return {{"name", Property.GetName()},
            {"type", Property.GetTypeName()},
            {"flags", ObjectFlagNames::PropertyFlags(Property.GetPropertyFlags())}};
}

json ClassJson(UClass& Class)
{
    // Both branches of the parent's conditional are wrapped in json because a path and nullptr
    // have no common type. A class without a superclass gets "parent": null.
    json Out{{"name", Class.GetName()},
             {"path", Class.GetPathName()},
             {"parent", Class.GetSuperClass() ? json(Class.GetSuperClass()->GetPathName()) : json(nullptr)},
             {"config", Class.GetConfigName().ToString()},
             {"flags", ObjectFlagNames::ClassFlags(Class.GetClassFlags())}};
    const UObject* Default = Class.GetDefaultObject();
    // Made an array explicitly: a default json value is null, so a class without properties would
    // otherwise show null instead of [].
    json Properties = json::array();
    // Superclasses are not walked here; a reader finds their properties under the class that
    // "parent" names.
    for (const auto& P : Class.GetOwnProperties())
    {
        json Entry = PropertyJson(*P);
        // The value is read from the class's default object, at the place the property has inside
        // it, and is null when there is no such object. The leading :: picks the global
        // PropertyJson scope, not the function above.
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
        // The key is left out when there is no metadata, so readers must not expect "meta" on
        // every function.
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
        // Packages without the compiled-in flag are skipped, here and in the text form alike.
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

// Flags as one space-separated run.
void AppendFlags(std::string& Text, const std::vector<std::string_view>& Flags)
{
    // The space goes before each flag but the first, so two flags A and B give "A B" and an empty
    // list adds nothing.
    bool bFirst = true;
    for (const std::string_view Flag : Flags)
    {
        if (!bFirst)
        {
            Text += ' ';
        }
        Text += Flag;
        bFirst = false;
    }
}
} // namespace

void WriteRegistryJson(std::ostream& Out)
{
    // Indented by two spaces. The library's default object type sorts its keys, so the output runs
    // classes, enums, packages, structs, whatever the order in which they were added.
    Out << RegistryJson().dump(2) << '\n';
}

// Walks the registry directly rather than through RegistryJson: `umbrix registry` is run often
// and building the whole JSON tree first was most of its time. The text is made in one string
// and written at once: a stream insertion a piece (cout is synchronised with C's stdio, so each is
// an fwrite of its own) was a quarter of the command. Default values are shown as their JSON
// text, as in the JSON form.
void WriteRegistryText(std::ostream& Out)
{
    // Less detailed than the JSON: function metadata, the owners of enums and structs, and the
    // flags of parameters and struct fields are not written.
    std::string Text;
    // A starting size of 65,536 bytes that saves repeated growth; a longer text still fits, as the
    // string grows by itself.
    Text.reserve(64 * 1024);
    Text += "Packages:";
    for (const UPackage* Package : GetAllPackages())
    {
        if (Package->HasAnyPackageFlags(PKG_CompiledIn))
        {
            Text += ' ';
            Text += Package->GetName();
        }
    }
    Text += "\n\n";
    for (UClass* Class : Registry::GetAllClasses())
    {
        Text += "class ";
        Text += Class->GetPathName();
        if (Class->GetSuperClass() != nullptr)
        {
            Text += " : ";
            Text += Class->GetSuperClass()->GetPathName();
        }
        Text += "  [config ";
        Text += Class->GetConfigName().ToString();
        Text += "] ";
        AppendFlags(Text, ObjectFlagNames::ClassFlags(Class->GetClassFlags()));
        Text += '\n';
        const UObject* Default = Class->GetDefaultObject();
        for (const auto& P : Class->GetOwnProperties())
        {
            Text += "    ";
            Text += P->GetTypeName();
            Text += ' ';
            Text += P->GetName();
            Text += " = ";
            // Without an indent argument dump() stays on one line, so arrays and objects do not
            // break the line of their property. The fallback spells null as the JSON form does.
            Text += Default ? ::PropertyJson::Write(*P, P->ContainerPtrToValuePtr(Default)).dump()
                            : FString("null");
            Text += "  ";
            AppendFlags(Text, ObjectFlagNames::PropertyFlags(P->GetPropertyFlags()));
            Text += '\n';
        }
        for (const auto& F : Class->GetOwnFunctions())
        {
            Text += "    function ";
            Text += F->GetName();
            Text += '(';
            bool bFirst = true;
            for (const auto& P : F->GetParams())
            {
                // The separator comes before each parameter but the first; a function without
                // parameters ends up with "()".
                Text += bFirst ? "" : ", ";
                Text += P->GetTypeName();
                Text += ' ';
                Text += P->GetName();
                bFirst = false;
            }
            Text += ")  ";
            AppendFlags(Text, ObjectFlagNames::FunctionFlags(F->GetFunctionFlags()));
            Text += '\n';
        }
    }
    Text += '\n';
    for (const UEnum* Enum : Registry::GetAllEnums())
    {
        Text += "enum ";
        Text += Enum->GetPathName();
        Text += ':';
        // Entries A and B with the values 0 and 4 give "A=0 B=4" after the enum's path and colon.
        for (int32 I = 0; I < Enum->NumEnums(); ++I)
        {
            Text += ' ';
            Text += Enum->GetNameByIndex(I).ToString();
            Text += '=';
            Text += std::to_string(Enum->GetValueByIndex(I));
        }
        Text += '\n';
    }
    for (const UScriptStruct* Struct : Registry::GetAllStructs())
    {
        Text += "struct ";
        Text += Struct->GetPathName();
        Text += " {";
        // Each field adds its own leading space and semicolon, as in "{ int32 X; float Y; }"; a
        // struct without fields comes out as "{ }".
        Struct->ForEachProperty(
            [&](const FProperty& P)
            {
                Text += ' ';
                Text += P.GetTypeName();
                Text += ' ';
                Text += P.GetName();
                Text += ';';
            });
        Text += " }\n";
    }
    // The length is passed explicitly, as a signed streamsize, so the text is written whole
    // without a search for a terminator.
    Out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
}
} // namespace Runner
