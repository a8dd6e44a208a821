#pragma once

// The timeline as JSON lines (`umbrix play --timeline-json FILE`): one object per event, in order:
//
//   {"time":1.467,"who":"Player","event":"lands","values":{"vertical_speed":-637,
//    "eye_bob_target":-58.23},"details":"vertical speed -637.0 cm/s, eye bob target -58.23"}
//
// time is the session's game time (s). values holds the numbers of the details, each named by
// the words before it in its comma-separated clause ("vertical speed -637.0 cm/s" gives
// vertical_speed; "(x, y, z)" after "at" gives at_x, at_y, at_z; "1.000 -> 0.400" gives from and
// to; a number with no words before it is "value"; a repeated name gets _2, _3...); hexadecimal
// numbers (0x0003) are read as such. Units are those the details print (cm, cm/s, s, degrees).

#include "Engine/Core/CoreTypes.h"

#include <utility>
#include <vector>

class FTimeline;

// The named numbers of one event's details text.
std::vector<std::pair<FString, double>> TimelineValues(const FString& Details);

// One JSON object per line; the text is the same for the same timeline.
FString TimelineJsonLines(const FTimeline& Timeline);
