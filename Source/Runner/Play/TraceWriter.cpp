#include "Runner/Play/TraceWriter.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Runner/Play/LevelBuilder.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

const char* const FTraceWriter::Header =
    "frame,time,paused,level,actor,class,x,y,z,pitch,yaw,roll,vx,vy,vz,mode,eye_offset,crouch_eye_offset,"
    "target_eye_offset,bonus_speed,max_walk_speed,arm_socket_x,arm_socket_y,arm_socket_z,view_x,view_y,"
    "view_z,view_pitch,view_yaw,view_roll,fov";

namespace
{
double D(float Value)
{
    return static_cast<double>(Value);
}

// Appends to a row being formatted; Used stays at Size once the buffer is full.
class FRowBuffer
{
public:
    FRowBuffer(char* InOut, size_t InSize) : Out(InOut), Size(InSize) {}

    void Append(const char* Pattern, ...) __attribute__((format(printf, 2, 3)))
    {
        if (Used >= Size)
        {
            return;
        }
        va_list Args;
        va_start(Args, Pattern);
        const int Length = std::vsnprintf(Out + Used, Size - Used, Pattern, Args);
        va_end(Args);
        Used = Length < 0 ? Size : std::min(Size, Used + static_cast<size_t>(Length));
    }
    bool Fits() const { return Used < Size; }

private:
    char* Out;
    size_t Size;
    size_t Used = 0;
};
} // namespace

FTraceWriter::~FTraceWriter()
{
    if (File != nullptr)
    {
        std::fclose(File);
    }
}

TResult<void> FTraceWriter::Open(const FString& InPath)
{
    Path = InPath;
    File = std::fopen(Path.c_str(), "wb");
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

bool FTraceWriter::FormatRow(const FRow& Row, uint64 Frame, double Time, bool bPaused, char* Out,
                             size_t Size) const
{
    const AActor* Actor = Row.Actor.Get();
    if (Actor == nullptr)
    {
        return false;
    }
    FRowBuffer B(Out, Size);
    const FVector Location = Actor->GetActorLocation();
    const FRotator Rotation = Actor->GetActorRotation();
    B.Append("%llu,%.4f,%d,%s,%s,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,", static_cast<unsigned long long>(Frame),
             Time, bPaused ? 1 : 0, LevelName.c_str(), Row.Label.c_str(), Row.ClassName.c_str(),
             D(Location.X), D(Location.Y), D(Location.Z), D(Rotation.Pitch), D(Rotation.Yaw),
             D(Rotation.Roll));

    const auto* Character = Cast<ACharacter>(const_cast<AActor*>(Actor));
    const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
    if (Movement != nullptr)
    {
        B.Append("%.4f,%.4f,%.4f,%d,", D(Movement->Velocity.X), D(Movement->Velocity.Y),
                 D(Movement->Velocity.Z), static_cast<int>(Movement->MovementMode));
    }
    else
    {
        B.Append(",,,,");
    }
    const auto* Umbrix = Cast<AUmbrixBaseCharacter>(const_cast<AActor*>(Actor));
    if (Umbrix != nullptr)
    {
        B.Append("%.4f,%.4f,%.4f,%.4f,", D(Umbrix->EyeOffset), D(Umbrix->CrouchEyeOffset),
                 D(Umbrix->TargetEyeOffset), D(Umbrix->BonusSpeed));
    }
    else
    {
        B.Append(",,,,");
    }
    if (Movement != nullptr)
    {
        B.Append("%.4f,", D(Movement->MaxWalkSpeed));
    }
    else
    {
        B.Append(",");
    }
    if (Umbrix != nullptr)
    {
        const FVector Socket =
            Umbrix->CameraLean ? Umbrix->CameraLean->GetRelativeSocketLocation() : FVector();
        B.Append("%.4f,%.4f,%.4f,", D(Socket.X), D(Socket.Y), D(Socket.Z));
    }
    else
    {
        B.Append(",,,");
    }
    if (const APlayerController* Controller = Row.ViewOf.Get())
    {
        const FMinimalViewInfo& View = Controller->GetCameraView();
        B.Append("%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n", D(View.Location.X), D(View.Location.Y),
                 D(View.Location.Z), D(View.Rotation.Pitch), D(View.Rotation.Yaw), D(View.Rotation.Roll),
                 D(View.FOV));
    }
    else
    {
        B.Append(",,,,,,\n");
    }
    return B.Fits();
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
        if (FormatRow(Entry, Frame, Time, bPaused, Row, sizeof(Row)))
        {
            std::fputs(Row, File);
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
    const bool bCloseFailed = std::fclose(File) != 0;
    File = nullptr;
    if (bFailed || bCloseFailed)
    {
        return TResult<void>::Error(EErrorKind::Io, Path + ": cannot write the trace");
    }
    return TResult<void>::Ok();
}
