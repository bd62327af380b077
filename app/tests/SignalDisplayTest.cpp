// The no-signal display of terrestrial tuners: when the periodic update
// switches to it and back, and what keeps it out of play.
#include "app/SignalDisplay.h"

#include <gtest/gtest.h>

namespace {

// A terrestrial tuner watched for weak signal, playing TV in mode 1.
NoSignalFacts Watched(int quality, int graphMode) {
    // The grace counter and the warning flag are not set here, so the rows rely on their defaults
    // meaning that the grace is over and no warning was shown.
    NoSignalFacts facts;
    facts.selectWeakSignal = 1;
    facts.sourceType = 3;
    facts.deviceKind = 0x08;
    facts.quality = quality;
    facts.qualityLimit = 40;
    facts.graphMode = graphMode;
    facts.streamKind = 1;
    return facts;
}

// The facts hold the mode before the decision, while graphMode here is the mode expected after it.
struct Case {
    const char* name;
    NoSignalFacts facts;
    int graphMode;
    bool show;
    bool hide;
};

// Takes the facts by value, so a row changes its own copy; only lambdas without captures convert
// to this function pointer.
NoSignalFacts With(NoSignalFacts facts, void (*change)(NoSignalFacts&)) {
    change(facts);
    return facts;
}

// With the limit at 40, quality 39 is weak and 40 suffices. Mode 5 is the no-signal display,
// entered from modes 1 and 2 only; mode 3 stays as it is. Leaving mode 5 leads to mode 1 for
// stream kind 1 and to mode 2 for stream kind 0. A row that expects neither show nor hide also
// expects its mode unchanged.
const Case kCases[] = {
    {"weak signal in mode 1", Watched(39, 1), 5, true, false},
    {"weak signal in mode 2", Watched(0, 2), 5, true, false},
    {"weak signal already shown", Watched(10, 5), 5, false, false},
    {"weak signal in another mode", Watched(10, 3), 3, false, false},
    {"quality at the limit suffices", Watched(40, 1), 1, false, false},
    {"quality at the limit ends it", Watched(40, 5), 1, false, true},
    {"signal back on radio", With(Watched(90, 5), [](NoSignalFacts& f) { f.streamKind = 0; }), 2, false, true},
    {"warning showed it", With(Watched(0, 1), [](NoSignalFacts& f) { f.warningShowedNoSignal = true; }), 1, false,
     false},
    {"weak signal not selected", With(Watched(0, 1), [](NoSignalFacts& f) { f.selectWeakSignal = 0; }), 1, false,
     false},
    {"not terrestrial", With(Watched(0, 1), [](NoSignalFacts& f) { f.sourceType = 1; }), 1, false, false},
    {"within the grace after a start", With(Watched(0, 1), [](NoSignalFacts& f) { f.graceCounter = 1; }), 1, false,
     false},
    {"grace below 0 counts as over", With(Watched(0, 1), [](NoSignalFacts& f) { f.graceCounter = -3; }), 5, true,
     false},
    {"satellite tuner", With(Watched(0, 1), [](NoSignalFacts& f) { f.deviceKind = 0x02; }), 1, false, false},
    {"other terrestrial kind", With(Watched(0, 1), [](NoSignalFacts& f) { f.deviceKind = 0x40; }), 5, true, false},
};

TEST(SignalDisplay, NoSignalDisplayByQualityAndMode) {
    for (const Case& c : kCases) {
        // The loop shares its expectations among the rows, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.name);
        const NoSignalDecision decision = DecideNoSignalDisplay(c.facts);
        EXPECT_EQ(decision.graphMode, c.graphMode);
        EXPECT_EQ(decision.showNoSignal, c.show);
        EXPECT_EQ(decision.hideNoSignal, c.hide);
    }
}

}  // namespace
