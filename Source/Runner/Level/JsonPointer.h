#pragma once

// JSON pointers (RFC 6901), as level messages name the place of a value: "/actors/0/name".

#include "Engine/Core/CoreTypes.h"

#include <string_view>

// One pointer segment for an object key: '~' is written "~0", '/' is written "~1".
inline FString PointerSegment(std::string_view Key)
{
    FString Segment = "/";
    for (const char C : Key)
    {
        if (C == '~')
        {
            Segment += "~0";
        }
        else if (C == '/')
        {
            Segment += "~1";
        }
        else
        {
            Segment += C;
        }
    }
    return Segment;
}

// One pointer segment for an array index.
inline FString IndexSegment(size_t Index)
{
    return "/" + std::to_string(Index);
}
