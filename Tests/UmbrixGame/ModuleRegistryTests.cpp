/*
 * Checks what the game module registers with the engine's reflection system, by looking things up
 * at run time and comparing them with tables of expected values. The tests go from the module and
 * its package to classes, enums, the InputData struct, interned names and property flags. Each
 * test stands alone and only reads the registry. Most lookups are asserted non-null before use,
 * and the tables must be changed together with the declarations they describe.
 */
#include "Engine/Object/ModuleManager.h"
#include "Engine/Object/Package.h"
#include "UmbrixGame/AI/NavArea_Jump.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/Settings/UmbrixGameAudioSettings.h"
#include "UmbrixGame/UmbrixGame.h"

#include <gtest/gtest.h>

TEST(Module, IsRegisteredAsAStaticGameModule)
{
    EXPECT_TRUE(FModuleManager::Get().IsModuleRegistered("UmbrixGame"));
    IModuleInterface* Module = FModuleManager::Get().LoadModule("UmbrixGame");
    // A null module would be dereferenced on the next line, so the test has to end here.
    ASSERT_NE(Module, nullptr);
    EXPECT_TRUE(Module->IsGameModule());
    EXPECT_EQ(FApp::GetGameName(), "UmbrixGame");
    UPackage* Package = FindPackage("/Script/UmbrixGame");
    ASSERT_NE(Package, nullptr);
    EXPECT_TRUE(Package->HasAnyPackageFlags(PKG_CompiledIn));
}

TEST(Module, TwelveClassesWithTheirBasesAndConfig)
{
    struct FRow
    {
        const char* Name;
        const char* Parent;
        const char* Config;
        bool bConfigClass;
    };
    // Config name and config flag are separate facts: UmbrixBaseCharacter has the name "Game"
    // without being a config class, while BTTask_MoveToForceSuccess has the same name and is one.
    const FRow Rows[] = {
        {"BaseUmbrixGameMode", "/Script/Engine.GameMode", "Game", true},
        {"ExtendedAIController", "/Script/Engine.AIController", "Engine", false},
        {"LiftBase", "/Script/Engine.Actor", "Engine", false},
        {"UmbrixBaseCharacter", "/Script/Engine.Character", "Game", false},
        {"BTTask_MoveToForceSuccess", "/Script/Engine.BTTask_MoveTo", "Game", true},
        {"ExtendedBPFunctionLibrary", "/Script/Engine.BlueprintFunctionLibrary", "Engine", false},
        {"ExtendedPathFollowingComponent", "/Script/Engine.PathFollowingComponent", "Engine", true},
        {"NavArea_Jump", "/Script/Engine.NavArea", "Engine", true},
        {"RotatedSpringArmComponent", "/Script/Engine.SpringArmComponent", "Engine", false},
        {"UmbrixCharacterMovement", "/Script/Engine.CharacterMovementComponent", "Engine", false},
        {"UmbrixGameAudioSettings", "/Script/Engine.Object", "Engine", false},
        {"UmbrixGameUserSettings", "/Script/Engine.GameUserSettings", "GameUserSettings", true},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(Row.Name);
        UClass* Class = Registry::FindClass(FString("/Script/UmbrixGame.") + Row.Name);
        ASSERT_NE(Class, nullptr);
        // The short name must lead to the same class object as the full path, as other tests here
        // look classes up by short name only.
        EXPECT_EQ(Registry::FindClass(Row.Name), Class);
        ASSERT_NE(Class->GetSuperClass(), nullptr);
        EXPECT_EQ(Class->GetSuperClass()->GetPathName(), Row.Parent);
        EXPECT_EQ(Class->GetConfigName().ToString(), Row.Config);
        EXPECT_EQ(Class->IsConfigClass(), Row.bConfigClass);
        // UObject as the "within" class means that the class places no limit on the type of its
        // outer object.
        EXPECT_EQ(Class->GetClassWithin(), UObject::StaticClass());
        EXPECT_NE(Class->GetDefaultObject(), nullptr);
    }
}

TEST(Module, EnumsWithTheirEntriesAndGeneratedLastEntry)
{
    const UEnum* Sound = Registry::FindEnum("EMySoundClass");
    ASSERT_NE(Sound, nullptr);
    // The loop below reads eight entries by index, so a different count has to end the test first.
    ASSERT_EQ(Sound->NumEnums(), 8) << "the declared MAX (6) and the generated EMySoundClass_MAX (7)";
    const char* SoundNames[] = {"Master", "Music", "SFX", "SFXForced",
                                "Voice",  "UI",    "MAX", "EMySoundClass_MAX"};
    for (int32 I = 0; I < 8; ++I)
    {
        EXPECT_EQ(Sound->GetNameByIndex(I).ToString(), FString("EMySoundClass::") + SoundNames[I]);
        // Values run without gaps from 0, so index and value agree up to the generated entry,
        // which is one above the declared MAX: 6 + 1 = 7.
        EXPECT_EQ(Sound->GetValueByIndex(I), I);
    }
    EXPECT_EQ(Sound->GetOwnerClass(), UUmbrixGameAudioSettings::StaticClass());

    const UEnum* Area = Registry::FindEnum("/Script/UmbrixGame.ENavAreaFlag");
    ASSERT_NE(Area, nullptr);
    // Here the count includes only one closing entry, the generated one at index 3, since this
    // enum declares no MAX of its own.
    ASSERT_EQ(Area->NumEnums(), 4);
    EXPECT_EQ(Area->GetNameByIndex(1).ToString(), "ENavAreaFlag::Jump");
    EXPECT_EQ(Area->GetNameByIndex(3).ToString(), "ENavAreaFlag::ENavAreaFlag_MAX");
    EXPECT_EQ(Area->GetValueByIndex(3), 3);
    EXPECT_EQ(Area->GetOwnerClass(), UNavArea_Jump::StaticClass());
}

TEST(Module, InputDataRecordBelongsToTheLibraryWithPackedModifierBits)
{
    UClass* Library = UExtendedBPFunctionLibrary::StaticClass();
    const UScriptStruct* InputData = Registry::FindStruct("InputData");
    ASSERT_NE(InputData, nullptr);
    EXPECT_EQ(InputData->GetPathName(), "/Script/UmbrixGame.InputData");
    EXPECT_EQ(InputData->GetOwnerClass(), Library);
    ASSERT_EQ(Library->GetChildStructs().size(), 1u);

    const char* Fields[] = {"ActionName", "Key", "bShift", "bCtrl", "bAlt", "bCmd", "Scale", "IsAxis"};
    const auto& Props = InputData->GetOwnProperties();
    // The loops and fixed indices below rely on exactly these eight fields in this order: the
    // modifiers start at 2 and IsAxis is 7.
    ASSERT_EQ(Props.size(), std::size(Fields));
    for (size_t I = 0; I < Props.size(); ++I)
    {
        EXPECT_EQ(Props[I]->GetName(), Fields[I]);
        EXPECT_TRUE(Props[I]->HasAllPropertyFlags(CPF_Edit | CPF_BlueprintVisible));
    }
    // The four modifiers are bits 0 to 3 of one word.
    int32 WordOffset = INDEX_NONE;
    for (int32 Bit = 0; Bit < 4; ++Bit)
    {
        // Bit 0 is property 2, bShift with mask 1; then come bCtrl with 2, bAlt with 4 and bCmd
        // with 8.
        const auto* Flag = CastField<FBoolProperty>(Props[static_cast<size_t>(2 + Bit)].get());
        ASSERT_NE(Flag, nullptr);
        EXPECT_EQ(Flag->GetFieldMask(), 1 << Bit);
        // The first flag sets the offset, and the others must share it; a flag moved to another
        // word would fail the next check.
        WordOffset = WordOffset == INDEX_NONE ? Flag->GetOffset() : WordOffset;
        EXPECT_EQ(Flag->GetOffset(), WordOffset);
    }
    // Unlike the modifiers, IsAxis is a whole bool and not a bit in a shared word.
    EXPECT_TRUE(CastField<FBoolProperty>(Props[7].get())->IsNativeBool());

    const FInputData Zero;
    EXPECT_TRUE(Zero.ActionName.empty());
    EXPECT_FALSE(Zero.Key.IsValid());
    // A default record has scale 0, unlike records built from events, which have 1.
    EXPECT_EQ(Zero.Scale, 0.f);
}

TEST(Module, ScriptEventNamesAreInterned)
{
    // Find looks a name up without adding it, so a match shows that the module had already
    // registered the name.
    EXPECT_EQ(FName::Find("AddBasedCharacter"), UmbrixGame::NAME_AddBasedCharacter);
    EXPECT_EQ(FName::Find("GameResume"), UmbrixGame::NAME_GameResume);
}

TEST(Module, PropertiesFallInTheExposureRows)
{
    // Flags that follow from the type alone (plain old data, zero constructor) carry no design
    // meaning and are masked out.
    constexpr EPropertyFlags TypeFlags = CPF_IsPlainOldData | CPF_ZeroConstructor | CPF_NoDestructor;
    // Editable and open to scripts for both reading and writing; the Component set below adds the
    // flags that make a property read-only and mark it as an instanced object.
    constexpr EPropertyFlags EditRW = CPF_Edit | CPF_BlueprintVisible;
    constexpr EPropertyFlags Component = CPF_Edit | CPF_EditConst | CPF_BlueprintVisible |
                                         CPF_BlueprintReadOnly | CPF_ExportObject | CPF_InstancedReference;
    struct FRow
    {
        const char* Class;
        const char* Property;
        EPropertyFlags Flags;
    };
    const FRow Rows[] = {
        {"UmbrixBaseCharacter", "IsDead", EditRW},
        {"UmbrixBaseCharacter", "MaxBonusSpeed", EditRW},
        {"UmbrixBaseCharacter", "EyeOffset", CPF_BlueprintVisible},
        {"UmbrixBaseCharacter", "CameraLean", Component},
        {"UmbrixBaseCharacter", "PhysicsHandle", Component},
        {"RotatedSpringArmComponent", "TargetRotation", EditRW},
        {"UmbrixGameUserSettings", "FieldOfView", CPF_Config | CPF_BlueprintVisible},
        {"UmbrixGameUserSettings", "SoundClassVolumes", CPF_Config},
        {"LiftBase", "BasedCharacters", CPF_None},
        {"ExtendedPathFollowingComponent", "CharacterMoveComp",
         CPF_Transient | CPF_Protected | CPF_ExportObject | CPF_InstancedReference},
    };
    for (const FRow& Row : Rows)
    {
        SCOPED_TRACE(std::string(Row.Class) + "." + Row.Property);
        const UClass* Class = Registry::FindClass(Row.Class);
        ASSERT_NE(Class, nullptr);
        const FProperty* Property = Class->FindPropertyByName(Row.Property);
        ASSERT_NE(Property, nullptr);
        // Flags are compared as text so that a failure names them. The match is exact: an extra
        // flag fails as well as a missing one.
        EXPECT_EQ(ObjectFlagNames::PropertyFlags(Property->GetPropertyFlags() & ~TypeFlags),
                  ObjectFlagNames::PropertyFlags(Row.Flags));
    }
    // Every field of InputData is editable and read and written by scripts.
    Registry::FindStruct("InputData")
        ->ForEachProperty(
            [&](const FProperty& Field)
            {
                SCOPED_TRACE(Field.GetName());
                // Stricter than the InputData test above, which only asks that both flags are
                // present: here no other flag may be set, apart from the masked ones.
                EXPECT_EQ(Field.GetPropertyFlags() & ~TypeFlags, EditRW);
            });
}
