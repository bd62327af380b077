// Channel records for the channel list's tests, chained as the frame keeps
// its lists.
#pragma once

#include <cstring>
#include <deque>

#include "lumarq/ChannelRecord.h"

namespace favtest {

// A record's fields the list looks at; a free-to-air satellite TV service
// unless told otherwise.
struct RecordSpec {
    RecordSpec(int number_, const char* name_) : number(number_), name(name_) {}
    RecordSpec& Source(uint32_t type) { sourceType = type; return *this; }
    RecordSpec& Radio() { videoPid = 0; streamKind = 0; return *this; }
    RecordSpec& Scrambled() { scrambled = 1; return *this; }
    RecordSpec& Kind(int streamKind_, int conditionalAccess_) {
        streamKind = streamKind_;
        conditionalAccess = conditionalAccess_;
        return *this;
    }
    RecordSpec& Tuned(int frequency_, int rate_, int polarisation_) {
        frequency = frequency_;
        rate = rate_;
        polarisation = polarisation_;
        return *this;
    }
    RecordSpec& Hz(int hz) { frequency = hz; return *this; }
    RecordSpec& Shown(uint32_t flag) { shown = flag; return *this; }
    RecordSpec& Second(const char* text) { secondName = text; return *this; }

    int number;
    const char* name;
    uint32_t sourceType = 1;
    int videoPid = 0x100;
    int scrambled = 0;
    int streamKind = 1;
    int conditionalAccess = 0;
    int frequency = 0;  // tuning block; FM lists keep Hz in identity1
    int rate = 0;
    int polarisation = 0;
    uint32_t shown = 1;
    const char* secondName = "";
};

// Records on the heap in a deque (addresses stay), each linked to the next.
class RecordChain {
public:
    ChannelRecord& Add(const RecordSpec& s) {
        ChannelRecord& r = records_.emplace_back();
        std::memset(&r, 0, sizeof r);
        r.channelNumber = static_cast<uint32_t>(s.number);
        std::strncpy(r.service1.programName, s.name, sizeof r.service1.programName - 1);
        std::strncpy(r.secondName, s.secondName, sizeof r.secondName - 1);
        r.sourceType = s.sourceType;
        r.service1.videoPid = s.videoPid;
        r.service1.scrambled = static_cast<uint8_t>(s.scrambled);
        r.service2.streamKind = s.streamKind;
        r.service2.conditionalAccess = static_cast<uint8_t>(s.conditionalAccess);
        r.tuning.frequency = s.frequency;
        r.tuning.rate = s.rate;
        r.tuning.modulation = s.polarisation;
        r.service1.identity1 = s.frequency;
        r.shown = s.shown;
        if (records_.size() > 1)
            records_[records_.size() - 2].next = &r;
        return r;
    }
    const ChannelRecord* First() const { return records_.empty() ? nullptr : &records_.front(); }
    std::size_t Size() const { return records_.size(); }

private:
    std::deque<ChannelRecord> records_;
};

}  // namespace favtest
