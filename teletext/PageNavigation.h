// What the viewer knows of the pages in its folder and how it moves between
// them: the sub-page table (pages 100 to 899, up to 64 sub-pages each in
// ascending order), Next and Previous, the pages a Goto may choose, and the
// page number typed on the keyboard.
#pragma once

namespace teletext {

constexpr int kFirstPage = 100;
constexpr int kLastPage = 899;
constexpr int kSubPagesPerPage = 64;
constexpr int kNoSubPage = -1;

// Pages 100 to 899 with a sub-page 0 to 99 (every sub-page a file name can
// carry, so that each one the table lists can be chosen).
bool IsGoToTarget(int page, int subPage);

struct PageChoice {
    int page = kFirstPage;
    int subPage = 0;
    bool operator==(const PageChoice& other) const { return page == other.page && subPage == other.subPage; }
};

class CSubPageTable {
public:
    CSubPageTable();
    // Every row empty.
    void Reset();
    // Adds the sub-page at its ascending place; false when the page is out
    // of range, the sub-page is already listed or the row is full.
    bool Insert(int page, int subPage);

    bool IsKnown(int page) const { return First(page) != kNoSubPage; }
    int Count(int page) const;
    // The entry at index (kNoSubPage past the last or out of range).
    int At(int page, int index) const;
    int First(int page) const { return At(page, 0); }
    int Last(int page) const;
    // The index of the sub-page in the page's row, -1 when not listed.
    int IndexOf(int page, int subPage) const;

private:
    int m_rows[kLastPage - kFirstPage + 1][kSubPagesPerPage];
};

// The next sub-page of the page, else the first of the next page (sub-page
// 0 when that page is unknown); the last sub-page of 899 stays.
PageChoice NextPage(const CSubPageTable& table, PageChoice current);
// The sub-page before, else the last of the page before (0 when unknown);
// the first sub-page of 100 stays.
PageChoice PreviousPage(const CSubPageTable& table, PageChoice current);

// The digit of a key code: the digit keys and the numeric keypad only, -1
// for every other key.
int DigitOfKey(unsigned keyCode);
// The number typed so far followed by the digit; a fourth digit starts a new
// number with itself.
int TypeDigit(int typed, int digit);

}  // namespace teletext
