#pragma once

// FTraceRow: one row of the trace (TraceWriter.h) being formatted into a fixed buffer: each
// column is its text and a comma, and the row's last comma becomes its line end. Once a column
// does not fit, the row is full and takes nothing more. Writing allocates nothing.

#include "Engine/Core/CoreTypes.h"

#include <algorithm>
#include <charconv>
#include <string_view>

class FTraceRow
{
public:
    // Decimals of every float in the trace.
    static constexpr int Decimals = 4;

    FTraceRow(char* InOut, size_t InSize) : Start(InOut), Cursor(InOut), End(InOut + InSize) {}

    // A float with the trace's fixed decimals: std::to_chars with a precision writes what printf's
    // "%.4f" writes (sign of zero, rounding, nan and inf alike), without glibc's multiprecision
    // path, which was 40% of a traced play.
    FTraceRow& Fixed(double Value)
    {
        return Put(std::to_chars(Cursor, End, Value, std::chars_format::fixed, Decimals));
    }
    FTraceRow& Fixed(float Value) { return Fixed(static_cast<double>(Value)); }
    FTraceRow& Integer(uint64 Value) { return Put(std::to_chars(Cursor, End, Value)); }
    FTraceRow& Text(std::string_view Value)
    {
        if (bFull || static_cast<size_t>(End - Cursor) < Value.size())
        {
            bFull = true;
            return *this;
        }
        Cursor = std::copy(Value.begin(), Value.end(), Cursor);
        return Comma();
    }
    // Count columns that do not apply.
    FTraceRow& Empty(int Count)
    {
        for (int I = 0; I < Count; ++I)
        {
            Comma();
        }
        return *this;
    }
    // The row's length with its line end, or 0 when it did not fit.
    size_t Finish()
    {
        if (bFull || Cursor == Start)
        {
            return 0;
        }
        Cursor[-1] = '\n';
        return static_cast<size_t>(Cursor - Start);
    }

private:
    FTraceRow& Put(std::to_chars_result Result)
    {
        if (bFull || Result.ec != std::errc())
        {
            bFull = true;
            return *this;
        }
        Cursor = Result.ptr;
        return Comma();
    }
    FTraceRow& Comma()
    {
        if (Cursor == End)
        {
            bFull = true;
        }
        else if (!bFull)
        {
            *Cursor++ = ',';
        }
        return *this;
    }

    char* Start;
    char* Cursor;
    char* End;
    bool bFull = false;
};
