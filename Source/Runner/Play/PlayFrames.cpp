/*
 * Turns a running play into PNG files with a CSV list, a contact sheet and a video, each of them
 * optional. Create opens the outputs and picks a renderer; OnLevelStarted then stores the level's
 * name and colors, which the later pictures use. OnFrame and OnLoadingScreen fill the shared
 * Scene, Draw renders it into the shared Image, and Emit passes that image to the outputs that
 * want it. The sheet's cells are collected in memory and written only by Finish, which also closes
 * the video and the list and reports their late write errors.
 */
#include "Runner/Play/PlayFrames.h"

#include "Engine/Core/OS/FileStatus.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Render/Overlay.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WidgetPainter.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"
#include "Runner/Play/LevelColors.h"
#include "Runner/Play/VideoPipe.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace
{
// About this many cells on a contact sheet (plus the loading screens), in this many columns.
constexpr uint64 SheetCells = 20;
constexpr int32 SheetColumns = 5;
// A sheet's cells are at most this wide: the pictures are shrunk by a whole factor to fit.
constexpr int32 SheetCellWidth = 320;
// What the frames' list says a loading screen's picture shows.
constexpr const char* LoadingScreenKind = "loading screen";

TResult<void> PrepareFolder(const FString& Dir)
{
    namespace fs = std::filesystem;
    std::error_code Error;
    const fs::path Path(Dir);
    if (!fs::exists(Path, Error))
    {
        // Makes only the last folder of the path; a missing parent ends here as an error.
        if (!fs::create_directory(Path, Error))
        {
            return FError{EErrorKind::Io, Dir + ": cannot make the frames folder (" + Error.message() + ")"};
        }
    }
    else if (!fs::is_directory(Path, Error))
    {
        return FError{EErrorKind::Io, Dir + ": cannot write the frames there: it is not a folder"};
    }
    // The result is used as an errno value, with 0 meaning writable. Checking now reports a bad
    // folder before anything is drawn.
    if (const int Denied = OS::CheckWritable(Dir.c_str(), true); Denied != 0)
    {
        return FError{EErrorKind::Io,
                      Dir + ": cannot write the frames there (" + std::strerror(Denied) + ")"};
    }
    return TResult<void>::Ok();
}

FString FormatSeconds(double Seconds)
{
    char Text[32];
    std::snprintf(Text, sizeof(Text), "%.2f s", Seconds);
    return Text;
}
} // namespace

FPlayFrames::FPlayFrames(FPlayFramesOptions InOptions) : Options(std::move(InOptions)) {}

FPlayFrames::~FPlayFrames()
{
    // Still open only when Finish did not get as far as closing the list; Finish sets Index to
    // null, so it is not closed twice.
    if (Index != nullptr)
    {
        std::fclose(Index);
    }
}

// Any step that fails returns at once, and destroying Frames then releases what the earlier steps
// opened.
TResult<std::unique_ptr<FPlayFrames>> FPlayFrames::Create(FPlayFramesOptions Options)
{
    // OnFrame takes a remainder by Every, so 0 must not get through.
    Options.Every = std::max<uint32>(Options.Every, 1);
    std::unique_ptr<FPlayFrames> Frames(new FPlayFrames(std::move(Options)));
    // The parameter has been moved from by now; from here on the options are read from the
    // object's own copy.
    const FPlayFramesOptions& O = Frames->Options;
    if (!O.FramesDir.empty())
    {
        if (TResult<void> Prepared = PrepareFolder(O.FramesDir); !Prepared)
        {
            return Prepared.GetError();
        }
        const FString IndexPath = O.FramesDir + "/frames.csv";
        Frames->Index = std::fopen(IndexPath.c_str(), "w");
        if (Frames->Index == nullptr)
        {
            return FError{EErrorKind::Io,
                          IndexPath + ": cannot write the frames' list (" + std::strerror(errno) + ")"};
        }
        std::fputs("file,frame,time,level,shows\n", Frames->Index);
    }
    // Rounded up, so that the regular cells number at most SheetCells: 1000 frames give a step of
    // 50 and 990 frames also give 50. A total of 0 gives 0, which is raised to 1 because OnFrame
    // divides by it.
    Frames->SheetEvery = std::max<uint64>((O.TotalFrames + SheetCells - 1) / SheetCells, 1);
    if (!O.VideoPath.empty())
    {
        TResult<std::unique_ptr<FVideoPipe>> Video =
            FVideoPipe::Open(O.VideoPath, O.Width, O.Height, O.FramesPerSecond);
        if (!Video)
        {
            return Video.GetError();
        }
        Frames->Video = std::move(Video.GetValue());
    }
    if (O.bOnCurrentContext)
    {
        TResult<std::unique_ptr<IRenderer>> Renderer = CreateGLRenderer();
        if (!Renderer)
        {
            return Renderer.GetError();
        }
        Frames->OnContext = std::move(Renderer.GetValue());
        // Renderer only borrows: the object stays owned by OnContext here, or by Offscreen in the
        // other branch.
        Frames->Renderer = Frames->OnContext.get();
    }
    else
    {
        TResult<std::unique_ptr<FOffscreenRenderer>> Renderer = FOffscreenRenderer::Create();
        if (!Renderer)
        {
            return Renderer.GetError();
        }
        Frames->Offscreen = std::move(Renderer.GetValue());
        Frames->Renderer = &Frames->Offscreen->GetRenderer();
    }
    return Frames;
}

void FPlayFrames::OnLevelStarted(const FPlayedLevel& Level, const FLevelDescription& Description)
{
    LevelName = Level.Name;
    ReadLevelColors(Level, Description, Colors);
}

TResult<void> FPlayFrames::OnFrame(const FPlayedLevel& Level, uint64 Frame, double GameSeconds)
{
    // Frames count from 1, and the subtraction makes the first one due: with Every at 10, frames
    // 1, 11 and 21 are written. A Frame of 0 would wrap around, as the type is unsigned.
    const bool bForFrames = !Options.FramesDir.empty() && ((Frame - 1) % Options.Every == 0 || bDrawNext);
    const bool bForSheet = !Options.ContactSheetPath.empty() && ((Frame - 1) % SheetEvery == 0 || bDrawNext);
    const bool bForVideo = Video != nullptr;
    const UWorld* World = Level.World.Get();
    const APlayerController* Viewer = Level.PlayerController.Get();
    if ((!bForFrames && !bForSheet && !bForVideo) || World == nullptr || Viewer == nullptr)
    {
        return TResult<void>::Ok();
    }
    // Cleared only once a picture is really going to be drawn. If the world or the controller is
    // not there yet, the request waits for a later frame.
    bDrawNext = false;
    FWorldSceneOptions SceneOptions;
    SceneOptions.Width = Options.Width;
    SceneOptions.Height = Options.Height;
    SceneOptions.Layers = Options.Layers;
    ReadWorldScene(*World, *Viewer, Colors, SceneOptions, Scene);
    AddCrosshair(Scene);
    if (TResult<void> Drawn = Draw(); !Drawn)
    {
        return Drawn;
    }
    return Emit(Frame, GameSeconds, "view", bForFrames, bForSheet);
}

TResult<void> FPlayFrames::OnLoadingScreen(const SWidget& Screen, uint64 Frame, double GameSeconds)
{
    Scene.Reset();
    Scene.Width = Options.Width;
    Scene.Height = Options.Height;
    Scene.bDrawWorld = false;
    PaintWidget(Screen, WidgetScaleForHeight(Options.Height), GameSeconds, Scene);
    if (TResult<void> Drawn = Draw(); !Drawn)
    {
        return Drawn;
    }
    // Makes the next drawable frame go to the folder and the sheet even when it is off their
    // steps.
    bDrawNext = true;
    // The picture is listed under the level name that OnLevelStarted stored last.
    return Emit(Frame, GameSeconds, LoadingScreenKind, !Options.FramesDir.empty(),
                !Options.ContactSheetPath.empty());
}

TResult<void> FPlayFrames::Draw()
{
    FString Error;
    if (!Renderer->Draw(Scene, &Image, Error))
    {
        return FError{EErrorKind::Io, "the GL renderer: " + Error};
    }
    return TResult<void>::Ok();
}

TResult<void> FPlayFrames::Emit(uint64 Frame, double GameSeconds, const char* Kind, bool bWrite,
                                bool bForSheet)
{
    if (Video)
    {
        if (TResult<void> Written = Video->Write(Image); !Written)
        {
            return Written;
        }
    }
    if (bWrite)
    {
        char Name[32];
        // The longest 64-bit number has 20 digits, which makes 30 characters with the prefix and
        // the extension, so the name fits the buffer.
        std::snprintf(Name, sizeof(Name), "frame-%06llu.png", static_cast<unsigned long long>(Pictures));
        if (TResult<void> Written = WritePng(Options.FramesDir + "/" + Name, Image); !Written)
        {
            return Written;
        }
        std::fprintf(Index, "%s,%llu,%.4f,%s,%s\n", Name, static_cast<unsigned long long>(Frame), GameSeconds,
                     LevelName.c_str(), Kind);
        // Counted only after the file is written, so the numbers in the file names have no gaps.
        // Pictures that go only to the sheet or the video are not counted.
        ++Pictures;
    }
    if (bForSheet)
    {
        // Rounded up, so a cell never exceeds the limit: a width of 640 gives 2 and cells of 320,
        // while 1000 gives 4 and cells of 250. Narrow images keep a factor of 1.
        const int32 Factor = std::max((Image.Width + SheetCellWidth - 1) / SheetCellWidth, 1);
        FString Label = FormatSeconds(GameSeconds) + "  " + LevelName;
        // Compares pointers, not text, which works because OnLoadingScreen passes this very
        // constant.
        if (Kind == LoadingScreenKind)
        {
            Label += "  loading";
        }
        // A shrunk copy is kept, because the next Draw overwrites Image.
        Sheet.push_back({ShrinkImage(Image, Factor), std::move(Label)});
    }
    return TResult<void>::Ok();
}

TResult<void> FPlayFrames::Finish()
{
    if (Video)
    {
        const TResult<void> Closed = Video->Close();
        Video.reset();
        if (!Closed)
        {
            return Closed;
        }
    }
    if (Index != nullptr)
    {
        // Read before fclose, after which the stream may not be touched. Closing flushes the
        // buffered rows and can fail by itself, so both results count.
        const bool bFailed = std::ferror(Index) != 0;
        const int Closed = std::fclose(Index);
        Index = nullptr;
        if (bFailed || Closed != 0)
        {
            return FError{EErrorKind::Io, Options.FramesDir + "/frames.csv: cannot write the frames' list"};
        }
    }
    if (Options.ContactSheetPath.empty())
    {
        return TResult<void>::Ok();
    }
    FString Title = "umbrix play";
    // With no cells the sheet is still written, under the plain title.
    if (!Sheet.empty())
    {
        Title += ": " + std::to_string(Sheet.size()) + " views";
    }
    return WritePng(Options.ContactSheetPath, MakeContactSheet(Sheet, SheetColumns, Title));
}
