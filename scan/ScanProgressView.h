// What the scan progress dialog shows for a scan state: which controls are
// visible, the label and value texts, and how the controls move once the
// number of steps is known. Plain, so the rules are tested without windows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace scanprogress {

// Controls of the progress dialog.
enum Control : int {
    kProgressBar = 1644,
    kSatelliteLabel = 1645,
    kSatelliteValue = 1649,
    kFrequencyLabel = 1670,
    kFrequencyValue = 1650,
    kRateLabel = 1646,
    kRateValue = 1651,
    kPolarisationLabel = 1647,
    kPolarisationValue = 1652,
    kTransponderLabel = 1671,
    kTransponderValue = 1653,
    kDetailCounts = 1648,
    kCompactCounts = 1721,
    kStopButton = 1720,
};

// The controls hidden when the dialog opens.
extern const int kHiddenAtStart[11];

// The frame's scan values the texts are made from.
struct State {
    int mode = 0;            // scan mode of the device manager
    bool detailed = true;    // false: the compact layout of list scans
    bool analogDisplay = false;
    int32_t frequency = 0;
    int32_t rate = 0;
    int32_t third = 0;       // polarisation, QAM size or terrestrial mode value
    int position = 0;
    int total = 0;
};

// Visibility and texts to apply; controls not named keep what they have.
struct View {
    std::map<int, bool> shown;
    std::map<int, std::string> texts;
};

// Looks a language key up ("String161" and the like).
using LanguageText = std::function<std::string(const char* key)>;

View ViewOf(const State& state, const LanguageText& text);

// Vertical moves in pixels (negative: up) once the total is known.
struct Placement {
    std::map<int, int> moves;
    int windowHeightChange = 0;
};

// kinds: the device kind bits of every device the frame found.
Placement PlacementOf(bool detailed, uint32_t kinds);

// The progress bar's range is 16 bits wide.
int BarRange(int total);

}  // namespace scanprogress
