// Screen resolutions and the video settings functions.

#include "SettingsTestFixture.h"

#include "Engine/Settings/ConsoleManager.h"

namespace
{
// The arrays start with leftovers of different lengths (2, 1 and 3), so a call that appends, or
// that forgets to empty one of them, gives a wrong size.
struct FModes
{
    TArray<int32> Widths{9, 9};
    TArray<int32> Heights{9};
    TArray<int32> Rates{9, 9, 9};
};

// One full set of arguments for the video functions, in their parameter order. The tests fill it
// by position, so the order of the members matters: in {1600, 900, 2, true, 0, 1, 2, 50, 1, 0, 2}
// the 50 is the resolution quality and the last 2 the view distance. Swapping two int members
// would still compile and change what the tests mean.
struct FVideo
{
    int32 Width = 0, Height = 0, WindowMode = 0;
    bool bVSync = false;
    int32 AntiAliasing = 0, Effects = 0, PostProcess = 0, Resolution = 0, Shadow = 0, Texture = 0,
          ViewDistance = 0;

    static FVideo Get()
    {
        FVideo V;
        UExtendedBPFunctionLibrary::GetVideoSettings(V.Width, V.Height, V.WindowMode, V.bVSync,
                                                     V.AntiAliasing, V.Effects, V.PostProcess, V.Resolution,
                                                     V.Shadow, V.Texture, V.ViewDistance);
        return V;
    }
    void Set() const
    {
        UExtendedBPFunctionLibrary::SetVideoSettings(Width, Height, WindowMode, bVSync, AntiAliasing, Effects,
                                                     PostProcess, Resolution, Shadow, Texture, ViewDistance);
    }
    // Compares all members, so a read-back check covers a newly added member without further work.
    friend bool operator==(const FVideo&, const FVideo&) = default;
};

using EKind = FGameViewport::EEventKind;
} // namespace

TEST_F(SettingsTest, ScreenResolutionsAreListedOncePerKeyInTheLayersOrder)
{
    struct FCase
    {
        const char* Name;
        FScreenResolutionArray Modes;
        bool bIncludeRates;
        FScreenResolutionArray Expected;
    };
    // Two modes are the same when width and height match, and also the rate if rates are included.
    // The first occurrence keeps its place and its rate. The 1 by 11 and 11 by 1 pair guards
    // against a key made of joined digits, where both would read 111 and one would be lost.
    const FCase Cases[] = {
        {"one size at two rates, rates ignored",
         {{1920, 1080, 60}, {1920, 1080, 144}},
         false,
         {{1920, 1080, 60}}},
        {"the first listed rate wins", {{1920, 1080, 144}, {1920, 1080, 60}}, false, {{1920, 1080, 144}}},
        {"rates kept apart",
         {{1920, 1080, 60}, {1920, 1080, 144}},
         true,
         {{1920, 1080, 60}, {1920, 1080, 144}}},
        {"not sorted",
         {{800, 600, 60}, {640, 480, 60}, {800, 600, 60}},
         true,
         {{800, 600, 60}, {640, 480, 60}}},
        {"numbers that would run together as text",
         {{1, 11, 60}, {11, 1, 60}},
         false,
         {{1, 11, 60}, {11, 1, 60}}},
        {"an empty list", {}, true, {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        DisplayModes::SetAvailableModes(Case.Modes);
        FModes Out;
        // True is expected for the empty list as well: the result tells whether the listing
        // worked, not whether it found a mode.
        ASSERT_TRUE(UExtendedBPFunctionLibrary::GetScreenResolutions(Out.Widths, Out.Heights, Out.Rates,
                                                                     Case.bIncludeRates));
        // The sizes are asserted, not just expected, because the loop below indexes all three
        // arrays up to this count.
        ASSERT_EQ(Out.Widths.size(), Case.Expected.size()) << "old contents are dropped";
        ASSERT_EQ(Out.Heights.size(), Case.Expected.size());
        ASSERT_EQ(Out.Rates.size(), Case.Expected.size());
        for (size_t I = 0; I < Case.Expected.size(); ++I)
        {
            EXPECT_EQ(Out.Widths[I], static_cast<int32>(Case.Expected[I].Width));
            EXPECT_EQ(Out.Heights[I], static_cast<int32>(Case.Expected[I].Height));
            EXPECT_EQ(Out.Rates[I], static_cast<int32>(Case.Expected[I].RefreshRate));
        }
    }
}

// A failed listing still empties the outputs. FModes starts with entries in each array, so empty
// ones here mean that they were cleared before the function returned false.
TEST_F(SettingsTest, ScreenResolutionsReportAFailedListing)
{
    DisplayModes::SetListingFails();
    FModes Out;
    EXPECT_FALSE(UExtendedBPFunctionLibrary::GetScreenResolutions(Out.Widths, Out.Heights, Out.Rates, true));
    EXPECT_TRUE(Out.Widths.empty());
    EXPECT_TRUE(Out.Heights.empty());
    EXPECT_TRUE(Out.Rates.empty());
}

TEST_F(SettingsTest, VideoSettingsReadBackWithTheWindowModeNormalised)
{
    CreateGameViewport(1280, 720, EWindowMode::Windowed);
    struct FCase
    {
        int32 Given;
        int32 Stored;
    };
    // 0 at the size in use, so the full-screen case applies once.
    for (const FCase Case : {FCase{0, 0}, FCase{1, 1}, FCase{2, 2}, FCase{3, 3}, FCase{4, 2}, FCase{7, 2},
                             FCase{-1, 2}, FCase{2147483647, 2}})
    {
        SCOPED_TRACE(Case.Given);
        FVideo Wanted{1280, 720, Case.Given, true, 0, 1, 2, 75, 3, 2, 1};
        Wanted.Set();
        // Only the window mode may differ from what was set; size, vsync and the quality levels
        // must come back unchanged.
        FVideo Expected = Wanted;
        Expected.WindowMode = Case.Stored;
        EXPECT_EQ(FVideo::Get(), Expected);
        EXPECT_EQ(Settings()->FullscreenMode, Case.Stored);
        // The confirmed mode must hold the normalised value too, or a later return to it would
        // bring back the number that was out of range.
        EXPECT_EQ(Settings()->LastConfirmedFullscreenMode, Case.Stored);
    }
}

TEST_F(SettingsTest, FullScreenAtANewResolutionAppliesTwiceWithTheCursorReleasedBetween)
{
    FGameViewport& Viewport = CreateGameViewport(1280, 720, EWindowMode::Windowed);
    // The viewport is at 1280 by 720, so this asks for full screen and a new size together, the
    // case that needs two applies.
    FVideo{1920, 1080, 0, false, 3, 3, 3, 100, 3, 3, 3}.Set();
    const auto& History = Viewport.GetHistory();
    // Asserted because the entries are read by index below. The order is windowed at 1920, cursor
    // released, then full screen at 1920.
    ASSERT_EQ(History.size(), 3u);
    EXPECT_EQ(History[0].Kind, EKind::VideoModeApplied);
    EXPECT_EQ(History[0].WindowMode, EWindowMode::Windowed) << "first windowed, at the new size";
    EXPECT_EQ(History[0].SizeX, 1920);
    EXPECT_EQ(History[1].Kind, EKind::CursorReleased);
    EXPECT_EQ(History[2].Kind, EKind::VideoModeApplied);
    EXPECT_EQ(History[2].WindowMode, EWindowMode::Fullscreen);
    EXPECT_EQ(History[2].SizeX, 1920);
    // Confirmed before the final apply, so the saved file already holds the confirmed mode.
    const UUmbrixGameUserSettings* S = Settings();
    EXPECT_EQ(S->LastConfirmedFullscreenMode, EWindowMode::Fullscreen);
    EXPECT_EQ(S->LastUserConfirmedResolutionSizeX, 1920);
    EXPECT_EQ(S->LastUserConfirmedResolutionSizeY, 1080);
    const std::string Text = Folder.ReadUser("GameUserSettings");
    EXPECT_TRUE(HasLine(Text, "LastConfirmedFullscreenMode=0")) << Text;
    EXPECT_TRUE(HasLine(Text, "FullscreenMode=0")) << Text;

    // Without this the three earlier events would be counted together with those of the second
    // call.
    Viewport.ClearHistory();
    FVideo{1920, 1080, 0, false, 3, 3, 3, 100, 3, 3, 3}.Set();
    ASSERT_EQ(Viewport.GetHistory().size(), 1u) << "already at that size: one apply";
    EXPECT_EQ(Viewport.GetHistory()[0].WindowMode, EWindowMode::Fullscreen);
}

TEST_F(SettingsTest, SetVideoSettingsAppliesTheLevelsAndSavesThem)
{
    CreateGameViewport(1280, 720, EWindowMode::Windowed);
    USoundClass* Ui = AddSoundClass("/Game/Audio", "UI", 0.2f);
    // Stores 0.8 while the sound class still has 0.2. SetVideoSettings is the one apply in this
    // test, so it has to carry the volume across.
    Settings()->SetSoundClassVolume(EMySoundClass::UI, 0.8f);
    FVideo{1600, 900, 2, true, 0, 1, 2, 50, 1, 0, 2}.Set();
    EXPECT_EQ(GetGameViewport()->GetSizeX(), 1600);
    // The levels reach the engine through its sg console variables. Resolution quality is a
    // percentage, here 50, while the others are small level numbers.
    EXPECT_EQ(FConsoleManager::Get().Find("sg.ResolutionQuality")->GetInt(), 50);
    EXPECT_EQ(FConsoleManager::Get().Find("sg.AntiAliasingQuality")->GetInt(), 0);
    EXPECT_EQ(Ui->Properties.Volume, 0.8f) << "the apply pushes the volumes";
    const std::string Text = Folder.ReadUser("GameUserSettings");
    // The quality levels are saved in a section of their own, in the same file as the resolution
    // and vsync. The numbers follow the positions in FVideo: effects 1, post process 2, shadow 1,
    // texture 0.
    for (const char* Line :
         {"[ScalabilityGroups]", "sg.ResolutionQuality=50", "sg.ViewDistanceQuality=2",
          "sg.AntiAliasingQuality=0", "sg.ShadowQuality=1", "sg.PostProcessQuality=2", "sg.TextureQuality=0",
          "sg.EffectsQuality=1", "ResolutionSizeX=1600", "bUseVSync=True"})
    {
        EXPECT_TRUE(HasLine(Text, Line)) << Line << "\n" << Text;
    }
}

TEST_F(SettingsTest, EachSettingsChangeWritesTheFileOnce)
{
    CreateGameViewport(1280, 720, EWindowMode::Windowed);
    FConfigCache& Cache = FConfigCache::Get();
    struct FCase
    {
        const char* What;
        std::function<void()> Change;
    };
    // The cases share one settings object and run in this order. The first leaves the size at 1600
    // by 900, so the second really changes it and takes the path with two applies, which must
    // still end in a single write.
    const FCase Cases[] = {
        {"SetVideoSettings, one apply", [] { FVideo{1600, 900, 2, true, 0, 1, 2, 50, 1, 0, 2}.Set(); }},
        {"SetVideoSettings, full screen at a new size (two applies)",
         [] { FVideo{1920, 1080, 0, false, 3, 3, 3, 100, 3, 3, 3}.Set(); }},
        {"ApplySettings", [this] { Settings()->ApplySettings(); }},
        {"ApplyAllSettings", [this] { Settings()->ApplyAllSettings(false); }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        int32 Observed = 0;
        // A success adds 1 and a failure 100, so the total tells them apart: two good writes give
        // 2, one failed write 100, and one of each 101.
        Cache.SetSaveObserver([&](const FString&, const FConfigResult& Result)
                              { Observed += Result.Succeeded() ? 1 : 100; });
        // Taken just before the change, so writes made by earlier cases do not count.
        const int32 Before = Cache.GetWriteCount();
        Case.Change();
        EXPECT_EQ(Cache.GetWriteCount() - Before, 1);
        EXPECT_EQ(Observed, 1) << "the observer hears of the one write, and that it succeeded";
    }
    // The observer holds a reference to Observed, which ends with each pass of the loop. It is
    // replaced before the next change and has to be removed here, before anything else can save.
    Cache.SetSaveObserver({});
    const std::string Text = Folder.ReadUser("GameUserSettings");
    // These are the second case's values. The two applies after it change no setting, so they must
    // write the same numbers again.
    EXPECT_TRUE(HasLine(Text, "sg.ResolutionQuality=100")) << Text;
    EXPECT_TRUE(HasLine(Text, "ResolutionSizeX=1920")) << Text;
}
