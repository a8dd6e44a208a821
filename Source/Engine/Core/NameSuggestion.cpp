#include "Engine/Core/NameSuggestion.h"

#include "Engine/Core/StringUtil.h"

#include <algorithm>
#include <numeric>

size_t EditDistanceIgnoreCase(std::string_view A, std::string_view B)
{
    // The optimal string alignment distance, three rows of its table at a time: the row before
    // the previous one is needed for transpositions.
    std::vector<size_t> Before(B.size() + 1), Previous(B.size() + 1), Row(B.size() + 1);
    std::iota(Previous.begin(), Previous.end(), size_t{0});
    const auto Same = [](char X, char Y) { return StringUtil::ToLower(X) == StringUtil::ToLower(Y); };
    for (size_t I = 1; I <= A.size(); ++I)
    {
        Row[0] = I;
        for (size_t J = 1; J <= B.size(); ++J)
        {
            Row[J] = std::min(
                {Previous[J] + 1, Row[J - 1] + 1, Previous[J - 1] + (Same(A[I - 1], B[J - 1]) ? 0 : 1)});
            if (I > 1 && J > 1 && Same(A[I - 1], B[J - 2]) && Same(A[I - 2], B[J - 1]))
            {
                Row[J] = std::min(Row[J], Before[J - 2] + 1);
            }
        }
        std::swap(Before, Previous);
        std::swap(Previous, Row);
    }
    return Previous[B.size()];
}

FString SuggestName(std::string_view Wrong, const std::vector<FString>& Candidates)
{
    // A third of the word may be wrong (at least one letter): "LiftBsae" is taken for "LiftBase",
    // "Liftt" is too far from it. Names of one or two letters are anybody's.
    if (Wrong.size() < 3)
    {
        return {};
    }
    const size_t Allowed = std::max<size_t>(1, Wrong.size() / 3);
    const FString* Best = nullptr;
    size_t BestDistance = Allowed + 1;
    for (const FString& Candidate : Candidates)
    {
        const size_t Distance = EditDistanceIgnoreCase(Wrong, Candidate);
        if (Distance < BestDistance)
        {
            Best = &Candidate;
            BestDistance = Distance;
        }
    }
    return Best ? " (did you mean '" + *Best + "'?)" : FString();
}
