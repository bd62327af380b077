/*
 * Turns guide texts into local times and durations in two stages: the text is cut into fields and
 * repaired, then zone corrections are added. TakeField consumes the text from the left, so fields
 * must be taken in their written order. Bad or missing fields never cause a failure; they fall
 * back to fixed values. IsEventNow combines both results to test whether a programme is running.
 */
#include "app/EpgTime.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The number at the start of the text (blanks skipped), 0 when there is none;
// far-out values saturate so that the range checks catch them.
int LeadingNumber(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ') {
        ++p;
    }
    const long value = std::strtol(p, nullptr, 10);
    if (value > 100000) {
        return 100000;
    }
    if (value < -100000) {
        return -100000;
    }
    return static_cast<int>(value);
}

// Splits at the first separator: the part before it, the rest after it
// (empty when the separator is missing).
std::string TakeField(std::string& rest, char separator) {
    // With no separator, find returns npos and substr takes the whole text as the field.
    const std::size_t at = rest.find(separator);
    std::string field = rest.substr(0, at);
    rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
    return field;
}

// The fallback is 1 even for hour, minute and second, where 0 is valid: hour 24 becomes 1.
int InRangeOrOne(int value, int low, int high) { return value < low || value > high ? 1 : value; }

}  // namespace

EpgTimeFields ParseEpgTimeFields(const char* text) {
    std::string rest = text ? text : "";
    std::string yearField = TakeField(rest, ',');
    while (!yearField.empty() && yearField.back() == ' ') {
        yearField.pop_back();
    }
    // Keeping the last two characters lets "2008" and "104" both work: they become "08" and "04",
    // then 2008 and 2004.
    if (yearField.size() > 2) {
        yearField.erase(0, yearField.size() - 2);
    }
    const std::string monthField = TakeField(rest, ',');
    // A blank after the comma would otherwise end the day field at once and leave it empty.
    while (!rest.empty() && rest.front() == ' ') {
        rest.erase(0, 1);
    }
    const std::string dayField = TakeField(rest, ' ');
    const std::string hourField = TakeField(rest, ':');
    const std::string minuteField = TakeField(rest, ':');
    const std::string secondField = rest;

    EpgTimeFields fields;
    const int twoDigitYear = LeadingNumber(yearField);
    // 0 to 69 map to 2000-2069 and 70 to 99 to 1970-1999; a negative number lands below 1970 and
    // is reset.
    fields.year = twoDigitYear >= 0 && twoDigitYear < 70 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
    if (fields.year < 1970 || fields.year > 2069) {
        fields.year = 1970;
    }
    fields.month = InRangeOrOne(LeadingNumber(monthField), 1, 12);
    fields.day = InRangeOrOne(LeadingNumber(dayField), 1, 31);
    fields.hour = InRangeOrOne(LeadingNumber(hourField), 0, 23);
    fields.minute = InRangeOrOne(LeadingNumber(minuteField), 0, 59);
    fields.second = InRangeOrOne(LeadingNumber(secondField), 0, 59);
    return fields;
}

CTime ParseEpgTime(const char* text, const EpgZoneValues& zone) {
    const EpgTimeFields f = ParseEpgTimeFields(text);
    // The daylight correction is in seconds. A non-zero daylightZoneInfo replaces the configured
    // hours rather than adding to them: a bias of -60 minutes gives +3600.
    long extra = zone.daylightSaving == 1 ? zone.daylightSavingTime * 3600L : 0L;
    if (zone.daylightZoneInfo != 0) {
        extra = -60L * zone.systemDaylightBias;
    }
    CTime t = CTime(f.year, f.month, f.day, f.hour, f.minute, f.second, -1) + CTimeSpan(extra);
    if (zone.epgTimeZone == 0) {
        // Both branches amount to subtracting the bias: 300 turns 14:30 into 09:30, and -60 turns
        // it into 15:30.
        const long shift = std::labs(zone.systemBias) * 60L;
        t = zone.systemBias > 0 ? t - CTimeSpan(shift) : t + CTimeSpan(shift);
    }
    return t;
}

// Fields fill from the left, so "1:30" is one hour and thirty minutes, 5400 seconds.
long ParseEpgDuration(const char* text) {
    std::string rest = text ? text : "";
    const int hours = LeadingNumber(TakeField(rest, ':'));
    const int minutes = LeadingNumber(TakeField(rest, ':'));
    const int seconds = LeadingNumber(rest);
    return hours * 3600L + minutes * 60L + seconds;
}

bool IsEventNow(CTime start, long durationSeconds, CTime now) {
    return start <= now && now < start + CTimeSpan(durationSeconds);
}

bool IsEventNow(const char* startText, const char* durationText, const EpgZoneValues& zone, CTime now) {
    return IsEventNow(ParseEpgTime(startText, zone), ParseEpgDuration(durationText), now);
}
