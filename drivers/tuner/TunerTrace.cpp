/*
 * Expands a format into a fixed stack buffer and hands the line to the platform; the closing zero
 * is written when the LineWriter is destroyed, so a line is complete once FormatTraceLine has
 * returned.
 */
#include "drivers/tuner/TunerTrace.h"

namespace tuner {

namespace {

class LineWriter {
public:
    explicit LineWriter(char (&line)[kTraceLineSize]) : m_line(line) {}
    ~LineWriter() { m_line[m_length] = 0; }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    void Put(char c) {
        // Stops at 255 characters, which keeps the last byte for the destructor's zero.
        if (m_length + 1 < kTraceLineSize)
            m_line[m_length++] = c;
    }

    void PutNumber(int32_t value) {
        // 64 bits wide, since -2147483648 has no positive int32_t counterpart; its ten digits just
        // fill the array below.
        int64_t magnitude = value;
        if (magnitude < 0) {
            Put('-');
            magnitude = -magnitude;
        }
        char digits[10];
        uint32_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count != 0)
            Put(digits[--count]);
    }

private:
    char (&m_line)[kTraceLineSize];
    uint32_t m_length = 0;
};

}  // namespace

void FormatTraceLine(char (&line)[kTraceLineSize], const char* format, const int32_t* values, uint32_t count) {
    LineWriter writer(line);
    uint32_t next = 0;
    for (const char* at = format; *at != 0; ++at) {
        // A '%' before another character is copied as it stands.
        if (at[0] == '%' && at[1] == 'd') {
            writer.PutNumber(values != nullptr && next < count ? values[next] : 0);
            ++next;
            ++at;
        } else {
            writer.Put(*at);
        }
    }
}

void TraceValues(TunerPlatform& platform, const char* format, const int32_t* values, uint32_t count) {
    char line[kTraceLineSize];
    FormatTraceLine(line, format, values, count);
    platform.Trace(line);
}

}  // namespace tuner
