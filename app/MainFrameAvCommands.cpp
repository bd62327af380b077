// Audio, video and signal commands and the frame's small private messages:
// graph events, the asynchronous stop, the hibernate request and the
// teletext page folders.
#include "app/MainFrame.h"

#include <cstring>
#include <vector>

#include "app/FmText.h"
#include "recordings/RecordTask.h"

namespace {

constexpr UINT kGraphEventWarningMs = 5000;
constexpr int kGraphEventWarning = 10;

bool HasDatExtension(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 4 && ::lstrcmpiA(name + length - 4, ".dat") == 0;
}

}  // namespace

LRESULT CMainFrame::OnGraphEvent(WPARAM, LPARAM code) {
    if (code == kGraphEventWarning) {
        SetTimer(kTimerOsdWarning, kGraphEventWarningMs);
    } else {
        StopAnalogTimeShift();
    }
    return 0;
}

// Missing: analog time shifting comes with the analog recording graphs; no
// analog graph shifts time, so there is nothing to stop.
void CMainFrame::StopAnalogTimeShift() {}

// Posted by threads that must not stop playback themselves: the stop runs
// here, on the window's thread, which owns the devices.
LRESULT CMainFrame::OnStopPlayAsync(WPARAM, LPARAM) {
    m_bStopPending = FALSE;
    StopPlay();
    return 0;
}

LRESULT CMainFrame::OnHibernateRequest(WPARAM, LPARAM) {
    m_bFlag13A0 = TRUE;
    return 0;
}

LRESULT CMainFrame::OnIgnoredMessage(WPARAM, LPARAM) { return 0; }

void CMainFrame::ClearTeletextFolders(BOOL subtitle) {
    const char* folderName = subtitle ? "Subtitle\\Data" : "TeleText\\Data";
    if (!subtitle) {
        m_nTeletextDevice = 0;
    }
    CString folder;
    folder.Format("%s\\Teletext\\%s", static_cast<const char*>(m_settings.appPath), folderName);
    // The pattern also finds names whose short form ends in ".DAT"
    // ("page.data"); only files whose own name ends in ".dat" go.
    std::vector<CString> files;
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(folder + "\\*.dat", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && HasDatExtension(found.cFileName)) {
            files.push_back(folder + "\\" + found.cFileName);
        }
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    for (const CString& file : files) {
        ::DeleteFileA(file);
    }
}

BOOL CMainFrame::IsRecordTaskDueSoon() {
    const CTime now = Now();
    for (int index = 0; index < m_RecordTaskList.GetCount(); ++index) {
        const CRecordTask* task = m_RecordTaskList.GetAt(index);
        if (task == nullptr || task->GetStartTime() <= now) {
            continue;
        }
        // The whole time left counts, not only its minutes.
        if ((task->GetStartTime() - now).GetTotalSeconds() < 5 * 60) {
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------- hibernation

DWORD WINAPI CMainFrame::HibernateThread(LPVOID param) {
    auto* frame = static_cast<CMainFrame*>(param);
    if (frame->m_hibernate) {
        frame->m_hibernate();
    }
    return 0;
}

void CMainFrame::StartHibernateWorkers() {
    StartWorker(CloseRequestThread);
    StartWorker(HibernateThread);
}

BOOL CMainFrame::StopRecordingForHibernate() {
    if (!m_pDeviceManager) {
        return TRUE;
    }
    const int recording = m_pDeviceManager->FindDeviceByState(kStateRecording);
    if (recording <= 0) {
        return TRUE;
    }
    if (m_pOpenPopup != nullptr && m_pOpenPopup->GetSafeHwnd() != nullptr) {
        m_pOpenPopup->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    }
    if (!ConfirmStopRecording()) {
        return FALSE;
    }
    StopRecord(recording - 1);
    return TRUE;
}

void CMainFrame::OnCmdHibernate() {
    const CTime now = Now();
    CString question;
    for (int index = m_RecordTaskList.GetCount() - 1; index >= 0 && question.IsEmpty(); --index) {
        const CRecordTask* task = m_RecordTaskList.GetAt(index);
        if (task == nullptr || task->GetStartTime() <= now ||
            (task->GetStartTime() - now).GetTotalSeconds() >= 5 * 60) {
            continue;
        }
        const CTime start = task->GetStartTime();
        question.Format("%s %02d:%02d:%02d \n%s", static_cast<const char*>(LangText("String103")), start.GetHour(),
                        start.GetMinute(), start.GetSecond(), static_cast<const char*>(LangText("String104")));
    }
    if (question.IsEmpty()) {
        question = LangText("String77");
    }
    if (MessageBox(question, nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES || !StopRecordingForHibernate()) {
        return;
    }
    StartHibernateWorkers();
}

// After a scheduled recording that asked for hibernation.
LRESULT CMainFrame::OnHibernate(WPARAM, LPARAM) {
    if (GetPlayState(FALSE, -1) == kStateRecording) {
        if (!ConfirmStopRecording()) {
            return 0;
        }
        StopRecord(-1);
        SetPlayState(kStateLive, FALSE, -1);
    }
    if (GetPlayState(FALSE, -1) != kStateStopped) {
        StopPlay();
    }
    StartHibernateWorkers();
    return 0;
}

// ---------------------------------------------------------------- disc burning

LRESULT CMainFrame::OnDvdBurnProgress(WPARAM stage, LPARAM value) {
    if (stage == 3) {
        m_bBurnFinalising = TRUE;
    }
    m_nBurnValue = value;
    if (static_cast<int>(stage) != m_nBurnStage) {
        m_nBurnStage = static_cast<int>(stage);
        if (m_nBurnStageCount < 5) {
            ++m_nBurnStageCount;
        }
    }
    return 0;
}

LRESULT CMainFrame::OnDvdFinalized(WPARAM showMessage, LPARAM) {
    m_bBurnFinished = TRUE;
    if (showMessage == 1) {
        MessageBox(LangText("String105"), nullptr, MB_OK);
    }
    return 0;
}

// Missing: the burn-status window comes with the recording dialogs; there is
// none to close.
LRESULT CMainFrame::OnBurnFinished(WPARAM, LPARAM) {
    if (m_pDeviceManager) {
        m_pDeviceManager->EndDvdBurn(static_cast<int>(m_nBurnValue));
    }
    return 0;
}

// ---------------------------------------------------------------- FM

void CMainFrame::OnCmdFm() {
    if (m_settings.enableFmPlay == 0) {
        return;
    }
    if (m_LastProgram.service1.identity1 != 0) {
        StartPlay(&m_LastProgram);
    } else if (m_pFmList != nullptr) {
        StartPlay(m_pFmList);
    } else {
        ChannelRecord record{};
        constexpr int32_t kFirstFrequency = 88000000;
        lstrcpynA(record.service1.programName, "FM", sizeof record.service1.programName);
        lstrcpynA(record.secondName, FmFrequencyText(kFirstFrequency).c_str(), sizeof record.secondName);
        record.service1.identity1 = kFirstFrequency;
        record.tuning.frequency = kFirstFrequency;
        record.sourceType = 10;
        record.shown = 1;
        StartPlay(&record);
    }
}

void CMainFrame::OnUpdateCmdFm(CCmdUI* cmdUi) { cmdUi->Enable((m_nAllDeviceKinds & 0x1E00) != 0); }
