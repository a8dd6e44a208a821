#include "Engine/Core/StringUtil.h"

namespace StringUtil
{
bool EqualsIgnoreCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
    {
        return false;
    }
    for (size_t I = 0; I < A.size(); ++I)
    {
        if (ToLower(A[I]) != ToLower(B[I]))
        {
            return false;
        }
    }
    return true;
}

bool ContainsIgnoreCase(std::string_view Haystack, std::string_view Needle)
{
    if (Needle.size() > Haystack.size())
    {
        return false;
    }
    for (size_t Start = 0; Start + Needle.size() <= Haystack.size(); ++Start)
    {
        if (EqualsIgnoreCase(Haystack.substr(Start, Needle.size()), Needle))
        {
            return true;
        }
    }
    return false;
}

FString ToLowerCopy(std::string_view S)
{
    FString Out(S);
    for (char& C : Out)
    {
        C = ToLower(C);
    }
    return Out;
}

std::string_view Trim(std::string_view S)
{
    const auto IsSpace = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; };
    while (!S.empty() && IsSpace(S.front()))
    {
        S.remove_prefix(1);
    }
    while (!S.empty() && IsSpace(S.back()))
    {
        S.remove_suffix(1);
    }
    return S;
}
} // namespace StringUtil
