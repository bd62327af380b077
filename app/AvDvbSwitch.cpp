/*
 * Picks the record to play after the current source, working only from the facts passed in and
 * changing none of them. The switch on the source mode names the next stage, and the helpers above
 * it step on when that stage has no list. A choice either points at a record inside one of the
 * caller's lists, which must then outlive it, or at an input record that the choice itself holds.
 */
#include "app/AvDvbSwitch.h"

namespace {

const ChannelRecord* WithNumber(const ChannelRecord* head, int number) {
    for (const ChannelRecord* r = head; r; r = r->next) {
        if (static_cast<int>(r->channelNumber) == number) {
            return r;
        }
    }
    return nullptr;
}

ProgramChoice Found(const ChannelRecord* record) {
    ProgramChoice choice;
    choice.record = record;
    return choice;
}

ProgramChoice Input(int number, const AvDvbFacts& facts) {
    ProgramChoice choice;
    choice.made = MakeAvInputRecord(number, facts.avInput);
    choice.record = choice.made.get();
    return choice;
}

ProgramChoice FirstAnalogOrSVideo(const AvDvbFacts& facts, bool preferLastAnalog) {
    if (!facts.lists.analog) {
        return Input(kSVideoNumber, facts);
    }
    // A last analog number that no record has falls through to the list's first record, while
    // BackToDigital answers a missing number with no record.
    if (preferLastAnalog && facts.lastAnalogNumber != kNoChannelNumber) {
        if (const ChannelRecord* last = WithNumber(facts.lists.analog, facts.lastAnalogNumber)) {
            return Found(last);
        }
    }
    return Found(facts.lists.analog);
}

// Back to digital: the last digital channel when one is set (none when the
// favourites lack it), else the first favourite; without favourites the
// analog side.
ProgramChoice BackToDigital(const AvDvbFacts& facts) {
    if (facts.lists.favourite) {
        if (facts.lastDigitalNumber != kNoChannelNumber) {
            return Found(WithNumber(facts.lists.favourite, facts.lastDigitalNumber));
        }
        return Found(facts.lists.favourite);
    }
    return FirstAnalogOrSVideo(facts, true);
}

}  // namespace

ProgramChoice ChooseAvDvbNext(const AvDvbFacts& facts) {
    switch (facts.sourceMode) {
    case kSourceNone:
        return BackToDigital(facts);
    case kSourceDigital:
        return FirstAnalogOrSVideo(facts, false);
    case kSourceSVideo:
        return Input(kCompositeNumber, facts);
    case kSourceComposite:
        if (facts.lists.fm) {
            const bool lastTuned = facts.lastFm && facts.lastFm->service1.identity1 != 0;
            return Found(lastTuned ? facts.lastFm : facts.lists.fm);
        }
        return BackToDigital(facts);
    case kSourceFmRadio:
        return BackToDigital(facts);
    // Analog TV lands here along with unknown modes, so both go on to S-Video.
    default:
        return Input(kSVideoNumber, facts);
    }
}
