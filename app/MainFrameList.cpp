// What the channel list window asks of the frame, and the frame's hold on
// that window.
#include "app/MainFrame.h"

#include "app/DeviceKindGroups.h"
#include "app/ViewerApp.h"
#include "skin/SkinFile.h"
#include "skin/SkinFolder.h"
#include "skin/windows/FavoriteListWnd.h"

BOOL CMainFrame::HasAnalogSource() const { return (m_nAllDeviceKinds & kAnalogKinds) != 0; }

void CMainFrame::SetListSort(int column, int direction) {
    m_nListSortColumn = column;
    m_nListSortDirection = direction;
}

void CMainFrame::SetSortedChannelNumbers(const int* numbers, int count) {
    m_SortedChannelNumbers.assign(numbers, numbers + (numbers != nullptr && count > 0 ? count : 0));
}

// Missing: the current analog settings come with the analog TV settings;
// until then the inputs play on the first device with the stored standard.
void CMainFrame::FillAnalogInputSettings(ChannelRecord& record) const {
    record.deviceSlot = 0;
    record.tuning.rate = static_cast<int32_t>(m_settings.analogTvStandard);
    record.tuning.lnbType = 0;
}

BOOL CMainFrame::AreAllDevicesStopped() const {
    return m_pDeviceManager == nullptr || m_pDeviceManager->AllDevicesInState(kStateStopped);
}

void CMainFrame::StopFmSearch() {}

void CMainFrame::SelectInFavoriteWindow(int channelNumber) {
    if (m_pFavoriteWnd != nullptr && m_pFavoriteWnd->m_hWnd != nullptr)
        m_pFavoriteWnd->ScrollToChannel(channelNumber);
}

void CMainFrame::NotePlayRequested() { g_bPlayRequested = 1; }

BOOL CMainFrame::MakeFavoriteWindow() {
    if (m_pFavoriteWnd != nullptr && m_pFavoriteWnd->m_hWnd != nullptr)
        return TRUE;
    CSkinGroup* group = m_pSkinFile != nullptr ? m_pSkinFile->FindGroup("Favorite_List") : nullptr;
    if (group == nullptr)
        return FALSE;
    DestroyFavoriteWindow();
    // The window's pictures come from the current skin's folder.
    SkinFolderPath = g_strSkinFolder;
    auto window = std::make_unique<CFavoriteListWnd>(this, group);
    if (!window->Create(IDD_SKIN_DIALOG, this))
        return FALSE;
    m_pFavoriteWnd = window.release();
    return TRUE;
}

void CMainFrame::UninitFlatScrollBars() {
    if (m_pFavoriteWnd != nullptr)
        m_pFavoriteWnd->ReleaseFlatScrollBars();
}

void CMainFrame::DestroyFavoriteWindow() {
    if (m_pFavoriteWnd == nullptr)
        return;
    m_pFavoriteWnd->ReleaseFlatScrollBars();
    m_pFavoriteWnd->DestroyWindow();
    delete m_pFavoriteWnd;
    m_pFavoriteWnd = nullptr;
}
