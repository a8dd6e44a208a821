#pragma once

// FPlayFrames: pictures of the player's view during a play (`umbrix play --frames DIR`,
// `--contact-sheet FILE.png`), drawn offscreen (Render/Renderer.h: SDL2's offscreen driver and
// OpenGL 3.3 core, Mesa's llvmpipe where there is no GPU).
//
// After every Every-th frame (the first included) the world is read as the player sees it
// (Render/WorldScene.h: the player controller's view of the frame, the one the trace writes),
// drawn at the options' size whatever the game viewport's resolution, and written to
// DIR/frame-NNNNNN.png, numbered from 0 in the order drawn. When a level load begins behind a
// loading screen, one picture shows the movie player's screen (its widgets: the throbber) and the
// next shows the new level after its first frame. DIR/frames.csv lists the pictures: file, the
// play's frame number (as the trace counts it), game time, level, and what it shows ("view",
// "loading screen").
//
// The contact sheet is a grid of some twenty pictures spread evenly over the play (and the
// loading screens), each under its game time and level: the first thing to look at.
//
// With a video file, every frame (and each loading screen) also goes to the ffmpeg command.
//
// Only reads the world: a play's trace and timeline are the same with and without pictures, and
// the same play gives the same pictures on the same machine and driver.

#include "Engine/Render/PictureFile.h"
#include "Engine/Render/WorldScene.h"
#include "Runner/Play/PlayObserver.h"

#include <cstdio>
#include <memory>

class FOffscreenRenderer;
class IRenderer;
class FVideoPipe;

struct FPlayFramesOptions
{
    // Empty: no frames written (a contact sheet alone).
    FString FramesDir;
    // A picture after every this many frames (at least 1).
    uint32 Every = 1;
    int32 Width = 640;
    int32 Height = 360;
    // Empty: no contact sheet.
    FString ContactSheetPath;
    // Empty: no video. Else every frame goes to ffmpeg (Runner/Play/VideoPipe.h) at the options'
    // size and FramesPerSecond (the play's 1 / dt).
    FString VideoPath;
    double FramesPerSecond = 60.0;
    // The frames the play will have (to spread the contact sheet's cells over it).
    uint64 TotalFrames = 0;
    uint8 Layers = RL_None;
    // Draw on the GL context current on this thread (a window's: `--window --video`) with a
    // renderer of its own, instead of an offscreen context made for the pictures.
    bool bOnCurrentContext = false;
};

class FPlayFrames final : public IPlayObserver
{
public:
    // Checks the folder (made when missing, its parent must exist) and makes the renderer: an
    // error names the folder, or says why no GL 3.3 context could be made.
    static TResult<std::unique_ptr<FPlayFrames>> Create(FPlayFramesOptions Options);
    ~FPlayFrames() override;
    FPlayFrames(const FPlayFrames&) = delete;
    FPlayFrames& operator=(const FPlayFrames&) = delete;

    void OnLevelStarted(const FPlayedLevel& Level, const FLevelDescription& Description) override;
    TResult<void> OnFrame(const FPlayedLevel& Level, uint64 Frame, double GameSeconds) override;
    TResult<void> OnLoadingScreen(const SWidget& Screen, uint64 Frame, double GameSeconds) override;

    // Writes the contact sheet (when asked for) and closes the list; after a play that ended well.
    TResult<void> Finish();

    uint64 GetPicturesDrawn() const { return Pictures; }

private:
    explicit FPlayFrames(FPlayFramesOptions InOptions);
    // Writes Image as the next frame (bWrite) and keeps it for the sheet (bForSheet).
    TResult<void> Emit(uint64 Frame, double GameSeconds, const char* Kind, bool bWrite, bool bForSheet);

    FPlayFramesOptions Options;
    // The offscreen context and its renderer, or a renderer on the current context.
    std::unique_ptr<FOffscreenRenderer> Offscreen;
    std::unique_ptr<IRenderer> OnContext;
    IRenderer* Renderer = nullptr;
    // Draws Scene into Image.
    TResult<void> Draw();
    FRenderScene Scene;
    FImage Image;
    FSceneColors Colors;
    FString LevelName;
    std::FILE* Index = nullptr;
    uint64 Pictures = 0;
    uint64 SheetEvery = 1;
    // The next frame is drawn whatever Every says: the first view of a level after its load.
    bool bDrawNext = false;
    std::vector<FContactSheetCell> Sheet;
    std::unique_ptr<FVideoPipe> Video;
};
