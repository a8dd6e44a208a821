#include "ConfigTestObject.h"

UMBRIX_IMPLEMENT_NAMESPACED_ENUM(ETestColour::Type, "ETestColour", "/Script/ConfigTests",
                                 {"Red", "Green", "Blue"})

IMPLEMENT_USTRUCT(FConfigTestRecord, "/Script/ConfigTests")

void FConfigTestRecord::RegisterReflection(TStructBuilder<FConfigTestRecord>& B)
{
    UMBRIX_PROPERTY(B, Name, CPF_Edit);
    UMBRIX_PROPERTY(B, Key, CPF_Edit);
    UMBRIX_BITFIELD(B, bFirst, CPF_Edit);
    UMBRIX_BITFIELD(B, bSecond, CPF_Edit);
    UMBRIX_PROPERTY(B, Scale, CPF_Edit);
    UMBRIX_PROPERTY(B, Label, CPF_Edit);
    UMBRIX_PROPERTY(B, Numbers, CPF_Edit);
}

IMPLEMENT_UCLASS(UConfigTestObject, "/Script/ConfigTests", "ConfigTest", CLASS_Config)
UMBRIX_DEFER_CLASS_REGISTRATION(UConfigTestObject);

void UConfigTestObject::RegisterReflection(TClassBuilder<UConfigTestObject>& B)
{
    UMBRIX_PROPERTY(B, bEnabled, CPF_Config);
    UMBRIX_PROPERTY(B, Count, CPF_Config);
    UMBRIX_PROPERTY(B, Level, CPF_Config);
    UMBRIX_PROPERTY(B, Colour, CPF_Config);
    UMBRIX_PROPERTY(B, Ratio, CPF_Config);
    UMBRIX_PROPERTY(B, Tag, CPF_Config);
    UMBRIX_PROPERTY(B, Title, CPF_Config);
    UMBRIX_PROPERTY(B, Caption, CPF_Config);
    UMBRIX_PROPERTY(B, Record, CPF_Config);
    UMBRIX_PROPERTY(B, Binding, CPF_Config);
    UMBRIX_PROPERTY(B, Weights, CPF_Config);
    UMBRIX_PROPERTY(B, Records, CPF_Config);
    UMBRIX_PROPERTY(B, Names, CPF_Config);
    UMBRIX_PROPERTY(B, Transient, CPF_None);
}
