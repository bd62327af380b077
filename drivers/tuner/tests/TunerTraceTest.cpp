// Trace lines as the driver formats them for the debug print.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/tuner/TunerTrace.h"

namespace {

TEST(TunerTraceTest, NumbersTakeThePlaceOfEachPercentD) {
    struct Case {
        const char* format;
        std::vector<int32_t> values;
        std::string line;
    };
    // A placeholder without a value prints 0, so "%d and %d" with only 7 gives "7 and 0"; other
    // percent signs, even a trailing one, are copied unchanged.
    const Case cases[] = {
        {"g_WakeUp == %d", {0}, "g_WakeUp == 0"},
        {"%d/%d/%d", {-1, 2147483647, INT32_MIN}, "-1/2147483647/-2147483648"},
        {"%d and %d", {7}, "7 and 0"},
        {"100% sure, %x stays", {5}, "100% sure, %x stays"},
        {"ends in %", {}, "ends in %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        char line[tuner::kTraceLineSize];
        tuner::FormatTraceLine(line, c.format, c.values.data(), static_cast<uint32_t>(c.values.size()));
        EXPECT_EQ(std::string(line), c.line);
    }

    // A line longer than the buffer is cut, never written past it.
    const std::string longFormat(400, 'x');
    // Both members have char alignment, so guard follows line without padding and a write one byte
    // too far would change it.
    struct {
        char line[tuner::kTraceLineSize];
        char guard = 'G';
    } buffer;
    tuner::FormatTraceLine(buffer.line, (longFormat + "%d").c_str(), nullptr, 0);
    // The last byte holds the terminating null; longFormat must supply at least kTraceLineSize - 1
    // characters for this to match.
    EXPECT_EQ(std::string(buffer.line), std::string(tuner::kTraceLineSize - 1, 'x'));
    EXPECT_EQ(buffer.guard, 'G');
}

}  // namespace
