// The channel-list files of the frame and the last played program.
#include <shlobj.h>

#include "app/ChannelListFiles.h"
#include "app/MainFrame.h"
#include "app/RecordFolder.h"
#include "app/ScanMerge.h"
#include "device/ChannelList.h"
#include "device/ProgramListFile.h"
#include "scan/stores/SatelliteFile.h"
#include "scan/stores/StoreText.h"

namespace {

// VirtualStoreFolder tests for equality with this code, so a system with any other version code,
// higher or lower, gets an empty folder.
constexpr int kRedirectingWindows = 20;

}  // namespace

// The loads hand this folder to ChannelListFiles beside the program folder, while the saves pass
// an empty one. An empty result covers three cases: another system, a failed shell query and a
// program path without a drive letter.
CString CMainFrame::VirtualStoreFolder() const {
    if (m_nOsVersionCode != kRedirectingWindows) {
        return CString();
    }
    // Local application data + "\VirtualStore" + the folder without its drive.
    char localData[MAX_PATH] = {};
    const CString& programFolder = m_settings.appPath;
    // The length test has to stand before programFolder[1], because indexing a CString past its
    // end is an error. A network path such as \\server\tv fails the colon test and gets no store
    // folder.
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localData)) ||
        programFolder.GetLength() < 2 || programFolder[1] != ':') {
        return CString();
    }
    // Mid(2) drops the two characters of the drive and keeps the backslash after them: D:\TV
    // becomes the local data folder + \VirtualStore\TV.
    return CString(localData) + "\\VirtualStore" + programFolder.Mid(2);
}

ChannelRecord* CMainFrame::LoadChannelList(DWORD kind, bool favourite) {
    // The ChannelListFiles object lives for this one call, so a changed appPath takes effect with
    // the next load.
    return ChannelListFiles(m_pChannelListStore.get(), m_settings.appPath, VirtualStoreFolder()).Load(kind, favourite);
}

// Write failures are not the user's to see: the list in memory stays.
void CMainFrame::SaveChannelList(ChannelRecord* list, DWORD kind) {
    ChannelListFiles(m_pChannelListStore.get(), m_settings.appPath, CString()).Save(list, kind);
}

void CMainFrame::SaveCableList(ChannelRecord* list) { SaveChannelList(list, kListCable); }
void CMainFrame::SaveTerrestrialList(ChannelRecord* list) { SaveChannelList(list, kListTerrestrial); }
void CMainFrame::SaveFavoriteList(ChannelRecord* list) { SaveChannelList(list, kListFavorite); }

void CMainFrame::WriteListFile(const CString& path, ChannelRecord* list, int part, DWORD kind) {
    ChannelListFiles(m_pChannelListStore.get(), m_settings.appPath, CString()).WriteListFile(path, list, part, kind);
}

SatelliteListNode* CMainFrame::LoadSatelliteLists() {
    // A list's display name is its satellite's name in the database; no
    // message for a missing database here, the list loads without a name.
    // The database is read once, not once per list.
    const std::map<std::string, std::string> names =
        CSatelliteFile(static_cast<const char*>(m_settings.appPath)).SatelliteNamesByKey();
    // The callback holds names by reference, so it may be called only while this method runs.
    return ChannelListFiles(m_pChannelListStore.get(), m_settings.appPath, VirtualStoreFolder())
        .LoadSatellites([&names](const CString& key) {
            // The map is searched by exact match, so the key is lowered first: S19E2 is looked up
            // as s19e2. The names have to be stored under lower-case keys to be found.
            std::string lower = static_cast<const char*>(key);
            for (char& c : lower)
                c = stores::LowerAscii(c);
            const auto found = names.find(lower);
            return found == names.end() ? CString() : CString(found->second.c_str());
        });
}

void CMainFrame::SaveSatelliteLists(SatelliteListNode* lists) {
    ChannelListFiles(m_pChannelListStore.get(), m_settings.appPath, CString()).SaveSatellites(lists);
}

void CMainFrame::FreeSatelliteLists(SatelliteListNode* lists) { FreeSatelliteNodes(lists); }

void CMainFrame::UpdateListProgram(DWORD oldNumber, ChannelRecord* list, const ChannelRecord* edited) {
    if (!m_pChannelListStore || !list || !edited) {
        return;
    }
    // The store is lent the list for one update. Resetting the head to null afterwards keeps it
    // from holding a pointer to a list that the frame may free later, as
    // RebuildFavoriteFromAllLists does. A head set before this call is not restored.
    m_pChannelListStore->SetHead(list);
    m_pChannelListStore->UpdateChannel(oldNumber, edited);
    m_pChannelListStore->SetHead(nullptr);
}

BOOL CMainFrame::IsSameProgram(const ChannelRecord* a, const ChannelRecord* b) {
    // The comparison works on the two records alone, yet without a store the answer is FALSE even
    // for equal records.
    return m_pChannelListStore && CompareChannelRecords(a, b) ? TRUE : FALSE;
}

BOOL CMainFrame::IsSameTransponder(const TransponderGroup* a, const TransponderGroup* b) {
    // The leading :: selects the free function. Without it the name would resolve to this member,
    // which would call itself without end.
    return ::IsSameTransponder(a, b);
}

int CMainFrame::GetAnalogProgramIndex(DWORD programNumber) {
    return AnalogProgramIndex(m_pAnalogList, programNumber);
}

// TRUE means that the record holds a program to use, whether read from the file or supplied by a
// fallback. The favourite list is passed as it stands now, so it has to be loaded before this call
// to serve as a source.
BOOL CMainFrame::LoadCurrentProgramFile(ChannelRecord* record) {
    if (!record) {
        return FALSE;
    }
    // The code of a failed read comes back through this variable and not through GetLastError,
    // which a later system call could overwrite.
    DWORD error = ERROR_SUCCESS;
    const ChannelListFiles files(m_pChannelListStore.get(), m_settings.appPath, CString());
    switch (files.LoadCurrentProgram(*record, m_pFavoriteList, error)) {
    case ChannelListFiles::CurrentProgram::kRead:
    case ChannelListFiles::CurrentProgram::kFirstFavorite:
    case ChannelListFiles::CurrentProgram::kDefault:
        return TRUE;
    case ChannelListFiles::CurrentProgram::kReadError: {
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
        // here, so it must be released with LocalFree. If no message is found the pointer stays
        // null, which LocalFree accepts.
        char* text = nullptr;
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
        MessageBox(text ? text : "", "Error", MB_ICONINFORMATION | MB_OK);
        ::LocalFree(text);
        return FALSE;
    }
    case ChannelListFiles::CurrentProgram::kNone:
        break;
    }
    return FALSE;
}

// A file that cannot be written is skipped: the next stop or close tries again.
void CMainFrame::SaveCurrentProgramFile() {
    ChannelListFiles(m_pChannelListStore.get(), m_settings.appPath, CString()).SaveCurrentProgram(m_CurrentProgram);
}

void CMainFrame::FindHighestChannelNumber() {
    // The merge methods below receive this counter, so it has to be brought up to date before a
    // merge. Satellite, cable and terrestrial lists are counted; favourites and analogue programs
    // are not.
    m_nProgramNumberCounter = scanmerge::HighestProgramNumber(m_pSatelliteLists, m_pCableList, m_pTerrestrialList);
}

BOOL CMainFrame::MergeSatelliteList(SatelliteListNode* found) {
    return scanmerge::MergeSatelliteList(m_pSatelliteLists, found, m_nProgramNumberCounter);
}

BOOL CMainFrame::MergeCableList(ChannelRecord* found) {
    return scanmerge::MergeCableList(m_pCableList, found, m_nProgramNumberCounter);
}

BOOL CMainFrame::MergeTerrestrialList(ChannelRecord* found) {
    // Both settings change before the merge and whatever its result. A null list leaves them
    // alone.
    if (found && m_settings.lcnSelect) {
        m_settings.ascendTimes = 2;
        m_settings.ascend = 1;
    }
    return scanmerge::MergeTerrestrialList(m_pTerrestrialList, found, m_nProgramNumberCounter);
}

// A scan result names each satellite once as a rule; every node is merged
// all the same, so that nothing of a result is lost.
void CMainFrame::MergeScannedSatelliteLists(SatelliteListNode* result) {
    if (!result) {
        return;
    }
    // The order matters: the favourites are built from the merged lists, so the merge comes first.
    // A null result returns above without saving or rebuilding anything.
    scanmerge::MergeSatelliteNodes(m_pSatelliteLists, result, m_nProgramNumberCounter);
    SaveSatelliteLists(m_pSatelliteLists);
    RebuildFavoriteFromAllLists();
}

void CMainFrame::MergeScannedCableList(ChannelRecord* found) {
    if (!found) {
        return;
    }
    // The merge's result is not looked at, so the list is saved and the favourites are rebuilt
    // even if it reports FALSE.
    MergeCableList(found);
    SaveCableList(m_pCableList);
    RebuildFavoriteFromAllLists();
}

void CMainFrame::MergeScannedTerrestrialList(ChannelRecord* found) {
    if (!found) {
        return;
    }
    MergeTerrestrialList(found);
    SaveTerrestrialList(m_pTerrestrialList);
    RebuildFavoriteFromAllLists();
}

// The new list is built from the three main lists alone, so an entry that exists only in the old
// favourite list does not carry over. The old list is freed after its window has gone.
void CMainFrame::RebuildFavoriteFromAllLists() {
    ChannelRecord* favourites = scanmerge::BuildFavoriteList(m_pSatelliteLists, m_pCableList, m_pTerrestrialList);
    // The list window's rows point into the old list: it is made again over
    // the new one.
    const BOOL listWasVisible = IsFavoriteWindowVisible();
    // Existence is noted apart from visibility because both are lost with the window. A hidden
    // window is made again and stays hidden; one that never existed is not created.
    const BOOL listExisted = m_pFavoriteWnd != nullptr;
    DestroyFavoriteWindow();
    // This also sets m_pFavoriteList to null, so no dangling pointer is left when SetFavoriteList
    // takes over the new list.
    FreeChannelList(m_pFavoriteList);
    SetFavoriteList(favourites);
    if (listExisted && MakeFavoriteWindow()) {
        ShowFavoriteWindow(listWasVisible);
    }
}

// The pointer is taken by reference so that the caller's own variable becomes null. Other copies
// of it, such as those in window rows, are not reset and must be dropped beforehand.
void CMainFrame::FreeChannelList(ChannelRecord*& list) {
    FreeProgramList(list);
    list = nullptr;
}

CString CMainFrame::GetRecordFolder() { return RecordFolderOf(m_settings.recordDirectory, m_settings.appPath); }

BOOL CMainFrame::FolderExists(const CString& path) { return ::FolderPathExists(path) ? TRUE : FALSE; }

// The :: is needed here too: the free function has the member's name, and an unqualified call
// would recurse.
BOOL CMainFrame::CreateFolderPath(const CString& path) { return ::CreateFolderPath(path) ? TRUE : FALSE; }
