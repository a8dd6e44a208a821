#pragma once

// FVideoPipe: a video file made by the ffmpeg command from frames piped to it as raw RGBA
// (`umbrix play --video FILE.mp4`): `ffmpeg -hide_banner -loglevel error -y -f rawvideo
// -pix_fmt rgba -s WxH -r FPS -i - -c:v libx264 -pix_fmt yuv420p -crf 20 FILE`, every frame
// W*H*4 bytes, rows from the top. ffmpeg is a program the machine may lack (Debian's `ffmpeg`
// package): Open says so before the play.

#include "Engine/Core/OS/File.h"
#include "Engine/Core/Result.h"
#include "Engine/Render/RenderScene.h"

#include <memory>
#include <vector>

class FVideoPipe
{
public:
    // The arguments ffmpeg is given (without the program's name).
    static std::vector<FString> Arguments(const FString& Path, int32 Width, int32 Height,
                                          double FramesPerSecond);

    // Starts ffmpeg: NotFound when it is not on PATH (naming the package), Io when it cannot start.
    static TResult<std::unique_ptr<FVideoPipe>> Open(const FString& Path, int32 Width, int32 Height,
                                                     double FramesPerSecond);
    ~FVideoPipe();
    FVideoPipe(const FVideoPipe&) = delete;
    FVideoPipe& operator=(const FVideoPipe&) = delete;

    // One frame of the pipe's size; an Io error when ffmpeg stopped taking them.
    TResult<void> Write(const FImage& Frame);
    // Ends the input and waits for ffmpeg; an Io error with its exit status when it failed.
    TResult<void> Close();

private:
    FVideoPipe() = default;

    FString Path;
    int32 Width = 0;
    int32 Height = 0;
    OS::FFile Input;
    int32 Process = -1;
};
