/*
 * Picks a device slot for a channel record by trying an ordered series of preferences over the
 * device facts. ChoosePlayDevice rejects unknown source types and hands the rest to a short-lived
 * Choice, which has one path for terrestrial records and one, led by the tuner input, for the
 * other types. Both paths prefer devices that are free, and fall back on busy ones rather than
 * give up while the family has a device to offer. Nothing is changed or reserved here; the answer
 * is only as fresh as the states passed in.
 */
#include "device/PlayDeviceChoice.h"

namespace {

// The four masks share no bit, so a kind with bits from two of them serves both source types.
constexpr int kSatelliteKinds = 1 | 2 | 256;
constexpr int kCableKinds = 4 | 128;
constexpr int kTerrestrialKinds = 8 | 16 | 32 | 64 | 0x20000 | 0x40000 | 0x80000;
constexpr int kClearQamKinds = 0x100000 | 0x200000 | 0x400000;

constexpr int kSourceSatellite = 1;
constexpr int kSourceCable = 2;
constexpr int kSourceTerrestrial = 3;
constexpr int kSourceClearQam = 5;

constexpr int kStateClosingFile = 0;
constexpr int kStateLive = 1;
constexpr int kStateStopped = 2;
constexpr int kStateFilePlayback = 5;

class Choice {
public:
    Choice(const std::vector<PlayDeviceFacts>& devices, const PlayChoiceRequest& request)
        : m_devices(devices), m_request(request) {}

    int Choose() const {
        const int chosen = m_request.sourceType == kSourceTerrestrial ? ChooseTerrestrial() : ChooseByInput();
        // Exists checks the bounds, so OfFamily may be asked about -1 and a failed search comes
        // out as -1.
        return OfFamily(chosen) ? chosen : -1;
    }

private:
    int Count() const { return static_cast<int>(m_devices.size()); }
    // Slots below the file-playback graph's.
    int ReceiverCount() const { return Count() > 0 ? Count() - 1 : 0; }
    bool Exists(int i) const { return i >= 0 && i < Count() && m_devices[i].exists; }
    // Has no bounds check, so callers must know that the slot exists, as Idle does by asking
    // Exists first. The same holds for Tied and ServesInput.
    int StateOf(int i) const { return m_devices[i].state; }

    bool OfFamily(int i) const { return Exists(i) && KindServesSourceType(m_devices[i].kind, m_request.sourceType); }
    bool ServesInput(int i) const {
        if (!m_request.inputMapStored)
            return true;
        // The map counts inputs from 1: tuner input 1 looks for a 2, so a row of {1, 2} serves it
        // and {1, 3} does not.
        const int wanted = m_request.tunerInput + 1;
        return m_devices[i].inputs[0] == wanted || m_devices[i].inputs[1] == wanted;
    }
    bool Fits(int i) const { return OfFamily(i) && ServesInput(i); }
    bool Idle(int i) const { return Exists(i) && (StateOf(i) == kStateStopped || StateOf(i) == kStateClosingFile); }
    // Recording or time shifting.
    bool Tied(int i) const {
        const int state = StateOf(i);
        return state == 4 || (state >= 6 && state <= 9);
    }
    // Stricter than Idle: a device that is closing a file does not count as stopped. While
    // everything is stopped, the current device loses its priority and the record's slot gets the
    // first say.
    bool AllStopped() const {
        for (int i = 0; i < Count(); ++i) {
            if (Exists(i) && StateOf(i) != kStateStopped)
                return false;
        }
        return true;
    }
    int FirstIdleOrLastOfFamily() const {
        int last = -1;
        for (int i = 0; i < Count(); ++i) {
            if (!OfFamily(i))
                continue;
            if (Idle(i))
                return i;
            last = i;
        }
        return last;
    }

    // Another device of the family may take the play from a busy one.
    bool MayStandIn(int other, int busy) const {
        switch (m_request.sourceType) {
        case kSourceCable:
            return Fits(other) && m_devices[other].id.find(m_devices[busy].id) != std::string::npos;
        case kSourceTerrestrial:
            return OfFamily(other);
        default:
            return Fits(other);
        }
    }

    int BusyTest(int a) const {
        if (!Exists(a) || Idle(a))
            return a;
        const bool tied = Tied(a);
        const bool mayLeaveTied = m_request.sourceType == kSourceTerrestrial || m_request.tunerInput >= 1;
        int standIn = -1;
        for (int i = 0; i < Count(); ++i) {
            if (i == a || !MayStandIn(i, a))
                continue;
            if (Idle(i))
                return i;
            if (standIn < 0 && a == m_request.current && tied && !Tied(i) && mayLeaveTied)
                standIn = i;
        }
        return standIn >= 0 ? standIn : a;
    }

    // Satellite, cable and ClearQAM: the record's tuner input decides.
    int ChooseByInput() const {
        const int current = m_request.current;
        if (Fits(current) && !AllStopped())
            return BusyTest(current);
        const int slot = m_request.slot;
        if (!Exists(slot))
            return -1;
        if (Fits(slot))
            return BusyTest(slot);
        // No preferred slot fits, so the receivers are searched in slot order, leaving out the
        // file-playback slot at the end.
        for (int i = 0; i < ReceiverCount(); ++i) {
            if (Fits(i))
                return BusyTest(i);
        }
        // From here on no receiver serves the wanted input, so the family alone decides.
        if (OfFamily(slot))
            return slot;
        if (m_request.sourceType != kSourceCable)
            return FirstIdleOrLastOfFamily();
        // Cable: the record's slot number counts the cable devices.
        int rank = 0;
        int last = -1;
        for (int i = 0; i < Count(); ++i) {
            if (!OfFamily(i))
                continue;
            // With cable devices in slots 1, 3 and 4, a record slot of 2 gives slot 4, the third
            // of them. A number beyond the last cable device gives that last one.
            if (rank++ == slot)
                return i;
            last = i;
        }
        return last;
    }

    // Terrestrial: any receiver of the family, idle ones first.
    int ChooseTerrestrial() const {
        const int current = m_request.current;
        bool anyBelow = false;
        for (int i = 0; i < ReceiverCount(); ++i)
            anyBelow = anyBelow || OfFamily(i);
        // Only the last slot, the file-playback graph's, can still be of the family here.
        if (!anyBelow) {
            if (OfFamily(current) && !AllStopped())
                return BusyTest(current);
            if (OfFamily(m_request.slot))
                return m_request.slot;
            return FirstIdleOrLastOfFamily();
        }
        // Ranks busy receivers: one that merely plays is taken before one that is recording or
        // time shifting. With slot 0 current in state 6 and slot 1 live, slot 1 is chosen.
        auto playing = [&](int i) { return StateOf(i) == kStateLive || StateOf(i) == kStateFilePlayback; };
        for (int i = 0; i < ReceiverCount(); ++i) {
            if (OfFamily(i) && Idle(i))
                return i;
        }
        if (OfFamily(current) && playing(current))
            return current;
        for (int i = 0; i < ReceiverCount(); ++i) {
            if (OfFamily(i) && playing(i))
                return i;
        }
        if (OfFamily(current))
            return current;
        for (int i = 0; i < ReceiverCount(); ++i) {
            if (OfFamily(i))
                return i;
        }
        return -1;
    }

    // Both are references to the caller's objects, so a Choice must not outlive the call that made
    // it.
    const std::vector<PlayDeviceFacts>& m_devices;
    const PlayChoiceRequest& m_request;
};

}  // namespace

bool KindServesSourceType(int kind, int sourceType) {
    switch (sourceType) {
    case kSourceSatellite:
        return (kind & kSatelliteKinds) != 0;
    case kSourceCable:
        return (kind & kCableKinds) != 0;
    case kSourceTerrestrial:
        return (kind & kTerrestrialKinds) != 0;
    case kSourceClearQam:
        return (kind & kClearQamKinds) != 0;
    default:
        return false;
    }
}

int ChoosePlayDevice(const std::vector<PlayDeviceFacts>& devices, const PlayChoiceRequest& request) {
    // A kind of -1 has every bit set, so this fails only for a source type without a mask, such as
    // 4.
    if (!KindServesSourceType(-1, request.sourceType))
        return -1;
    return Choice(devices, request).Choose();
}
