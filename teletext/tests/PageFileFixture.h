// Page files made in the tests: a header and 25 rows of spaces with odd
// parity, into which rows of text and attribute codes are put.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "lumarq/TeletextPageFile.h"

namespace teletext::test {

inline uint8_t WithParity(uint8_t c) {
    c &= 0x7F;
    int ones = 0;
    for (int bit = 0; bit < 7; ++bit) {
        ones += (c >> bit) & 1;
    }
    return static_cast<uint8_t>(ones % 2 == 0 ? c | 0x80 : c);
}

struct PageFixture {
    std::vector<uint8_t> bytes;

    explicit PageFixture(int page = 100, int nationalOption = 0)
        : bytes(lumarq::ttx::kPageFileSize, WithParity(' ')) {
        for (std::size_t i = 0; i < lumarq::ttx::kHeaderSize; ++i) {
            bytes[i] = 0;
        }
        bytes[lumarq::ttx::kHeaderMagazine] = lumarq::ttx::HeaderMagazine(page);
        bytes[lumarq::ttx::kHeaderPageDigits] = lumarq::ttx::HeaderPageDigits(page);
        bytes[lumarq::ttx::kHeaderNationalOption] = static_cast<uint8_t>(nationalOption);
    }
    // Characters and codes from a column on, each given its parity.
    PageFixture& Put(int row, int column, const std::string& text) {
        for (std::size_t k = 0; k < text.size(); ++k) {
            bytes[lumarq::ttx::kHeaderSize + row * 40 + column + k] = WithParity(static_cast<uint8_t>(text[k]));
        }
        return *this;
    }
    PageFixture& Raw(int row, int column, uint8_t value) {
        bytes[lumarq::ttx::kHeaderSize + row * 40 + column] = value;
        return *this;
    }
    void Write(const std::string& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace teletext::test
