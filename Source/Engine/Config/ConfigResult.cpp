#include "Engine/Config/ConfigResult.h"

#include <iostream>

FString FConfigMessage::ToString() const
{
    return Line > 0 ? File + ":" + std::to_string(Line) + ": " + Text : File + ": " + Text;
}

void FConfigResult::Warn(FString File, int32 Line, FString Text)
{
    Messages.push_back({std::move(File), Line, std::move(Text)});
}

void FConfigResult::Fail(FString File, FString Text)
{
    bSucceeded = false;
    Messages.push_back({std::move(File), 0, std::move(Text)});
}

void FConfigResult::Append(const FConfigResult& Other)
{
    bSucceeded = bSucceeded && Other.bSucceeded;
    Messages.insert(Messages.end(), Other.Messages.begin(), Other.Messages.end());
}

FString FConfigResult::ToString() const
{
    FString Out;
    for (const FConfigMessage& M : Messages)
    {
        Out += M.ToString();
        Out += '\n';
    }
    return Out;
}

void FConfigResult::Report() const
{
    for (const FConfigMessage& M : Messages)
    {
        std::cerr << "config: " << M.ToString() << '\n';
    }
}
