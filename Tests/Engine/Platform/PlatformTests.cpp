// The platform layer: the headless backend (no window; the events pushed into it, in order) and
// the SDL2 backend on its offscreen driver (a hidden window with an OpenGL 3.3 core context).

#include "Engine/Platform/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

// Drives the headless backend through the calls a real one would get: a window request, event
// polling and display modes. Events come back first in, first out, and each successful poll
// removes one.
TEST(HeadlessPlatform, OpensNoWindowAndGivesBackThePushedEventsInOrder)
{
    FHeadlessPlatform Platform;
    EXPECT_EQ(Platform.GetName(), "headless");
    FString Error;
    EXPECT_EQ(Platform.CreateWindow(FWindowOptions(), Error), nullptr);
    EXPECT_NE(Error.find("no display"), FString::npos) << Error;

    FPlatformEvent Event;
    // An empty queue answers false at once, before anything has been pushed and again after the
    // last event is taken.
    EXPECT_FALSE(Platform.PollEvent(Event));
    FPlatformEvent Key;
    Key.Kind = EPlatformEventKind::KeyDown;
    Key.Modifiers = PM_LeftShift;
    std::strcpy(Key.KeyName.data(), "W");
    FPlatformEvent Close;
    Close.Kind = EPlatformEventKind::WindowClosed;
    Platform.PushEvent(Key);
    Platform.PushEvent(Close);
    ASSERT_TRUE(Platform.PollEvent(Event));
    EXPECT_EQ(Event.Kind, EPlatformEventKind::KeyDown);
    EXPECT_STREQ(Event.KeyName.data(), "W");
    EXPECT_EQ(Event.Modifiers, PM_LeftShift);
    ASSERT_TRUE(Platform.PollEvent(Event));
    EXPECT_EQ(Event.Kind, EPlatformEventKind::WindowClosed);
    EXPECT_FALSE(Platform.PollEvent(Event));

    std::vector<FPlatformDisplayMode> Modes;
    // Having no modes is a success with an empty list, not an error.
    EXPECT_TRUE(Platform.GetDisplayModes(Modes, Error));
    EXPECT_TRUE(Modes.empty());
    Platform.SetDisplayModes({{1920, 1080, 60}, {1280, 720, 60}});
    EXPECT_TRUE(Platform.GetDisplayModes(Modes, Error));
    ASSERT_EQ(Modes.size(), 2u);
    // The modes keep the order in which they were set.
    EXPECT_EQ(Modes[1].Width, 1280);
}

TEST(Clock, IsMonotonic)
{
    const double First = IPlatform::Seconds();
    // The two reads go through different classes, so this also needs both to count from the same
    // start. Equal values are allowed, as the reads may fall within one tick.
    EXPECT_LE(First, FClock::Seconds());
}

TEST(SdlPlatform, AnOffscreenWindowHasAnOpenGl33CoreContext)
{
    FSdlPlatformOptions Options;
    Options.VideoDriver = "offscreen";
    TResult<std::unique_ptr<IPlatform>> Platform = CreateSdlPlatform(Options);
    // Only Unsupported skips the test; any other error fails at the assertion below.
    if (!Platform && Platform.GetError().Kind == EErrorKind::Unsupported)
    {
        GTEST_SKIP() << Platform.GetError().Message; // a server build
    }
    ASSERT_TRUE(Platform) << Platform.GetError().Message;
    EXPECT_EQ(Platform.GetValue()->GetName(), "SDL2 (offscreen)");

    FWindowOptions Window;
    Window.Width = 64;
    Window.Height = 48;
    Window.bVisible = false;
    FString Error;
    std::unique_ptr<IPlatformWindow> Made = Platform.GetValue()->CreateWindow(Window, Error);
    // The driver may start where no OpenGL context can be made, so a missing window skips the test
    // and shows the reason.
    if (Made == nullptr)
    {
        GTEST_SKIP() << "no OpenGL 3.3 context can be made here: " << Error;
    }
    EXPECT_EQ(Made->GetSizeX(), 64);
    EXPECT_EQ(Made->GetSizeY(), 48);
    EXPECT_TRUE(Made->MakeCurrent());
    const FGLContextInfo& Info = Made->GetContextInfo();
    EXPECT_FALSE(Info.Renderer.empty());
    int Major = 0;
    int Minor = 0;
    // Reads the leading "major.minor" of the version string and ignores what follows. Both numbers
    // are needed below, hence the assertion.
    ASSERT_EQ(std::sscanf(Info.Version.c_str(), "%d.%d", &Major, &Minor), 2) << Info.Version;
    // Puts the version into one number: 3.3 gives 33 and 4.6 gives 46, so newer contexts pass too.
    EXPECT_GE(Major * 10 + Minor, 33) << Info.Version;
    EXPECT_NE(Info.Version.find("Core Profile"), FString::npos) << Info.Version;

    // A window of no size is refused, with the reason.
    Window.Width = 0;
    // The height is still 48, so the zero width alone must cause the refusal.
    EXPECT_EQ(Platform.GetValue()->CreateWindow(Window, Error), nullptr);
    EXPECT_NE(Error.find("at least 1x1"), FString::npos) << Error;

    FPlatformEvent Event;
    // Empties the queue. Which events arrive is left open; if there are none, nothing is checked.
    while (Platform.GetValue()->PollEvent(Event))
    {
        EXPECT_GT(Event.Seconds, 0.0) << "stamped by the engine's clock";
    }
}
