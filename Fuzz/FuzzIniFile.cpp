// The ini parser and writer. Writing back what was read gives the same text; rewriting every
// key of every section through the writer (SetValue, SetArray) gives a file that reads back to
// the same values, in every section.

#include "Engine/Config/ConfigFile.h"
#include "Engine/Core/StringUtil.h"
#include "FuzzSupport.h"

#include <map>
#include <string_view>

namespace
{
// What a reader of the file sees: per section, per key (lower case), the plain value and the
// array elements.
struct FKeyValues
{
    bool bHasValue = false;
    FString Value;
    std::vector<FString> Elements;
    bool bPlainOnly = true;
    friend bool operator==(const FKeyValues&, const FKeyValues&) = default;
};
using FModel = std::map<FString, std::map<FString, FKeyValues>>;

FModel Read(const FConfigFile& File)
{
    FModel Model;
    for (const FConfigSection& Section : File.GetSections())
    {
        auto& Keys = Model[StringUtil::ToLowerCopy(Section.Name)];
        for (const FConfigLine& Line : Section.Lines)
        {
            if (!Line.IsEntry())
            {
                continue;
            }
            FKeyValues& K = Keys[StringUtil::ToLowerCopy(Line.GetKey())];
            if (const FConfigLine* Value = Section.FindValue(Line.GetKey()))
            {
                K.bHasValue = true;
                K.Value = Value->GetValue();
            }
            K.Elements.clear();
            for (const FConfigLine* Element : Section.FindArray(Line.GetKey()))
            {
                K.Elements.emplace_back(Element->GetValue());
            }
            K.bPlainOnly = K.bPlainOnly && Line.Prefix == 0;
        }
    }
    return Model;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    FConfigResult Report;
    FConfigFile File = FConfigFile::Parse(Text, "Fuzz.ini", Report);
    const FString Written = File.ToText();
    const FConfigFile Again = FConfigFile::Parse(Written, "Fuzz.ini");
    Fuzz::Check(Again.ToText() == Written, "writing back what was read is stable");
    const FModel Before = Read(File);
    Fuzz::Check(Read(Again) == Before, "writing back keeps every value");

    // Rewrite every key through the writer, as a save does.
    for (const auto& [SectionName, Keys] : Before)
    {
        FConfigSection& Section = File.FindOrAddSection(SectionName);
        for (const auto& [Key, Values] : Keys)
        {
            if (Values.bPlainOnly && Values.bHasValue)
            {
                Section.SetValue(Key, Values.Value);
            }
            else
            {
                Section.SetArray(Key, Values.Elements);
            }
        }
    }
    const FConfigFile Saved = FConfigFile::Parse(File.ToText(), "Fuzz.ini");
    const FModel After = Read(Saved);
    for (const auto& [SectionName, Keys] : Before)
    {
        const auto Section = After.find(SectionName);
        Fuzz::Check(Section != After.end(), "a saved section reads back");
        for (const auto& [Key, Values] : Keys)
        {
            const auto K = Section->second.find(Key);
            Fuzz::Check(K != Section->second.end(), "a saved key reads back");
            if (Values.bPlainOnly && Values.bHasValue)
            {
                Fuzz::Check(K->second.Value == Values.Value, "a saved value reads back the same");
            }
            else
            {
                Fuzz::Check(K->second.Elements == Values.Elements, "saved array elements read back the same");
            }
        }
    }
    return 0;
}
