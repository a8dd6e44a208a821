#include "Runner/Play/TraceWriter.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"
#include "Runner/Play/Pictures/PictureFile.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

const char* const FTraceWriter::Header =
    "frame,time,paused,level,actor,class,x,y,z,pitch,yaw,roll,vx,vy,vz,mode,eye_offset,crouch_eye_offset,"
    "target_eye_offset,bonus_speed,max_walk_speed,arm_socket_x,arm_socket_y,arm_socket_z,view_x,view_y,"
    "view_z,view_pitch,view_yaw,view_roll,fov";

namespace
{
// Decimals of every float in the trace.
constexpr int Decimals = 4;

// A row being formatted: each column is its text and a comma, and the row's last comma becomes
// its line end. Once a column does not fit, the row is full and takes nothing more.
class FRowBuffer
{
public:
    FRowBuffer(char* InOut, size_t InSize) : Start(InOut), Cursor(InOut), End(InOut + InSize) {}

    // A float with the trace's fixed decimals: std::to_chars with a precision writes what printf's
    // "%.4f" writes (sign of zero, rounding, nan and inf alike), without glibc's multiprecision
    // path, which was 40% of a traced play.
    FRowBuffer& Fixed(double Value)
    {
        return Put(std::to_chars(Cursor, End, Value, std::chars_format::fixed, Decimals));
    }
    FRowBuffer& Fixed(float Value) { return Fixed(static_cast<double>(Value)); }
    FRowBuffer& Integer(uint64 Value) { return Put(std::to_chars(Cursor, End, Value)); }
    FRowBuffer& Text(std::string_view Value)
    {
        if (bFull || static_cast<size_t>(End - Cursor) < Value.size())
        {
            bFull = true;
            return *this;
        }
        Cursor = std::copy(Value.begin(), Value.end(), Cursor);
        return Comma();
    }
    // Count columns that do not apply.
    FRowBuffer& Empty(int Count)
    {
        for (int I = 0; I < Count; ++I)
        {
            Comma();
        }
        return *this;
    }
    // The row's length with its line end, or 0 when it did not fit.
    size_t Finish()
    {
        if (bFull || Cursor == Start)
        {
            return 0;
        }
        Cursor[-1] = '\n';
        return static_cast<size_t>(Cursor - Start);
    }

private:
    FRowBuffer& Put(std::to_chars_result Result)
    {
        if (bFull || Result.ec != std::errc())
        {
            bFull = true;
            return *this;
        }
        Cursor = Result.ptr;
        return Comma();
    }
    FRowBuffer& Comma()
    {
        if (Cursor == End)
        {
            bFull = true;
        }
        else if (!bFull)
        {
            *Cursor++ = ',';
        }
        return *this;
    }

    char* Start;
    char* Cursor;
    char* End;
    bool bFull = false;
};
} // namespace

FTraceWriter::~FTraceWriter()
{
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
    std::fputs(Header, File);
    std::fputc('\n', File);
    return TResult<void>::Ok();
}

void FTraceWriter::Begin(const FPlayedLevel& Level)
{
    LevelName = Level.Name;
    World = Level.World;
    Rows.clear();
    auto Add = [this](AActor* Actor, FString Label, APlayerController* ViewOf)
    {
        if (Actor != nullptr)
        {
            Rows.push_back({Actor, std::move(Label), Actor->GetClass()->GetName(), ViewOf});
        }
    };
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
    FRowBuffer B(Out, Size);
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
        B.Empty(4);
    }
    const auto* Umbrix = Cast<AUmbrixBaseCharacter>(const_cast<AActor*>(Actor));
    if (Umbrix != nullptr)
    {
        B.Fixed(Umbrix->EyeOffset).Fixed(Umbrix->CrouchEyeOffset).Fixed(Umbrix->TargetEyeOffset);
        B.Fixed(Umbrix->BonusSpeed);
    }
    else
    {
        B.Empty(4);
    }
    if (Movement != nullptr)
    {
        B.Fixed(Movement->MaxWalkSpeed);
    }
    else
    {
        B.Empty(1);
    }
    if (Umbrix != nullptr)
    {
        const FVector Socket =
            Umbrix->CameraLean ? Umbrix->CameraLean->GetRelativeSocketLocation() : FVector();
        B.Fixed(Socket.X).Fixed(Socket.Y).Fixed(Socket.Z);
    }
    else
    {
        B.Empty(3);
    }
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
    const bool bFailed = std::ferror(File) != 0;
    const bool bCloseFailed = File == stdout ? std::fflush(File) != 0 : std::fclose(File) != 0;
    File = nullptr;
    if (bFailed || bCloseFailed)
    {
        return TResult<void>::Error(EErrorKind::Io, Path + ": cannot write the trace");
    }
    return TResult<void>::Ok();
}
