/*
 * Turns timer ticks into numbered picture requests. Start sets the count; Tick then returns a Step
 * for the caller to act on, keeping the series' progress between calls.
 */
#include "app/MultiCapture.h"

namespace {

constexpr int kTicksPerPicture = 10;

}  // namespace

void MultiCaptureSeries::Start(int count) {
    running_ = true;
    remaining_ = count;
    // Preset to 9, the threshold in Tick, so the first eligible tick captures and the next nine
    // only count.
    tickCounter_ = kTicksPerPicture - 1;
}

MultiCaptureSeries::Step MultiCaptureSeries::Tick(bool enabled, bool playing, CTime now) {
    Step step;
    if (!running_)
        return step;
    if (enabled && playing && remaining_ > 0) {
        if (tickCounter_ < kTicksPerPicture - 1) {
            ++tickCounter_;
            return step;
        }
        tickCounter_ = 0;
        if (!showing_) {
            showing_ = true;
            baseName_ = now.Format("%d%m%y%H%M%S");
            total_ = remaining_;
        }
        step.kind = Step::kCapture;
        // With three pictures, remaining_ runs 3, 2, 1 and the numbers 1, 2, 3.
        step.number = total_ - remaining_ + 1;
        const int underscore = baseName_.Find('_');
        const CString prefix = underscore >= 0 ? baseName_.Left(underscore) : baseName_;
        step.name.Format("%s_%d", static_cast<const char*>(prefix), step.number);
        --remaining_;
        return step;
    }
    if (!showing_)
        return step;
    if (remaining_ == 0) {
        showing_ = false;
        step.kind = Step::kFinish;
    } else if (!playing) {
        step.kind = Step::kCloseProgress;
    }
    return step;
}
