// The text form of config values: any text read into any reflected property either is refused
// with a message or gives a value whose written text reads back to the same value, on one line,
// with no control bytes.

#include "Engine/Config/PropertyText.h"
#include "FuzzSupport.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const auto& Properties = Fuzz::AllProperties();
    if (Size < 2 || Properties.empty())
    {
        return 0;
    }
    const size_t Pick = (size_t{Data[0]} << 8 | Data[1]) % Properties.size();
    const FProperty& Property = *Properties[Pick];
    const std::string_view Text(reinterpret_cast<const char*>(Data + 2), Size - 2);
    if (!PropertyText::IsSupported(Property))
    {
        return 0;
    }
    Fuzz::FValue Value(Property);
    const bool bCan = PropertyText::CanImport(Property, Text);
    const TResult<void> Read = PropertyText::Read(Property, Value.Get(), Text);
    Fuzz::Check(bCan == Read.IsOk(), "CanImport agrees with Read");
    if (!Read)
    {
        Fuzz::Check(!Read.GetError().Message.empty(), "a refused value says why");
        return 0;
    }
    const FString Written = PropertyText::Export(Property, Value.Get());
    for (const char C : Written)
    {
        Fuzz::Check(static_cast<unsigned char>(C) >= 0x20 && C != 0x7F, "written text holds no control byte");
    }
    Fuzz::FValue Back(Property);
    Fuzz::Check(PropertyText::Read(Property, Back.Get(), Written).IsOk(), "written text reads back");
    Fuzz::Check(Property.Identical(Value.Get(), Back.Get()), "written text reads back to the same value");
    Fuzz::Check(PropertyText::Export(Property, Back.Get()) == Written, "writing is stable");
    return 0;
}
