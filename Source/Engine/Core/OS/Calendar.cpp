#include "Engine/Core/OS/Calendar.h"

#include <time.h>

namespace OS
{
FUtcTime UtcNow()
{
    const time_t Now = ::time(nullptr);
    struct tm Utc = {};
    FUtcTime Out;
    if (::gmtime_r(&Now, &Utc) == nullptr)
    {
        return Out; // a year past what the calendar holds: the epoch rather than garbage
    }
    Out.Year = Utc.tm_year + 1900;
    Out.Month = Utc.tm_mon + 1;
    Out.Day = Utc.tm_mday;
    Out.Hour = Utc.tm_hour;
    Out.Minute = Utc.tm_min;
    Out.Second = Utc.tm_sec;
    return Out;
}
} // namespace OS
