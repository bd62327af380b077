// The channel list's plain rules: which records each view shows and how
// their rows read, the sort and its buttons, the list colour, the window's
// place, scrolling, the current-row steps and the cell tooltips.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "lumarq/CommandIds.h"
#include "skin/tests/FavoriteFixtures.h"
#include "skin/windows/FavoriteListRules.h"

namespace {

using favtest::RecordChain;
using favtest::RecordSpec;

// Expected views are written as channel numbers, so a mismatch shows which records a view kept and
// in what order.
std::vector<int> Numbers(const std::vector<FavRow>& rows) { return FavChannelNumbers(rows); }

// The sort tests compare names rather than numbers because two fixture rows share the number 2 and
// only their names tell them apart.
std::vector<std::string> Names(const std::vector<FavRow>& rows) {
    std::vector<std::string> names;
    for (const FavRow& r : rows)
        names.push_back(r.name);
    return names;
}

// One favourite of each kind the views tell apart.
RecordChain Favourites() {
    // A record added without Source() counts as satellite, which is why 1, 2 and 6 turn up in the
    // satellite view. Sources 2 and 5 both belong to cable, 3 is terrestrial. Without Radio() a
    // record is a TV service, and without Scrambled() it is free to air.
    RecordChain c;
    c.Add(RecordSpec(1, "Sat TV"));
    c.Add(RecordSpec(2, "Sat Pay").Scrambled());
    c.Add(RecordSpec(3, "Cable Radio").Source(2).Radio());
    c.Add(RecordSpec(4, "Terrestrial").Source(3));
    c.Add(RecordSpec(5, "ClearQAM Pay").Source(5).Scrambled());
    c.Add(RecordSpec(6, "Sat Radio").Radio());
    return c;
}

TEST(FavoriteViews, EachDigitalViewFiltersTheFavouritesInListOrder) {
    // The chain stays in a named local because FavSources takes a plain pointer to its first
    // record, so the records must live as long as the rows built from them.
    const RecordChain favourites = Favourites();
    FavSources sources;
    sources.favorites = favourites.First();
    // FavViewRows takes this array for every view. It has two places, matching the two input rows,
    // 998 and 999, that the analog view adds; the digital views expected here contain neither.
    ChannelRecord fixed[2];
    // The views split the same six records in three independent ways: scrambled {2, 5} against
    // free to air {1, 3, 4, 6}, TV against radio, and the three sources. Each split together gives
    // 1 to 6 once, so a record dropped or shown twice by a filter breaks one of these lines.
    const struct {
        int view;
        std::vector<int> numbers;
    } rows[] = {
        {kFavViewScrambled, {2, 5}}, {kFavViewFreeToAir, {1, 3, 4, 6}}, {kFavViewTv, {1, 2, 4, 5}},
        {kFavViewRadio, {3, 6}},     {kFavViewSatellite, {1, 2, 6}},    {kFavViewCable, {3, 5}},
        {kFavViewTerrestrial, {4}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.view);
        const std::vector<FavRow> got = FavViewRows(r.view, sources, fixed);
        EXPECT_EQ(r.numbers, Numbers(got));
        // itemData counts from 0 within the view, not within the favourites. In the cable view
        // channel 3 gets 0 and channel 5 gets 1, although they are the third and fifth favourites.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(static_cast<int>(i), got[i].itemData);
    }
}

TEST(FavoriteViews, AnalogFmAndMissingSources) {
    RecordChain analog;
    // The analog view filters as well: channel 7 lacks source type 4 and is left out, so 21 and 22
    // remain, followed by the two inputs.
    analog.Add(RecordSpec(21, "Analog 21").Source(4));
    analog.Add(RecordSpec(7, "Digital among analog"));
    analog.Add(RecordSpec(22, "Analog 22").Source(4));
    RecordChain fm;
    // The FM view takes a record when its shown flag is exactly 1. Channel 3 with flag 2 is left
    // out just like channel 1 with flag 0, so a plain non-zero test would give {2, 3}.
    fm.Add(RecordSpec(1, "Hidden").Shown(0));
    fm.Add(RecordSpec(2, "Shown").Shown(1));
    fm.Add(RecordSpec(3, "Odd flag").Shown(2));
    const RecordChain favourites = Favourites();
    ChannelRecord fixed[2];

    // A full set of sources. The cases below copy it and change one member each, so a different
    // result can be put down to that member.
    FavSources all;
    all.favorites = favourites.First();
    all.analog = analog.First();
    all.fm = fm.First();
    all.hasAnalogSource = true;
    EXPECT_EQ((std::vector<int>{21, 22, 998, 999}), Numbers(FavViewRows(kFavViewAnalog, all, fixed)));
    EXPECT_EQ((std::vector<int>{2}), Numbers(FavViewRows(kFavViewFm, all, fixed)));

    // An analog source with an empty list: the two input rows only.
    FavSources emptyAnalog = all;
    // The null list is different from a missing analog source: hasAnalogSource is still true, so
    // the input rows appear, numbered 0 and 1 because no channel precedes them.
    emptyAnalog.analog = nullptr;
    const std::vector<FavRow> inputs = FavViewRows(kFavViewAnalog, emptyAnalog, fixed);
    EXPECT_EQ((std::vector<std::string>{"S-VIDEO", "Composite"}), Names(inputs));
    EXPECT_EQ((std::vector<int>{0, 1}), (std::vector<int>{inputs[0].itemData, inputs[1].itemData}));

    // A gone source list leaves its view empty rather than stale.
    FavSources none;
    // Default sources must give no rows in any view, analog included, since without an analog
    // source the two inputs are left out too.
    for (int view : kFavViews) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(FavViewRows(view, none, fixed).empty());
    }
    FavSources noAnalogSource = all;
    // The analog list is still set here, yet the flag alone empties the view: neither 21 and 22
    // nor the inputs are shown.
    noAnalogSource.hasAnalogSource = false;
    EXPECT_TRUE(FavViewRows(kFavViewAnalog, noAnalogSource, fixed).empty());
    // 9 lies in the gap between the analog view 8 and the FM view 10. It must give no rows even
    // though every source is present.
    EXPECT_TRUE(FavViewRows(9, all, fixed).empty());
}

TEST(FavoriteViews, CommandsAndViewOrder) {
    // View numbers and indexes are not interchangeable. Views 1 to 8 have index view - 1, but FM
    // is view 10 with index 8, because 9 is not used. The loop checks both directions of the
    // command mapping and the place in kFavViews, so a new view has to be entered consistently in
    // all of them.
    const struct {
        int view, command, index;
    } rows[] = {
        {1, ID_FAV_LIST_SCRAMBLE, 0}, {2, ID_FAV_LIST_FREE_TO_AIR, 1}, {3, ID_FAV_LIST_TV, 2},
        {4, ID_FAV_LIST_RADIO, 3},    {5, ID_FAV_LIST_SATELLITE, 4},   {6, ID_FAV_LIST_CABLE, 5},
        {7, ID_FAV_LIST_TERRESTRIAL, 6}, {8, ID_FAV_LIST_SCT, 7},      {10, ID_FAV_LIST_FM, 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.view);
        EXPECT_EQ(r.command, FavViewCommand(r.view));
        EXPECT_EQ(r.view, FavViewOfCommand(r.command));
        EXPECT_EQ(r.index, FavViewIndex(r.view));
        EXPECT_EQ(r.view, kFavViews[r.index]);
    }
    // The two lookups report failure differently: an index of 0 is the scrambled view, so "not a
    // view" is -1 there, while for commands 0 is free to mean none.
    for (int notAView : {0, 9, 11, -1}) {
        EXPECT_EQ(-1, FavViewIndex(notAView));
        EXPECT_EQ(0, FavViewCommand(notAView));
    }
    // Commands of the sort and scroll buttons must not be taken for a view switch, so they map to
    // 0, which is not a view number.
    for (int command : {ID_FAV_LIST_FSTR, ID_FAV_ASCEND, ID_FAV_UP, 0})
        EXPECT_EQ(0, FavViewOfCommand(command));
}

TEST(FavoriteRows, ServiceRowTextsAndIcons) {
    // A positive stream kind gives a TV icon, 0 and -1 give radio. Any non-zero conditional access
    // picks the scrambled icon; 7 counts just as 1 does.
    const struct {
        int streamKind, conditionalAccess, icon;
    } icons[] = {{1, 0, kFavIconTv}, {5, 0, kFavIconTv}, {1, 1, kFavIconTvScrambled}, {0, 0, kFavIconRadio},
                 {-1, 0, kFavIconRadio}, {0, 7, kFavIconRadioScrambled}};
    RecordChain c;
    for (const auto& i : icons) {
        // Kept by reference because the row must point at this very record: the check on
        // row.record below compares addresses, so a row made from a copy would fail.
        ChannelRecord& r =
            c.Add(RecordSpec(12, "  Das Erste").Kind(i.streamKind, i.conditionalAccess).Second("ARD"));
        const FavRow row = ServiceRow(r, 3);
        SCOPED_TRACE(testing::Message() << i.streamKind << "/" << i.conditionalAccess);
        EXPECT_EQ(i.icon, row.icon);
        EXPECT_EQ("12", row.number);
        // The leading blanks are stripped from the text shown, while the third column takes the
        // record's second name unchanged.
        EXPECT_EQ("Das Erste", row.name);
        EXPECT_EQ("ARD", row.third);
        EXPECT_EQ(3, row.itemData);
        EXPECT_EQ(&r, row.record);
    }
}

TEST(FavoriteRows, NamesWithoutTerminatorStayInTheirFields) {
    RecordChain c;
    ChannelRecord& r = c.Add(RecordSpec(9, ""));
    // Each memset fills its whole array and so overwrites the terminating zero. The neighbouring
    // fields get other letters, so a read that ran on past the end of the name would show a P, S
    // or L in the result.
    std::memset(r.service1.programName, 'N', sizeof r.service1.programName);
    std::memset(r.service1.provider, 'P', sizeof r.service1.provider);
    std::memset(r.secondName, 'S', sizeof r.secondName);
    std::memset(r.label, 'L', sizeof r.label);
    const FavRow row = ServiceRow(r, 0);
    // The text ends at the field's size when no zero is found: 256 characters for the name and 50
    // for the second name.
    EXPECT_EQ(std::string(256, 'N'), row.name);
    EXPECT_EQ(std::string(50, 'S'), row.third);
    const FavRow fm = FmRow(r, 0);
    // The frequency is still appended after a full-length name. The record was given none, hence
    // 0.00.
    EXPECT_EQ(std::string(256, 'N') + " [0.00MHZ]", fm.name);
}

TEST(FavoriteRows, FmRowsShowHundredthsWithTwoDigits) {
    // The hundredths are cut, not rounded: 87509999 Hz reads 87.50, not 87.51. They are also
    // padded: 89050000 leaves 50000 Hz, which is 5 hundredths and must read 05, because 89.5 would
    // be another station. An empty name leaves no blank before the bracket.
    const struct {
        int hz;
        const char* name;
        const char* text;
    } rows[] = {
        {89050000, "Radio", "Radio [89.05MHZ]"},     {89100000, "Radio", "Radio [89.10MHZ]"},
        {100000000, "Radio", "Radio [100.00MHZ]"},   {107990000, "Radio", "Radio [107.99MHZ]"},
        {87509999, "Radio", "Radio [87.50MHZ]"},     {89050000, "   Padded", "Padded [89.05MHZ]"},
        {0, "", "[0.00MHZ]"},
    };
    RecordChain c;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hz);
        const FavRow row = FmRow(c.Add(RecordSpec(4, r.name).Hz(r.hz)), 2);
        EXPECT_EQ(r.text, row.name);
        EXPECT_EQ("4", row.number);
        EXPECT_EQ("", row.third);
        EXPECT_EQ(kFavIconFm, row.icon);
        EXPECT_EQ(2, row.itemData);
    }
}

TEST(FavoriteRows, InputRecordsCarryTheAnalogSettings) {
    // Three different values, so that settings stored in each other's fields are noticed: 3 must
    // arrive in deviceSlot, 0x10 in tuning.rate and 1 in tuning.lnbType.
    const FavAnalogSettings analog{3, 0x10, 1};
    const struct {
        int number;
        const char* name;
    } rows[] = {{998, "S-VIDEO"}, {999, "Composite"}};
    for (const auto& r : rows) {
        const ChannelRecord rec = AvInputRecord(r.number, analog);
        // The number is stored twice, as the channel number and as the service's input code, and
        // the name is held in both service parts.
        EXPECT_EQ(static_cast<uint32_t>(r.number), rec.channelNumber);
        EXPECT_EQ(static_cast<uint32_t>(r.number), rec.service1.inputCode);
        EXPECT_STREQ(r.name, rec.service1.programName);
        EXPECT_STREQ(r.name, rec.service2.nameCopy);
        EXPECT_STREQ("", rec.secondName);
        // Source type 4 is the same value by which the analog view picks its channels.
        EXPECT_EQ(4u, rec.sourceType);
        // An input has no real service behind it, so these fixed values make ServiceRow treat it
        // as an unscrambled TV channel and give it the plain TV icon.
        EXPECT_EQ(1, rec.service1.videoPid);
        EXPECT_EQ(1, rec.service2.streamKind);
        EXPECT_EQ(0, rec.service1.scrambled);
        EXPECT_EQ(0, rec.service2.conditionalAccess);
        EXPECT_EQ(3u, rec.deviceSlot);
        EXPECT_EQ(0x10, rec.tuning.rate);
        EXPECT_EQ(1, rec.tuning.lnbType);
        EXPECT_EQ(kFavIconTv, ServiceRow(rec, 0).icon);
        EXPECT_EQ("", ServiceRow(rec, 0).third);
    }
}

std::vector<FavRow> SortFixture() {
    std::vector<FavRow> rows;
    // Chosen so that simpler comparisons fail. As text "10" would come before "2", and the third
    // column mixes cases: by byte value X and Z would precede w and y. The number 2 occurs twice
    // to show what happens to equal keys.
    const struct {
        const char* number;
        const char* name;
        const char* third;
    } texts[] = {{"10", "beta", "Z"}, {"2", "Alpha", "y"}, {"33", "gamma", "X"}, {"2", "delta", "w"}};
    for (const auto& t : texts) {
        FavRow r;
        r.number = t.number;
        r.name = t.name;
        r.third = t.third;
        r.itemData = static_cast<int>(rows.size());
        rows.push_back(r);
    }
    return rows;
}

TEST(FavoriteSort, NumbersAsNumbersTextsWithoutCase) {
    // Descending is not the ascending order read backwards. By number, Alpha and delta, both 2,
    // stay in that order in either direction; reversing the ascending result would put delta
    // first.
    const struct {
        int column, direction;
        std::vector<std::string> names;
    } rows[] = {
        {1, kFavSortAscending, {"Alpha", "delta", "beta", "gamma"}},   // 2 before 10; equal keys keep order
        {1, kFavSortDescending, {"gamma", "beta", "Alpha", "delta"}},
        {2, kFavSortAscending, {"Alpha", "beta", "delta", "gamma"}},
        {2, kFavSortDescending, {"gamma", "delta", "beta", "Alpha"}},
        {3, kFavSortAscending, {"delta", "gamma", "Alpha", "beta"}},
        {3, kFavSortDescending, {"beta", "Alpha", "gamma", "delta"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.column << "/" << r.direction);
        // Each case sorts a fresh fixture, because the order of equal keys depends on the order
        // the rows come in.
        std::vector<FavRow> sorted = SortFixture();
        SortFavRows(sorted, r.column, r.direction);
        EXPECT_EQ(r.names, Names(sorted));
    }
}

TEST(FavoriteSort, TheSelectedChannelIsFoundByNumberOrLost) {
    std::vector<FavRow> rows = SortFixture();
    // The order is now gamma 33, delta 2, beta 10, Alpha 2, from which the indexes below follow:
    // 10 is at index 2, and the first 2 is at index 1.
    SortFavRows(rows, 2, kFavSortDescending);
    EXPECT_EQ(2, FindFavRow(rows, 10));
    EXPECT_EQ(1, FindFavRow(rows, 2));  // the first row with the number
    EXPECT_EQ(-1, FindFavRow(rows, 7));
    EXPECT_EQ(-1, FindFavRow({}, 2));

    std::vector<FavRow> empty;
    SortFavRows(empty, 2, kFavSortAscending);
    EXPECT_TRUE(FavChannelNumbers(empty).empty());
    // rows[0] is gamma with number 33, so sorting a single row must leave it findable at index 0.
    std::vector<FavRow> one(1, rows[0]);
    SortFavRows(one, 1, kFavSortDescending);
    EXPECT_EQ(0, FindFavRow(one, 33));
    EXPECT_EQ((std::vector<int>{33, 2, 10, 2}), FavChannelNumbers(rows));
}

TEST(FavoriteSort, ButtonsCycleColumnsAndMirror) {
    FavSortState s;
    std::vector<int> columns;
    // A fresh state already sorts ascending by column 1, so the first press moves to column 2
    // rather than confirming column 1. After column 3 the cycle returns to 1.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(PressFavAscend(s, kFavViewTv));
        columns.push_back(s.column);
    }
    EXPECT_EQ((std::vector<int>{2, 3, 1, 2}), columns);
    // RecFavListAscend is 0 while the sort ascends and 1 while it descends, as the check after the
    // Descend press shows.
    EXPECT_EQ(0, s.RecFavListAscend());

    // Descend after Ascend keeps the column and reverses; again advances it.
    ASSERT_TRUE(PressFavDescend(s, kFavViewTv));
    EXPECT_EQ(2, s.column);
    EXPECT_EQ(kFavSortDescending, s.direction);
    EXPECT_TRUE(s.descendPressed);
    EXPECT_FALSE(s.ascendPressed);
    EXPECT_EQ(1, s.RecFavListAscend());
    // The second Descend finds the direction already descending and therefore moves on, from
    // column 2 to 3. The Ascend after it turns the direction back and keeps column 3. The FM view
    // obeys the buttons as the TV view does.
    ASSERT_TRUE(PressFavDescend(s, kFavViewFm));
    EXPECT_EQ(3, s.column);
    ASSERT_TRUE(PressFavAscend(s, kFavViewFm));
    EXPECT_EQ(3, s.column);
    EXPECT_EQ(kFavSortAscending, s.direction);

    // The analog view ignores both buttons.
    const FavSortState before = s;
    EXPECT_FALSE(PressFavAscend(s, kFavViewAnalog));
    EXPECT_FALSE(PressFavDescend(s, kFavViewAnalog));
    EXPECT_EQ(before.column, s.column);
    EXPECT_EQ(before.direction, s.direction);

    // A column out of range starts again at 1.
    FavSortState odd;
    odd.column = 9;
    PressFavAscend(odd, kFavViewTv);
    EXPECT_EQ(1, odd.column);

    // The flag 1 goes with a descending sort and leaves Descend as the pressed button; the last
    // line has flag 0 with Ascend pressed. ForceFavAscending changes the direction but keeps
    // column 2.
    FavSortState fromSetting = FavSortStateFromSetting(1, 2, kFavSortDescending);
    EXPECT_TRUE(fromSetting.descendPressed);
    EXPECT_FALSE(fromSetting.ascendPressed);
    ForceFavAscending(fromSetting);
    EXPECT_EQ(kFavSortAscending, fromSetting.direction);
    EXPECT_EQ(2, fromSetting.column);
    EXPECT_EQ(0, fromSetting.RecFavListAscend());
    EXPECT_TRUE(FavSortStateFromSetting(0, 1, 1).ascendPressed);
}

TEST(FavoriteSort, TooltipNamesTheNextClicksSort) {
    // Direction 1 is ascending and 2 descending. The keys run String154 to String156 for ascending
    // by column 1 to 3, and String157 to String159 for descending. Ascend while descending by
    // column 3 just reverses, so String156; Descend in the same state wraps to column 1, so
    // String157.
    const struct {
        int command, direction, column;
        const char* key;
    } rows[] = {
        {ID_FAV_ASCEND, 1, 1, "String155"},  {ID_FAV_ASCEND, 1, 2, "String156"},  {ID_FAV_ASCEND, 1, 3, "String154"},
        {ID_FAV_ASCEND, 2, 1, "String154"},  {ID_FAV_ASCEND, 2, 2, "String155"},  {ID_FAV_ASCEND, 2, 3, "String156"},
        {ID_FAV_DESCEND, 2, 1, "String158"}, {ID_FAV_DESCEND, 2, 2, "String159"}, {ID_FAV_DESCEND, 2, 3, "String157"},
        {ID_FAV_DESCEND, 1, 1, "String157"}, {ID_FAV_DESCEND, 1, 2, "String158"}, {ID_FAV_DESCEND, 1, 3, "String159"},
    };
    for (const auto& r : rows) {
        FavSortState s;
        s.direction = r.direction;
        s.column = r.column;
        SCOPED_TRACE(testing::Message() << r.command << " " << r.direction << " " << r.column);
        ASSERT_NE(nullptr, FavSortTooltipKey(r.command, s));
        EXPECT_STREQ(r.key, FavSortTooltipKey(r.command, s));
        // The tip matches what the click then does.
        FavSortState clicked = s;
        // The click is made on a copy and in the TV view, as the analog view would ignore it and
        // leave the state unchanged.
        r.command == ID_FAV_ASCEND ? PressFavAscend(clicked, kFavViewTv) : PressFavDescend(clicked, kFavViewTv);
        // The base is one below the first key of the direction because columns count from 1:
        // ascending by column 2 gives 153 + 2 = 155.
        const int expected = (clicked.direction == kFavSortAscending ? 153 : 156) + clicked.column;
        EXPECT_EQ("String" + std::to_string(expected), r.key);
    }
    EXPECT_EQ(nullptr, FavSortTooltipKey(ID_FAV_UP, FavSortState{}));
}

TEST(FavoriteLook, ListColourIsThePerChannelAverage) {
    // The average is taken for each byte and its fraction is dropped: 0xFF + 0 + 0 + 1 is 256, a
    // quarter of which is 0x40, while a single 0xFF among zeros gives 63.75 and so 0x3F.
    const struct {
        uint32_t samples[4];
        uint32_t colour;
    } rows[] = {
        {{0x102030, 0x102030, 0x102030, 0x102030}, 0x102030},
        {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, 0xFFFFFF},
        {{0x0000FF, 0x000000, 0x000000, 0x000001}, 0x000040},
        // Green's low bits do not spill into red (a packed sum would give 0x80).
        {{0x000100, 0x000100, 0x000000, 0x000000}, 0x000000},
        {{0xFF0000, 0x00FF00, 0x0000FF, 0x000000}, 0x3F3F3F},
        // The unused top byte counts for nothing.
        {{0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 0x000000},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.colour, FavListColour(r.samples));

    FavPoint p[4];
    // The four points lie where the lines at one and two thirds cross: x is 12 + 130 and 12 + 260,
    // y is 94 + 100 and 94 + 200. They come left to right, upper pair first.
    FavColourSamplePoints(SkinRect{12, 94, 404, 394}, p);  // 392 x 300: thirds 130, 100
    const int expected[4][2] = {{142, 194}, {272, 194}, {142, 294}, {272, 294}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(expected[i][0], p[i].x);
        EXPECT_EQ(expected[i][1], p[i].y);
    }
}

TEST(FavoriteLook, WindowSitsAtTheRightEdgeCentredVertically) {
    // x is the screen width less the window's, 1280 - 440 = 840. y is half the remaining height,
    // 594 / 2 = 297, and 593 / 2 drops to 296. A window larger than the screen starts at 0, so its
    // left or top edge stays reachable.
    const struct {
        int w, h, screenW, screenH, x, y;
    } rows[] = {
        {440, 430, 1280, 1024, 840, 297},
        {440, 431, 1280, 1024, 840, 296},
        {2000, 430, 1280, 1024, 0, 297},
        {440, 2000, 1280, 1024, 840, 0},
    };
    for (const auto& r : rows) {
        const FavPoint o = FavWindowOrigin(r.w, r.h, r.screenW, r.screenH);
        EXPECT_EQ(r.x, o.x);
        EXPECT_EQ(r.y, o.y);
    }
}

TEST(FavoriteScroll, PageRows) {
    // A row counts when at least 2 pixels remain beyond it. 320 holds exactly 20 rows of 16 and so
    // gives 19; 305 leaves 1 and gives 18, while 306 leaves 2 and gives 19. Zero or negative sizes
    // give 0, which also keeps a row height of 0 from being divided by.
    const struct {
        int height, rowHeight, rows;
    } rows[] = {
        {300, 16, 18},  // rest 12
        {320, 16, 19},  // rest 0
        {305, 16, 18},  // rest 1
        {306, 16, 19},  // rest 2
        {16, 16, 0},    {10, 16, 0}, {0, 16, 0}, {300, 0, 0}, {300, -4, 0}, {-20, 16, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.height << "/" << r.rowHeight);
        EXPECT_EQ(r.rows, FavPageRows(r.height, r.rowHeight));
    }
}

TEST(FavoriteScroll, WheelPostsOneCommandPerStartedNotch) {
    // A part of a notch counts as a whole one in the direction of travel, so 121 gives 2 and -241
    // gives -3. INT_MIN is included because its negation does not fit an int: rounding must work
    // without simply negating the delta or adding to it.
    const struct {
        int delta, steps;
    } rows[] = {{60, 1},   {120, 1},  {121, 2},  {240, 2},        {1, 1},
                {-60, -1}, {-120, -1}, {-240, -2}, {-241, -3},     {0, 0},
                {INT_MAX, 17895698}, {INT_MIN, -17895698}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.delta);
        EXPECT_EQ(r.steps, FavWheelSteps(r.delta));
    }
}

TEST(FavoriteScroll, SliderRangeAndLineLimits) {
    // The maximum is the highest first row that still fills the page, 40 - 18 = 22, and 0 when the
    // rows fit. A click moves by a page in the TV and analog views, but the step is 0 for cable
    // and FM.
    const struct {
        int view, rows, page, maximum, step;
    } rows[] = {
        {kFavViewTv, 40, 18, 22, 18}, {kFavViewTv, 5, 18, 0, 18}, {kFavViewCable, 40, 18, 22, 0},
        {kFavViewFm, 40, 18, 22, 0},  {kFavViewAnalog, 0, 18, 0, 18},
    };
    for (const auto& r : rows) {
        const FavSliderRange range = FavSliderRangeFor(r.view, r.rows, r.page);
        EXPECT_EQ(0, range.minimum);
        EXPECT_EQ(r.maximum, range.maximum);
        EXPECT_EQ(r.step, range.clickStep);
    }
    // With first row 21 the page ends at row 38 of 0 to 39, so one more step is possible; at 22
    // the last row is already in sight.
    EXPECT_TRUE(FavCanScrollDown(21, 40, 18));
    EXPECT_FALSE(FavCanScrollDown(22, 40, 18));
    EXPECT_FALSE(FavCanScrollDown(0, 5, 18));
    EXPECT_FALSE(FavCanScrollDown(0, 0, 0));
    EXPECT_TRUE(FavCanScrollUp(1));
    EXPECT_FALSE(FavCanScrollUp(0));
    // The result is the target less the present first row, so a negative value means scrolling up.
    EXPECT_EQ(3, FavLineScrolls(2, 5));
    EXPECT_EQ(-5, FavLineScrolls(5, 0));
    // Presses are counted from a list scrolled to the top. Row 17 is the last of an 18-row page
    // and needs none; row 40 needs 40 - 18 + 1 = 23.
    EXPECT_EQ(0, FavDownPressesToShow(17, 18));
    EXPECT_EQ(1, FavDownPressesToShow(18, 18));
    EXPECT_EQ(23, FavDownPressesToShow(40, 18));
}

TEST(FavoriteScroll, MoveCurrentItemWrapsAndKeepsTheRowInSight) {
    // Steps 3 and 5 go to the next row, 2 and 4 to the previous one. The presses say how far to
    // scroll afterwards: wrapping from 39 to 0 with first row 22 takes 22 up, and wrapping to row
    // 39 from the top takes 39 - 18 + 1 = 22 down. In the first FM case the 3 is 20 - 18 + 1,
    // counted from the top although the first row is 5.
    const struct {
        int view, step, current, rows, first, page;
        int newCurrent, up, down;
    } rows[] = {
        {kFavViewTv, 3, 4, 40, 0, 18, 5, 0, 0},       // next
        {kFavViewTv, 5, 39, 40, 22, 18, 0, 22, 0},    // next wraps to the top
        {kFavViewTv, 3, 45, 40, 22, 18, 0, 22, 0},    // beyond the end wraps as well
        {kFavViewTv, 2, 0, 40, 0, 18, 39, 0, 22},     // previous wraps to the last row
        {kFavViewTv, 4, -3, 40, 0, 18, 39, 0, 22},
        {kFavViewTv, 2, 10, 40, 10, 18, 9, 1, 0},     // previous above the first row
        {kFavViewTv, 3, 17, 40, 0, 18, 18, 0, 1},     // next below the page
        {kFavViewTv, 3, 0, 1, 0, 18, 0, 0, 0},        // one row
        {kFavViewAnalog, 2, 0, 1, 0, 18, 0, 0, 0},
        {kFavViewFm, 3, 20, 40, 5, 18, 20, 0, 3},     // FM: the row stays, scrolled from the top
        {kFavViewFm, 2, 4, 40, 0, 18, 4, 0, 0},
        {kFavViewTv, 3, 0, 0, 0, 18, 0, 0, 0},        // an empty list moves nothing
        {kFavViewTv, 1, 4, 40, 0, 18, 4, 0, 0},       // not a step
        {kFavViewTv, 6, 4, 40, 0, 18, 4, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "view " << r.view << " step " << r.step << " current " << r.current);
        const FavCurrentMove m = FavMoveCurrentItem(r.view, r.step, r.current, r.rows, r.first, r.page);
        EXPECT_EQ(r.newCurrent, m.currentRow);
        EXPECT_EQ(r.up, m.upPresses);
        EXPECT_EQ(r.down, m.downPresses);
    }
}

TEST(FavoriteTooltips, ToolIdsCarryRowAndColumn) {
    // The id is row * 1024 + column + 1, so row 1, column 2 gives 1027. Adding 1 keeps the very
    // first cell from having id 0, and both decoders must take it off again. The column has to
    // stay below 1023 or it would run into the row.
    const struct {
        int row, column, id;
    } rows[] = {{0, 0, 1}, {0, 2, 3}, {1, 2, 1027}, {9999, 3, 9999 * 1024 + 4}};
    for (const auto& r : rows) {
        EXPECT_EQ(r.id, FavCellToolId(r.row, r.column));
        EXPECT_EQ(r.row, FavToolRow(r.id));
        EXPECT_EQ(r.column, FavToolColumn(r.id));
    }
}

TEST(FavoriteTooltips, CellUnderThePoint) {
    // Rows 16 high from y 0, top row 5 of 7 rows: rows 5 and 6 exist.
    const std::vector<SkinRect> bounds = {{0, 0, 400, 16}, {0, 16, 400, 32}, {0, 32, 400, 48}};
    // The columns end at 20, 70, 320 and 380. A right edge belongs to the next column, so x 20 is
    // already column 1. The last column is cut from 380 to the client width of 360.
    const std::vector<int> widths = {20, 50, 250, 60};
    const struct {
        int x, y;
        int row, column;
        SkinRect rect;
    } rows[] = {
        {5, 5, 5, 0, {0, 0, 20, 16}},      {20, 5, 5, 1, {20, 0, 70, 16}},
        {100, 20, 6, 2, {70, 16, 320, 32}}, {330, 20, 6, 3, {320, 16, 360, 32}},  // cut at the client width
        {100, 40, -1, -1, {}},              // row 7 does not exist
        {390, 5, -1, -1, {}},               // right of the last column
        {-1, 5, -1, -1, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
        const FavCellHit hit = FavCellFromPoint(r.x, r.y, 5, 7, bounds, widths, 360);
        EXPECT_EQ(r.row, hit.row);
        EXPECT_EQ(r.column, hit.column);
        // A miss is recognised by its row of -1; its rectangle is not compared because it has no
        // meaning.
        if (hit.row >= 0) {
            EXPECT_EQ(r.rect, hit.rect);
        }
    }
    // Without rows, or without any row bounds, there is nothing to hit even at a point that lies
    // in a cell otherwise.
    EXPECT_EQ(-1, FavCellFromPoint(5, 5, 0, 0, bounds, widths, 360).row);
    EXPECT_EQ(-1, FavCellFromPoint(5, 5, 0, 3, {}, widths, 360).row);
}

// Passed in as the lead-byte test, so the results do not depend on the code page of the machine
// running them.
bool HighBitLeads(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

TEST(FavoriteTooltips, TextIsCutToItsBuffer) {
    // The second byte, 0xA0, also passes HighBitLeads. A pair can therefore be told correctly only
    // by walking from the start of the text, not by looking at the byte next to the cut.
    const std::string lead = "\x82\xA0";  // one double-byte character
    // The buffer includes the terminating zero, so 80 leaves room for 79 characters. 77 letters
    // and a pair fill it exactly; after 78 letters just one byte is free and the pair is dropped
    // whole, since half of it would show as a wrong character. Buffers of 1 and 0 give an empty
    // text.
    const struct {
        std::string name;
        std::size_t buffer;
        std::string text;
    } rows[] = {
        {"Das Erste", 80, "Das Erste"},
        {std::string(79, 'a'), 80, std::string(79, 'a')},
        {std::string(80, 'a'), 80, std::string(79, 'a')},
        {std::string(300, 'a'), 80, std::string(79, 'a')},
        {std::string(78, 'a') + lead, 80, std::string(78, 'a')},  // the pair would not fit whole
        {std::string(77, 'a') + lead + "b", 80, std::string(77, 'a') + lead},
        {"\x82", 80, "\x82"},                                      // a lone lead byte at the end
        {"abc", 1, ""},
        {"abc", 0, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.name.size() << " in " << r.buffer);
        EXPECT_EQ(r.text, FavTooltipText(r.name, r.buffer, HighBitLeads));
    }
}

TEST(FavoriteViews, TenThousandRowsFillSortAndFind) {
    RecordChain c;
    // 7919 and 10000 have no common factor, so the numbers 0 to 9999 each come up once, in
    // scattered order. The sources go round 1, 2, 3.
    for (int i = 0; i < 10000; ++i)
        c.Add(RecordSpec((i * 7919) % 10000, "Channel").Source(static_cast<uint32_t>(1 + i % 3)));
    FavSources sources;
    sources.favorites = c.First();
    ChannelRecord fixed[2];
    std::vector<FavRow> rows = FavViewRows(kFavViewFreeToAir, sources, fixed);
    ASSERT_EQ(10000u, rows.size());
    SortFavRows(rows, 1, kFavSortDescending);
    // As no number is missing or repeated, the row at index i must hold 9999 - i. ASSERT stops at
    // the first wrong row instead of reporting thousands.
    for (std::size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(9999 - static_cast<int>(i), FavRowNumber(rows[i]));
    EXPECT_EQ(9999 - 1234, FindFavRow(rows, 1234));
    // Satellite takes every third record starting with the first, i = 0, 3 and so on to 9999,
    // which makes 3334.
    EXPECT_EQ(3334u, FavViewRows(kFavViewSatellite, sources, fixed).size());
}

}  // namespace
