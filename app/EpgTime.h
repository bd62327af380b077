// Guide time stamps ("2008,05,12 14:30:00", or "104,08,09  02:40:20" from the
// source filter) and durations ("00:30:00") to local times. The zone values
// are passed in, so the rules are tested without touching the system's zone.
#pragma once

#include "framework/Time.h"

struct EpgZoneValues {
    int epgTimeZone = 0;         // "EPG Time Zone": 0 takes the texts as UTC
    int daylightSaving = 0;      // "DAYLIGHTSAVING": 1 adds daylightSavingTime hours
    int daylightSavingTime = 0;  // "DAYLIGHTSAVINGTIME", hours
    int daylightZoneInfo = 0;    // "DAYLIGHTZONEINFO": non-zero uses the system's daylight bias instead
    long systemBias = 0;         // minutes, as the system reports it (UTC = local + bias)
    long systemDaylightBias = 0; // minutes
};

// The fields of a guide time text, out-of-range values already replaced:
// month, day, hour, minute or second outside its range becomes 1, and the
// last two digits of the year field give 1970-2069.
struct EpgTimeFields {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 1;
    int minute = 1;
    int second = 1;
};

EpgTimeFields ParseEpgTimeFields(const char* text);

// The local time of a guide time text under the zone values.
CTime ParseEpgTime(const char* text, const EpgZoneValues& zone);

// Seconds of "hours:minutes:seconds"; missing fields count 0.
long ParseEpgDuration(const char* text);

// On air: start <= now < start + duration.
bool IsEventNow(CTime start, long durationSeconds, CTime now);
bool IsEventNow(const char* startText, const char* durationText, const EpgZoneValues& zone, CTime now);
