// Picture levels (0-50) and the values each decoder set and the analog
// capture filter take. Reading rounds to the nearest level, so a level
// that was set reads back as itself.
#pragma once

namespace picture_levels {

inline constexpr int kMaxLevel = 50;

inline int ClampLevel(int level) { return level < 0 ? 0 : (level > kMaxLevel ? kMaxLevel : level); }

// Set 2: -255..255.
inline int Set2Value(int level) { return level * 51 / 5 - 255; }
inline int Set2Level(int value) { return ClampLevel((value * 5 + 1300) / 51); }

// Set 4: -128..127.
inline int Set4Value(int level) { return level * 51 / 10 - 128; }
inline int Set4Level(int value) { return ClampLevel((value * 10 + 1305) / 51); }

// Set 5: four steps per level; contrast of the picture methods is offset.
inline int Set5Value(int level) { return level * 4 - 100; }
inline int Set5Level(int value) { return ClampLevel((value + 100) / 4); }
inline int Set5ContrastValue(int level) { return level * 4 + 155; }
inline int Set5ContrastLevel(int value) { return ClampLevel((value - 155) / 4); }

// Analog capture: the filter's own range.
inline long AnalogValue(int level, long minimum, long maximum) {
    return minimum + (maximum - minimum) * level / kMaxLevel;
}
inline int AnalogLevel(long value, long minimum, long maximum) {
    const long range = maximum - minimum;
    if (range <= 0)
        return 0;
    return ClampLevel(static_cast<int>(((value - minimum) * kMaxLevel + range / 2) / range));
}

}  // namespace picture_levels
