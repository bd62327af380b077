// What the channel list window decides without touching a window: which
// records each of its nine views shows and the texts of their rows, the sort
// and its button states, the list colour, where the window goes, the scroll,
// wheel and page arithmetic, the current-row steps and the cell tooltips.
// The list window and its list controls gather the inputs and apply the
// results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lumarq/ChannelRecord.h"
#include "skin/SkinDescription.h"

// ---- Views ------------------------------------------------------------------

// View numbers as the frame keeps them in "BroadcastMode"; there is no view 9.
constexpr int kFavViewScrambled = 1;
constexpr int kFavViewFreeToAir = 2;
constexpr int kFavViewTv = 3;
constexpr int kFavViewRadio = 4;
constexpr int kFavViewSatellite = 5;
constexpr int kFavViewCable = 6;
constexpr int kFavViewTerrestrial = 7;
constexpr int kFavViewAnalog = 8;
constexpr int kFavViewFm = 10;

constexpr int kFavViewCount = 9;
// The views in view order: 1-8, then FM. A view's list is the one at its
// index in this order.
extern const int kFavViews[kFavViewCount];

// Index of the view in view order; -1 for anything else.
int FavViewIndex(int view);
bool IsFavDigitalView(int view);  // 1-7
// The command of the view's button (List_Scramble 32893 ... List_FM 33150);
// 0 for an unknown view.
int FavViewCommand(int view);
// The view a command switches to; 0 when it switches none (List_FSTR 33113
// included).
int FavViewOfCommand(int command);

// Sort directions, as g_nFavoriteSortOrder holds them.
constexpr int kFavSortAscending = 1;
constexpr int kFavSortDescending = 2;

// ---- Rows -------------------------------------------------------------------

// Image cells of bitmap resource 178 that the rows use.
constexpr int kFavIconTv = 2;
constexpr int kFavIconTvScrambled = 3;
constexpr int kFavIconRadio = 4;
constexpr int kFavIconRadioScrambled = 5;
constexpr int kFavIconFm = 8;

// The list columns: icon, number, name, third text; no header.
constexpr int kFavColumnCount = 4;
extern const int kFavColumnWidths[kFavColumnCount];

// One row of a list, its texts as the list shows them.
struct FavRow {
    std::string number;  // column 1, "%d"
    std::string name;    // column 2
    std::string third;   // column 3; FM rows have none
    int icon = 0;
    int itemData = 0;    // row index at insertion
    // The record the row shows: in the source list, or null for the fixed
    // S-Video and Composite rows.
    const ChannelRecord* record = nullptr;
};

// Column 1 as the sort and the play path read it: its decimal integer.
int FavRowNumber(const FavRow& row);

// The texts of a digital, analog or A/V-input row. Names are read within
// their fields, terminated or not.
FavRow ServiceRow(const ChannelRecord& record, int index);
// The texts of an FM row: "<name> [<MHz>.<hundredths, two digits>MHZ]".
FavRow FmRow(const ChannelRecord& record, int index);
// The name (+253) as column 2 shows it: leading blanks removed.
std::string FavRowName(const ChannelRecord& record);

// What the frame's current analog settings give the fixed input rows.
struct FavAnalogSettings {
    uint32_t deviceSlot = 0;
    int32_t videoStandard = 0;
    int32_t analogFlag = 0;  // kept at +100
};

constexpr int kFavSVideoNumber = 998;
constexpr int kFavCompositeNumber = 999;

// The full record of the S-Video (998) or Composite (999) row. Zeroed except
// for what the row needs; any other number gives the Composite record.
ChannelRecord AvInputRecord(int number, const FavAnalogSettings& analog);

// The frame's lists the views draw from; each is the first record of its
// chain, null when the frame has none.
struct FavSources {
    const ChannelRecord* favorites = nullptr;
    const ChannelRecord* fm = nullptr;
    const ChannelRecord* analog = nullptr;
    bool hasAnalogSource = false;  // the frame has an analog source
    FavAnalogSettings analogSettings;
};

// Whether a favourite record belongs to a digital view (1-7).
bool FavDigitalViewTakes(int view, const ChannelRecord& record);

// The view's rows in source-list order. A view whose source list is gone
// gets no rows: the old ones are not kept.
//   1-7: favourite records matching the view;
//   8:   source type 4 of the analog list, then "S-VIDEO" 998 and
//        "Composite" 999, when the frame has an analog source;
//   10:  FM records marked shown.
// The fixed rows' records live in `fixedInputs` (two entries), which must
// outlive the rows.
std::vector<FavRow> FavViewRows(int view, const FavSources& sources, ChannelRecord (&fixedInputs)[2]);

// ---- Sort -------------------------------------------------------------------

// The rows' order by column 1 (numbers: 2 before 10) or 2, 3 (texts, case
// ignored, double-byte characters whole); reversed unless ascending. Rows
// with equal keys keep their order.
void SortFavRows(std::vector<FavRow>& rows, int column, int direction);

// The row showing that channel number; -1 when none (the selection is then
// cleared, not set past the end).
int FindFavRow(const std::vector<FavRow>& rows, int channelNumber);
// Column 1 of each row in list order: the frame's channel-number array.
std::vector<int> FavChannelNumbers(const std::vector<FavRow>& rows);

// Sort column and direction with the pressed states of List_Ascend and
// List_Descend. Column 1, ascending to start with (the frame's copies).
struct FavSortState {
    int column = 1;
    int direction = kFavSortAscending;
    bool ascendPressed = true;
    bool descendPressed = false;
    // "RecFavListAscend": 0 when Ascend is pressed, 1 when Descend is.
    int RecFavListAscend() const { return descendPressed ? 1 : 0; }
};

// The buttons as a new window shows them from "RecFavListAscend".
FavSortState FavSortStateFromSetting(int recFavListAscend, int column, int direction);
// Ascend: the column advances 1, 2, 3, 1 when already ascending. Descend
// mirrors it. Both do nothing in the analog view (false); true when the
// window is to reset its scroll and sort.
bool PressFavAscend(FavSortState& state, int view);
bool PressFavDescend(FavSortState& state, int view);
// The analog view always shows ascending with Ascend pressed.
void ForceFavAscending(FavSortState& state);

// The language key of the sort the next click of the button would apply:
// "String154"-"String156" ascending by column 1-3, "String157"-"String159"
// descending. Null for any other button.
const char* FavSortTooltipKey(int command, const FavSortState& state);

// ---- List colour and window place ------------------------------------------

struct FavPoint {
    int x = 0;
    int y = 0;
};

// The four points of the List_View rectangle the list colour is read at.
void FavColourSamplePoints(const SkinRect& view, FavPoint (&points)[4]);
// The per-channel average of the four colours (0x00BBGGRR each).
uint32_t FavListColour(const uint32_t (&samples)[4]);

// Top-left corner that puts the window at the right edge of the screen,
// centred vertically; negative coordinates become 0.
FavPoint FavWindowOrigin(int width, int height, int screenWidth, int screenHeight);

// ---- Scrolling ---------------------------------------------------------------

// Rows that fit in a list of that height: H / r - 1, or H / r when the rest
// is more than 1 pixel. Never negative; 0 without a row height.
int FavPageRows(int listHeight, int rowHeight);

// The vertical slider's range for a view.
struct FavSliderRange {
    int minimum = 0;
    int maximum = 0;
    int clickStep = 0;
};
FavSliderRange FavSliderRangeFor(int view, int rows, int pageRows);

// Down and Up move the first visible row by one within these limits.
bool FavCanScrollDown(int firstVisible, int rows, int pageRows);
bool FavCanScrollUp(int firstVisible);

// Line scrolls that bring the first visible row (or horizontal position)
// from `from` to `to`: positive down or right, negative up or left.
int FavLineScrolls(int from, int to);

// Commands a wheel message posts: one per notch of 120, a started notch
// counting whole. Positive: Up (32784) that many times; negative: Down
// (32785). Any delta.
int FavWheelSteps(int delta);

// Down presses that bring a row into sight from the top: (row - page + 1)
// when the row is at the page rows or below, else 0.
int FavDownPressesToShow(int row, int pageRows);

// MoveCurrentItem: steps 3 and 5 go one row down, 2 and 4 one up, wrapping
// at the ends; then the presses that keep the row in sight. The FM view's
// current row does not move and it scrolls as if its first row were 0. An
// empty list or another step moves nothing.
struct FavCurrentMove {
    int currentRow = 0;
    int upPresses = 0;
    int downPresses = 0;
};
FavCurrentMove FavMoveCurrentItem(int view, int step, int currentRow, int rows, int firstVisible, int pageRows);

// ---- Cell tooltips -----------------------------------------------------------

// Tool identifiers of the cells: (row * 1024 + column) + 1.
int FavCellToolId(int row, int column);
int FavToolRow(int toolId);
int FavToolColumn(int toolId);

// The cell under a point of the list's client area.
struct FavCellHit {
    int row = -1;  // -1: no cell, no tool
    int column = -1;
    SkinRect rect;
};
// `rowBounds` holds the bounds of the rows from `topRow` on (the rows the
// list shows, and the one partly below); the row is the first among them
// whose bounds contain the point, the column found by walking the widths
// from the row's left edge; the cell's right edge stops at the client width.
FavCellHit FavCellFromPoint(int x, int y, int topRow, int rowCount, const std::vector<SkinRect>& rowBounds,
                            const std::vector<int>& columnWidths, int clientWidth);

// The name cut to a tooltip buffer of `bufferChars` (terminator included),
// never ending inside a double-byte character.
std::string FavTooltipText(std::string_view name, std::size_t bufferChars, bool (*isLeadByte)(unsigned char));
