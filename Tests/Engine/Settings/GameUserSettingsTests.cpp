// The engine's user settings: which class the engine creates, apply, save, load, versions.

#include "Engine/Settings/GameUserSettings.h"

#include "Engine/Config/ConfigTestSupport.h"
#include "Engine/Settings/ConsoleManager.h"
#include "Engine/Settings/EngineSettings.h"
#include "Engine/Settings/GameViewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class GameUserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { EngineSettings::ResetGameUserSettings(); }
    void TearDown() override
    {
        EngineSettings::ResetGameUserSettings();
        DestroyGameViewport();
        CollectGarbage();
    }
    FTempConfigFolder Folder;
};
} // namespace

TEST_F(GameUserSettingsTest, OneObjectPerProcessOfTheConfiguredClass)
{
    UGameUserSettings* Settings = GetGameUserSettings();
    ASSERT_NE(Settings, nullptr);
    EXPECT_EQ(Settings->GetClass(), UGameUserSettings::StaticClass())
        << "no engine config: the engine's own class";
    EXPECT_EQ(GetGameUserSettings(), Settings);
    EngineSettings::ResetGameUserSettings();
    EXPECT_NE(GetGameUserSettings(), nullptr);
}

TEST_F(GameUserSettingsTest, AnUnknownConfiguredClassFallsBackToTheEngineClassAndSaysSo)
{
    for (const char* Named : {"/Script/Nowhere.Nothing", "/Script/Engine.SoundClass"})
    {
        SCOPED_TRACE(Named);
        Folder.WriteUser("Engine",
                         std::string("[/Script/Engine.Engine]\nGameUserSettingsClassName=") + Named + "\n");
        FConfigResult Report;
        EXPECT_EQ(EngineSettings::FindGameUserSettingsClass(Report), UGameUserSettings::StaticClass());
        ASSERT_EQ(Report.GetMessages().size(), 1u);
        EXPECT_EQ(Report.GetMessages()[0].Line, 2);
    }
}

TEST_F(GameUserSettingsTest, TheEngineFilesProblemsAreToldAsTheOtherFilesAre)
{
    Folder.WriteUser("Engine", "[/Script/Engine.Engine]\nnot a setting\n[Broken\n");
    FConfigResult Report;
    EXPECT_EQ(EngineSettings::FindGameUserSettingsClass(Report), UGameUserSettings::StaticClass());
    ASSERT_EQ(Report.GetMessages().size(), 2u);
    EXPECT_EQ(Report.GetMessages()[0].Line, 2);
    EXPECT_EQ(Report.GetMessages()[1].Line, 3);
    EXPECT_TRUE(Report.GetMessages()[0].File.ends_with("Engine.ini"));
}

TEST_F(GameUserSettingsTest, ApplyShowsTheModeSetsTheVariablesAndSaves)
{
    FGameViewport& Viewport = CreateGameViewport(800, 600, EWindowMode::Windowed);
    UGameUserSettings* Settings = GetGameUserSettings();
    Settings->SetScreenResolution(1920, 1080);
    Settings->SetFullscreenMode(EWindowMode::WindowedFullscreen);
    Settings->SetVSyncEnabled(true);
    Settings->ScalabilityQuality.ShadowQuality = 1;
    EXPECT_TRUE(Settings->IsScreenResolutionDirty());
    Settings->ApplySettings();
    EXPECT_FALSE(Settings->IsScreenResolutionDirty());
    EXPECT_EQ(Viewport.GetWindowMode(), EWindowMode::WindowedFullscreen);
    EXPECT_EQ(FConsoleManager::Get().Find("r.VSync")->GetInt(), 1);
    EXPECT_EQ(FConsoleManager::Get().Find("sg.ShadowQuality")->GetInt(), 1);
    const std::string Text = Folder.ReadUser("GameUserSettings");
    for (const char* Line : {"[/Script/Engine.GameUserSettings]", "ResolutionSizeX=1920", "FullscreenMode=1",
                             "bUseVSync=True", "Version=1", "[ScalabilityGroups]", "sg.ShadowQuality=1"})
    {
        EXPECT_TRUE(HasLine(Text, Line)) << Line << "\n" << Text;
    }

    EngineSettings::ResetGameUserSettings();
    FConfigCache::Get().Forget();
    UGameUserSettings* Loaded = GetGameUserSettings();
    EXPECT_EQ(Loaded->ResolutionSizeX, 1920);
    EXPECT_EQ(Loaded->GetFullscreenMode(), EWindowMode::WindowedFullscreen);
    EXPECT_EQ(Loaded->ScalabilityQuality.ShadowQuality, 1);
}

TEST_F(GameUserSettingsTest, CommandLineOverridesWinOnlyWhenAskedFor)
{
    FGameViewport& Viewport = CreateGameViewport(800, 600, EWindowMode::Windowed);
    UGameUserSettings::SetCommandLineOverrides({640, 480, EWindowMode::Windowed});
    UGameUserSettings* Settings = GetGameUserSettings();
    Settings->SetScreenResolution(1024, 768);
    Settings->ApplyAllSettings(true);
    EXPECT_EQ(Viewport.GetSizeX(), 640);
    Settings->ApplyAllSettings(false);
    EXPECT_EQ(Viewport.GetSizeX(), 1024);
    UGameUserSettings::SetCommandLineOverrides({});
}

TEST_F(GameUserSettingsTest, StoredSettingsOfAnotherVersionStartOver)
{
    const auto Stored = [](int32 Version)
    {
        return "[/Script/Engine.GameUserSettings]\nResolutionSizeX=3000\nVersion=" + std::to_string(Version) +
               "\n";
    };
    struct FCase
    {
        const char* Name;
        std::string Text;
        int32 ExpectedX;
    };
    const FCase Cases[] = {
        {"older version", Stored(UGameUserSettings::CurrentVersion - 1),
         UGameUserSettings::DefaultResolutionX},
        {"current version", Stored(UGameUserSettings::CurrentVersion), 3000},
        {"no version (written by hand)", "[/Script/Engine.GameUserSettings]\nResolutionSizeX=3000\n", 3000},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        Folder.WriteUser("GameUserSettings", Case.Text);
        EngineSettings::ResetGameUserSettings();
        UGameUserSettings* Settings = GetGameUserSettings();
        EXPECT_EQ(Settings->ResolutionSizeX, Case.ExpectedX);
        EXPECT_EQ(Settings->Version, UGameUserSettings::CurrentVersion);
    }
}

TEST_F(GameUserSettingsTest, ResolutionIsDirtyOnlyWithAViewportThatShowsAnotherSize)
{
    UGameUserSettings* Settings = GetGameUserSettings();
    Settings->SetScreenResolution(1280, 720);
    EXPECT_FALSE(Settings->IsScreenResolutionDirty()) << "no game viewport";
    CreateGameViewport(1280, 720, EWindowMode::Windowed);
    EXPECT_FALSE(Settings->IsScreenResolutionDirty());
    Settings->SetScreenResolution(1280, 721);
    EXPECT_TRUE(Settings->IsScreenResolutionDirty());
}

TEST_F(GameUserSettingsTest, MovingTheWindowSavesItsPosition)
{
    FGameViewport& Viewport = CreateGameViewport(1280, 720, EWindowMode::Windowed);
    Viewport.MoveWindow(40, 60);
    const std::string Text = Folder.ReadUser("GameUserSettings");
    EXPECT_TRUE(HasLine(Text, "WindowPosX=40")) << Text;
    EXPECT_TRUE(HasLine(Text, "WindowPosY=60")) << Text;
}

TEST_F(GameUserSettingsTest, TheWindowShowsEachModeAppliedAndAResizeComesBackWithoutAnEcho)
{
    struct FShown
    {
        int32 SizeX;
        int32 SizeY;
        EWindowMode::Type Mode;
    };
    std::vector<FShown> Shown;
    FGameViewport::SetVideoModeListener(
        [](void* Context, int32 SizeX, int32 SizeY, EWindowMode::Type Mode) {
            static_cast<std::vector<FShown>*>(Context)->push_back({SizeX, SizeY, Mode});
        },
        &Shown);
    FGameViewport& Viewport = CreateGameViewport(1280, 720, EWindowMode::Windowed);
    UGameUserSettings* Settings = GetGameUserSettings();
    Settings->SetScreenResolution(640, 480);
    Settings->SetFullscreenMode(EWindowMode::Fullscreen);
    Settings->ApplySettings();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].SizeX, 640);
    EXPECT_EQ(Shown[0].SizeY, 480);
    EXPECT_EQ(Shown[0].Mode, EWindowMode::Fullscreen);

    // The person's resize: the viewport takes it, the window is not told again; the same size twice
    // is one event.
    Viewport.ApplyVideoMode(800, 600, EWindowMode::Windowed);
    Viewport.ClearHistory();
    Viewport.ResizeWindow(500, 400);
    Viewport.ResizeWindow(500, 400);
    FGameViewport::SetVideoModeListener(nullptr, nullptr);
    EXPECT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Viewport.GetSizeX(), 500);
    EXPECT_EQ(Viewport.GetSizeY(), 400);
    ASSERT_EQ(Viewport.GetHistory().size(), 1u);
    EXPECT_EQ(Viewport.GetHistory()[0].Kind, FGameViewport::EEventKind::VideoModeApplied);
    EXPECT_EQ(Viewport.GetHistory()[0].WindowMode, EWindowMode::Windowed);
}
