// Key names: any name of a key, saved in a binding (a record in Input.ini) or as a value of its
// own, is written on one line and reads back exactly, and the record's other fields with it.

#include "Engine/Config/ConfigFile.h"
#include "Engine/Config/PropertyText.h"
#include "Engine/Input/InputMappings.h"
#include "FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Fuzz::BuildRegistryOnce();
    const std::string_view Name(reinterpret_cast<const char*>(Data), Size);
    static const FStructProperty Binding(NAME_None, 0, CPF_None, FInputActionKeyMapping::StaticStruct());
    static const FStructProperty Key(NAME_None, 0, CPF_None, FKey::StaticStruct());

    FInputActionKeyMapping Mapping;
    Mapping.ActionName = "Jump";
    Mapping.Key = FKey(FName(Name));
    Mapping.bAlt = 1;
    const FKey Alone{FName(Name)};
    for (const auto& [Property, Value] :
         {std::pair<const FStructProperty*, const void*>{&Binding, &Mapping}, {&Key, &Alone}})
    {
        const FString Text = PropertyText::Export(*Property, Value);
        // As a save writes it, and the next process reads it.
        const FString Ini = "[/Script/Engine.InputSettings]\n+ActionMappings=" + Text + "\nAfter=1\n";
        const FConfigFile File = FConfigFile::Parse(Ini, "Input.ini");
        const FConfigSection* Section = File.FindSection("/Script/Engine.InputSettings");
        Fuzz::Check(Section != nullptr && Section->FindArray("ActionMappings").size() == 1,
                    "the binding is one line");
        Fuzz::Check(Section->FindValue("After") != nullptr, "the next line is still its own");
        Fuzz::Check(Section->FindArray("ActionMappings")[0]->GetValue() == Text, "the line holds the text");
        Fuzz::FValue Back(*Property);
        Fuzz::Check(PropertyText::Read(*Property, Back.Get(), Text).IsOk(), "the key reads back");
        Fuzz::Check(Property->Identical(Value, Back.Get()), "the key reads back exactly");
    }
    return 0;
}
