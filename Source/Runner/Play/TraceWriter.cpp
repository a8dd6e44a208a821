/*
 * Writes a CSV trace of a play, with one row per listed actor for each frame it is given. Open
 * starts the output with the header, Begin lists the actors of a level, WriteFrame formats and
 * writes their rows, and Close reports whether writing failed. Open must come before Begin, which
 * gathers no rows while File is null. The list holds until the next Begin.
 */
#include "Runner/Play/TraceWriter.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Runner/Play/GameObserver.h"
#include "Runner/Play/LevelBuilder.h"
#include "Runner/Play/Pictures/PictureFile.h"
#include "Runner/Play/TraceRow.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

// FormatRow must write its columns in this order and number. The game observer's names sit between
// commas already here and must match what its WriteTraceColumns adds.
FString FTraceWriter::Header()
{
    return FString("frame,time,paused,level,actor,class,x,y,z,pitch,yaw,roll,vx,vy,vz,mode,") +
           FString(GetGameObserver().GetTraceColumns()) +
           ",view_x,view_y,view_z,view_pitch,view_yaw,view_roll,fov";
}

FTraceWriter::~FTraceWriter()
{
    // File is still set only when Close was not called after Open; a failed write then goes
    // unreported. Standard output is left open for the rest of the program.
    if (File != nullptr && File != stdout)
    {
        std::fclose(File);
    }
}

TResult<void> FTraceWriter::Open(const FString& InPath)
{
    Path = InPath;
    File = IsStandardOutput(Path) ? stdout : std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return TResult<void>::Error(EErrorKind::Io,
                                    Path + ": cannot write the trace: " + std::strerror(errno));
    }
    std::fputs(Header().c_str(), File);
    std::fputc('\n', File);
    return TResult<void>::Ok();
}

void FTraceWriter::Begin(const FPlayedLevel& Level)
{
    LevelName = Level.Name;
    World = Level.World;
    Rows.clear();
    if (File == nullptr)
    {
        // No trace asked for: a level of 100,000 actors would hold 15 MB of rows for nothing.
        return;
    }
    auto Add = [this](AActor* Actor, FString Label, APlayerController* ViewOf)
    {
        if (Actor != nullptr)
        {
            Rows.push_back({Actor, std::move(Label), Actor->GetClass()->GetName(), ViewOf});
        }
    };
    // Only the player's row is given a controller, so only it can fill the camera columns. The
    // order of these calls is the row order within a frame.
    Add(Level.Player.Get(), "Player", Level.PlayerController.Get());
    for (const FPlayedAI& AI : Level.AI)
    {
        Add(AI.Pawn.Get(), AI.Name, nullptr);
    }
    for (const FPlayedActor& Lift : Level.Lifts)
    {
        Add(Lift.Actor.Get(), Lift.Name, nullptr);
    }
    for (const FPlayedActor& Actor : Level.Actors)
    {
        Add(Actor.Actor.Get(), Actor.Name, nullptr);
    }
}

size_t FTraceWriter::FormatRow(const FRow& Row, uint64 Frame, double Time, bool bPaused, char* Out,
                               size_t Size) const
{
    const AActor* Actor = Row.Actor.Get();
    if (Actor == nullptr)
    {
        return 0;
    }
    FTraceRow B(Out, Size);
    const FVector Location = Actor->GetActorLocation();
    const FRotator Rotation = Actor->GetActorRotation();
    B.Integer(Frame).Fixed(Time).Integer(bPaused ? 1 : 0).Text(LevelName).Text(Row.Label).Text(Row.ClassName);
    B.Fixed(Location.X).Fixed(Location.Y).Fixed(Location.Z);
    B.Fixed(Rotation.Pitch).Fixed(Rotation.Yaw).Fixed(Rotation.Roll);

    const auto* Character = Cast<ACharacter>(const_cast<AActor*>(Actor));
    const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
    if (Movement != nullptr)
    {
        B.Fixed(Movement->Velocity.X).Fixed(Movement->Velocity.Y).Fixed(Movement->Velocity.Z);
        B.Integer(static_cast<uint64>(Movement->MovementMode));
    }
    else
    {
        // Stands for vx, vy, vz and mode, so that later columns stay under their headers.
        B.Empty(4);
    }
    GetGameObserver().WriteTraceColumns(*Actor, B);
    if (const APlayerController* Controller = Row.ViewOf.Get())
    {
        const FMinimalViewInfo& View = Controller->GetCameraView();
        B.Fixed(View.Location.X).Fixed(View.Location.Y).Fixed(View.Location.Z);
        B.Fixed(View.Rotation.Pitch).Fixed(View.Rotation.Yaw).Fixed(View.Rotation.Roll).Fixed(View.FOV);
    }
    else
    {
        B.Empty(7);
    }
    return B.Finish();
}

void FTraceWriter::WriteFrame(uint64 Frame, double Time)
{
    if (File == nullptr)
    {
        return;
    }
    const UWorld* OwnWorld = World.Get();
    const bool bPaused = OwnWorld != nullptr && OwnWorld->IsPaused();
    char Row[1024];
    for (const FRow& Entry : Rows)
    {
        // A length of 0 means an actor gone since Begin or a row too long for the buffer, which is
        // left out whole rather than cut.
        if (const size_t Length = FormatRow(Entry, Frame, Time, bPaused, Row, sizeof(Row)))
        {
            std::fwrite(Row, 1, Length, File);
        }
    }
}

TResult<void> FTraceWriter::Close()
{
    if (File == nullptr)
    {
        return TResult<void>::Ok();
    }
    // Read before closing, after which File may not be used. It remembers earlier failed writes,
    // whose results WriteFrame does not look at; flushing what is still buffered can fail on its
    // own.
    const bool bFailed = std::ferror(File) != 0;
    const bool bCloseFailed = File == stdout ? std::fflush(File) != 0 : std::fclose(File) != 0;
    // With File null, a second Close returns Ok and the destructor does not close the file again.
    File = nullptr;
    if (bFailed || bCloseFailed)
    {
        return TResult<void>::Error(EErrorKind::Io, Path + ": cannot write the trace");
    }
    return TResult<void>::Ok();
}
