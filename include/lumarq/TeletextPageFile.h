// The teletext page file: one file per page and sub-page, written by a
// teletext decoder into its data folder and read by the teletext viewer and
// by the source filter's teletext methods. Name "PPP_SS.dat"; a 12-byte
// header and then the 25 rows of 40 bytes, each byte a 7-bit character with
// odd parity in bit 7 (row 0 is the header row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumarq::ttx {

constexpr std::size_t kHeaderSize = 12;
constexpr int kRows = 25;
constexpr int kColumns = 40;
constexpr int kCells = kRows * kColumns;
constexpr std::size_t kPageFileSize = kHeaderSize + kCells;  // 1012
constexpr std::size_t kPageFileReadLimit = 1024;              // readers read no more

// Header bytes. Those not named here are 0.
constexpr std::size_t kHeaderMagazine = 4;        // 1 to 8 (magazine 0 on air is 8)
constexpr std::size_t kHeaderPageDigits = 5;      // tens digit in the high four bits, units in the low
constexpr std::size_t kHeaderSubPage = 6;         // sub-page number 0 to 99, as in the file name
constexpr std::size_t kHeaderControlBits = 8;     // C4 in bit 0 to C11 in bit 7
constexpr std::size_t kHeaderNationalOption = 9;  // 0 to 7 (C12 to C14)

constexpr int kFirstPage = 100;
constexpr int kLastPage = 899;
constexpr int kLastSubPage = 99;

inline bool IsPageNumber(int page) { return page >= kFirstPage && page <= kLastPage; }

inline uint8_t HeaderMagazine(int page) { return static_cast<uint8_t>(page / 100); }

inline uint8_t HeaderPageDigits(int page) {
    return static_cast<uint8_t>(((page / 10) % 10) << 4 | (page % 10));
}

// The page number of a header's bytes 4 and 5; a magazine outside 1 to 8
// counts as 8 (magazine 0 on air), a digit above 9 is taken as it stands.
inline int PageNumberFromHeader(uint8_t magazine, uint8_t digits) {
    const int m = magazine >= 1 && magazine <= 8 ? magazine : 8;
    return 100 * m + 10 * (digits >> 4) + (digits & 0x0F);
}

// "PPP_SS.dat" for a page 100 to 899 and a sub-page 0 to 99.
inline std::string PageFileName(int page, int subPage) {
    std::string name = "000_00.dat";
    name[0] = static_cast<char>('0' + page / 100 % 10);
    name[1] = static_cast<char>('0' + page / 10 % 10);
    name[2] = static_cast<char>('0' + page % 10);
    name[4] = static_cast<char>('0' + subPage / 10 % 10);
    name[5] = static_cast<char>('0' + subPage % 10);
    return name;
}

// Page and sub-page of a name of exactly three digits, "_", two digits and
// ".dat" (any case, as the file system finds it), the page 100 to 899.
// Anything else is not a page file.
inline bool ParsePageFileName(const std::string& name, int& page, int& subPage) {
    if (name.size() != 10 || name[3] != '_' || name[6] != '.')
        return false;
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u}) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    const char* extension = "dat";
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = name[7 + i];
        if (c != extension[i] && c != extension[i] - 'a' + 'A')
            return false;
    }
    const int p = (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0');
    if (!IsPageNumber(p))
        return false;
    page = p;
    subPage = (name[4] - '0') * 10 + (name[5] - '0');
    return true;
}

}  // namespace lumarq::ttx
