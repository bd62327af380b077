// The Links menu: web links of the receivers' kind, opened in the browser,
// and the update of the current receiver's list file from the list server.
#include "app/MainFrame.h"

#include <string>
#include <vector>

#include "app/ListDownload.h"
#include "app/WebLinks.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"

namespace {

// Step of the wait in DownloadListFile; 60000 / 50 allows 1200 full steps before it gives up.
constexpr DWORD kWaitDialogPollMs = 50;
// Only a hung window thread keeps the wait dialog from opening this long.
constexpr DWORD kWaitDialogLimitMs = 60000;

}  // namespace

// The user's own classes first: Windows merges them into
// HKEY_CLASSES_ROOT, Wine does not.
std::string CMainFrame::HttpOpenCommand() {
    HKEY key = nullptr;
    // The second open runs only if the first fails, so a user's own class hides the machine-wide
    // one.
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Classes\\http\\shell\\open\\command", 0, KEY_READ, &key) !=
            ERROR_SUCCESS &&
        ::RegOpenKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return {};
    }
    char command[MAX_PATH + 1] = {};
    // One byte less than the zeroed buffer, since a registry string may be stored without its
    // terminator. A longer command fails the read and gives an empty string.
    DWORD size = MAX_PATH;
    DWORD type = 0;
    // The null name reads the key's default value, where the open command is kept.
    const LONG read = ::RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(command), &size);
    ::RegCloseKey(key);
    return read == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::string(command)
                                                                               : std::string();
}

int CMainFrame::ReadLinks() {
    // Cleared first so that each early return leaves no links from an earlier read.
    m_nLinkCount = 0;
    const char* format = weblinks::LinkKeyFormat(m_nAllDeviceKinds);
    if (format == nullptr) {
        return 0;
    }
    CString subKey;
    subKey.Format(format, static_cast<const char*>(m_settings.KeyPath()));
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD count = 0;
    DWORD size = sizeof count;
    DWORD type = 0;
    if (::RegQueryValueExA(key, "WebCount", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        // A failed or mistyped read may have written part of count, so it is not relied on.
        count = 0;
    }
    // The loop indexes m_LinkTexts up to this count, so the registry's number must be clamped
    // first.
    m_nLinkCount = weblinks::ClampLinkCount(count);
    for (int slot = 0; slot < m_nLinkCount; ++slot) {
        char name[16];
        // Values are numbered from 1 and slots from 0: slot 0 reads Web1.
        wsprintfA(name, "Web%d", slot + 1);
        char text[261] = {};
        // The query overwrites size with the length it found, so it is set again for each link.
        size = 260;
        if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
            type != REG_SZ) {
            // An unreadable link keeps its slot with an empty text, so the later links still match
            // their command ids.
            text[0] = '\0';
        }
        m_LinkTexts[slot] = text;
    }
    ::RegCloseKey(key);
    return m_nLinkCount;
}

// Rereads the registry at each opening. With 3 links the ids run from ID_LINK_FIRST to
// ID_LINK_FIRST + 2, and the list file entry gets ID_LINK_FIRST + 3. OnCmdLink decodes them with
// the m_nLinkCount and m_LinkTexts left here.
void CMainFrame::OnCmdLinks() {
    const int count = ReadLinks();
    const HMENU menu = ::CreatePopupMenu();
    if (menu == nullptr) {
        return;
    }
    for (int slot = 0; slot < count; ++slot) {
        ::AppendMenuA(menu, MF_STRING, ID_LINK_FIRST + slot, m_LinkTexts[slot]);
    }
    const int kind = m_pDeviceManager ? m_pDeviceManager->GetDeviceKind(-1) : 0;
    const weblinks::ListFileSource source = weblinks::ListFileOfKind(static_cast<uint32_t>(kind));
    if (source.menuText != nullptr) {
        ::AppendMenuA(menu, MF_STRING, ID_LINK_FIRST + count, source.menuText);
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CMainFrame::OnCmdLink(UINT id) {
    const int slot = static_cast<int>(id) - ID_LINK_FIRST;
    // The slot just past the links is the list file entry. This must come before the range check,
    // which would reject it.
    if (slot == m_nLinkCount) {
        // One download at a time: a second would share the wait dialog.
        if (m_bDownloadRunning.exchange(1) != 0) {
            return;
        }
        // Set before the worker starts, so that it cannot see the state left by an earlier
        // download.
        m_nDownloadWait = kDownloadWaitPending;
        m_nDownloadKind = m_pDeviceManager ? m_pDeviceManager->GetDeviceKind(-1) : 0;
        if (!StartWorker(DownloadThread)) {
            // No thread will run, so the flag is given back; left set, it would block later
            // downloads.
            m_bDownloadRunning = 0;
        }
        return;
    }
    if (slot < 0 || slot >= m_nLinkCount) {
        return;
    }
    const std::string browser = weblinks::BrowserOfCommand(HttpOpenCommand());
    if (browser.empty()) {
        return;
    }
    // The link is the browser's one argument, whatever it holds.
    const std::string commandLine =
        weblinks::QuotedArgument(browser) + " " + weblinks::QuotedArgument(static_cast<const char*>(m_LinkTexts[slot]));
    // CreateProcessA takes a writable command line, hence the zero-terminated copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The program is named apart from the command line, so Windows need not work out where its
    // path ends. Closing both handles does not end the browser.
    if (::CreateProcessA(browser.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process)) {
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
}

// Blocks while it polls and downloads, so it must not run on the window thread, which has to stay
// free to open the wait dialog.
void CMainFrame::DownloadListFile() {
    // The bytes go only where the wait dialog can stop them.
    DWORD waited = 0;
    while (m_nDownloadWait == kDownloadWaitPending) {
        // A stop request ends the wait early, before anything is fetched.
        if (m_workers.WaitForStop(kWaitDialogPollMs) || waited >= kWaitDialogLimitMs) {
            return;
        }
        waited += kWaitDialogPollMs;
    }
    ListDownloadRequest request;
    request.source = weblinks::ListFileOfKind(static_cast<uint32_t>(m_nDownloadKind));
    request.url = weblinks::ListFileUrl(static_cast<const char*>(m_settings.listServer), request.source);
    request.folder = static_cast<const char*>(m_settings.appPath);
    const HWND frame = m_hWnd;
    // The first callback lets the download go on only while the dialog is open and no stop is
    // requested; its zero timeout checks without waiting. The second posts progress, so the
    // download does not wait for the window thread.
    const ListDownloadOutcome outcome = ListDownload().Run(
        request, [this] { return m_nDownloadWait == kDownloadWaitOpen && !m_workers.WaitForStop(0); },
        [frame](int counter) { ::PostMessageA(frame, WM_APP_DOWNLOAD_PROGRESS, 2, counter); });
    // Other outcomes end without a message.
    if (outcome.result == ListDownloadResult::failed || outcome.result == ListDownloadResult::refused) {
        MessageBox(outcome.errorText.c_str(), LangText("String100"), MB_OK | MB_ICONERROR);
    }
}
