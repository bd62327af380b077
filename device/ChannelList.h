// The channel list: a chain of ChannelRecords linked through their own next
// field, with the reader and writer of the list files.
#pragma once

#include "framework/PortableSystem.h"
#include "framework/String.h"

#include <cstdint>

#include "lumarq/ChannelRecord.h"

class ProgramListReader;

// One group of a satellite list file: the programs of one transponder.
// Allocated with new; the group and its records belong to the caller of
// LoadFavoriteFile.
struct TransponderGroup {
    uint32_t count;             // records in the group's chain
    int32_t frequency;          // the three tuning values of the group's last record
    int32_t symbolRate;
    int32_t polarization;
    ChannelRecord* records;
    TransponderGroup* next;
};

// One satellite's channel list as the main frame keeps it: one node per
// satellite list file. The satellite scan job hands its result over in the
// same node.
struct SatelliteListNode {
    CString displayName;        // the satellite's name; empty when the database has none
    CString listName;           // file name without extension: the satellite key
    TransponderGroup* groups = nullptr;
    SatelliteListNode* next = nullptr;
};

class CChannelList {
public:
    CChannelList() = default;
    // Frees nothing: the chain belongs to whoever handed it over.
    virtual ~CChannelList() = default;
    CChannelList(const CChannelList&) = delete;
    CChannelList& operator=(const CChannelList&) = delete;

    // Deletes every record of the chain.
    void Clear();
    // Links a copy of the source after the last record; null when the source
    // is null or memory runs out.
    ChannelRecord* Append(const ChannelRecord* source);
    // Works on an existing chain from now on, freeing nothing.
    void SetHead(ChannelRecord* head) { head_ = head; }
    ChannelRecord* GetHead() const { return head_; }
    // Counts the chain and keeps the number.
    uint32_t CountRecords();

    // Trims blanks around the name in the caller's buffer, then finds the
    // first record whose program name contains it and whose frequency,
    // symbol rate and polarisation equal the values.
    ChannelRecord* FindChannel(char* name, int32_t frequency, int32_t symbolRate,
                               int32_t polarization);
    // Gives the record numbered oldNumber the source's list data. 0 when the
    // source is null, no record has that number, or another record already
    // has the source's number; 1 otherwise.
    int UpdateChannel(uint32_t oldNumber, const ChannelRecord* source);

    // Reads a list file of the kind; returns the number of records appended.
    // Unless keep is set the list is cleared once the header is accepted.
    int LoadFile(const char* path, BOOL keep, uint32_t kind);
    // Reads a satellite list file; returns its first group, null when the
    // file cannot be read, has another header or holds no group. The list's
    // head is left at the last group's chain.
    TransponderGroup* LoadFavoriteFile(const char* path, BOOL keep);
    // Writes the chain: a new file (header, count, records), or in append
    // mode after the file's content (satellite kind: a count, then the
    // records; other kinds: the records alone). 1 on success, 0 on failure,
    // in which case the file keeps its old content.
    int SaveFile(const char* path, uint32_t kind, BOOL append);

private:
    ChannelRecord* LastRecord() const;
    // Links the record after tail (at the head when tail is null) as the last.
    ChannelRecord* LinkAfter(ChannelRecord* tail, ChannelRecord* record);
    // Links the reader's next record after tail; null when the file holds no
    // whole record more or memory runs out.
    ChannelRecord* ReadAfter(ProgramListReader& reader, ChannelRecord* tail);

    ChannelRecord* head_ = nullptr;
    uint32_t count_ = 0;
};

// 1 when both records are given and their frequency, symbol rate,
// polarisation, stream kind and five audio PIDs are equal, else 0.
int CompareChannelRecords(const ChannelRecord* a, const ChannelRecord* b);

// The first position of the text that is not ch. Double-byte characters of
// the code page are stepped over whole and never match.
char* TrimLeadingChar(char* text, char ch, UINT codePage = CP_ACP);
// Cuts the run of ch at the end of the text in place; a run followed by other
// characters stays. Double-byte characters are stepped over whole.
void TrimTrailingChar(char* text, char ch, UINT codePage = CP_ACP);
