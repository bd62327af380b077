// Dialog launchers and the services pages and dialogs call: the setup
// sheets, the guide, the capture folder in the browser, the disc burners
// and the favourite window's selection.
#include "app/MainFrame.h"
#include "skin/windows/FavoriteListWnd.h"

#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/WebLinks.h"
#include "device/ChannelList.h"
#include "lumarq/EpgEvent.h"

namespace {

// The timer set at the end of OnCmdHyperLinkCapture runs this long, five seconds from the latest
// launch.
constexpr UINT kHyperLinkBusyMs = 5000;

}  // namespace

void CMainFrame::OnCmdProperties() { RunPropertiesSheet(); }

void CMainFrame::OnCmdChannelScan() { RunChannelScanSheet(); }

// Missing: the guide's list dialog and skinned window come with the
// programme guide; nothing is shown.
void CMainFrame::OnCmdEpg() {
    ::OutputDebugStringA("CMainFrame::OnCmdEpg: not shown, the guide windows are missing\n");
}

void CMainFrame::OnUpdateCmdEpg(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, -1);
    // The command is enabled whenever playback is stopped. In any other state it depends on the
    // panel view: with view 4 or 10 it is disabled, with view 5, for example, enabled.
    cmdUi->Enable(state == kStateStopped || (m_nPanelViewState != 4 && m_nPanelViewState != 10));
}

// Missing: the snapshot series comes with the snapshot tools; nothing is
// saved.
void CMainFrame::OnCapture() {}

void CMainFrame::OnCmdHyperLinkCapture() {
    m_bHyperLinkBusy = TRUE;
    // The browser is taken out of the system's command for opening http links, so the folder opens
    // in whatever program is registered there.
    const CString browser = weblinks::BrowserOfCommand(HttpOpenCommand()).c_str();
    if (browser.IsEmpty()) {
        return;
    }
    const CString capture = m_settings.capturePath;
    if (FolderExists(capture)) {
        // Writing a probe makes a redirected folder appear where the
        // browser will look.
        const CString probe = capture + "\\test.a";
        // The share mode is 0, so nobody else can open the probe while this handle is open; it has
        // to be closed before the file can be deleted.
        const HANDLE file = ::CreateFileA(probe, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                          nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            ::DeleteFileA(probe);
        }
    } else {
        ::SHCreateDirectoryExA(nullptr, capture, nullptr);
    }
    // The capture folder itself is the default. Its redirected counterpart replaces it below only
    // if that folder exists, which is why the lookup comes after the probe was written.
    CString folder = capture;
    char localData[MAX_PATH] = {};
    // More than two characters are needed so that something remains once Mid(2) has cut off the
    // drive: D:\Shots is looked up as \Virtualstore\Shots under the local data folder.
    if (capture.GetLength() > 2 &&
        SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localData))) {
        const CString virtualStore = CString(localData) + "\\Virtualstore" + capture.Mid(2);
        if (FolderExists(virtualStore)) {
            folder = virtualStore;
        }
    }
    // Both parts are quoted separately, so a path with spaces stays one argument. The browser
    // comes first because programs expect their own name as the first argument.
    const std::string commandLine = weblinks::QuotedArgument(static_cast<const char*>(browser)) + " " +
                                    weblinks::QuotedArgument(static_cast<const char*>(folder));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcess takes a pointer to a modifiable command line, so the text is copied into a
    // buffer of its own, with the terminator added by hand.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    // Nobody waits for the browser, so both handles are closed at once; this does not end the
    // process.
    if (::CreateProcessA(browser, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    // The timer is restarted rather than left running, so a second launch gets the full period.
    // This happens even if the process could not be started.
    KillTimer(kTimerHyperLinkCapture);
    m_nHyperLinkTimer = SetTimer(kTimerHyperLinkCapture, kHyperLinkBusyMs);
}

void CMainFrame::UpdateProgramClassNames() {}

// Translates a position in the list shown to the user into the device manager's own index by
// leaving out the virtual drive. With devices "Virtual drive", A and B, position 0 gives device 1,
// position 1 gives device 2, and position 2 gives -1.
int CMainFrame::BurnerDeviceIndex(int listIndex) {
    if (!m_pDeviceManager || listIndex < 0) {
        return -1;
    }
    const int count = m_pDeviceManager->GetDvdBurnDeviceCount();
    int listed = 0;
    for (int device = 0; device < count; ++device) {
        char name[256] = {};
        // A device whose name cannot be read stays in the list and takes up a position; only a
        // successfully read, matching name is skipped. The comparison ignores case.
        if (SUCCEEDED(m_pDeviceManager->GetDvdBurnDeviceName(device, name)) &&
            ::lstrcmpiA(name, "Virtual drive") == 0) {
            continue;
        }
        // The counter advances for each listed device, match or not, but not for a skipped one.
        if (listed++ == listIndex) {
            return device;
        }
    }
    return -1;
}

int CMainFrame::GetDvdBurnDeviceCount() {
    int count = 0;
    // Positions are tried from 0 until one has no device, so the count follows the same skipping
    // rule as the lookup. In the example above the result is 2. Without a manager the first try
    // fails and the count is 0.
    while (BurnerDeviceIndex(count) >= 0) {
        ++count;
    }
    return count;
}

// The index is a list position, not a device index. No buffer size is passed on, so the caller has
// to supply enough room; BurnerDeviceIndex uses 256 characters for the same call. On E_FAIL from
// the check below, name is left untouched.
HRESULT CMainFrame::GetDvdBurnDeviceName(int index, char* name) {
    const int device = BurnerDeviceIndex(index);
    if (device < 0 || name == nullptr) {
        return E_FAIL;
    }
    return m_pDeviceManager->GetDvdBurnDeviceName(device, name);
}

HRESULT CMainFrame::SetDvdBurnDevice(int index) {
    const int device = BurnerDeviceIndex(index);
    if (device < 0) {
        return E_FAIL;
    }
    return m_pDeviceManager->SetDvdBurnDevice(device);
}

int CMainFrame::GetDvdDiscStatus() { return m_pDeviceManager ? m_pDeviceManager->GetDvdDiscStatus() : 0; }

BYTE CMainFrame::IsDvdBurnDeviceEnabled() {
    return m_pDeviceManager ? m_pDeviceManager->IsDvdBurnDeviceEnabled() : 0;
}

BOOL CMainFrame::ResetDvdMuxer() {
    if (!m_pDeviceManager) {
        return FALSE;
    }
    m_pDeviceManager->ResetDvdMuxer();
    // The result tells whether the devices are in analogue-only mode, not whether the reset
    // worked. FALSE therefore also stands for a missing manager.
    return m_pDeviceManager->IsAnalogOnlyMode();
}

HRESULT CMainFrame::StartDvdBurn() {
    // Both flags are set before the worker starts, so code that runs alongside it already finds
    // them.
    m_bRecordToDisc = TRUE;
    m_bDiscClosing = TRUE;
    if (!m_pDeviceManager) {
        return 1;
    }
    return m_pDeviceManager->StartBurnStopWorker();
}

BOOL CMainFrame::SelectInFavoriteWindow(const char* name) {
    if (name == nullptr) {
        return FALSE;
    }
    for (const ChannelRecord* record = m_pFavoriteList; record != nullptr; record = record->next) {
        // Case is ignored and the first match decides; a later record with the same name is not
        // reached. If the window is missing, the match still gives FALSE.
        if (::lstrcmpiA(record->service1.programName, name) == 0) {
            if (m_pFavoriteWnd == nullptr || m_pFavoriteWnd->m_hWnd == nullptr) {
                return FALSE;
            }
            // The cast picks the overload that takes a channel number. The name serves only to
            // find that number.
            SelectInFavoriteWindow(static_cast<int>(record->channelNumber));
            return TRUE;
        }
    }
    return FALSE;
}

// The form the play and switch paths use: a hidden list window keeps its
// selection. (The A/V-DVB transition flag, the other condition, is only
// ever cleared, so it never holds a selection back.)
BOOL CMainFrame::SelectNameInFavoriteWindow(const char* name) {
    return IsFavoriteWindowVisible() ? SelectInFavoriteWindow(name) : FALSE;
}

void CMainFrame::UpdateEpgStore(const EpgEvent* events, int count) {
    // The events are filed under the current program's name and number, so they are accepted only
    // in the live state.
    if (events == nullptr || count <= 0 || GetPlayState(FALSE, -1) != kStateLive) {
        return;
    }
    const ServicePart1& service = m_CurrentProgram.service1;
    // The name field may be filled to its last byte without a terminator, so the length is limited
    // to the field's size.
    const std::string name(service.programName, strnlen(service.programName, sizeof service.programName));
    if (name.empty()) {
        return;
    }
    m_EpgStore.StoreCurrentEpgEvents(static_cast<const char*>(InProgramFolder("RecordEpgFile.txt")), name,
                                     static_cast<int32_t>(m_CurrentProgram.channelNumber), events, count);
}

void CMainFrame::RefreshEpgStore() {
    if (!m_pDeviceManager) {
        return;
    }
    // The pointer starts as null so that the release at the end has a defined value even if the
    // call fails.
    char* buffer = nullptr;
    int count = 0;
    if (SUCCEEDED(m_pDeviceManager->GetEpgEvents(&buffer, &count, -1)) && buffer != nullptr) {
        UpdateEpgStore(reinterpret_cast<const EpgEvent*>(buffer), count);
    }
    // The buffer is released on success and failure alike, after UpdateEpgStore has finished
    // reading from it.
    FreeEpgEvents(buffer);
}
