#pragma once

// FUmbrixGameObserver: what `umbrix play` learns of the UmbrixGame module (Runner/Play/
// GameObserver.h), registered beside the module at static initialisation by every program that
// links this library (Umbrix::GamePlay):
//
//   - level defaults: the game mode BaseUmbrixGameMode, the player and AI characters
//     UmbrixBaseCharacter, lifts LiftBase;
//   - trace columns: eye_offset, crouch_eye_offset, target_eye_offset, bonus_speed (the
//     character's EyeOffset, CrouchEyeOffset, TargetEyeOffset, BonusSpeed), max_walk_speed (the
//     movement's MaxWalkSpeed), arm_socket_x, _y, _z (the lean arm's end socket relative to the
//     arm), empty where they do not apply;
//   - the timeline: a landing's eye bob target, a crouch's CrouchEyeOffset, running and the speed
//     bonus (and its cap), leaning (the lean arm's TargetRotation) and carrying items (the
//     physics handle), and the characters riding each lift (BasedCharacters);
//   - the pictures: the camera rig of an UmbrixBaseCharacter player, jumps in NavArea_Jump areas;
//   - the pause screen: the settings (UmbrixGamePlay/SettingsScreen.h).

#include "Runner/Play/GameObserver.h"

class FUmbrixGameObserver final : public FGameObserver
{
public:
    FLevelDefaults GetLevelDefaults() const override;
    std::string_view GetTraceColumns() const override;
    void WriteTraceColumns(const AActor& Actor, FTraceRow& Row) const override;
    std::unique_ptr<FCharacterWatch> WatchCharacter(const ACharacter& Character) const override;
    bool GetLiftRiders(const AActor& Lift, std::vector<const UObject*>& Riders) const override;
    bool SampleRig(const APawn& Player, FRigSample& Sample) const override;
    uint16 GetJumpAreaFlags() const override;
    std::unique_ptr<IPauseScreen> MakePauseScreen() const override;
};
