/*
 * Routes each report to the one installed sink, or to standard error when that sink is empty.
 * SetSink returns the sink it displaces, which lets FScopedSink nest and restore.
 */
#include "Engine/Object/Diagnostics.h"

#include <iostream>

namespace Diagnostics
{
namespace
{
FSink& InstalledSink()
{
    static FSink Sink;
    return Sink;
}
} // namespace

FSink SetSink(FSink Sink)
{
    // The old sink must be moved out before the next line overwrites it.
    FSink Previous = std::move(InstalledSink());
    InstalledSink() = std::move(Sink);
    return Previous;
}

void Report(FDiagnostic Diagnostic)
{
    if (const FSink& Sink = InstalledSink())
    {
        Sink(Diagnostic);
        return;
    }
    std::cerr << "warning: " << Describe(Diagnostic) << '\n';
}

void Report(EDiagnosticKind Kind, const UObject* Subject, FString Source, FString Message)
{
    Report(FDiagnostic{Kind, Subject, std::move(Source), std::move(Message)});
}

FString Describe(const FDiagnostic& Diagnostic)
{
    return Diagnostic.Source.empty() ? Diagnostic.Message : Diagnostic.Source + ": " + Diagnostic.Message;
}
} // namespace Diagnostics
