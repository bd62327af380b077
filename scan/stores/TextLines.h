// The line reader of the text stores: lines end at a line feed (a carriage
// return before it goes too), a line longer than 1,023 characters is read
// in pieces of 1,023, and a line ends at its first zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stores {

class TextLines {
public:
    static constexpr std::size_t kPieceSize = 1023;

    explicit TextLines(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool Next(std::string& line) {
        if (m_pos >= m_bytes.size())
            return false;
        const std::size_t start = m_pos;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] != '\n' && m_pos - start < kPieceSize)
            ++m_pos;
        line.assign(m_bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos));
        if (m_pos < m_bytes.size() && m_bytes[m_pos] == '\n')
            ++m_pos;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t zero = line.find('\0');
        if (zero != std::string::npos)
            line.resize(zero);
        return true;
    }

    static std::vector<std::string> All(const std::vector<uint8_t>& bytes) {
        std::vector<std::string> lines;
        TextLines reader(bytes);
        std::string line;
        while (reader.Next(line))
            lines.push_back(line);
        return lines;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    std::size_t m_pos = 0;
};

// Decimal with optional leading white space and sign; anything else reads
// as 0 and a value past the 32-bit range is held at its end.
inline int32_t ParseDecimal(const char* text) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT32_MAX)
            value = value * 10 + (*text - '0');
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace stores
