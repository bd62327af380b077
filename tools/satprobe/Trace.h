// The test program's trace lines on the debugger output, each with its
// prefix and cut to 2047 characters in all.
#pragma once

void TraceDbg(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceDise(const char* format, ...) __attribute__((format(printf, 1, 2)));
