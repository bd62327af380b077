/*
 * Turns a snapshot of the scan into two maps, control to visibility and control to text, and works
 * out how far controls move once the step count is known. ViewOf starts from an empty View and
 * lets later steps overwrite earlier ones, so the order inside it matters. A control it leaves out
 * keeps what the dialog shows. Nothing is remembered between calls.
 */
#include "scan/ScanProgressView.h"

#include <cstdio>
#include <initializer_list>

namespace scanprogress {

const int kHiddenAtStart[11] = {kSatelliteLabel,    kSatelliteValue,    kFrequencyLabel, kFrequencyValue,
                                kRateLabel,         kRateValue,         kPolarisationLabel,
                                kPolarisationValue, kTransponderLabel,  kTransponderValue,
                                kCompactCounts};

namespace {

constexpr const char* kTransponderText = "Transponder:";
constexpr const char* kQamSizeText = "QAM Size:";
constexpr const char* kAutoText = "Auto";

std::string Number(long value) {
    // The longest 64-bit value takes 20 characters with its sign, plus the terminator, so it fits.
    char text[24];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

std::string StepText(int position, int total) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", position, total);
    return text;
}

void Show(View& view, std::initializer_list<int> controls, bool shown) {
    for (int control : controls)
        view.shown[control] = shown;
}

bool IsSatelliteMode(int mode) { return mode == 4 || mode == 5; }

}  // namespace

View ViewOf(const State& state, const LanguageText& text) {
    View view;
    // Set before the layouts part because both show it: step 3 of 40 reads "3/40".
    view.texts[kTransponderValue] = StepText(state.position, state.total);
    const int mode = state.mode;

    if (!state.detailed) {
        Show(view, {kTransponderLabel, kTransponderValue, kCompactCounts}, true);
        Show(view, {kDetailCounts}, false);
        // A mode that matches neither branch, such as 7 or 8, gets no label text, so the control
        // keeps its own.
        if (IsSatelliteMode(mode))
            view.texts[kTransponderLabel] = kTransponderText;
        else if (mode >= 0 && mode <= 10 && mode != 7 && mode != 8)
            view.texts[kTransponderLabel] = text("String161");
        return view;
    }

    Show(view, {kSatelliteLabel, kSatelliteValue}, true);
    // With analogDisplay set the frequency controls are not named at all, so they stay as they
    // are, although their text is still filled in below.
    if (!state.analogDisplay)
        Show(view, {kFrequencyLabel, kFrequencyValue}, true);
    Show(view, {kRateLabel, kRateValue, kPolarisationLabel, kPolarisationValue, kTransponderLabel,
                kTransponderValue, kDetailCounts},
         true);
    view.texts[kFrequencyValue] = Number(state.frequency);
    view.texts[kRateValue] = Number(state.rate);

    switch (mode) {
    case 0:
    case 6:
    case 1:
        // A zero rate reads "Auto" in modes 0 and 6 only; mode 1 shows it as "0".
        if ((mode == 0 || mode == 6) && state.rate == 0)
            view.texts[kRateValue] = kAutoText;
        // Replaces the true flags set above for these controls, so this must come after them.
        Show(view, {kSatelliteLabel, kSatelliteValue, kPolarisationLabel, kPolarisationValue}, false);
        view.texts[kTransponderLabel] = text("String161");
        // Any other value of third leaves the rate label unchanged.
        if (state.third == 0)
            view.texts[kRateLabel] = text("String163");
        else if (state.third == 1)
            view.texts[kRateLabel] = text("String180");
        break;
    case 2:
    case 3:
    case 9:
    case 10:
        Show(view, {kSatelliteLabel, kSatelliteValue}, false);
        view.texts[kTransponderLabel] = text("String161");
        view.texts[kPolarisationLabel] = kQamSizeText;
        view.texts[kPolarisationValue] = state.third == 0 ? std::string(kAutoText) : Number(state.third);
        break;
    case 4:
    case 5:
        view.texts[kTransponderLabel] = kTransponderText;
        view.texts[kPolarisationValue] = state.third != 0 ? "H" : "V";
        break;
    default:
        break;
    }
    return view;
}

// kinds is compared as a whole, so exactly one bit must be set: 8 moves the controls, while 8 and
// 16 together make 24, which yields an empty Placement.
Placement PlacementOf(bool detailed, uint32_t kinds) {
    Placement placement;
    if (!detailed) {
        placement.moves = {{kTransponderLabel, -67}, {kTransponderValue, -67}, {kStopButton, -70}};
        placement.windowHeightChange = -70;
    } else if (kinds == 8 || kinds == 16 || kinds == 32 || kinds == 64) {
        // One terrestrial receiver kind: no satellite row to leave room for.
        placement.moves = {{kFrequencyLabel, -25},   {kFrequencyValue, -25},   {kRateLabel, -25},
                           {kRateValue, -25},        {kTransponderLabel, -50}, {kTransponderValue, -50},
                           {kDetailCounts, -55},     {kStopButton, -50}};
        placement.windowHeightChange = -55;
    }
    return placement;
}

// Clamps to 0..65535: -1 gives 0 and 70000 gives 65535.
int BarRange(int total) { return total < 0 ? 0 : total > 0xFFFF ? 0xFFFF : total; }

}  // namespace scanprogress
