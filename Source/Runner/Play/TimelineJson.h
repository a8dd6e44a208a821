#pragma once

// The timeline as JSON lines (`umbrix play --timeline-json FILE`): one object per event, in order,
// made from the same record as its printed line (Timeline.h):
//
//   {"time":1.433333,"who":"Player","event":"lands","values":{"vertical_speed":-604.3334,
//    "eye_bob_target":-53.435562},"details":"vertical speed -604.3 cm/s, eye bob target -53.44"}
//
// time is the session's game time (s, rounded to the microsecond); who and event as the line
// prints them; details the printed text. values holds the event's values under the names they
// were given where the event was made (README.md, "The timeline as JSON lines", lists them per
// event): a number as a number (full precision, not as printed), a vector as {"x","y","z"}, a
// rotator as {"pitch","yaw","roll"}, a label or word as a string. Units are those the details
// print (cm, cm/s, s, degrees). A value made without a name (none of a play's are) is
// "value_<position>", from 1.

#include "Engine/Core/CoreTypes.h"

class FTimeline;

// One JSON object per line; the text is the same for the same timeline.
FString TimelineJsonLines(const FTimeline& Timeline);
