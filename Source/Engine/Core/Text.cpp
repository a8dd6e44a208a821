#include "Engine/Core/Text.h"

FText FText::FromString(FString Text)
{
    FText Out;
    Out.Display = std::move(Text);
    return Out;
}

FText FText::AsCultureInvariant(FString Text)
{
    FText Out;
    Out.Display = std::move(Text);
    Out.bCultureInvariant = true;
    return Out;
}

const FText& FText::GetEmpty()
{
    static const FText Empty;
    return Empty;
}
