// How the programs a channel scan found join the stored channel lists:
// which stored programs survive a rescan, which numbers they keep and how
// nameless programs are named. Plain code over the record chains; the frame
// owns the lists and saves them afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/ChannelList.h"
#include "lumarq/ChannelRecord.h"

namespace scanmerge {

// The highest program number of the satellite, cable and terrestrial lists:
// where the numbering of newly found programs goes on from.
uint32_t HighestProgramNumber(const SatelliteListNode* satellites, const ChannelRecord* cable,
                              const ChannelRecord* terrestrial);

// A newly numbered program: number := ++counter; an empty name or "No Name"
// (leading blanks and letter case aside) becomes "TV <number>", in the name
// and its copy.
void NameNewProgram(ChannelRecord& record, uint32_t& counter);

// A rescanned transponder: each found record takes the number of the first
// stored record that is the same program, else ++counter. Names stay.
void RenumberGroupPrograms(const TransponderGroup& stored, TransponderGroup& found, uint32_t& counter);

// Each merge takes the found chain over (merged or freed) and returns 1 when
// it merged, 0 when nothing was merged.
//
// One satellite's node: a new satellite is appended; on a stored one each
// found transponder replaces the stored group of the same transponder
// (numbers kept by RenumberGroupPrograms) or is appended. A stored
// satellite without groups merges nothing. Only the node itself is merged;
// its next link is ignored (MergeSatelliteNodes walks a chain).
int MergeSatelliteList(SatelliteListNode*& lists, SatelliteListNode* found, uint32_t& counter);
// Every node of a scan result, one after the other, so that a result that
// names an already stored satellite twice still merges both.
int MergeSatelliteNodes(SatelliteListNode*& lists, SatelliteListNode* found, uint32_t& counter);
// A found program that is a stored one (same frequency and program, found
// anywhere in the stored list) takes its place and number, and its name
// when it came back nameless; others are appended with new numbers.
int MergeCableList(ChannelRecord*& list, ChannelRecord* found, uint32_t& counter);
// Every stored program on a frequency of the found ones goes; the found
// ones are appended with new numbers.
int MergeTerrestrialList(ChannelRecord*& list, ChannelRecord* found, uint32_t& counter);

// Copies of every satellite record (satellites, groups and records in
// order), then every cable and every terrestrial record; null when all are
// empty. The caller frees the chain.
ChannelRecord* BuildFavoriteList(const SatelliteListNode* satellites, const ChannelRecord* cable,
                                 const ChannelRecord* terrestrial);

struct ProgramTally {
    int tv = 0;
    int radio = 0;
};
// Counts a transponder's found programs (at most count records of the
// chain): a video PID makes a TV program, none a radio program.
void CountFoundPrograms(const ChannelRecord* chain, int32_t count, ProgramTally& tally);

// The analog list's record of a channel an analog scan found. The tuning
// block is the scan's current one; its word 2 takes the table's entry of the
// channel, and stays as it is for a channel outside the table.
ChannelRecord* MakeAnalogScanRecord(int channel, const ScanTuneBlock& block, const ChannelRecord& found,
                                    const int32_t* table, std::size_t tableSize);

}  // namespace scanmerge
