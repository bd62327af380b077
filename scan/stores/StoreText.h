// Text helpers shared by the stores: bounded fields and comparisons that
// ignore letter case the way the package's files expect (ASCII only, so a
// store reads the same whatever the user's locale).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace stores {

inline char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    return *a == *b;
}

// The text of a fixed field that may fill it without a terminator.
inline std::string FieldText(const char* field, std::size_t size) {
    std::size_t length = 0;
    while (length < size && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

// Copies at most size - 1 characters and terminates; the rest is zeroed.
inline void CopyText(char* out, std::size_t size, const char* text) {
    std::memset(out, 0, size);
    for (std::size_t i = 0; i + 1 < size && text[i] != '\0'; ++i)
        out[i] = text[i];
}

}  // namespace stores
