#pragma once

// FConfigResult: the outcome of reading or writing configuration files. Bad data in a file never
// stops the process and never throws: it becomes a message naming the file and the line, and
// the operation goes on with what it could read. An operation that could not do its job at all
// (a save that could not replace the file) is marked failed; the messages say why.

#include "Engine/Core/CoreTypes.h"

#include <vector>

struct FConfigMessage
{
    FString File;
    // 1-based line in File; 0 when the message is about the whole file.
    int32 Line = 0;
    FString Text;

    // "File:Line: Text", or "File: Text" for a whole-file message.
    FString ToString() const;
};

class FConfigResult
{
public:
    // False when the operation did not happen (the file on disk is as it was before).
    bool Succeeded() const { return bSucceeded; }
    // True when the operation succeeded and nothing was worth reporting.
    bool IsClean() const { return bSucceeded && Messages.empty(); }
    const std::vector<FConfigMessage>& GetMessages() const { return Messages; }

    // Something in a file was skipped; the operation went on.
    void Warn(FString File, int32 Line, FString Text);
    // The operation did not happen.
    void Fail(FString File, FString Text);
    // Takes over the other result's messages (and its failure).
    void Append(const FConfigResult& Other);

    // Every message, one per line.
    FString ToString() const;
    // Prints every message to standard error (for engine paths that have no caller to tell).
    void Report() const;

private:
    bool bSucceeded = true;
    std::vector<FConfigMessage> Messages;
};
