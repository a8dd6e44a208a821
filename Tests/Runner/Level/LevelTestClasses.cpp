/*
 * Registers the reflection data that lets level values reach the test classes by property name.
 * The flags given to a property decide whether a level may set it, and the property tests rely on
 * the mix chosen here. Names and their order also show up in the error messages those tests
 * compare word for word, so a change here usually means a change there.
 */
#include "LevelTestClasses.h"

// The refusal of an unknown entry lists Red = 0, Green = 1, Blue = 2 and a closing
// ELevelTestColor_MAX = 3, so a new entry changes that text.
UMBRIX_IMPLEMENT_NAMESPACED_ENUM(ELevelTestColor::Type, "ELevelTestColor", "/Script/UmbrixTests",
                                 {"Red", "Green", "Blue"})

IMPLEMENT_USTRUCT(FLevelTestRecord, "/Script/UmbrixTests")

void FLevelTestRecord::RegisterReflection(TStructBuilder<FLevelTestRecord>& B)
{
    // Errors list the fields in this order.
    UMBRIX_PROPERTY(B, Label, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Offset, CPF_Edit | CPF_BlueprintVisible);
    // Bit-fields have no address in C++, so they need their own macro.
    UMBRIX_BITFIELD(B, bOn, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_BITFIELD(B, bLit, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, Counts, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_UCLASS(ULevelTestProps, "/Script/UmbrixTests", nullptr, CLASS_None)

void ULevelTestProps::RegisterReflection(TClassBuilder<ULevelTestProps>& B)
{
    constexpr EPropertyFlags RW = CPF_Edit | CPF_BlueprintVisible;
    UMBRIX_PROPERTY(B, bFlag, RW);
    UMBRIX_PROPERTY(B, Small, RW);
    UMBRIX_PROPERTY(B, Color, RW);
    UMBRIX_PROPERTY(B, Count, RW);
    UMBRIX_PROPERTY(B, Speed, RW);
    UMBRIX_PROPERTY(B, Tag, RW);
    UMBRIX_PROPERTY(B, Label, RW);
    UMBRIX_PROPERTY(B, Caption, RW);
    UMBRIX_PROPERTY(B, Where, RW);
    UMBRIX_PROPERTY(B, Facing, RW);
    UMBRIX_PROPERTY(B, Key, RW);
    UMBRIX_PROPERTY(B, Record, RW);
    UMBRIX_PROPERTY(B, Other, RW);
    UMBRIX_PROPERTY(B, WeakOther, RW);
    UMBRIX_PROPERTY(B, Numbers, RW);
    UMBRIX_PROPERTY(B, Points, RW);
    UMBRIX_PROPERTY(B, Keys, RW);
    UMBRIX_PROPERTY(B, Levels, RW);
    // From here on the flags differ on purpose: two read-only forms, one with no flag, and one
    // with CPF_Edit alone, which is still writable.
    UMBRIX_PROPERTY(B, ReadOnlyCount, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, EditConstCount, CPF_Edit | CPF_EditConst);
    UMBRIX_PROPERTY(B, Hidden, CPF_None);
    UMBRIX_PROPERTY(B, EditOnly, CPF_Edit);
    B.Enum(StaticEnum<ELevelTestColor::Type>());
    B.Struct(FLevelTestRecord::StaticStruct());
}

IMPLEMENT_UCLASS(ALevelTestCrate, "/Script/UmbrixTests", nullptr, CLASS_None)

void ALevelTestCrate::RegisterReflection(TClassBuilder<ALevelTestCrate>& B)
{
    UMBRIX_PROPERTY(B, Mass, CPF_Edit | CPF_BlueprintVisible);
}

IMPLEMENT_UCLASS(ALevelTestAbstractActor, "/Script/UmbrixTests", nullptr, CLASS_Abstract)

void ALevelTestAbstractActor::RegisterReflection(TClassBuilder<ALevelTestAbstractActor>&) {}

// Found by name in level files, as the engine's and the module's classes are.
UMBRIX_DEFER_CLASS_REGISTRATION(ULevelTestProps);
UMBRIX_DEFER_CLASS_REGISTRATION(ALevelTestCrate);
UMBRIX_DEFER_CLASS_REGISTRATION(ALevelTestAbstractActor);
