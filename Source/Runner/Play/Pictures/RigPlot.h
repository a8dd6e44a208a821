#pragma once

// The camera rig plot of a play session (`umbrix play --plot FILE.svg`): the player's rig over
// the session's game time, one panel per group of properties, each panel's group (`id`) and
// title named by them:
//
//   EyeOffset        EyeOffset and TargetEyeOffset (cm)
//   CrouchEyeOffset  CrouchEyeOffset (cm)
//   Speed            BonusSpeed (the speed bonus) and MaxWalkSpeed (cm/s)
//   ArmSocket        the lean arm's (CameraLean) end socket relative to the arm: X, Y, Z (cm)
//   ViewPitch        the view's pitch (degrees)
//   FieldOfView      the view's field of view (degrees)
//
// The player's landings, jumps (and leaving the ground), crouches (and standing up), the game's
// pauses and the changes of level are marked on the time axis of every panel and named in the
// "events" strip on top. A pause is a moment of game time: its mark gives how long it lasted in
// real time.

#include "Engine/Core/CoreTypes.h"

class FPlayRecorder;
class FTimeline;

FString DrawRigPlot(const FPlayRecorder& Recording, const FTimeline& Timeline);
