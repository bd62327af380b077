/*
 * Converts between calendar fields, Windows time structures, formatted text and a count of seconds
 * since 1970 UTC. A CTime holds that count, with -1 for a time that could not be made; a CTimeSpan
 * holds a signed number of seconds. Reading fields or formatting goes through GetLocalTm or
 * GetGmtTm, which fail on a negative or unconvertible time, and the callers then return 0, false
 * or empty text. Small wrappers give both platforms the same limits.
 */
#include "framework/Time.h"

#include <cstdio>
#include <string>

namespace {

// The C runtime's 64-bit time calls. They know no time before 1970 nor after
// 3000; the native C library (64-bit time_t) is held to the same range.
#ifdef _WIN32
using Time64 = __time64_t;
Time64 Mktime64(struct tm* parts) { return _mktime64(parts); }
Time64 Now64() { return _time64(nullptr); }
const struct tm* Localtime64(const Time64* time) { return _localtime64(time); }
const struct tm* Gmtime64(const Time64* time) { return _gmtime64(time); }
#else
using Time64 = time_t;
constexpr Time64 kLastTime64 = 32535215999;  // 3000-12-31 23:59:59 UTC
Time64 Mktime64(struct tm* parts)
{
    // Results outside the range become -1, the same value mktime uses for failure, so callers have
    // one case to test.
    const Time64 time = mktime(parts);
    return time < 0 || time > kLastTime64 ? -1 : time;
}
Time64 Now64() { return time(nullptr); }
// The result points to storage of the C library that a later call may overwrite, so callers copy
// it at once.
const struct tm* Localtime64(const Time64* time) { return *time < 0 || *time > kLastTime64 ? nullptr : localtime(time); }
const struct tm* Gmtime64(const Time64* time) { return *time < 0 || *time > kLastTime64 ? nullptr : gmtime(time); }
#endif

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

CString FormatTm(const struct tm& parts, const char* format)
{
    if (!format || !*format)
        return CString();
    // strftime gives 0 both for "too small" and for an empty result, so the
    // buffer grows a few times before the result is taken as empty.
    for (size_t size = 128; size <= 64 * 1024; size *= 4) {
        // The sizes tried are 128, 512, 2048, 8192 and 32768; the next step would pass the limit.
        std::string buffer(size, '\0');
        const size_t length = std::strftime(&buffer[0], size, format, &parts);
        if (length > 0)
            return CString(buffer.c_str(), static_cast<int>(length));
    }
    return CString();
}

void AppendNumber(std::string& out, const char* format, long value)
{
    // A 64-bit number needs at most 20 characters with its sign, so 32 bytes hold the formats used
    // here.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

}  // namespace

// Widening days first makes the whole sum 64-bit. 1 day, 2 hours, 3 minutes and 4 seconds give 26
// hours, 1563 minutes and 93784 seconds. The parts are not range-checked, so 30 hours simply count
// as 30 hours.
CTimeSpan::CTimeSpan(LONG days, int hours, int minutes, int seconds)
    : span_(((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds)
{
}

CString CTimeSpan::Format(const char* format) const
{
    std::string out;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char code = *++p;
        // A lone % at the end is dropped; leaving here also keeps the loop from stepping past the
        // terminator.
        if (code == '\0')
            break;
        switch (code) {
        case 'D':
            AppendNumber(out, "%ld", GetDays());
            break;
        case 'H':
            AppendNumber(out, "%02ld", GetHours());
            break;
        case 'M':
            AppendNumber(out, "%02ld", GetMinutes());
            break;
        case 'S':
            AppendNumber(out, "%02ld", GetSeconds());
            break;
        default:
            // An unknown code gives its own letter, so "%%" yields "%" and "%x" yields "x".
            out += code;
            break;
        }
    }
    return CString(out);
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) : time_(-1)
{
    // Fields outside their ranges are refused; mktime still normalises a day
    // past the month's end (31 April is 1 May).
    if (year < 1900 || !InRange(month, 1, 12) || !InRange(day, 1, 31) || !InRange(hour, 0, 23) ||
        !InRange(minute, 0, 59) || !InRange(second, 0, 59))
        return;
    struct tm parts = {};
    // struct tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // Positive means summer time, zero standard time, and negative lets the C library decide.
    parts.tm_isdst = dst;
    time_ = Mktime64(&parts);
}

// The weekday and the milliseconds of the structure are not used.
CTime::CTime(const SYSTEMTIME& localTime, int dst)
    : CTime(localTime.wYear, localTime.wMonth, localTime.wDay, localTime.wHour, localTime.wMinute,
            localTime.wSecond, dst)
{
}

CTime::CTime(const FILETIME& utcFileTime, int)
{
    // A UTC file time names one instant, so it converts without the local
    // clock: going through FileTimeToLocalFileTime would apply today's summer
    // time to every date and put half the year's times an hour off.
    const ULONGLONG ticks = (static_cast<ULONGLONG>(utcFileTime.dwHighDateTime) << 32) | utcFileTime.dwLowDateTime;
    const int64_t ticksPerSecond = 10000000;
    const int64_t secondsFrom1601To1970 = 11644473600LL;
    // Dividing first brings the unsigned tick count well within the signed range and drops
    // fractions of a second. 116444736000000000 ticks are 11644473600 seconds and so give 0;
    // earlier times give a negative result and are stored as -1.
    const int64_t seconds = static_cast<int64_t>(ticks / ticksPerSecond) - secondsFrom1601To1970;
    time_ = seconds < 0 ? -1 : seconds;
}

CTime CTime::GetCurrentTime()
{
    return CTime(Now64());
}

// On failure out is left untouched.
bool CTime::GetLocalTm(struct tm* out) const
{
    const Time64 time = time_;
    const struct tm* parts = time_ < 0 ? nullptr : Localtime64(&time);
    if (!parts || !out)
        return false;
    *out = *parts;
    return true;
}

bool CTime::GetGmtTm(struct tm* out) const
{
    const Time64 time = time_;
    const struct tm* parts = time_ < 0 ? nullptr : Gmtime64(&time);
    if (!parts || !out)
        return false;
    *out = *parts;
    return true;
}

int CTime::GetYear() const
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_year + 1900 : 0;
}

int CTime::GetMonth() const
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_mon + 1 : 0;
}

int CTime::GetDay() const
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_mday : 0;
}

int CTime::GetHour() const
{
    struct tm parts;
    // 0 stands for both midnight and a failed conversion; the year, month and day have no such
    // overlap.
    return GetLocalTm(&parts) ? parts.tm_hour : 0;
}

int CTime::GetMinute() const
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_min : 0;
}

int CTime::GetSecond() const
{
    struct tm parts;
    return GetLocalTm(&parts) ? parts.tm_sec : 0;
}

int CTime::GetDayOfWeek() const
{
    struct tm parts;
    // Days run from 1 for Sunday to 7 for Saturday, which leaves 0 for failure.
    return GetLocalTm(&parts) ? parts.tm_wday + 1 : 0;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& localTime) const
{
    struct tm parts;
    if (!GetLocalTm(&parts))
        return false;
    localTime.wYear = static_cast<WORD>(parts.tm_year + 1900);
    localTime.wMonth = static_cast<WORD>(parts.tm_mon + 1);
    // SYSTEMTIME counts Sunday as 0, as struct tm does, so nothing is added here.
    localTime.wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    localTime.wDay = static_cast<WORD>(parts.tm_mday);
    localTime.wHour = static_cast<WORD>(parts.tm_hour);
    localTime.wMinute = static_cast<WORD>(parts.tm_min);
    localTime.wSecond = static_cast<WORD>(parts.tm_sec);
    localTime.wMilliseconds = 0;
    return true;
}

CString CTime::Format(const char* format) const
{
    struct tm parts;
    return GetLocalTm(&parts) ? FormatTm(parts, format) : CString();
}

CString CTime::FormatGmt(const char* format) const
{
    struct tm parts;
    return GetGmtTm(&parts) ? FormatTm(parts, format) : CString();
}
