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
// Each panel's value axis has round ticks (1, 2 or 5 times a power of ten, group "y-axis", text
// of class "tick-label") with gridlines, a zero line (class "zero") whenever 0 is in range, and
// its unit; the time axis has round ticks in seconds.
//
// Every event of the player's rig is marked on the time axis of every panel and named in the
// "events" strip on top: landings, jumps (and leaving the ground), crouches (and standing up),
// leans (and their end), running (and its end, and the speed bonus reaching its cap), the game's
// pauses and the changes of level.
// The names stand in rows, each name in the first row where it overlaps no other, so none is
// dropped. A pause is a moment of game time: its mark gives how long it lasted in real time.

#include "Engine/Core/CoreTypes.h"

#include <optional>

class FPlayRecorder;
class FTimeline;

// The span of game time drawn (s): the whole play by default.
struct FRigPlotSpan
{
    std::optional<double> From;
    std::optional<double> To;
};

FString DrawRigPlot(const FPlayRecorder& Recording, const FTimeline& Timeline, const FRigPlotSpan& Span = {});
