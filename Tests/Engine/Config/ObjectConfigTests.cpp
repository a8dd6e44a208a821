// Loading and saving an object's config properties through real files.

#include "Engine/Config/ObjectConfig.h"

#include "ConfigTestObject.h"
#include "Engine/Config/ConfigTestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* Section = "[/Script/ConfigTests.ConfigTestObject]";

class ObjectConfigTest : public ::testing::Test
{
protected:
    UConfigTestObject* NewTestObject() { return NewObject<UConfigTestObject>(); }
    FTempConfigFolder Folder;
};
} // namespace

TEST_F(ObjectConfigTest, SavesEveryConfigPropertyUnderTheClassPath)
{
    UConfigTestObject* Object = NewTestObject();
    ASSERT_TRUE(ObjectConfig::SaveConfig(*Object).IsClean());
    EXPECT_EQ(Folder.ReadUser("ConfigTest"),
              std::string(Section) +
                  "\n"
                  "bEnabled=False\n"
                  "Count=7\n"
                  "Level=2\n"
                  "Colour=Green\n"
                  "Ratio=0.5\n"
                  "Tag=Default\n"
                  "Title=Untitled\n"
                  "Caption=Hello\n"
                  "Record=(Name=\"None\",Key=None,bFirst=False,bSecond=False,Scale=0.0,Label=\"\","
                  "Numbers=())\n"
                  "Binding=SpaceBar\n"
                  "Weights[0]=1.0\n"
                  "Weights[1]=1.0\n"
                  "Weights[2]=1.0\n"
                  "!Records=ClearArray\n"
                  "!Names=ClearArray\n");
}

TEST_F(ObjectConfigTest, EveryKindOfValueRoundTrips)
{
    UConfigTestObject* Saved = NewTestObject();
    Saved->bEnabled = true;
    Saved->Count = -2147483647 - 1;
    Saved->Level = 255;
    Saved->Colour = ETestColour::Blue;
    Saved->Ratio = 0.1f; // not exactly representable: the text must still read back bit for bit
    Saved->Tag = "Tag With Spaces";
    Saved->Title = "  \"quoted\", (parens)\nand a new line  ";
    Saved->Caption = FText::FromString("Caption");
    Saved->Record.Name = "Jump";
    Saved->Record.Key = "Gamepad_RightTrigger";
    Saved->Record.bSecond = 1;
    Saved->Record.Scale = -1.f;
    Saved->Record.Label = "a,b=c)";
    Saved->Record.Numbers = {3, -4};
    Saved->Binding = "LeftMouseButton";
    Saved->Weights[1] = 1e-7f;
    FConfigTestRecord Second;
    Second.Name = "Fire";
    Second.bFirst = 1;
    Saved->Records = {Saved->Record, Second};
    Saved->Names = {"one", "", "three"};
    Saved->Transient = 99;
    ASSERT_TRUE(ObjectConfig::SaveConfig(*Saved).IsClean());
    FConfigCache::Get().Forget(); // read from disk, as the next process would

    UConfigTestObject* Loaded = NewTestObject();
    const FConfigResult Result = ObjectConfig::LoadConfig(*Loaded);
    EXPECT_TRUE(Result.IsClean()) << Result.ToString() << Folder.ReadUser("ConfigTest");
    for (const auto& P : UConfigTestObject::StaticClass()->GetOwnProperties())
    {
        SCOPED_TRACE(P->GetName());
        for (int32 I = 0; I < P->GetArrayDim(); ++I)
        {
            const bool bSame =
                P->Identical(P->ContainerPtrToValuePtr(Saved, I), P->ContainerPtrToValuePtr(Loaded, I));
            EXPECT_EQ(bSame, P->GetName() != "Transient") << "only config properties are kept";
        }
    }
}

TEST_F(ObjectConfigTest, AHandWrittenFileLoadsBack)
{
    Folder.WriteUser("ConfigTest", std::string(Section) + "\n"
                                                          "bEnabled=true\n"
                                                          "Count = +12\n"
                                                          "Colour=ETestColour::Red\n"
                                                          "Ratio=2\n"
                                                          "Title=\"padded \"\n"
                                                          "Record=( Name=Crouch , Key=C, bFirst=yes )\n"
                                                          "Weights[2]=0.25\n"
                                                          "Records=(Name=A)\n"
                                                          "+Records=(Name=B)\n");
    UConfigTestObject* Object = NewTestObject();
    const FConfigResult Result = ObjectConfig::LoadConfig(*Object);
    EXPECT_TRUE(Result.IsClean()) << Result.ToString();
    EXPECT_TRUE(Object->bEnabled);
    EXPECT_EQ(Object->Count, 12);
    EXPECT_EQ(Object->Colour, ETestColour::Red);
    EXPECT_EQ(Object->Ratio, 2.f);
    EXPECT_EQ(Object->Title, "padded ");
    EXPECT_EQ(Object->Record.Name, FName("Crouch"));
    EXPECT_EQ(Object->Record.Key, FKey("C"));
    EXPECT_EQ(Object->Record.bFirst, 1u);
    EXPECT_EQ(Object->Weights[0], 1.f) << "keys the file does not have keep their values";
    EXPECT_EQ(Object->Weights[2], 0.25f);
    ASSERT_EQ(Object->Records.size(), 2u);
    EXPECT_EQ(Object->Records[1].Name, FName("B"));
    EXPECT_EQ(Object->Tag, FName("Default"));
}

TEST_F(ObjectConfigTest, UserFileWinsOverDefaultsAndArraysAreReplacedWhole)
{
    Folder.WriteDefault("ConfigTest", std::string(Section) + "\nCount=1\nRatio=4.0\n+Names=a\n+Names=b\n");
    UConfigTestObject* FromDefaults = NewTestObject();
    ObjectConfig::LoadConfig(*FromDefaults);
    EXPECT_EQ(FromDefaults->Count, 1);
    EXPECT_EQ(FromDefaults->Names, (TArray<FString>{"a", "b"}));

    Folder.WriteUser("ConfigTest", std::string(Section) + "\nCount=2\n+Names=c\n");
    UConfigTestObject* Layered = NewTestObject();
    ObjectConfig::LoadConfig(*Layered);
    EXPECT_EQ(Layered->Count, 2);
    EXPECT_EQ(Layered->Ratio, 4.f);
    EXPECT_EQ(Layered->Names, (TArray<FString>{"c"}));

    // An emptied list stays empty: the defaults' elements do not come back.
    Layered->Names.clear();
    ASSERT_TRUE(ObjectConfig::SaveConfig(*Layered).Succeeded());
    FConfigCache::Get().Forget();
    UConfigTestObject* Reloaded = NewTestObject();
    ObjectConfig::LoadConfig(*Reloaded);
    EXPECT_TRUE(Reloaded->Names.empty());
}

TEST_F(ObjectConfigTest, SaveKeepsWhatItDoesNotOwn)
{
    Folder.WriteUser("ConfigTest", "; the user's notes\n"
                                   "[Other]\n"
                                   "Foreign=1\n"
                                   "\n" +
                                       std::string(Section) +
                                       "\n"
                                       "Unknown=keep me\n"
                                       "Count=3\n"
                                       "Weights[9]=2.0\n"
                                       "\n"
                                       "[Later]\n"
                                       "X=y\n");
    UConfigTestObject* Object = NewTestObject();
    ObjectConfig::LoadConfig(*Object);
    Object->Count = 4;
    ASSERT_TRUE(ObjectConfig::SaveConfig(*Object).Succeeded());
    const std::string Text = Folder.ReadUser("ConfigTest");
    for (const char* Line : {"; the user's notes", "[Other]", "Foreign=1", "Unknown=keep me",
                             "Weights[9]=2.0", "[Later]", "X=y", "Count=4"})
    {
        EXPECT_TRUE(HasLine(Text, Line)) << Line << "\n" << Text;
    }
    EXPECT_FALSE(HasLine(Text, "Count=3"));
    EXPECT_LT(Text.find("Unknown=keep me"), Text.find("Count=4")) << "an owned key is rewritten in its place";
}

TEST_F(ObjectConfigTest, BadValuesAreReportedSkippedAndNeverLost)
{
    Folder.WriteUser("ConfigTest", std::string(Section) + "\n"
                                                          "Count=twelve\n"
                                                          "Level=256\n"
                                                          "Colour=Purple\n"
                                                          "Ratio=nan\n"
                                                          "bEnabled=maybe\n"
                                                          "+Records=(Name=Good1)\n"
                                                          "+Records=(Name=Unterminated\n"
                                                          "+Records=(NoSuchField=1)\n"
                                                          "+Records=(Name=Good2)\n"
                                                          "garbage line\n");
    UConfigTestObject* Object = NewTestObject();
    const FConfigResult Result = ObjectConfig::LoadConfig(*Object);
    ASSERT_TRUE(Result.Succeeded());
    // One message per bad line, each naming the user's file and its line.
    std::vector<int32> Lines;
    for (const FConfigMessage& M : Result.GetMessages())
    {
        EXPECT_EQ(M.File, Folder.UserFile("ConfigTest"));
        Lines.push_back(M.Line);
    }
    std::sort(Lines.begin(), Lines.end());
    EXPECT_EQ(Lines, (std::vector<int32>{2, 3, 4, 5, 6, 8, 9, 11})) << Result.ToString();
    EXPECT_EQ(Object->Count, 7) << "an unreadable value leaves the property as it was";
    EXPECT_EQ(Object->Level, 2);
    EXPECT_EQ(Object->Colour, ETestColour::Green);
    EXPECT_EQ(Object->Ratio, 0.5f);
    ASSERT_EQ(Object->Records.size(), 2u) << "the readable elements load";
    EXPECT_EQ(Object->Records[1].Name, FName("Good2"));

    ASSERT_TRUE(ObjectConfig::SaveConfig(*Object).Succeeded());
    const std::string Text = Folder.ReadUser("ConfigTest");
    EXPECT_TRUE(HasLine(Text, "garbage line")) << Text;
    EXPECT_TRUE(HasLine(Text, "; unreadable, kept for reference: Count=twelve")) << Text;
    EXPECT_TRUE(HasLine(Text, "; unreadable, kept for reference: +Records=(Name=Unterminated")) << Text;
    EXPECT_TRUE(HasLine(Text, "Count=7"));
    FConfigCache::Get().Forget();
    EXPECT_EQ(ObjectConfig::LoadConfig(*NewTestObject()).GetMessages().size(), 1u)
        << "after a save only the line without '=' is left to report";
}

TEST_F(ObjectConfigTest, ASaveThatCannotWriteLeavesTheOldFileByteForByte)
{
    const std::string Old = std::string(Section) + "\r\nCount=3\r\n; odd line endings and all\r\n";
    Folder.WriteUser("ConfigTest", Old);
    // A folder where the config folder's lock file would be: the save cannot start, even as root.
    std::filesystem::create_directory(Folder.ConfigDir() + "/.lock");
    UConfigTestObject* Object = NewTestObject();
    Object->Count = 11;
    const FConfigResult Result = ObjectConfig::SaveConfig(*Object);
    EXPECT_FALSE(Result.Succeeded());
    EXPECT_EQ(Folder.ReadUser("ConfigTest"), Old);
    EXPECT_EQ(ObjectConfig::LoadConfig(*NewTestObject()).Succeeded(), true);
}

TEST_F(ObjectConfigTest, AnUnreadableFileIsNeverWrittenOver)
{
    const std::string Binary("[S]\0binary", 10);
    Folder.WriteUser("ConfigTest", Binary);
    UConfigTestObject* Object = NewTestObject();
    const FConfigResult Load = ObjectConfig::LoadConfig(*Object);
    EXPECT_FALSE(Load.GetMessages().empty());
    EXPECT_EQ(Object->Count, 7);
    const FConfigResult Save = ObjectConfig::SaveConfig(*Object);
    EXPECT_FALSE(Save.Succeeded());
    EXPECT_NE(Save.ToString().find("could not be read"), std::string::npos) << Save.ToString();
    EXPECT_EQ(Folder.ReadUser("ConfigTest"), Binary);
}

TEST_F(ObjectConfigTest, ChangingTheConfigFolderReadsTheNewFolder)
{
    Folder.WriteUser("ConfigTest", std::string(Section) + "\nCount=21\n");
    UConfigTestObject* Object = NewTestObject();
    ObjectConfig::LoadConfig(*Object);
    EXPECT_EQ(Object->Count, 21);
    FTempConfigFolder Other;
    UConfigTestObject* Fresh = NewTestObject();
    ObjectConfig::LoadConfig(*Fresh);
    EXPECT_EQ(Fresh->Count, 7);
}
