/*
 * Checks how a scan State becomes what the progress window displays. ViewOf turns the state into
 * two maps, control to visibility and control to text, and the tests compare the text map whole,
 * so a missing or extra entry fails. PlacementOf gives the offsets that close up the window, and
 * BarRange limits the total for the progress bar. No window is created: the results are plain
 * values, and strings come from a lookup function passed in by the caller.
 */
#include "scan/ScanProgressView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace scanprogress;

namespace {

// Replaces the string lookup and wraps the requested key in angle brackets. An expected
// "<String161>" therefore proves that the text was looked up, while "Transponder:" without
// brackets is literal text.
std::string Key(const char* key) { return std::string("<") + key + ">"; }

// Collects the controls whose entry has the given flag, in the order of view.shown. A control
// without an entry is in neither list, so absence needs a check of its own.
std::vector<int> Shown(const View& view, bool shown) {
    std::vector<int> controls;
    for (const auto& [control, visible] : view.shown) {
        if (visible == shown)
            controls.push_back(control);
    }
    return controls;
}

}  // namespace

TEST(ScanProgressViewTest, CompactLayoutShowsTheStepAndCounts) {
    struct Case {
        int mode;
        const char* label;  // null: the label keeps its text
    };
    // Modes 0, 1, 3, 6 and 10 look the label up, 4 and 5 use the literal text, and 7 and 8 must
    // leave no label entry in the map.
    for (const Case c : {Case{0, "<String161>"}, Case{1, "<String161>"}, Case{3, "<String161>"},
                         Case{6, "<String161>"}, Case{10, "<String161>"}, Case{4, "Transponder:"},
                         Case{5, "Transponder:"}, Case{7, nullptr}, Case{8, nullptr}}) {
        SCOPED_TRACE(c.mode);
        State state;
        state.mode = c.mode;
        state.detailed = false;
        state.position = 1;
        state.total = 12;
        const View view = ViewOf(state, Key);
        EXPECT_EQ(Shown(view, true), (std::vector<int>{kTransponderValue, kTransponderLabel, kCompactCounts}));
        EXPECT_EQ(Shown(view, false), (std::vector<int>{kDetailCounts}));
        std::map<int, std::string> texts{{kTransponderValue, "1/12"}};
        if (c.label)
            texts[kTransponderLabel] = c.label;
        EXPECT_EQ(view.texts, texts);
    }
}

// Each State is filled by position: mode, detailed, analogDisplay, frequency, rate, polarisation
// or QAM size, position, total. In the first case 3 and 821 become "3/821". A rate of 0 reads
// "Auto" in modes 0 and 6 but "0" in mode 10.
TEST(ScanProgressViewTest, DetailedLayoutByMode) {
    struct Case {
        const char* name;
        State state;
        std::vector<int> hidden;
        std::map<int, std::string> texts;
    };
    // The terrestrial and analog cases hide all four of these controls. The cable cases hide just
    // the satellite pair, because the polarisation pair then carries the QAM size.
    const std::vector<int> noRows{kSatelliteLabel, kPolarisationLabel, kSatelliteValue, kPolarisationValue};
    const Case cases[] = {
        {"terrestrial range, bandwidth found by the scan", {0, true, false, 474000, 0, 0, 3, 821}, noRows,
         {{kFrequencyValue, "474000"}, {kRateValue, "Auto"}, {kTransponderValue, "3/821"},
          {kTransponderLabel, "<String161>"}, {kRateLabel, "<String163>"}}},
        {"terrestrial range, 8 MHz", {0, true, false, 482000, 8, 1, 2, 49}, noRows,
         {{kFrequencyValue, "482000"}, {kRateValue, "8"}, {kTransponderValue, "2/49"},
          {kTransponderLabel, "<String161>"}, {kRateLabel, "<String180>"}}},
        {"terrestrial list, other mode value keeps the rate label", {1, true, false, 506000, 7, 2, 1, 3}, noRows,
         {{kFrequencyValue, "506000"}, {kRateValue, "7"}, {kTransponderValue, "1/3"},
          {kTransponderLabel, "<String161>"}}},
        {"analog scan without frequency row", {6, true, true, 0, 0, 0, 5, 60}, noRows,
         {{kFrequencyValue, "0"}, {kRateValue, "Auto"}, {kTransponderValue, "5/60"},
          {kTransponderLabel, "<String161>"}, {kRateLabel, "<String163>"}}},
        {"cable range, every QAM size", {2, true, false, 306000, 6900, 0, 4, 100}, {kSatelliteLabel, kSatelliteValue},
         {{kFrequencyValue, "306000"}, {kRateValue, "6900"}, {kTransponderValue, "4/100"},
          {kTransponderLabel, "<String161>"}, {kPolarisationLabel, "QAM Size:"}, {kPolarisationValue, "Auto"}}},
        {"ClearQAM list", {10, true, false, 57000, 0, 256, 1, 2}, {kSatelliteLabel, kSatelliteValue},
         {{kFrequencyValue, "57000"}, {kRateValue, "0"}, {kTransponderValue, "1/2"},
          {kTransponderLabel, "<String161>"}, {kPolarisationLabel, "QAM Size:"}, {kPolarisationValue, "256"}}},
        {"whole satellite, horizontal", {4, true, false, 11836, 27500, 1, 7, 80}, {},
         {{kFrequencyValue, "11836"}, {kRateValue, "27500"}, {kTransponderValue, "7/80"},
          {kTransponderLabel, "Transponder:"}, {kPolarisationValue, "H"}}},
        {"satellite list, vertical", {5, true, false, 12188, 27500, 0, 1, 1}, {},
         {{kFrequencyValue, "12188"}, {kRateValue, "27500"}, {kTransponderValue, "1/1"},
          {kTransponderLabel, "Transponder:"}, {kPolarisationValue, "V"}}},
        {"mode 8 changes no label", {8, true, false, 11000, 22000, 1, 1, 1}, {},
         {{kFrequencyValue, "11000"}, {kRateValue, "22000"}, {kTransponderValue, "1/1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const View view = ViewOf(c.state, Key);
        EXPECT_EQ(Shown(view, false), c.hidden);
        // With the analog display the frequency label has no entry at all, neither shown nor
        // hidden, although the frequency value still gets its text.
        EXPECT_EQ(view.shown.count(kFrequencyLabel) != 0, !c.state.analogDisplay);
        EXPECT_EQ(view.shown.count(kCompactCounts), 0u);
        EXPECT_EQ(view.texts, c.texts);
    }
}

TEST(ScanProgressViewTest, PlacementOnceTheTotalIsKnown) {
    const Placement compact = PlacementOf(false, 8);
    EXPECT_EQ(compact.moves, (std::map<int, int>{{kTransponderLabel, -67}, {kTransponderValue, -67}, {kStopButton, -70}}));
    EXPECT_EQ(compact.windowHeightChange, -70);

    // Each of these four values alone closes up the detailed layout. Using at() makes a missing
    // control fail the test by throwing.
    for (uint32_t kinds : {8u, 16u, 32u, 64u}) {
        const Placement terrestrial = PlacementOf(true, kinds);
        EXPECT_EQ(terrestrial.windowHeightChange, -55);
        EXPECT_EQ(terrestrial.moves.at(kDetailCounts), -55);
        EXPECT_EQ(terrestrial.moves.at(kStopButton), -50);
        EXPECT_EQ(terrestrial.moves.at(kRateValue), -25);
    }
    // Combined values such as 8 | 16 = 24 move nothing, although 8 and 16 alone do, so a plain bit
    // test in PlacementOf would break this.
    for (uint32_t kinds : {0u, 1u, 8u | 16u, 8u | 4u, 0x100000u}) {
        const Placement other = PlacementOf(true, kinds);
        EXPECT_TRUE(other.moves.empty());
        EXPECT_EQ(other.windowHeightChange, 0);
    }
}

TEST(ScanProgressViewTest, BarRangeIsSixteenBitsWide) {
    // The range is clamped, not truncated: 65536 gives 65535 instead of wrapping to 0, and -1
    // gives 0.
    for (const auto& [total, range] : std::vector<std::pair<int, int>>{{0, 0}, {12, 12}, {65535, 65535}, {65536, 65535}, {-1, 0}})
        EXPECT_EQ(BarRange(total), range) << total;
}
