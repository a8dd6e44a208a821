#include "Runner/Play/PlayFrames.h"

#include "Engine/Core/OS/FileStatus.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/WidgetPainter.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"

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
        if (!fs::create_directory(Path, Error))
        {
            return FError{EErrorKind::Io, Dir + ": cannot make the frames folder (" + Error.message() + ")"};
        }
    }
    else if (!fs::is_directory(Path, Error))
    {
        return FError{EErrorKind::Io, Dir + ": cannot write the frames there: it is not a folder"};
    }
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
    if (Index != nullptr)
    {
        std::fclose(Index);
    }
}

TResult<std::unique_ptr<FPlayFrames>> FPlayFrames::Create(FPlayFramesOptions Options)
{
    Options.Every = std::max<uint32>(Options.Every, 1);
    std::unique_ptr<FPlayFrames> Frames(new FPlayFrames(std::move(Options)));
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
    Frames->SheetEvery = std::max<uint64>((O.TotalFrames + SheetCells - 1) / SheetCells, 1);
    TResult<std::unique_ptr<FOffscreenRenderer>> Renderer = FOffscreenRenderer::Create();
    if (!Renderer)
    {
        return Renderer.GetError();
    }
    Frames->Renderer = std::move(Renderer.GetValue());
    return Frames;
}

void FPlayFrames::OnLevelStarted(const FPlayedLevel& Level, const FLevelDescription& Description)
{
    LevelName = Level.Name;
    Colors.Clear();
    for (const FLevelBox& Box : Description.Boxes)
    {
        Colors.Boxes.push_back(Box.Color);
    }
    // The built lists follow the description's, entry for entry.
    auto Add = [this](const auto& Played, const auto& Described)
    {
        for (size_t I = 0; I < Played.size() && I < Described.size(); ++I)
        {
            if (Described[I].Color)
            {
                Colors.SetActor(Played[I].Actor.Get(), *Described[I].Color);
            }
        }
    };
    Add(Level.Actors, Description.Actors);
    for (size_t I = 0; I < Level.Lifts.size() && I < Description.Lifts.size(); ++I)
    {
        Colors.SetActor(Level.Lifts[I].Actor.Get(), Description.Lifts[I].Color.value_or(RenderColors::Lift));
    }
    for (size_t I = 0; I < Level.AI.size() && I < Description.AI.size(); ++I)
    {
        if (Description.AI[I].Color)
        {
            Colors.SetActor(Level.AI[I].Pawn.Get(), *Description.AI[I].Color);
        }
    }
}

TResult<void> FPlayFrames::OnFrame(const FPlayedLevel& Level, uint64 Frame, double GameSeconds)
{
    const bool bForFrames = !Options.FramesDir.empty() && ((Frame - 1) % Options.Every == 0 || bDrawNext);
    const bool bForSheet = !Options.ContactSheetPath.empty() && ((Frame - 1) % SheetEvery == 0 || bDrawNext);
    const UWorld* World = Level.World.Get();
    const APlayerController* Viewer = Level.PlayerController.Get();
    if ((!bForFrames && !bForSheet) || World == nullptr || Viewer == nullptr)
    {
        return TResult<void>::Ok();
    }
    bDrawNext = false;
    FWorldSceneOptions SceneOptions;
    SceneOptions.Width = Options.Width;
    SceneOptions.Height = Options.Height;
    SceneOptions.Layers = Options.Layers;
    ReadWorldScene(*World, *Viewer, Colors, SceneOptions, Scene);
    if (TResult<void> Drawn = Renderer->Draw(Scene, Image); !Drawn)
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
    if (TResult<void> Drawn = Renderer->Draw(Scene, Image); !Drawn)
    {
        return Drawn;
    }
    bDrawNext = true;
    return Emit(Frame, GameSeconds, LoadingScreenKind, !Options.FramesDir.empty(),
                !Options.ContactSheetPath.empty());
}

TResult<void> FPlayFrames::Emit(uint64 Frame, double GameSeconds, const char* Kind, bool bWrite,
                                bool bForSheet)
{
    if (bWrite)
    {
        char Name[32];
        std::snprintf(Name, sizeof(Name), "frame-%06llu.png", static_cast<unsigned long long>(Pictures));
        if (TResult<void> Written = WritePng(Options.FramesDir + "/" + Name, Image); !Written)
        {
            return Written;
        }
        std::fprintf(Index, "%s,%llu,%.4f,%s,%s\n", Name, static_cast<unsigned long long>(Frame), GameSeconds,
                     LevelName.c_str(), Kind);
        ++Pictures;
    }
    if (bForSheet)
    {
        const int32 Factor = std::max((Image.Width + SheetCellWidth - 1) / SheetCellWidth, 1);
        FString Label = FormatSeconds(GameSeconds) + "  " + LevelName;
        if (Kind == LoadingScreenKind)
        {
            Label += "  loading";
        }
        Sheet.push_back({ShrinkImage(Image, Factor), std::move(Label)});
    }
    return TResult<void>::Ok();
}

TResult<void> FPlayFrames::Finish()
{
    if (Index != nullptr)
    {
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
    if (!Sheet.empty())
    {
        Title += ": " + std::to_string(Sheet.size()) + " views";
    }
    return WritePng(Options.ContactSheetPath, MakeContactSheet(Sheet, SheetColumns, Title));
}
