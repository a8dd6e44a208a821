/*
 * Turns a level's sound descriptions into playing voices in two phases. LoadLevelSoundFiles reads
 * the files first and can fail; the FLevelAudio constructor then pairs the buffers with the
 * descriptions by index, fills the played level's sound list, starts the loops and records a
 * starting state for each character and moving lift. From then on AfterFrame compares the present
 * state with the one kept from the previous frame, and that difference is what triggers footsteps,
 * jumps and landings and sets the lift volumes.
 */
#include "Runner/Play/LevelAudio.h"

#include "Engine/Audio/SoundWave.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Object/Package.h"
#include "Engine/Settings/SoundClass.h"
#include "Runner/ConfinedPath.h"
#include "Runner/Level/EmbeddedLevel.h"
#include "Runner/Play/LevelBuilder.h"

#include <algorithm>
#include <numbers>

TResult<FLevelSoundBuffers> LoadLevelSoundFiles(const FLevelDescription& Level,
                                                const std::optional<std::filesystem::path>& LevelFolder)
{
    FLevelSoundBuffers Buffers;
    Buffers.reserve(Level.Sounds.size());
    for (const FLevelSound& Sound : Level.Sounds)
    {
        const FString Where = Level.FileName + ": /sounds/" + Sound.Name + "/file: ";
        // An empty success to begin with; the branch taken below replaces it.
        TResult<FLoadedSound> Loaded = FLoadedSound();
        if (!LevelFolder)
        {
            // Folds a path such as "a/../b.wav" to "b.wav" with forward slashes, so different
            // spellings of one file look up the same embedded name.
            const FString Name = std::filesystem::path(Sound.File).lexically_normal().generic_string();
            const std::optional<std::string_view> Bytes = FindEmbeddedLevelFile(Name);
            if (!Bytes)
            {
                return FError{EErrorKind::NotFound,
                              Where + "'" + Sound.File + "' is not among the embedded files"};
            }
            Loaded = Audio::LoadSound(*Bytes, Name);
        }
        else
        {
            const TResult<std::filesystem::path> Inside =
                Runner::ResolveInsideFolder(*LevelFolder, Sound.FilePath, Sound.File);
            if (!Inside)
            {
                return Prefixed(Where, Inside.GetError());
            }
            Loaded = Audio::LoadSound(Inside.GetValue());
        }
        if (!Loaded)
        {
            return Prefixed(Where, Loaded.GetError());
        }
        Buffers.push_back(std::move(Loaded.GetValue()));
    }
    return Buffers;
}

FLevelAudio::FLevelAudio(FPlayedLevel& InPlayed, const FLevelDescription& Level, FLevelSoundBuffers Buffers,
                         FAudioEngine& InEngine)
    : Engine(InEngine), Played(InPlayed), Settings(Level.CharacterSounds)
{
    // Buffers[I] belongs to Level.Sounds[I]. If the buffers are fewer, the sounds past their end
    // get no wave.
    for (size_t I = 0; I < Level.Sounds.size() && I < Buffers.size(); ++I)
    {
        const FLevelSound& Description = Level.Sounds[I];
        auto* Wave = NewObject<USoundWave>(GetTransientPackage());
        Wave->SetSound(Buffers[I]);
        Wave->Volume = Description.Volume;
        Wave->bLooping = Description.bLoop;
        Wave->InnerRadius = Description.InnerRadius;
        Wave->FalloffDistance = Description.FalloffDistance;
        // Class is an index into the played level's sound classes, so those must exist already; an
        // index out of range leaves the wave's class as it was.
        if (Description.Class && *Description.Class < InPlayed.SoundClasses.size())
        {
            Wave->SoundClassObject = InPlayed.SoundClasses[*Description.Class].Get();
        }
        // Goes through the InPlayed parameter because the member Played is a const reference.
        InPlayed.Sounds.emplace_back(Description.Name, Wave);
        if (Description.bAutoplay)
        {
            const FVoiceHandle Voice =
                Engine.PlaySound(*Wave, 1.f, Description.Location ? &*Description.Location : nullptr);
            if (Voice && Wave->bLooping)
            {
                Loops.push_back(Voice);
            }
        }
    }
    // Has to follow the loop above, which fills the list FindSound searches. A name that is empty
    // or not found gives null, and that event stays silent.
    Footstep = FindSound(Settings.Footstep);
    Jump = FindSound(Settings.Jump);
    Land = FindSound(Settings.Land);
    const auto Watch = [this](APawn* Pawn)
    {
        if (auto* Character = Cast<ACharacter>(Pawn))
        {
            FCharacterSound& State = Characters.emplace_back();
            State.Character = Character;
            // Starting from the real position and movement mode keeps the first frame from
            // counting the distance from the origin as walked or hearing a false landing.
            State.LastLocation = Character->GetActorLocation();
            if (const UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
            {
                State.MovementMode = static_cast<uint8>(Movement->MovementMode);
            }
        }
    };
    Watch(InPlayed.Player.Get());
    for (const FPlayedAI& AI : InPlayed.AI)
    {
        Watch(AI.Pawn.Get());
    }
    LiftMotion = FindSound(Settings.LiftMotion);
    // Without a motion sound Lifts stays empty, so AfterFrame has no lift work.
    if (const USoundWave* Motion = LiftMotion.Get())
    {
        for (const FLiftMotion& Moving : InPlayed.LiftMotion.Lifts)
        {
            if (!Moving.Lift.IsValid())
            {
                continue;
            }
            FLiftSound& State = Lifts.emplace_back();
            State.Lift = Moving.Lift;
            State.LastLocation = Moving.Lift->GetActorLocation();
            // The lift's position is Offset * (1 - cos(2 pi t / Period)) / 2, whose speed peaks at
            // |Offset| * pi / Period. An offset of 400 cm over 8 s gives about 157 cm/s.
            State.TopSpeed = Moving.Motion.Offset.Size() * std::numbers::pi_v<float> / Moving.Motion.Period;
            // Looping at silence until the lift moves.
            FPlayRequest Request;
            Request.Buffer = Motion->GetBuffer();
            Request.Stream = Motion->GetStream();
            Request.Class = Motion->SoundClassObject;
            Request.Volume = 0.f;
            Request.bLooping = true;
            Request.bSpatial = true;
            Request.Location = State.LastLocation;
            Request.Attenuation = Motion->GetAttenuation();
            State.Voice = Engine.Play(Request);
            Loops.push_back(State.Voice);
        }
    }
}

FLevelAudio::~FLevelAudio()
{
    for (const FVoiceHandle Voice : Loops)
    {
        Engine.Stop(Voice);
    }
}

USoundWave* FLevelAudio::FindSound(const FString& Name) const
{
    for (const auto& [SoundName, Sound] : Played.Sounds)
    {
        // An empty name means no sound and never matches; of several sounds with one name, the
        // first is found.
        if (!Name.empty() && SoundName == Name)
        {
            return Sound.Get();
        }
    }
    return nullptr;
}

void FLevelAudio::PlayAt(const USoundWave* Sound, float Volume, const FVector& Location)
{
    if (Sound != nullptr)
    {
        Engine.PlaySound(*Sound, Volume, &Location);
    }
}

void FLevelAudio::AfterFrame(float DeltaSeconds)
{
    // Without a player controller the listener is left where it was.
    if (const APlayerController* Controller = Played.PlayerController.Get())
    {
        const FMinimalViewInfo& View = Controller->GetCameraView();
        Engine.SetListener(View.Location, View.Rotation);
    }
    for (FCharacterSound& State : Characters)
    {
        WatchCharacter(State, DeltaSeconds);
    }
    for (FLiftSound& State : Lifts)
    {
        const AActor* Lift = State.Lift.Get();
        // A frame without time is skipped before the division below, and LastLocation is kept, so
        // the movement counts in the next frame. The negated test also skips a NaN.
        if (Lift == nullptr || !(DeltaSeconds > 0.f))
        {
            continue;
        }
        const FVector Here = Lift->GetActorLocation();
        const float Speed = (Here - State.LastLocation).Size() / DeltaSeconds;
        State.LastLocation = Here;
        // At 78.5 cm/s with a top speed of 157 the loop plays at half the wave's own volume. A top
        // speed of zero, from a zero offset, stays silent.
        const float Volume = State.TopSpeed > 0.f ? std::min(Speed / State.TopSpeed, 1.f) : 0.f;
        Engine.SetVolume(State.Voice, LiftMotion.IsValid() ? LiftMotion->Volume * Volume : 0.f);
        Engine.SetLocation(State.Voice, Here);
    }
}

void FLevelAudio::WatchCharacter(FCharacterSound& State, float /*DeltaSeconds*/)
{
    const ACharacter* Character = State.Character.Get();
    if (Character == nullptr)
    {
        return;
    }
    const UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    if (Movement == nullptr)
    {
        return;
    }
    const FVector Here = Character->GetActorLocation();
    const auto Mode = static_cast<uint8>(Movement->MovementMode);
    // Walking must hold in both frames, so the distance covered while landing is not counted as
    // steps.
    if (Mode == MOVE_Walking && State.MovementMode == MOVE_Walking)
    {
        State.Walked += FVector(Here.X - State.LastLocation.X, Here.Y - State.LastLocation.Y, 0.f).Size();
        if (State.Walked >= Settings.FootstepDistance)
        {
            // Takes off all whole steps but plays one sound: with a distance of 150 cm and 340
            // walked, one footstep is heard and 40 cm carry over.
            State.Walked -= Settings.FootstepDistance * std::floor(State.Walked / Settings.FootstepDistance);
            PlayAt(Footstep.Get(), 1.f, Here);
        }
    }
    else if (Mode == MOVE_Falling && State.MovementMode != MOVE_Falling && Movement->Velocity.Z > 0.f)
    {
        // Upward speed tells a jump from walking off a ledge, which also starts falling but makes
        // no sound here.
        PlayAt(Jump.Get(), 1.f, Here);
    }
    else if (Mode == MOVE_Walking && State.MovementMode == MOVE_Falling)
    {
        // Uses the speed kept from the last falling frame, since the current velocity is already
        // that of walking. With LandSpeedFull at 1200, a fall at 600 cm/s lands at volume 0.5.
        const float Speed = std::fabs(State.VelocityZ);
        PlayAt(Land.Get(), std::min(Speed / Settings.LandSpeedFull, 1.f), Here);
        // The first footstep after a landing comes a full FootstepDistance later.
        State.Walked = 0.f;
    }
    // The state is overwritten only here, because the comparisons above need the previous frame's
    // values.
    State.MovementMode = Mode;
    State.VelocityZ = Movement->Velocity.Z;
    State.LastLocation = Here;
}
