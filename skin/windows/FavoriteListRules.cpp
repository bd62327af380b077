/*
 * Computes what the channel list window shows and does, as functions on plain values without
 * window handles. FavViewRows turns linked channel records into rows for one view; sorting and
 * searching then work on the row texts, parsing the channel number back from its string.
 * FavSortState carries column and direction from one button press to the next, and the tooltip key
 * is chosen by the same column step as the press. The remaining functions turn sizes, wheel deltas
 * and points into row counts, scroll presses and cells. Rows keep pointers to their records, so
 * those must outlive the rows.
 */
#include "skin/windows/FavoriteListRules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/String.h"
#include "lumarq/CommandIds.h"

// The numbers skip 9, so a view number is not an index; FavViewIndex translates, giving index 8
// for view 10.
const int kFavViews[kFavViewCount] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
const int kFavColumnWidths[kFavColumnCount] = {20, 50, 250, 60};

namespace {

// Must stay in the order of kFavViews, since both lookups use one index for the two arrays.
const int kViewCommands[kFavViewCount] = {
    ID_FAV_LIST_SCRAMBLE, ID_FAV_LIST_FREE_TO_AIR, ID_FAV_LIST_TV,  ID_FAV_LIST_RADIO, ID_FAV_LIST_SATELLITE,
    ID_FAV_LIST_CABLE,    ID_FAV_LIST_TERRESTRIAL, ID_FAV_LIST_SCT, ID_FAV_LIST_FM};

constexpr uint32_t kAnalogSource = 4;

// A text field read up to its terminator or its end, whichever comes first.
template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

std::string WithoutLeadingBlanks(const std::string& text) {
    CString s(text);
    s.TrimLeft(' ');
    return s.str();
}

std::string DecimalText(int value) {
    // Room for the longest 32-bit value, -2147483648, with its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

template <std::size_t N>
void SetField(char (&field)[N], const char* text) {
    // Longer text is cut to N - 1 characters; the last byte is then set because strncpy adds no
    // terminator when it fills its limit.
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

template <typename Visit>
void ForEachRecord(const ChannelRecord* first, Visit visit) {
    // The list ends at a null next pointer, and a null first record simply gives no visits.
    for (const ChannelRecord* r = first; r; r = r->next)
        visit(*r);
}

// Column 1 compares as numbers, so 9 comes before 10; column 2 compares names and any other column
// the third text, both ignoring case.
int CompareRows(const FavRow& a, const FavRow& b, int column) {
    if (column == 1) {
        const int x = FavRowNumber(a);
        const int y = FavRowNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const std::string& ta = column == 2 ? a.name : a.third;
    const std::string& tb = column == 2 ? b.name : b.third;
    return CString(ta).CompareNoCase(tb.c_str());
}

}  // namespace

// ---- Views ------------------------------------------------------------------

int FavViewIndex(int view) {
    for (int i = 0; i < kFavViewCount; ++i)
        if (kFavViews[i] == view)
            return i;
    return -1;
}

bool IsFavDigitalView(int view) { return view >= kFavViewScrambled && view <= kFavViewTerrestrial; }

int FavViewCommand(int view) {
    const int i = FavViewIndex(view);
    // 0 stands for no command here and for no view in FavViewOfCommand, as kFavViews starts at 1.
    return i < 0 ? 0 : kViewCommands[i];
}

int FavViewOfCommand(int command) {
    for (int i = 0; i < kFavViewCount; ++i)
        if (kViewCommands[i] == command)
            return kFavViews[i];
    return 0;
}

// ---- Rows -------------------------------------------------------------------

int FavRowNumber(const FavRow& row) { return std::atoi(row.number.c_str()); }

std::string FavRowName(const ChannelRecord& record) {
    return WithoutLeadingBlanks(FieldText(record.service1.programName));
}

FavRow ServiceRow(const ChannelRecord& record, int index) {
    FavRow row;
    row.number = DecimalText(static_cast<int>(record.channelNumber));
    row.name = FavRowName(record);
    row.third = FieldText(record.secondName);
    // The icon is chosen from service2, while FavDigitalViewTakes filters on service1, so changing
    // one test does not change the other.
    const bool tv = record.service2.streamKind >= 1;
    const bool marked = record.service2.conditionalAccess != 0;
    row.icon = tv ? (marked ? kFavIconTvScrambled : kFavIconTv) : (marked ? kFavIconRadioScrambled : kFavIconRadio);
    // The index is the row's position before sorting and travels with the row when it moves.
    row.itemData = index;
    row.record = &record;
    return row;
}

FavRow FmRow(const ChannelRecord& record, int index) {
    const int hz = record.service1.identity1;
    char buffer[320];
    // The frequency is cut, not rounded, to two decimals: 101700000 gives "[101.70MHZ]" and
    // 98456789 gives "[98.45MHZ]".
    std::snprintf(buffer, sizeof buffer, "%s [%d.%02dMHZ]", FieldText(record.service1.programName).c_str(),
                  hz / 1000000, (hz % 1000000) / 10000);
    FavRow row;
    row.number = DecimalText(static_cast<int>(record.channelNumber));
    row.name = WithoutLeadingBlanks(buffer);
    row.icon = kFavIconFm;
    row.itemData = index;
    row.record = &record;
    return row;
}

ChannelRecord AvInputRecord(int number, const FavAnalogSettings& analog) {
    ChannelRecord r;
    // Zeroing first leaves each field not set below at 0, including the conditionalAccess that
    // ServiceRow reads.
    std::memset(&r, 0, sizeof r);
    // Any number other than kFavSVideoNumber produces the composite input.
    const bool sVideo = number == kFavSVideoNumber;
    const uint32_t code = sVideo ? kFavSVideoNumber : kFavCompositeNumber;
    const char* name = sVideo ? "S-VIDEO" : "Composite";
    r.service1.inputCode = code;
    r.channelNumber = code;
    SetField(r.service1.programName, name);
    SetField(r.service2.nameCopy, name);
    r.sourceType = kAnalogSource;
    // Together with streamKind these make the input count as television, so ServiceRow gives it
    // the plain TV icon.
    r.service1.videoPid = 1;
    r.service2.streamKind = 1;
    r.deviceSlot = analog.deviceSlot;
    r.tuning.rate = analog.videoStandard;
    r.tuning.lnbType = analog.analogFlag;
    return r;
}

bool FavDigitalViewTakes(int view, const ChannelRecord& r) {
    // The views overlap: an unscrambled satellite service with a video PID passes free-to-air, TV
    // and satellite alike. An unknown view takes nothing.
    switch (view) {
    case kFavViewScrambled: return r.service1.scrambled != 0;
    case kFavViewFreeToAir: return r.service1.scrambled == 0;
    case kFavViewTv: return r.service1.videoPid != 0;
    case kFavViewRadio: return r.service1.videoPid == 0;
    case kFavViewSatellite: return r.sourceType == 1;
    case kFavViewCable: return r.sourceType == 2 || r.sourceType == 5;
    case kFavViewTerrestrial: return r.sourceType == 3;
    default: return false;
    }
}

// An unknown view gives an empty list. The caller owns fixedInputs, which is filled in the analog
// view when there is an analog source and is otherwise left alone.
std::vector<FavRow> FavViewRows(int view, const FavSources& sources, ChannelRecord (&fixedInputs)[2]) {
    std::vector<FavRow> rows;
    if (IsFavDigitalView(view)) {
        ForEachRecord(sources.favorites, [&](const ChannelRecord& r) {
            // The size before the push is the new row's index, so skipped records leave no gaps in
            // itemData.
            if (FavDigitalViewTakes(view, r))
                rows.push_back(ServiceRow(r, static_cast<int>(rows.size())));
        });
    } else if (view == kFavViewAnalog) {
        if (!sources.hasAnalogSource)
            return rows;
        ForEachRecord(sources.analog, [&](const ChannelRecord& r) {
            if (r.sourceType == kAnalogSource)
                rows.push_back(ServiceRow(r, static_cast<int>(rows.size())));
        });
        fixedInputs[0] = AvInputRecord(kFavSVideoNumber, sources.analogSettings);
        fixedInputs[1] = AvInputRecord(kFavCompositeNumber, sources.analogSettings);
        for (const ChannelRecord& input : fixedInputs) {
            FavRow row = ServiceRow(input, static_cast<int>(rows.size()));
            // The two fixed inputs have no record from the source lists, so readers of a row must
            // check this pointer before using it.
            row.record = nullptr;
            rows.push_back(row);
        }
    } else if (view == kFavViewFm) {
        ForEachRecord(sources.fm, [&](const ChannelRecord& r) {
            if (r.shown == 1)
                rows.push_back(FmRow(r, static_cast<int>(rows.size())));
        });
    }
    return rows;
}

// ---- Sort -------------------------------------------------------------------

void SortFavRows(std::vector<FavRow>& rows, int column, int direction) {
    const bool ascending = direction == kFavSortAscending;
    // Descending order tests c > 0 instead of reversing the result, so rows that compare equal
    // keep their earlier order in both directions. Equal rows must yield false, as the sort
    // requires a strict order.
    std::stable_sort(rows.begin(), rows.end(), [&](const FavRow& a, const FavRow& b) {
        const int c = CompareRows(a, b, column);
        return ascending ? c < 0 : c > 0;
    });
}

int FindFavRow(const std::vector<FavRow>& rows, int channelNumber) {
    // With duplicate channel numbers the first row in the current order is found.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (FavRowNumber(rows[i]) == channelNumber)
            return static_cast<int>(i);
    return -1;
}

std::vector<int> FavChannelNumbers(const std::vector<FavRow>& rows) {
    std::vector<int> numbers;
    numbers.reserve(rows.size());
    for (const FavRow& row : rows)
        numbers.push_back(FavRowNumber(row));
    return numbers;
}

FavSortState FavSortStateFromSetting(int recFavListAscend, int column, int direction) {
    FavSortState s;
    s.column = column;
    s.direction = direction;
    // A setting of 0 shows the ascending button pressed and any other value the descending one;
    // the direction is taken from its own argument.
    s.ascendPressed = recFavListAscend == 0;
    s.descendPressed = !s.ascendPressed;
    return s;
}

namespace {

// Cycles 1, 2, 3, 1; a column outside that range also leads to 1.
int NextColumn(int column) { return column >= 1 && column < 3 ? column + 1 : 1; }

bool PressSort(FavSortState& s, int view, int direction) {
    // The analog view is not sorted: false tells the caller that the state is unchanged.
    if (view == kFavViewAnalog)
        return false;
    // The column advances just when the same direction is pressed again. From column 1 ascending,
    // Ascend gives column 2 ascending, Descend then gives column 2 descending, and another Descend
    // column 3.
    if (s.direction == direction)
        s.column = NextColumn(s.column);
    s.direction = direction;
    s.ascendPressed = direction == kFavSortAscending;
    s.descendPressed = !s.ascendPressed;
    return true;
}

}  // namespace

bool PressFavAscend(FavSortState& s, int view) { return PressSort(s, view, kFavSortAscending); }
bool PressFavDescend(FavSortState& s, int view) { return PressSort(s, view, kFavSortDescending); }

void ForceFavAscending(FavSortState& s) {
    // The sort column is kept; direction and buttons change together so that they agree.
    s.direction = kFavSortAscending;
    s.ascendPressed = true;
    s.descendPressed = false;
}

const char* FavSortTooltipKey(int command, const FavSortState& s) {
    static const char* const kAscending[] = {"String154", "String155", "String156"};
    static const char* const kDescending[] = {"String157", "String158", "String159"};
    // A column out of range counts as 1, which keeps the index next - 1 within the three keys.
    const int column = s.column >= 1 && s.column <= 3 ? s.column : 1;
    int next;  // column of the next click's sort
    const char* const* keys;
    if (command == ID_FAV_ASCEND) {
        keys = kAscending;
        // Predicts PressSort: at column 3 ascending, the ascend button names column 1 (String154)
        // and the descend button column 3 (String159).
        next = s.direction == kFavSortAscending ? NextColumn(column) : column;
    } else if (command == ID_FAV_DESCEND) {
        keys = kDescending;
        next = s.direction == kFavSortDescending ? NextColumn(column) : column;
    } else {
        return nullptr;
    }
    return keys[next - 1];
}

// ---- List colour and window place ------------------------------------------

void FavColourSamplePoints(const SkinRect& v, FavPoint (&p)[4]) {
    // Samples lie at one and two thirds of each side, away from the edges: a width of 90 gives
    // offsets 30 and 60.
    const int w3 = v.Width() / 3;
    const int h3 = v.Height() / 3;
    p[0] = {v.left + w3, v.top + h3};
    p[1] = {v.left + 2 * w3, v.top + h3};
    p[2] = {v.left + w3, v.top + 2 * h3};
    p[3] = {v.left + 2 * w3, v.top + 2 * h3};
}

uint32_t FavListColour(const uint32_t (&samples)[4]) {
    uint32_t colour = 0;
    // Each colour byte is averaged separately so that no carry reaches its neighbour; 255, 255, 0
    // and 0 give 510 / 4 = 127. The top byte stays 0.
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sum = 0;
        for (uint32_t s : samples)
            sum += (s >> shift) & 0xFF;
        colour |= (sum / 4) << shift;
    }
    return colour;
}

FavPoint FavWindowOrigin(int width, int height, int screenWidth, int screenHeight) {
    // Right edge, centred vertically: 300 x 600 on a 1024 x 768 screen gives (724, 84). A window
    // larger than the screen starts at 0.
    return FavPoint{std::max(0, screenWidth - width), std::max(0, (screenHeight - height) / 2)};
}

// ---- Scrolling ---------------------------------------------------------------

int FavPageRows(int listHeight, int rowHeight) {
    if (rowHeight <= 0 || listHeight <= 0)
        return 0;
    const int rows = listHeight / rowHeight;
    // A remainder of 0 or 1 pixel costs a row: with rows of 20, heights 200 and 201 give 9, while
    // 202 gives 10.
    return listHeight % rowHeight > 1 ? rows : std::max(0, rows - 1);
}

FavSliderRange FavSliderRangeFor(int view, int rows, int pageRows) {
    FavSliderRange r;
    // The maximum is the highest first row that still fills the page: 30 rows with 10 per page
    // give 20, and a list shorter than the page gives 0.
    r.maximum = std::max(0, rows - pageRows);
    r.clickStep = view == kFavViewCable || view == kFavViewFm ? 0 : pageRows;
    return r;
}

// Uses the slider's limit: with 30 rows and 10 per page, row 19 may still move down and row 20 may
// not.
bool FavCanScrollDown(int firstVisible, int rows, int pageRows) { return firstVisible < rows - pageRows; }
bool FavCanScrollUp(int firstVisible) { return firstVisible > 0; }

int FavLineScrolls(int from, int to) { return to - from; }

int FavWheelSteps(int delta) {
    // The wider type lets the most negative int be negated without overflow.
    const long long d = delta;
    // Part notches round away from zero, so a small turn still moves: 30 gives 1, 121 gives 2, -30
    // gives -1 and 0 stays 0.
    const long long notches = ((d < 0 ? -d : d) + 119) / 120;
    return static_cast<int>(d < 0 ? -notches : notches);
}

// Counts from a list scrolled to its top: row 12 with 10 per page needs 3 presses and ends as the
// last visible row.
int FavDownPressesToShow(int row, int pageRows) { return row >= pageRows ? row - pageRows + 1 : 0; }

FavCurrentMove FavMoveCurrentItem(int view, int step, int current, int rows, int first, int pageRows) {
    FavCurrentMove m;
    m.currentRow = current;
    // Steps 3 and 5 go forward, 2 and 4 back; any other step, or an empty list, keeps the row and
    // asks for no presses.
    const bool next = step == 3 || step == 5;
    const bool previous = step == 2 || step == 4;
    if (rows <= 0 || (!next && !previous))
        return m;
    if (view == kFavViewFm) {
        // In this view the current row does not move, and the presses are counted from the top of
        // the list, not from first.
        m.downPresses = FavDownPressesToShow(current, pageRows);
        return m;
    }
    if (next)
        m.currentRow = current >= rows - 1 ? 0 : current + 1;
    else
        m.currentRow = current <= 0 ? rows - 1 : current - 1;
    // Scrolls just far enough to show the row: with first 0 and 10 per page, moving from row 9 to
    // 10 takes one down press; wrapping from the end to row 0 with first 20 takes 20 up presses.
    if (m.currentRow < first)
        m.upPresses = first - m.currentRow;
    else if (m.currentRow >= first + pageRows)
        m.downPresses = m.currentRow - first - pageRows + 1;
    return m;
}

// ---- Cell tooltips -----------------------------------------------------------

int FavCellToolId(int row, int column) { return row * 1024 + column + 1; }
// Undoes FavCellToolId, whose + 1 keeps 0 free: row 2, column 3 gives 2052, and 2051 splits back
// into 2 and 3. Columns must stay below 1024.
int FavToolRow(int toolId) { return (toolId - 1) / 1024; }
int FavToolColumn(int toolId) { return (toolId - 1) % 1024; }

FavCellHit FavCellFromPoint(int x, int y, int topRow, int rowCount, const std::vector<SkinRect>& rowBounds,
                            const std::vector<int>& columnWidths, int clientWidth) {
    FavCellHit hit;
    // Entry i describes row topRow + i, so the bounds must be consecutive from the top row; those
    // past the row count are ignored.
    for (std::size_t i = 0; i < rowBounds.size() && topRow + static_cast<int>(i) < rowCount; ++i) {
        const SkinRect& b = rowBounds[i];
        if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
            continue;
        // Columns are laid out from the row's own left edge, which is negative when the list is
        // scrolled sideways.
        int left = b.left;
        for (std::size_t c = 0; c < columnWidths.size(); ++c) {
            const int right = left + columnWidths[c];
            if (x >= left && x < right) {
                hit.row = topRow + static_cast<int>(i);
                hit.column = static_cast<int>(c);
                // The hit is tested against the full column, but the returned rectangle is cut at
                // the client edge.
                hit.rect = SkinRect{left, b.top, std::min(right, clientWidth), b.bottom};
                return hit;
            }
            left = right;
        }
        // The point is in this row but beyond its last column, so the search ends without a cell.
        return hit;
    }
    return hit;
}

std::string FavTooltipText(std::string_view name, std::size_t bufferChars, bool (*isLeadByte)(unsigned char)) {
    // Without this test, bufferChars - 1 would wrap round to a huge room.
    if (bufferChars == 0)
        return std::string();
    const std::size_t room = bufferChars - 1;
    std::size_t end = 0;
    while (end < name.size()) {
        // A double-byte character is taken whole; a lead byte at the very end of the name counts
        // as one byte.
        const bool pair = isLeadByte(static_cast<unsigned char>(name[end])) && end + 1 < name.size();
        const std::size_t next = end + (pair ? 2 : 1);
        // With 80 characters the room is 79: a pair starting at offset 78 would end at 80, so the
        // text stops at 78 bytes instead of splitting it.
        if (next > room)
            break;
        end = next;
    }
    return std::string(name.substr(0, end));
}
