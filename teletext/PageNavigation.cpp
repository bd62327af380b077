// The sub-page table and the moves between pages.
#include "PageNavigation.h"

namespace teletext {

namespace {

bool IsPage(int page) { return page >= kFirstPage && page <= kLastPage; }

}  // namespace

bool IsGoToTarget(int page, int subPage) { return IsPage(page) && subPage >= 0 && subPage <= 99; }

CSubPageTable::CSubPageTable() { Reset(); }

void CSubPageTable::Reset() {
    for (auto& row : m_rows) {
        for (int& entry : row)
            entry = kNoSubPage;
    }
}

// Keeps the row ascending and packed from the front, with kNoSubPage in the unused tail; Count,
// IndexOf and Last depend on this.
bool CSubPageTable::Insert(int page, int subPage) {
    if (!IsPage(page) || subPage < 0)
        return false;
    int* row = m_rows[page - kFirstPage];
    int place = 0;
    // Stops at the first free entry or the first one not smaller. Adding 4 to 1, 3, 5 stops at
    // index 2; the 5 then moves to index 3 and the 4 takes its place.
    while (place < kSubPagesPerPage && row[place] != kNoSubPage && row[place] < subPage)
        ++place;
    // The end test comes first so that row[place] is not read past the row. A used last entry
    // means a full row, where shifting would drop a sub-page.
    if (place == kSubPagesPerPage || row[place] == subPage || row[kSubPagesPerPage - 1] != kNoSubPage)
        return false;
    for (int index = kSubPagesPerPage - 1; index > place; --index)
        row[index] = row[index - 1];
    row[place] = subPage;
    return true;
}

int CSubPageTable::Count(int page) const {
    int count = 0;
    while (count < kSubPagesPerPage && At(page, count) != kNoSubPage)
        ++count;
    return count;
}

int CSubPageTable::At(int page, int index) const {
    // This check lets callers pass index + 1 or a neighbouring page untested; out of range, both
    // read as no sub-page.
    if (!IsPage(page) || index < 0 || index >= kSubPagesPerPage)
        return kNoSubPage;
    return m_rows[page - kFirstPage][index];
}

int CSubPageTable::Last(int page) const {
    const int count = Count(page);
    return count > 0 ? At(page, count - 1) : kNoSubPage;
}

int CSubPageTable::IndexOf(int page, int subPage) const {
    for (int index = 0; index < kSubPagesPerPage; ++index) {
        const int entry = At(page, index);
        if (entry == kNoSubPage)
            break;
        if (entry == subPage)
            return index;
    }
    return -1;
}

PageChoice NextPage(const CSubPageTable& table, PageChoice current) {
    // A sub-page missing from the table gives index -1, so the move goes straight on to the next
    // page.
    const int index = table.IndexOf(current.page, current.subPage);
    if (index >= 0 && table.At(current.page, index + 1) != kNoSubPage)
        return {current.page, table.At(current.page, index + 1)};
    if (current.page < kLastPage) {
        const int first = table.First(current.page + 1);
        return {current.page + 1, first != kNoSubPage ? first : 0};
    }
    return current;
}

PageChoice PreviousPage(const CSubPageTable& table, PageChoice current) {
    const int index = table.IndexOf(current.page, current.subPage);
    if (index > 0)
        return {current.page, table.At(current.page, index - 1)};
    if (current.page > kFirstPage) {
        // Stepping back from 200/1, the first of its row, with 199 listing 1, 2, 3 gives 199/3.
        const int last = table.Last(current.page - 1);
        return {current.page - 1, last != kNoSubPage ? last : 0};
    }
    return current;
}

int DigitOfKey(unsigned keyCode) {
    if (keyCode >= 0x30 && keyCode <= 0x39)
        return static_cast<int>(keyCode - 0x30);
    // The numeric keypad's 0 to 9 (VK_NUMPAD0 to VK_NUMPAD9).
    if (keyCode >= 0x60 && keyCode <= 0x69)
        return static_cast<int>(keyCode - 0x60);
    return -1;
}

int TypeDigit(int typed, int digit) {
    // After 12, a 3 gives 123; a further 4 would make 1234, so the number becomes 4.
    const int number = typed * 10 + digit;
    return number >= 1000 ? digit : number;
}

}  // namespace teletext
