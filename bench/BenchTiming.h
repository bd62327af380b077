// What the benches on the simulated receivers share: the clock they time
// with, the name the stand-ins know the bench program by, and the figures
// they print.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

inline double MsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The file name of this program, under which the stand-ins read their
// configuration.
inline std::wstring ProgramName() {
    WCHAR path[MAX_PATH];
    const std::wstring text(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    return text.substr(text.find_last_of(L"\\/") + 1);
}

struct Figures {
    double median = 0;
    double worst = 0;
};

inline Figures FiguresOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.back()};
}

}  // namespace bench
