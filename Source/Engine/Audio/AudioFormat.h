#pragma once

// The one format the mixer works in: 32-bit float samples at 48 kHz, two channels interleaved
// (left, right). Sound files are converted to it once, when they are loaded (SoundDecoder.h).

#include "Engine/Core/CoreTypes.h"

namespace Audio
{
// Frames per second (one frame is one sample of each channel).
inline constexpr uint32 SampleRate = 48000;
// The mix is stereo: left, then right.
inline constexpr uint32 OutputChannels = 2;
// A change of a voice's gain (a volume, a class's volume, a move of the listener) is spread
// linearly over this many frames (5 ms), so that no change clicks.
inline constexpr uint32 GainRampFrames = 240;
// Voices the mixer plays at once.
inline constexpr uint32 MaxVoices = 256;
} // namespace Audio
