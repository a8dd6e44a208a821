#pragma once

// Diagnostics: the engine's channel for a request it ignored. Some engine paths take a request
// that cannot do anything (a latent link to a function its target lacks, a path to a goal that is
// off the navmesh) and carry on without telling the caller, since the caller's contract has no
// way to. They report here instead, so that the person running the content hears of it: the
// runner prints reports as timeline lines under `umbrix play` and as warnings on standard error
// under `umbrix script` and `umbrix test`. Reporting never changes what the engine does.
//
// One sink at a time; without one, reports go to standard error. Reports are rare (mistakes in
// content, not frames), so making one may allocate.

#include "Engine/Core/CoreTypes.h"

#include <functional>

class UObject;

enum class EDiagnosticKind : uint8
{
    // A request that did nothing, and why.
    Ignored,
    // Two things that now collide (two actions on one key), each still working as told.
    Conflict,
};

struct FDiagnostic
{
    EDiagnosticKind Kind = EDiagnosticKind::Ignored;
    // The object the report is about (an actor, a controller), or null.
    const UObject* Subject = nullptr;
    // Who reports: the engine function or subsystem ("MoveToLocation", "input settings").
    FString Source;
    // What was ignored and why, as one line.
    FString Message;
};

namespace Diagnostics
{
using FSink = std::function<void(const FDiagnostic&)>;

// Installs Sink (empty: standard error) and returns the one it replaces.
FSink SetSink(FSink Sink);
void Report(FDiagnostic Diagnostic);
void Report(EDiagnosticKind Kind, const UObject* Subject, FString Source, FString Message);

// "Source: Message", the form of a report on standard error.
FString Describe(const FDiagnostic& Diagnostic);

// Installs a sink for a scope and puts the previous one back at its end.
class FScopedSink
{
public:
    explicit FScopedSink(FSink Sink) : Previous(SetSink(std::move(Sink))) {}
    ~FScopedSink() { SetSink(std::move(Previous)); }
    FScopedSink(const FScopedSink&) = delete;
    FScopedSink& operator=(const FScopedSink&) = delete;

private:
    FSink Previous;
};
} // namespace Diagnostics
