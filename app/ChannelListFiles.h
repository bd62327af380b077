// The viewer's channel-list files in the program folder: which file holds
// each list kind, where a missing one is looked for a second time, how the
// satellite lists are found (one file per satellite, one group per
// transponder), and the last-played program "CurPlayProFile.txt".
//
// Plain code over the list store: the frame keeps the chains, this class
// moves them between memory and the files.
#pragma once

#include "framework/PortableSystem.h"

#include <cstdint>
#include <functional>

#include "device/ChannelList.h"
#include "framework/String.h"

// Deletes every record of the chain.
void FreeProgramList(ChannelRecord* list);
// Deletes the nodes with their groups and the groups' records.
void FreeSatelliteNodes(SatelliteListNode* nodes);
// 1 when both groups exist and have the same three tuning words.
int IsSameTransponder(const TransponderGroup* a, const TransponderGroup* b);
// The analog list's index of a program number: 998 and 999 (the two A/V
// inputs) stand after the tuner programs; a number no record has gives 0.
int AnalogProgramIndex(const ChannelRecord* analogList, uint32_t programNumber);

class ChannelListFiles {
public:
    static constexpr const char* kCurrentProgramFile = "CurPlayProFile.txt";

    // programFolder: without trailing backslash. secondFolder: where a file
    // missing in the program folder is looked for (the user's virtual store
    // copy of the program folder); empty when there is no such place.
    ChannelListFiles(CChannelList* store, const CString& programFolder, const CString& secondFolder);

    // The file of a list kind within the program folder ("List\\Cable.lst");
    // favourite: the favourite file whatever the kind. Empty for another kind.
    static CString RelativePathOf(DWORD kind, bool favourite);
    // The program-folder path when that file exists or there is no copy in
    // the second folder; else the copy.
    CString ReadPathOf(const CString& relativePath) const;

    // The list read from the kind's file (favourite: from the favourite file,
    // read as the kind); null without store, for another kind or when the
    // file is missing, unreadable or of another header.
    ChannelRecord* Load(DWORD kind, bool favourite) const;
    // Writes the list as a new file of the kind in the program folder;
    // nothing without store or for another kind. False when it failed.
    bool Save(ChannelRecord* list, DWORD kind) const;
    // Writes the list to the path: part 1 as a new file, any other part
    // appended. False without store or when the write failed.
    bool WriteListFile(const CString& path, ChannelRecord* list, int part, DWORD kind) const;

    // Every satellite list of "List\\*.lst" (of the second folder when the
    // program folder has none), in the folder's order; files of another
    // header or without groups give no node. satelliteName gives the display
    // name of a list name.
    SatelliteListNode* LoadSatellites(const std::function<CString(const CString&)>& satelliteName) const;
    // With nodes: each node's non-empty groups, in order, as the file of its
    // list name, written whole before it replaces the old one; a node without
    // such groups leaves its file as it was. Null: every satellite list file
    // of the program folder (by header, never one of the six fixed names)
    // becomes an empty satellite list.
    void SaveSatellites(const SatelliteListNode* nodes) const;

    enum class CurrentProgram {
        kRead,            // the file's record
        kFirstFavorite,   // no valid file: the favourite list's first record
        kDefault,         // no valid file and no favourite: the zero record "0"
        kNone,            // the file cannot be opened: the record is untouched
        kReadError,       // reading failed: readError holds the system's code
    };
    // Fills the record from "CurPlayProFile.txt". A file that is not exactly
    // one record long counts as missing. The record's link is always null.
    CurrentProgram LoadCurrentProgram(ChannelRecord& record, const ChannelRecord* favorites,
                                      DWORD& readError) const;
    // Writes the record with a null link, new then replacing the old file.
    bool SaveCurrentProgram(const ChannelRecord& current) const;

private:
    CString InProgramFolder(const CString& relativePath) const;

    CChannelList* store_;
    CString programFolder_;
    CString secondFolder_;
};
