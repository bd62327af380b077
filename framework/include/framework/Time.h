// Calendar time in whole seconds (local time for the broken-down parts) and
// time spans.
#pragma once

#include "framework/PortableTypes.h"

#include <cstdint>
#include <ctime>

#include "framework/String.h"

// windows.h defines GetCurrentTime as a macro for GetTickCount.
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

class CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(int64_t seconds) : span_(seconds) {}
    CTimeSpan(LONG days, int hours, int minutes, int seconds);

    LONG GetDays() const { return static_cast<LONG>(span_ / 86400); }
    LONG GetTotalHours() const { return static_cast<LONG>(span_ / 3600); }
    int GetHours() const { return static_cast<int>(GetTotalHours() - GetDays() * 24); }
    LONG GetTotalMinutes() const { return static_cast<LONG>(span_ / 60); }
    int GetMinutes() const { return static_cast<int>(GetTotalMinutes() - GetTotalHours() * 60); }
    int64_t GetTotalSeconds() const { return span_; }
    int GetSeconds() const { return static_cast<int>(GetTotalSeconds() - GetTotalMinutes() * 60LL); }

    // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
    CString Format(const char* format) const;

    CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(span_ + other.span_); }
    CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(span_ - other.span_); }
    CTimeSpan& operator+=(CTimeSpan other) { span_ += other.span_; return *this; }
    CTimeSpan& operator-=(CTimeSpan other) { span_ -= other.span_; return *this; }
    bool operator==(CTimeSpan other) const { return span_ == other.span_; }
    bool operator!=(CTimeSpan other) const { return span_ != other.span_; }
    bool operator<(CTimeSpan other) const { return span_ < other.span_; }
    bool operator>(CTimeSpan other) const { return span_ > other.span_; }
    bool operator<=(CTimeSpan other) const { return span_ <= other.span_; }
    bool operator>=(CTimeSpan other) const { return span_ >= other.span_; }

private:
    int64_t span_ = 0;
};

class CTime {
public:
    CTime() = default;
    explicit CTime(int64_t time) : time_(time) {}
    // Local time; dst -1 lets the C library decide whether summer time applies.
    // A field out of its range (month 1-12, day 1-31, hour 0-23, minute and
    // second 0-59, year from 1900) or a date that cannot be represented gives
    // the time -1; a day past the month's end rolls over (31 April is 1 May).
    CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
    // The same rules for the fields of a local SYSTEMTIME.
    explicit CTime(const SYSTEMTIME& localTime, int dst = -1);
    // The instant of a UTC file time (dst plays no part); before 1970 gives -1.
    explicit CTime(const FILETIME& utcFileTime, int dst = -1);

    static CTime GetCurrentTime();

    int64_t GetTime() const { return time_; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;   // 1 = Sunday
    bool GetLocalTm(struct tm* out) const;
    bool GetGmtTm(struct tm* out) const;
    bool GetAsSystemTime(SYSTEMTIME& localTime) const;

    // strftime formats, local or UTC; an unrepresentable time gives "".
    CString Format(const char* format) const;
    CString FormatGmt(const char* format) const;

    CTime operator+(CTimeSpan span) const { return CTime(time_ + span.GetTotalSeconds()); }
    CTime operator-(CTimeSpan span) const { return CTime(time_ - span.GetTotalSeconds()); }
    CTimeSpan operator-(CTime other) const { return CTimeSpan(time_ - other.time_); }
    CTime& operator+=(CTimeSpan span) { time_ += span.GetTotalSeconds(); return *this; }
    CTime& operator-=(CTimeSpan span) { time_ -= span.GetTotalSeconds(); return *this; }
    bool operator==(CTime other) const { return time_ == other.time_; }
    bool operator!=(CTime other) const { return time_ != other.time_; }
    bool operator<(CTime other) const { return time_ < other.time_; }
    bool operator>(CTime other) const { return time_ > other.time_; }
    bool operator<=(CTime other) const { return time_ <= other.time_; }
    bool operator>=(CTime other) const { return time_ >= other.time_; }

private:
    int64_t time_ = 0;
};
