/*
 * Both entry points hand their variable arguments to one shared routine, which builds prefix and
 * text in a stack buffer and sends them out as one line.
 */
#include "tools/satprobe/Trace.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxLine = 2047;

void Trace(const char* prefix, const char* format, va_list args) {
    char line[kMaxLine + 1];
    const size_t prefixLength = strlen(prefix);
    // Both prefixes are 12 characters, which leaves 2035 for the text.
    memcpy(line, prefix, prefixLength);
    // vsnprintf cuts the text and always ends it with a zero.
    vsnprintf(line + prefixLength, sizeof(line) - prefixLength, format, args);
    OutputDebugStringA(line);
}

}  // namespace

void TraceDbg(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Trace("QVAGET_DBG: ", format, args);
    va_end(args);
}

void TraceDise(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Trace("QVDise_DBG: ", format, args);
    va_end(args);
}
