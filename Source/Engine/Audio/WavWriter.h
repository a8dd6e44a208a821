#pragma once

// FWavWriter: writes the mix to a WAV file as it is rendered (32-bit float, stereo, 48 kHz:
// the mixer's own format, so the file holds the mix bit for bit). The samples go to a partial
// file beside the target ("<file>.partial"); Close fills in the header's sizes and renames it
// over the target, so the target is either untouched or the whole render. A writer destroyed
// without Close removes its partial file.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <cstdio>

class FWavWriter
{
public:
    FWavWriter() = default;
    ~FWavWriter();
    FWavWriter(const FWavWriter&) = delete;
    FWavWriter& operator=(const FWavWriter&) = delete;

    // Io when the partial file cannot be made (a missing folder, no permission).
    TResult<void> Open(const FString& InPath);
    // Interleaved left and right samples of Frames frames. Allocates nothing.
    TResult<void> Write(const float* Samples, uint32 Frames);
    TResult<void> Close();
    bool IsOpen() const { return File != nullptr; }
    uint64 GetFramesWritten() const { return Frames; }

private:
    void Abandon();

    FString Path;
    FString PartialPath;
    std::FILE* File = nullptr;
    uint64 Frames = 0;
    bool bWriteFailed = false;
};
