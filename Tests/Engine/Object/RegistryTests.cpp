/*
 * Checks the reflection registry from outside, using the types that TestClasses.cpp registers. The
 * tests look types up by name, then read classes, records and enums back and compare them with
 * what the RegisterReflection functions declared. Registered types are shared by the whole
 * process, so the tests only read them or make fresh instances. The one test that registers
 * something new does so inside a death test.
 */
#include "Engine/Object/Package.h"
#include "TestClasses.h"

#include <gtest/gtest.h>

TEST(Registry, FindsTypesByShortNameOrPathIgnoringCase)
{
    UClass* Thing = UTestThing::StaticClass();
    // Lookup names drop the C++ prefix of classes and records (UTestThing is "TestThing"), while
    // enums keep their E, as in "ETestMode".
    EXPECT_EQ(Registry::FindClass("TestThing"), Thing);
    EXPECT_EQ(Registry::FindClass("testthing"), Thing);
    EXPECT_EQ(Registry::FindClass("/Script/UmbrixTests.TestThing"), Thing);
    EXPECT_EQ(Registry::FindStruct("TestRecord"), FTestRecord::StaticStruct());
    EXPECT_EQ(Registry::FindEnum("ETestMode"), StaticEnum<ETestMode::Type>());
    // Engine types are found the same way as the test module's own.
    EXPECT_EQ(Registry::FindClass("Object"), UObject::StaticClass());
    EXPECT_EQ(Registry::FindStruct("Vector"), TBaseStructure<FVector>::Get());
}

TEST(Registry, UnknownNamesGiveNull)
{
    EXPECT_EQ(Registry::FindClass("NoSuchClass"), nullptr);
    // The short name exists, but a path must match in its package too; there is no falling back to
    // the part after the dot.
    EXPECT_EQ(Registry::FindClass("/Script/Nowhere.TestThing"), nullptr);
    EXPECT_EQ(Registry::FindClass(""), nullptr);
    // Each kind has its own lookup, so a name registered as a class stays unknown to FindStruct.
    EXPECT_EQ(Registry::FindStruct("TestThing"), nullptr) << "a class is not a record";
    EXPECT_EQ(Registry::FindEnum("NoSuchEnum"), nullptr);
    EXPECT_EQ(UTestThing::StaticClass()->FindFunctionByName("NoSuchFunction"), nullptr);
    EXPECT_EQ(UTestThing::StaticClass()->FindPropertyByName("NoSuchProperty"), nullptr);
    EXPECT_EQ(FindPackage("/Script/Nowhere"), nullptr);
}

TEST(Registry, ConstructingAClassTwiceReturnsTheSameClassAndAddsNothing)
{
    UClass* First = UTestThing::StaticClass();
    // The counts are copied out before the second StaticClass call. First is the same object
    // afterwards, so comparing it with itself would not show members added twice.
    const size_t Properties = First->GetOwnProperties().size();
    const size_t Functions = First->GetOwnFunctions().size();
    EXPECT_EQ(UTestThing::StaticClass(), First);
    EXPECT_EQ(First->GetOwnProperties().size(), Properties);
    EXPECT_EQ(First->GetOwnFunctions().size(), Functions);
}

TEST(Registry, ClassAttributes)
{
    UClass* Thing = UTestThing::StaticClass();
    EXPECT_EQ(Thing->GetSuperClass(), UObject::StaticClass());
    EXPECT_EQ(Thing->GetPackage(), FindPackage("/Script/UmbrixTests"));
    EXPECT_TRUE(Thing->GetPackage()->HasAnyPackageFlags(PKG_CompiledIn));
    EXPECT_EQ(Thing->GetConfigName(), FName("Game"));
    // UTestThing is registered with both "Game" and CLASS_Config; UTestPart below has neither.
    EXPECT_TRUE(Thing->IsConfigClass());
    EXPECT_EQ(Thing->GetClassWithin(), UObject::StaticClass());
    EXPECT_TRUE(Thing->HasAnyClassFlags(CLASS_Native));
    EXPECT_EQ(Thing->GetNativeName(), "UTestThing");
    // Parts take the parent's config file name and do not become config classes by inheritance
    // of the name alone.
    EXPECT_EQ(UTestPart::StaticClass()->GetConfigName(), FName("Engine"));
    EXPECT_FALSE(UTestPart::StaticClass()->IsConfigClass());
    UObject* Default = Thing->GetDefaultObject();
    // Asserted rather than expected, because the next lines dereference the pointer.
    ASSERT_NE(Default, nullptr);
    EXPECT_TRUE(Default->HasAnyFlags(RF_ClassDefaultObject));
    EXPECT_EQ(Default->GetName(), "Default__TestThing");
    // A second request must give the same default object, not build another.
    EXPECT_EQ(Thing->GetDefaultObject(), Default);
}

TEST(Registry, PropertiesOfEveryKindInDeclarationOrder)
{
    struct FExpect
    {
        const char* Name;
        const char* Type;
    };
    // One row per UMBRIX_PROPERTY line in UTestThing::RegisterReflection, in that order. A
    // property added there needs a row here at the same place. The member Pokes is not registered
    // and so has no row.
    const FExpect Expected[] = {
        {"bFlag", "bool"},
        {"Count", "int32"},
        {"Small", "uint8"},
        {"Mode", "enum:ETestMode"},
        {"Weight", "float"},
        {"Tag", "name"},
        {"Label", "string"},
        {"Caption", "text"},
        {"Where", "struct:Vector"},
        {"Facing", "struct:Rotator"},
        {"Record", "struct:TestRecord"},
        {"Part", "object:TestPart"},
        {"WeakPart", "weak:TestPart"},
        {"Parts", "array<object:TestPart>"},
        {"Levels", "float[3]"},
    };
    const auto& Props = UTestThing::StaticClass()->GetOwnProperties();
    // Stops the test on a mismatch, since the loop below indexes Expected with the property's
    // index.
    ASSERT_EQ(Props.size(), std::size(Expected));
    auto* Thing = NewObject<UTestThing>();
    for (size_t I = 0; I < Props.size(); ++I)
    {
        SCOPED_TRACE(Expected[I].Name);
        EXPECT_EQ(Props[I]->GetName(), Expected[I].Name);
        EXPECT_EQ(Props[I]->GetTypeName(), Expected[I].Type);
    }
    // Offsets address the members themselves.
    const FProperty* Weight = UTestThing::StaticClass()->FindPropertyByName("Weight");
    EXPECT_EQ(Weight->ContainerPtrToValuePtr(Thing), &Thing->Weight);
    EXPECT_TRUE(Weight->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible | CPF_Config));
    const FProperty* Levels = UTestThing::StaticClass()->FindPropertyByName("Levels");
    // The second argument is an element index, not a byte offset: 2 addresses the third float, 8
    // bytes after the first.
    EXPECT_EQ(Levels->ContainerPtrToValuePtr(Thing, 2), &Thing->Levels[2]);
    EXPECT_EQ(Levels->GetArrayDim(), 3);
}

TEST(Registry, OneBitFieldsShareOneWord)
{
    const UScriptStruct* Record = FTestRecord::StaticStruct();
    const auto* First = CastField<FBoolProperty>(Record->FindPropertyByName("bFirst"));
    const auto* Second = CastField<FBoolProperty>(Record->FindPropertyByName("bSecond"));
    ASSERT_TRUE(First && Second);
    // Both bits live in one uint32, so the offset alone cannot tell them apart; the mask does.
    EXPECT_EQ(First->GetOffset(), Second->GetOffset());
    EXPECT_NE(First->GetFieldMask(), Second->GetFieldMask());

    FTestRecord R;
    // Writing through the property must change only its own bit and keep the neighbour in the same
    // word, which the next two checks read directly.
    Second->SetPropertyValue(Second->ContainerPtrToValuePtr(&R), true);
    EXPECT_EQ(R.bSecond, 1u);
    EXPECT_EQ(R.bFirst, 0u);
    EXPECT_TRUE(Second->GetPropertyValue(Second->ContainerPtrToValuePtr(&R)));

    // Records compare field by field.
    FTestRecord Copy = R;
    EXPECT_TRUE(Record->CompareScriptStruct(&R, &Copy));
    // Label, bSecond and Weight stay equal, so a single differing bit has to be enough to make the
    // records unequal.
    Copy.bFirst = 1;
    EXPECT_FALSE(Record->CompareScriptStruct(&R, &Copy));
}

TEST(Registry, NamespacedEnumsGetTheGeneratedLastEntry)
{
    const UEnum* Mode = StaticEnum<ETestMode::Type>();
    // Off, On and Auto are 0, 1 and 2; the generated _MAX entry follows as the fourth, with value
    // 3.
    ASSERT_EQ(Mode->NumEnums(), 4);
    EXPECT_EQ(Mode->GetNameByIndex(1), FName("ETestMode::On"));
    EXPECT_EQ(Mode->GetNameStringByIndex(2), "Auto");
    EXPECT_EQ(Mode->GetNameByIndex(3), FName("ETestMode::ETestMode_MAX"));
    EXPECT_EQ(Mode->GetValueByIndex(3), 3);
    // Indices just past either end give the string "None" instead of reading outside the entries.
    EXPECT_EQ(Mode->GetNameStringByIndex(4), "None");
    EXPECT_EQ(Mode->GetNameStringByIndex(-1), "None");
    // Names are matched without the "ETestMode::" prefix and without regard to case.
    EXPECT_EQ(Mode->GetValueByNameString("auto"), 2);
    EXPECT_EQ(Mode->GetValueByNameString("Sideways"), INDEX_NONE);
    // The owner comes from the B.Enum call in UTestThing::RegisterReflection.
    EXPECT_EQ(Mode->GetOwnerClass(), UTestThing::StaticClass());
}

TEST(RegistryDeathTest, DuplicateRegistrationIsAClearAssertion)
{
    // The statement runs in a child process, so the failed registration leaves this process's
    // registry alone. Calling StaticEnum first makes sure the name is taken, even when this test
    // runs by itself.
    EXPECT_DEATH(
        {
            StaticEnum<ETestMode::Type>();
            ObjectRegistration::CreatePlainEnum("ETestMode", "/Script/UmbrixTests", {{"A", 0}});
        },
        "registered twice");
}
