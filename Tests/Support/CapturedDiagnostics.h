#pragma once

// Collects what the engine reports it ignored (Engine/Object/Diagnostics.h) while it lives, so a
// test can check that a request was reported, and why, without anything on standard error.

#include "Engine/Object/Diagnostics.h"

#include <vector>

struct FCapturedDiagnostics
{
    std::vector<FDiagnostic> Reports;
    Diagnostics::FScopedSink Sink{[this](const FDiagnostic& Report) { Reports.push_back(Report); }};

    // Each report as "Source: Message".
    std::vector<FString> Texts() const
    {
        std::vector<FString> Out;
        for (const FDiagnostic& Report : Reports)
        {
            Out.push_back(Diagnostics::Describe(Report));
        }
        return Out;
    }
};
