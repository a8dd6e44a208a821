/*
 * Writes character state to a CSV file through a fixed order of calls: Open, then Begin for each
 * level, then WriteFrame for each frame, then Close. Begin decides which characters get rows and
 * under which labels, and WriteFrame samples them through weak pointers. Write errors are not
 * checked row by row; the stream remembers them and Close reports them.
 */
#include "Runner/TraceWriter.h"

#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Runner/LevelLoader.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"

#include <cerrno>
#include <cstring>

namespace
{
// These 19 columns must match the row formats in WriteFrame: 11 fields in the first part, 8 in the
// second.
constexpr const char* Header = "frame,time,level,actor,x,y,z,vx,vy,vz,mode,eye_offset,crouch_eye_offset,"
                               "target_eye_offset,bonus_speed,max_walk_speed,arm_socket_x,arm_socket_y,"
                               "arm_socket_z\n";

double D(float Value)
{
    return static_cast<double>(Value);
}
} // namespace

// Closes a file that Close has not already dealt with. A failure here goes unreported, so call
// Close to learn of one.
FTraceWriter::~FTraceWriter()
{
    if (File != nullptr)
    {
        std::fclose(File);
    }
}

bool FTraceWriter::Open(const FString& InPath, FString& Error)
{
    Path = InPath;
    // Binary mode keeps each "\n" a single byte on platforms that would translate it in text mode.
    File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        Error = Path + ": cannot write the trace: " + std::strerror(errno);
        return false;
    }
    std::fputs(Header, File);
    return true;
}

// Replaces the previous level's characters. Characters and Labels are filled in step, so one index
// serves both; a pawn that is not an ACharacter gets no rows.
void FTraceWriter::Begin(const FPlayedLevel& Level)
{
    LevelName = Level.Name;
    Characters.clear();
    Labels.clear();
    if (auto* Player = Cast<ACharacter>(Level.Player.Get()))
    {
        Characters.emplace_back(Player);
        Labels.emplace_back("Player");
    }
    for (const FPlayedAI& AI : Level.AI)
    {
        if (auto* Character = Cast<ACharacter>(AI.Pawn.Get()))
        {
            Characters.emplace_back(Character);
            Labels.emplace_back(AI.Name);
        }
    }
}

void FTraceWriter::WriteFrame(uint64 Frame, double Time)
{
    if (File == nullptr)
    {
        return;
    }
    char Row[768];
    for (size_t I = 0; I < Characters.size(); ++I)
    {
        const ACharacter* Character = Characters[I].Get();
        if (Character == nullptr)
        {
            // A character that no longer exists is skipped but keeps its slot, so the labels after
            // it still match.
            continue;
        }
        const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
        const FVector Location = Character->GetActorLocation();
        const FVector Velocity = Movement ? Movement->Velocity : FVector();
        int Length =
            std::snprintf(Row, sizeof(Row), "%llu,%.4f,%s,%s,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%d,",
                          static_cast<unsigned long long>(Frame), Time, LevelName.c_str(), Labels[I].c_str(),
                          D(Location.X), D(Location.Y), D(Location.Z), D(Velocity.X), D(Velocity.Y),
                          D(Velocity.Z), Movement ? static_cast<int>(Movement->MovementMode) : 0);
        const auto* Umbrix = Cast<AUmbrixBaseCharacter>(const_cast<ACharacter*>(Character));
        // snprintf returns the length the text needed, so 768 or more means it did not fit, and
        // the row is left out.
        if (Length > 0 && static_cast<size_t>(Length) < sizeof(Row))
        {
            const size_t Used = static_cast<size_t>(Length);
            if (Umbrix != nullptr)
            {
                const FVector Socket =
                    Umbrix->CameraLean ? Umbrix->CameraLean->GetRelativeSocketLocation() : FVector();
                // Writing at Used overwrites the first part's terminating null, which joins both
                // parts into one line.
                Length = std::snprintf(Row + Used, sizeof(Row) - Used,
                                       "%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f\n", D(Umbrix->EyeOffset),
                                       D(Umbrix->CrouchEyeOffset), D(Umbrix->TargetEyeOffset),
                                       D(Umbrix->BonusSpeed), D(Movement ? Movement->MaxWalkSpeed : 0.f),
                                       D(Socket.X), D(Socket.Y), D(Socket.Z));
            }
            else
            {
                // Four empty fields, the walk speed, then three empty fields: still eight, so the
                // columns stay aligned.
                Length = std::snprintf(Row + Used, sizeof(Row) - Used, ",,,,%.4f,,,\n",
                                       D(Movement ? Movement->MaxWalkSpeed : 0.f));
            }
            if (Length > 0)
            {
                std::fputs(Row, File);
            }
        }
    }
}

bool FTraceWriter::Close(FString& Error)
{
    if (File == nullptr)
    {
        return true;
    }
    // The error flag must be read before fclose, which ends the stream. fclose flushes what is
    // still buffered and can fail by itself, so both results count.
    const bool bFailed = std::ferror(File) != 0;
    const bool bCloseFailed = std::fclose(File) != 0;
    // Cleared even on failure, so the destructor does not close the stream a second time.
    File = nullptr;
    if (bFailed || bCloseFailed)
    {
        Error = Path + ": cannot write the trace";
        return false;
    }
    return true;
}
