#include "Runner/Play/TimelineJson.h"

#include "Runner/Play/Timeline.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// A JSON string, escaped by the JSON library; bytes that are not UTF-8 become U+FFFD, so every
// line stays valid JSON whatever a label holds.
void AppendJsonString(FString& Out, const FString& Text)
{
    Out += nlohmann::json(Text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Shortest text that reads back as the same number (as a float when bSingle: a float's value
// widened to a double would show digits the float never had), the same on every run; null for
// a value that is not finite, which JSON has no number for.
FString JsonNumber(double Value, bool bSingle)
{
    if (!std::isfinite(Value))
    {
        return "null";
    }
    char Buffer[40];
    for (int Precision = 6; Precision <= 17; ++Precision)
    {
        std::snprintf(Buffer, sizeof(Buffer), "%.*g", Precision, Value);
        if (bSingle ? std::strtof(Buffer, nullptr) == static_cast<float>(Value)
                    : std::strtod(Buffer, nullptr) == Value)
        {
            break;
        }
    }
    return Buffer;
}
} // namespace

FString TimelineJsonLines(const FTimeline& Timeline)
{
    FString Out;
    for (const FTimelineEntry& Entry : Timeline.GetEntries())
    {
        Out += "{\"time\":" + JsonNumber(std::round(Entry.Time * 1e6) / 1e6, false) + ",\"who\":";
        AppendJsonString(Out, Timeline.GetLabel(Entry.Actor));
        Out += ",\"event\":";
        AppendJsonString(Out, TimelineEventName(Entry.Kind));
        Out += ",\"values\":{";
        for (size_t I = 0; I < Entry.NumArgs; ++I)
        {
            const FTimelineArg& Arg = Entry.Args[I];
            const auto Number = [&Arg](double Value) { return JsonNumber(Value, Arg.bSingle); };
            Out += I == 0 ? "" : ",";
            AppendJsonString(Out, Arg.Name != nullptr ? FString(Arg.Name) : "value_" + std::to_string(I + 1));
            Out += ":";
            switch (Arg.Type)
            {
            case FTimelineArg::EType::Number:
                Out += Number(Arg.X);
                break;
            case FTimelineArg::EType::Vector:
                Out +=
                    "{\"x\":" + Number(Arg.X) + ",\"y\":" + Number(Arg.Y) + ",\"z\":" + Number(Arg.Z) + "}";
                break;
            case FTimelineArg::EType::Rotator:
                Out += "{\"pitch\":" + Number(Arg.X) + ",\"yaw\":" + Number(Arg.Y) +
                       ",\"roll\":" + Number(Arg.Z) + "}";
                break;
            case FTimelineArg::EType::Label:
                AppendJsonString(Out, Timeline.GetLabel(Arg.Label));
                break;
            case FTimelineArg::EType::Literal:
                AppendJsonString(Out, Arg.Literal);
                break;
            }
        }
        Out += "},\"details\":";
        AppendJsonString(Out, Timeline.FormatDetails(Entry));
        Out += "}\n";
    }
    return Out;
}
