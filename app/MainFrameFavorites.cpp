// The channel list window's command, the skin choice and the favourites made
// again from the marked records of the stored lists.
#include "app/MainFrame.h"

#include <cstring>

#include "app/WindowPlacement.h"
#include "device/ChannelList.h"
#include "lumarq/CommandIds.h"
#include "skin/windows/FavoriteListWnd.h"
#include "skin/windows/MainPanel.h"

namespace {

// Graph modes of a recorded file's playback, and the play states in which a
// live graph shows the playback slider (time shift and the fast modes).
constexpr int kGraphModeFileFirst = 3;
constexpr int kGraphModeFileLast = 4;

bool ShowsPlaybackSlider(int state) {
    return state == 6 || state == 7 || state == 9 || state == 10 || state == 11;
}

// The file's name without its folder and extension.
CString FileTitle(const CString& path) {
    CString name = path.Mid(path.ReverseFind('\\') + 1);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

// Appends a copy of every marked record of the chain.
void AppendMarked(const ChannelRecord* list, ChannelRecord**& tail) {
    for (const ChannelRecord* record = list; record != nullptr; record = record->next) {
        if (record->shown == 0) {
            continue;
        }
        auto* copy = new ChannelRecord(*record);
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
}

}  // namespace

void CMainFrame::OnCmdFavoriteList() {
    ShowFavoriteWindow(IsFavoriteWindowVisible() ? FALSE : TRUE);
    if (m_pFavoriteWnd == nullptr) {
        return;
    }
    CountFavoritePrograms();
    const char* name = m_CurrentProgram.service1.programName;
    SelectNameInFavoriteWindow(CString(name, static_cast<int>(strnlen(name, sizeof m_CurrentProgram.service1.programName))));
}

void CMainFrame::OnUpdateCmdFavoriteList(CCmdUI* cmdUi) { cmdUi->SetCheck(IsFavoriteWindowVisible() ? 1 : 0); }

void CMainFrame::OnCmdSkin(UINT id) {
    const std::size_t n = id - ID_SKIN_FIRST;
    if (n >= m_SkinNames.size() || m_SkinNames[n].CompareNoCase(m_settings.skin) == 0) {
        return;
    }
    m_settings.skin = m_SkinNames[n];
    if (m_pMainPanel != nullptr && m_pMainPanel->m_hWnd != nullptr) {
        RECT panel{};
        m_pMainPanel->GetWindowRect(&panel);
        m_settings.panelPos = FormatWindowPos(panel, 0);
    }
    const BOOL listWasVisible = IsFavoriteWindowVisible();
    // Both windows hold objects of the skin file that the panel's creation
    // replaces.
    DestroyFavoriteWindow();
    DestroyPanelWindow();
    for (HBITMAP* picture : {&m_hMainPicture, &m_hDigitalRadioPicture, &m_hFmRadioPicture}) {
        if (*picture != nullptr) {
            ::DeleteObject(*picture);
            *picture = nullptr;
        }
    }
    CreateMainPanel();
    if (m_pMainPanel != nullptr) {
        const int graphMode = GetGraphMode(FALSE, -1);
        if (graphMode >= kGraphModeFileFirst && graphMode <= kGraphModeFileLast) {
            m_pMainPanel->InitPlaybackSlider(100, 100, 0);
            m_pMainPanel->ShowChannelNumber(0);
            m_pMainPanel->SetChannelName(FileTitle(m_strPlayingFilePath));
        } else if ((graphMode == 1 || graphMode == 2) && ShowsPlaybackSlider(GetPlayState(FALSE, -1))) {
            m_pMainPanel->InitPlaybackSlider(100, 100, 0);
        }
    }
    if (listWasVisible) {
        ShowFavoriteWindow(TRUE);
    }
    Invalidate();
    m_SkinNames.clear();
}

void CMainFrame::RebuildFavoriteList() {
    ChannelRecord* favourites = nullptr;
    ChannelRecord** tail = &favourites;
    for (const SatelliteListNode* satellite = m_pSatelliteLists; satellite != nullptr; satellite = satellite->next) {
        for (const TransponderGroup* group = satellite->groups; group != nullptr; group = group->next) {
            AppendMarked(group->records, tail);
        }
    }
    AppendMarked(m_pCableList, tail);
    AppendMarked(m_pTerrestrialList, tail);
    // The list window's rows point into the old list: it is made again over
    // the new one.
    const BOOL listWasVisible = IsFavoriteWindowVisible();
    const BOOL listExisted = m_pFavoriteWnd != nullptr;
    DestroyFavoriteWindow();
    FreeChannelList(m_pFavoriteList);
    m_pFavoriteList = favourites;
    SaveFavoriteList(m_pFavoriteList);
    if (listExisted && MakeFavoriteWindow()) {
        ShowFavoriteWindow(listWasVisible);
    }
}
