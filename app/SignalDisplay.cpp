/*
 * Decides from one set of figures whether the graph mode goes to the no-signal value or back, and
 * keeps nothing between calls.
 */
#include "app/SignalDisplay.h"

namespace {

constexpr int kSourceTerrestrial = 3;
constexpr int kTerrestrialKinds = 0x78;

}  // namespace

NoSignalDecision DecideNoSignalDisplay(const NoSignalFacts& facts) {
    NoSignalDecision decision;
    decision.graphMode = facts.graphMode;
    const bool watched = !facts.warningShowedNoSignal && facts.selectWeakSignal > 0 &&
                         facts.sourceType == kSourceTerrestrial && facts.graceCounter <= 0 &&
                         (facts.deviceKind & kTerrestrialKinds) != 0;
    if (!watched) {
        return decision;
    }
    if (facts.quality < facts.qualityLimit) {
        // Other modes are left alone, so at mode 5 a further weak reading does not raise the note
        // again.
        if (facts.graphMode == 1 || facts.graphMode == 2) {
            decision.graphMode = kGraphModeNoSignal;
            decision.showNoSignal = true;
        }
    } else if (facts.graphMode == kGraphModeNoSignal) {
        // The mode before the loss is not kept, so it is derived afresh: stream kind 0 gives 2,
        // kind 3 gives 1.
        decision.graphMode = facts.streamKind <= 0 ? 2 : 1;
        decision.hideNoSignal = true;
    }
    return decision;
}
