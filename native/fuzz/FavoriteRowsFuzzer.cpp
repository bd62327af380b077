// Channel records from a list file shown in the channel list: every view's
// rows, each sort, the cell tooltip and playing any row, whatever the record
// bytes hold. Rows stay within the records' fields and a played record is
// always one of the list's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "device/ProgramListFile.h"
#include "skin/windows/FavoriteRowPlay.h"

namespace {

// Turns the input into a control byte and a chain of records, then builds the rows of each view,
// sorts them, makes tooltips and plays every row. QuietHost stands in for the player: it answers
// from the control byte and checks whichever record it is told to start. This function is the
// lead-byte test handed to the tooltip code.
bool HighBitLeads(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Compares addresses, not contents, so a copy of a listed record doesn't count as being in the
// list.
bool InChain(const ChannelRecord* first, const ChannelRecord* record) {
    for (const ChannelRecord* r = first; r; r = r->next)
        if (r == record)
            return true;
    return false;
}

// Answers from the input's first byte; stops change nothing. What plays is
// one of the list's records or an A/V input.
class QuietHost : public IFavPlayHost {
public:
    QuietHost(int state, bool yes, const ChannelRecord* list) : state_(state), yes_(yes), list_(list) {}
    int GetPlayState() override { return state_; }
    bool AskYesNo(const char*, bool) override { return yes_; }
    void StopFmSearch() override {}
    void SetListPlay() override {}
    void SetCurrentRow(int) override {}
    void StopPlay() override {}
    void StartPlay(const ChannelRecord& record) override {
        // Channel numbers 998 and 999 mark the A/V inputs, which needn't be in the list's chain.
        const bool input = record.channelNumber == 998 || record.channelNumber == 999;
        if (!input && !InChain(list_, &record))
            std::abort();
    }
    void StopRecord() override {}
    void SetPlayStateLive() override {}
    void SetProgramPosition(int) override {}
    void SetBroadcastMode(int) override {}
    void ClearNumericEntry() override {}
    void SetChannelChange(bool) override {}
    void SelectInFavoriteWindow(int) override {}

private:
    int state_;
    bool yes_;
    const ChannelRecord* list_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // Bit 0 is the analog source, bit 1 the sort direction, bits 2 to 4 the play state, bit 5 the
    // yes/no answer, bit 6 the multi-window layout and bit 7 all devices stopped. 0xD8 thus gives
    // state 6, answer no, multi-window and devices stopped.
    const uint8_t control = data[0];
    // A deque keeps its elements in place when it grows at the end; a vector would move them and
    // break the next pointers.
    std::deque<ChannelRecord> records;
    // Only whole records are decoded; leftover bytes at the end are ignored.
    for (size_t at = 1; at + ProgramListFile::kRecordSize <= size; at += ProgramListFile::kRecordSize) {
        ChannelRecord& r = records.emplace_back();
        ProgramListFile::DecodeRecord(data + at, r);
        if (records.size() > 1)
            records[records.size() - 2].next = &r;
    }
    const ChannelRecord* first = records.empty() ? nullptr : &records.front();
    FavSources sources;
    sources.favorites = first;
    sources.fm = first;
    sources.analog = first;
    sources.hasAnalogSource = (control & 1) != 0;
    // This is a copy outside the chain, so passing it to StartPlay in place of the list's own
    // record would abort, unless it is an A/V input.
    const ChannelRecord playing = records.empty() ? ChannelRecord{} : records.back();

    // Declared outside the loop so that it outlives the rows of each view; its two records are why
    // a view may have two rows more than the list.
    ChannelRecord fixed[2];
    for (int view : kFavViews) {
        std::vector<FavRow> rows = FavViewRows(view, sources, fixed);
        if (rows.size() > records.size() + 2)
            std::abort();
        for (int column = 1; column <= 3; ++column) {
            // The direction is 1 or 2: a control byte of 0x0A gives 5 % 2 = 1, so 2.
            SortFavRows(rows, column, 1 + (control >> 1) % 2);
            // With no rows, a default row is looked up, so the search also runs on an empty list.
            FindFavRow(rows, FavRowNumber(rows.empty() ? FavRow{} : rows.front()));
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (FavTooltipText(rows[i].name, 80, HighBitLeads).size() > 79)
                std::abort();
            // Each row gets a fresh host with the same answers, so one row's play can't affect the
            // next.
            QuietHost host(control >> 2 & 7, (control & 0x20) != 0, first);
            FavPlayFacts facts;
            facts.view = view;
            facts.item = static_cast<int>(i);
            facts.selected = &rows[i];
            facts.playing = records.empty() ? nullptr : &playing;
            facts.sources = sources;
            facts.multiWindow = (control & 0x40) != 0;
            facts.allDevicesStopped = (control & 0x80) != 0;
            const int result = PlayFavoriteRow(facts, host);
            if (result != kFavPlayDealtWith && result != kFavPlayNothing)
                std::abort();
        }
    }
    return 0;
}
