// The driver's trace lines, formatted here so that the kernel shell only
// prints them and tests read them as a debugger would show them.
#pragma once

#include <cstdint>

#include "drivers/tuner/TunerSeams.h"

namespace tuner {

constexpr uint32_t kTraceLineSize = 256;

// Each "%d" of format replaced by the next value (0 when the values run
// out); the line is cut to fit and always ends in a zero.
void FormatTraceLine(char (&line)[kTraceLineSize], const char* format, const int32_t* values, uint32_t count);

void TraceValues(TunerPlatform& platform, const char* format, const int32_t* values, uint32_t count);

inline void Trace(TunerPlatform& platform, const char* line) { TraceValues(platform, line, nullptr, 0); }

template <uint32_t N>
void Trace(TunerPlatform& platform, const char* format, const int32_t (&values)[N]) {
    TraceValues(platform, format, values, N);
}

}  // namespace tuner
