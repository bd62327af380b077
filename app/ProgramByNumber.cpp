/*
 * Turns a typed number into a channel record by walking one of three linked lists, or by building
 * a record for the S-Video and Composite inputs. The lookup's window state and view number pick
 * the list, and FirstMatch returns the first record that passes both the view filter and the
 * number test. Found records stay in the caller's lists, so a choice must not outlive them; a
 * built record is owned by the choice itself.
 */
#include "app/ProgramByNumber.h"

#include <cctype>
#include <cstring>

namespace {

constexpr uint32_t kSourceSatellite = 1;
constexpr uint32_t kSourceCable = 2;
constexpr uint32_t kSourceTerrestrial = 3;
constexpr uint32_t kSourceAnalog = 4;
constexpr uint32_t kSourceClearQam = 5;

constexpr int kViewAnalog = 8;
constexpr int kViewFm = 10;
constexpr int kHiddenViewAnalog = 4;

// Views 1 to 4 form two opposite pairs, so a record fits exactly one view of each pair. A view
// outside 1 to 7 fits nothing, which is why FirstMatch has to skip this test for view 0.
bool FitsView(const ChannelRecord& r, int view) {
    switch (view) {
    case 1: return r.service1.scrambled != 0;
    case 2: return r.service1.scrambled == 0;
    case 3: return r.service1.videoPid != 0;
    case 4: return r.service1.videoPid == 0;
    case 5: return r.sourceType == kSourceSatellite;
    case 6: return r.sourceType == kSourceCable || r.sourceType == kSourceClearQam;
    case 7: return r.sourceType == kSourceTerrestrial;
    default: return false;
    }
}

// A name that begins with three digits carries its logical channel number.
bool NameNumberIs(const ChannelRecord& r, int number) {
    const char* name = r.service1.programName;
    for (int i = 0; i < 3; ++i) {
        // A name shorter than three characters stops here at its terminating zero, so the bytes
        // behind it are not read.
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    // "007" gives 0 * 100 + 0 * 10 + 7 = 7. Further digits are ignored, so a name that starts with
    // "1234" answers to 123.
    return (name[0] - '0') * 100 + (name[1] - '0') * 10 + (name[2] - '0') == number;
}

bool Matches(const ChannelRecord& r, int number, int lcnSelect) {
    if (lcnSelect == 1) {
        return r.sourceType == kSourceTerrestrial && NameNumberIs(r, number);
    }
    return static_cast<int>(r.channelNumber) == number;
}

const ChannelRecord* FirstMatch(const ChannelRecord* head, int number, int lcnSelect, int view) {
    for (const ChannelRecord* r = head; r; r = r->next) {
        if ((view == 0 || FitsView(*r, view)) && Matches(*r, number, lcnSelect)) {
            return r;
        }
    }
    return nullptr;
}

void CopyText(char* field, std::size_t size, const char* text) {
    // strncpy adds no zero when the text fills the room it is given, so the last byte is set by
    // hand; size must be at least 1.
    std::strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

}  // namespace

std::unique_ptr<ChannelRecord> MakeAvInputRecord(int number, const AvInputValues& values) {
    auto record = std::make_unique<ChannelRecord>();
    std::memset(record.get(), 0, sizeof(ChannelRecord));
    const char* name = number == kSVideoNumber ? "S-VIDEO" : "Composite";
    record->service1.inputCode = static_cast<uint32_t>(number);
    record->channelNumber = static_cast<uint32_t>(number);
    CopyText(record->service1.programName, sizeof record->service1.programName, name);
    CopyText(record->service2.nameCopy, sizeof record->service2.nameCopy, name);
    record->deviceSlot = static_cast<uint32_t>(values.deviceSlot);
    record->sourceType = kSourceAnalog;
    record->shown = 1;
    record->service1.videoPid = 1;
    record->service2.streamKind = 1;
    record->tuning.rate = values.videoStandard;
    record->tuning.lnbType = values.inputFlag != 0 ? 1 : 0;
    return record;
}

ProgramChoice FindProgramByNumber(int number, const ProgramLookup& lookup, const ProgramLists& lists) {
    ProgramChoice choice;
    if (!lookup.favouriteWindowVisible) {
        // While the window is hidden, 4 stands for the analog list; in the shown window the same 4
        // is the favourites view without a video PID.
        const ChannelRecord* head = lookup.listView == kHiddenViewAnalog ? lists.analog
                                    : lookup.listView == kViewFm        ? lists.fm
                                                                        : lists.favourite;
        choice.record = FirstMatch(head, number, lookup.lcnSelect, 0);
        return choice;
    }
    switch (lookup.listView) {
    case kViewAnalog:
        if (number == kSVideoNumber || number == kCompositeNumber) {
            choice.made = MakeAvInputRecord(number, lookup.avInput);
            // made keeps ownership and record only borrows the pointer, which stays valid when the
            // choice is moved.
            choice.record = choice.made.get();
        } else {
            choice.record = FirstMatch(lists.analog, number, 0, 0);
        }
        break;
    case kViewFm:
        choice.record = FirstMatch(lists.fm, number, 0, 0);
        break;
    default:
        if (lookup.listView >= 1 && lookup.listView <= 7) {
            choice.record = FirstMatch(lists.favourite, number, lookup.lcnSelect, lookup.listView);
        }
        break;
    }
    return choice;
}
