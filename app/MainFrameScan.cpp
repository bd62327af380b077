// The frame's part of a channel scan: the progress and summary dialogs, the
// device layer's scan notices, what goes on to the job's owner window, and
// the jobs' results merged into the stored lists when the scan ends.
#include <cstdio>
#include <cstring>

#include "app/ChannelListFiles.h"
#include "app/MainFrame.h"
#include "app/resource.h"
#include "device/ChannelList.h"
#include "device/ProgramListFile.h"
#include "lumarq/ScanTypes.h"
#include "lumarq/WindowMessages.h"
#include "recordings/PowerGuard.h"
#include "scan/CableScanTask.h"
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"
#include "scan/TerrScanTask.h"
#include "skin/windows/FavoriteListWnd.h"

namespace {

// The analog scan's own end, sent by the frame itself.
constexpr LPARAM kAnalogDoneByFrame = 10;

// The labels and values that describe one transponder; OnScanFinished hides them when there is no
// longer a current one to show.
constexpr int kDetailControls[] = {IDC_SCAN_FREQUENCY_LABEL,    IDC_SCAN_FREQUENCY,  IDC_SCAN_RATE_LABEL,
                                   IDC_SCAN_RATE,               IDC_SCAN_POLARISATION_LABEL,
                                   IDC_SCAN_POLARISATION,       IDC_SCAN_SATELLITE_LABEL,
                                   IDC_SCAN_SATELLITE};

CString ProgramNameOf(const ChannelRecord& record) {
    const char* name = record.service1.programName;
    // The name may fill its whole field without a closing zero, so the length is bounded by the
    // field size.
    return CString(name, static_cast<int>(strnlen(name, sizeof record.service1.programName)));
}

// Clears the whole field first, so no bytes of an earlier, longer text stay behind the new one. A
// text that does not fit is cut to size - 1 characters and still ends with a zero.
void CopyText(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    std::snprintf(field, size, "%s", text);
}

}  // namespace

// ------------------------------------------------------------ the jobs' host

void FrameScanHost::SetScanType(int mode) {
    if (IFrameDeviceManager* devices = m_frame.GetDeviceManager())
        devices->SetScanType(mode);
}

bool FrameScanHost::StartScan(const ScanParamBlock& block, TransponderRecord* list) {
    IFrameDeviceManager* devices = m_frame.GetDeviceManager();
    // FALSE covers both a frame without a device manager and a device layer that refuses the scan.
    return devices != nullptr && devices->StartScan(&block, list) != FALSE;
}

bool FrameScanHost::RunScanDialogs() { return m_frame.RunScanDialogs() != FALSE; }

bool FrameScanHost::HasDeviceManager() { return m_frame.GetDeviceManager() != nullptr; }

void FrameScanHost::ApplyScanLockCheck() {
    if (IFrameDeviceManager* devices = m_frame.GetDeviceManager())
        devices->SetScanLockCheck(static_cast<int>(m_frame.GetSettings().selectWeakSignal), 0, 0);
}

void FrameScanHost::ForgetJob(const CObject* job) { m_frame.ForgetScanJob(job); }

// Missing: the positioner's chosen satellite comes with the positioner
// dialog; none is chosen, so a scan names no stored position.
int FrameScanHost::PositionerSatellite() { return 0; }

void FrameScanHost::SetSatelliteSelector(int power) {
    if (IFrameDeviceManager* devices = m_frame.GetDeviceManager())
        devices->SetSatelliteSelector(power);
}

void FrameScanHost::ClearProgressLayoutFlag() { m_frame.SetProgressLayoutFlag(false); }

// ------------------------------------------------------- jobs and dialogs

void CMainFrame::ForgetScanJob(const CObject* job) {
    // Without this test a null job would equal any job member that is null, and the cable branch
    // would then clear the page marks of a scan it has nothing to do with.
    if (job == nullptr)
        return;
    if (job == m_pSatelliteScanJob)
        m_pSatelliteScanJob = nullptr;
    if (job == m_pCableScanJob) {
        m_pCableScanJob = nullptr;
        // The cable and ClearQAM pages mark their scan before they start
        // it; a scan that never ran must not keep scheduled recordings
        // waiting or caption the next scan.
        m_bCablePageScan = FALSE;
        m_bClearQamScan = FALSE;
    }
    if (job == m_pTerrScanJob)
        m_pTerrScanJob = nullptr;
}

BOOL CMainFrame::RunScanDialogs() {
    CScanProgressDlg progress;
    // The dialog lives on this stack frame, so the member may point to it only while DoModal runs.
    // The scan notices arrive in DoModal's message loop and use the member both to reach the
    // dialog and to tell whether one is open.
    m_pScanProgressDlg = &progress;
    progress.DoModal();
    m_pScanProgressDlg = nullptr;
    return RunScanSummary();
}

BOOL CMainFrame::RunScanSummary() {
    // The summary's OK still reads the counts.
    const BOOL found = m_nScanTvCount + m_nScanRadioCount > 0 ? TRUE : FALSE;
    CScanSummaryDlg summary;
    summary.m_strSummary = ScanCountsText();
    summary.DoModal();
    // Cleared only after the summary has closed, so the next scan starts from zero. The result was
    // taken before that and is TRUE when at least one TV or radio program was counted.
    m_nScanTvCount = 0;
    m_nScanRadioCount = 0;
    return found;
}

CString CMainFrame::ScanCountsText() const {
    CString text;
    text.Format("%d TV, %d %s", m_nScanTvCount, m_nScanRadioCount, static_cast<const char*>(LangText("String160")));
    return text;
}

void CMainFrame::ShowScanCounts() {
    // The counts themselves go on without a dialog; just the display is skipped, and
    // RunScanSummary reads them later.
    if (m_pScanProgressDlg == nullptr)
        return;
    m_pScanProgressDlg->m_strCounts = ScanCountsText();
    m_pScanProgressDlg->m_strDetailCounts = m_pScanProgressDlg->m_strCounts;
    m_pScanProgressDlg->UpdateTexts();
}

void CMainFrame::MergeScanJobResults() {
    // Each member is cleared first: a merge may run the message loop.
    if (CSatelliteFile* job = m_pSatelliteScanJob) {
        // Programs that arrive while the merge runs messages find no job, so AddToScanJob frees
        // them instead of adding to a list that is being merged. The local pointer keeps the job
        // reachable for freeing its transponder list and then deleting it, in that order.
        m_pSatelliteScanJob = nullptr;
        MergeScannedSatelliteLists(job->GetResult());
        job->FreeTransponderList();
        DeleteScanJob(job);
    }
    if (CCableScanTask* job = m_pCableScanJob) {
        m_pCableScanJob = nullptr;
        MergeScannedCableList(job->GetFoundPrograms());
        job->FreeTransponderList();
        DeleteScanJob(job);
    }
    if (CTerrScanTask* job = m_pTerrScanJob) {
        m_pTerrScanJob = nullptr;
        MergeScannedTerrestrialList(job->GetFoundPrograms());
        job->FreeTransponderList();
        DeleteScanJob(job);
    }
}

template <class Job>
void CMainFrame::SendToScanOwner(const Job* job, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is sent, not posted, so the owner has finished with any pointer in it before the
    // caller goes on to hand over or free the data. A job without an owner window is skipped
    // silently.
    if (job != nullptr && job->GetOwnerWindow() != nullptr)
        ::SendMessageA(static_cast<HWND>(job->GetOwnerWindow()), message, wParam, lParam);
}

template <class Job>
LRESULT CMainFrame::AddToScanJob(Job* job, ChannelRecord* chain, LPARAM count) {
    // Takes over the chain in every case: the job gets it, or it is freed here. Callers must not
    // touch the chain afterwards. The result is -1 when there is no job and 0 otherwise, even if
    // an empty count made the chain useless.
    if (job == nullptr) {
        FreeProgramList(chain);
        return -1;
    }
    if (chain != nullptr && count != 0)
        job->AddFoundProgram(chain, static_cast<int32_t>(count));
    else
        FreeProgramList(chain);
    return 0;
}

// ------------------------------------------------------- the scan dialogs' frame

ScanValues CMainFrame::GetCurrentScanValues() const {
    return {m_ScanBlock.frequency, m_ScanBlock.rate, m_ScanBlock.modulation};
}

// Without a device manager the type is -1, which lets callers switch on the result without a check
// of their own.
int CMainFrame::GetScanType() { return m_pDeviceManager ? m_pDeviceManager->GetScanType() : -1; }

void CMainFrame::ReleaseScan() {
    if (!m_pDeviceManager)
        return;
    if (HANDLE event = m_pDeviceManager->GetScanEvent())
        ::SetEvent(event);
}

void CMainFrame::SetScanStopRequest(int value) {
    if (m_pDeviceManager)
        m_pDeviceManager->SetScanStopRequest(value);
}

void CMainFrame::SetScanPosition(int position) {
    if (m_pDeviceManager)
        m_pDeviceManager->SetScanPosition(&position);
}

void CMainFrame::AbortSourceScan() {
    if (m_pDeviceManager)
        m_pDeviceManager->AbortSourceScan();
}

// Missing: the Channel Scan sheet comes with the scan pages; it is never
// open, so there is nothing to end or open again.
void CMainFrame::ReopenScanSheet(int) {}

// Pairs with EndScanKeepAwake, which sets the opposite mode and setting. Both save the settings at
// once, so each scan start needs its matching end or powerMgr stays at 1.
void CMainFrame::BeginScanKeepAwake() {
    CPowerGuard().SetPowerMode(0, TRUE);
    m_settings.powerMgr = 1;
    SaveSettings();
}

void CMainFrame::EndScanKeepAwake() {
    CPowerGuard().SetPowerMode(1, TRUE);
    m_settings.powerMgr = 0;
    SaveSettings();
}

void CMainFrame::SelectProgramAfterScan() {
    if (m_bSelectAfterScan && m_pFavoriteList != nullptr) {
        const CString current = ProgramNameOf(m_CurrentProgram);
        bool listed = false;
        // The current program is looked for by name without regard to case, and the walk stops at
        // the first match. If no favourite has that name, the first favourite becomes the current
        // program.
        for (const ChannelRecord* record = m_pFavoriteList; record != nullptr && !listed; record = record->next)
            listed = ProgramNameOf(*record).CompareNoCase(current) == 0;
        if (!listed) {
            // Copying the record would also copy its link into the favourite list, so the current
            // program's own link is kept aside and put back.
            ChannelRecord* const next = m_CurrentProgram.next;
            m_CurrentProgram = *m_pFavoriteList;
            m_CurrentProgram.next = next;
        }
    }
    if (m_pMainPanel != nullptr) {
        ShowCurrentChannelOnPanel();
        SelectNameInFavoriteWindow(ProgramNameOf(m_CurrentProgram));
    }
    DestroyFavoriteWindow();
}

void CMainFrame::SaveAnalogList(ChannelRecord* list) { SaveChannelList(list, kListAnalog); }

void CMainFrame::StoreWizardScanResult(void* result) {
    // A null result leaves an earlier stored one in place.
    if (result != nullptr)
        m_pWizardScanResult = result;
}

void CMainFrame::MarkAnalogPageChannelFound(int) {}

void CMainFrame::RefreshAnalogPageChannels() {}

// ------------------------------------------------------------ scan notices

LRESULT CMainFrame::OnScanProgress(WPARAM number, LPARAM data) {
    if (!m_pDeviceManager || m_pScanProgressDlg == nullptr)
        return -1;
    // The abort flag works once: the first progress or program notice that sees it clears it and
    // answers -1, so it cannot stop the next scan as well.
    if (m_bScanAbort) {
        m_bScanAbort = FALSE;
        return -1;
    }
    CScanProgressDlg& dialog = *m_pScanProgressDlg;
    m_nScanTransponder = static_cast<int>(number);
    const auto* transponder = reinterpret_cast<const TransponderRecord*>(data);
    // The first notice gives the dialog the number of steps.
    const auto setTotal = [&](int total) {
        // Later notices leave the total alone, since setting it again would disturb a running
        // progress bar. OnScanFinished clears the flag so that the next scan can give its own
        // number.
        if (!m_bScanTotalSet) {
            dialog.SetTotal(total);
            m_bScanTotalSet = TRUE;
        }
    };
    switch (m_pDeviceManager->GetScanType()) {
    case ScanTypes::kScanTerrestrialRange:
    case ScanTypes::kScanCableRange:
    case ScanTypes::kScanClearQamRange:
        // What the data points to depends on the scan type: range scans pass a parameter block,
        // which must hold at least the bytes copied here, while the list and satellite cases read
        // it as a transponder record.
        if (data != 0)
            std::memcpy(&m_ScanBlock, reinterpret_cast<const void*>(data), sizeof m_ScanBlock);
        // Called with null, SetScanPosition is used for the number of steps it returns; with a
        // pointer, as in OnScanFinished, it is given a position.
        setTotal(m_pDeviceManager->SetScanPosition(nullptr));
        dialog.UpdateTexts();
        break;
    case ScanTypes::kScanTerrestrialList:
        if (transponder != nullptr) {
            m_ScanBlock.frequency = transponder->frequency;
            m_ScanBlock.rate = transponder->rate;
        }
        SendToScanOwner(m_pTerrScanJob, WM_APP_SCAN_TP_START, number, 0);
        if (m_pTerrScanJob != nullptr)
            setTotal(m_pTerrScanJob->GetTransponderCount());
        break;
    case ScanTypes::kScanCableList:
    case ScanTypes::kScanClearQamList:
        SendToScanOwner(m_pCableScanJob, WM_APP_SCAN_TP_START, number, 0);
        if (m_pCableScanJob != nullptr)
            setTotal(m_pCableScanJob->GetTransponderCount());
        break;
    case ScanTypes::kScanSatellite:
        // Without a job there is neither a satellite name nor a total, so the notice ends here and
        // the progress bar does not step.
        if (m_pSatelliteScanJob == nullptr)
            return 0;
        dialog.SetSatelliteName(m_pSatelliteScanJob->GetSatelliteName().c_str());
        if (transponder != nullptr) {
            m_ScanTransponder = *transponder;
            // The block is emptied first, so fields this transponder does not supply keep nothing
            // from the one before.
            m_ScanBlock = {};
            m_ScanBlock.frequency = transponder->frequency;
            m_ScanBlock.rate = transponder->rate;
            m_ScanBlock.modulation = transponder->modulation;
        }
        setTotal(m_pSatelliteScanJob->GetTransponderCount());
        dialog.UpdateTexts();
        break;
    case ScanTypes::kScanSatelliteList:
        if (m_pSatelliteScanJob == nullptr || m_pSatelliteScanJob->GetOwnerWindow() == nullptr)
            return 0;
        // The owner gets the address of the frame's own member, not of a local copy, so the
        // pointer outlives this call.
        SendToScanOwner(m_pSatelliteScanJob, WM_APP_SCAN_TP_START, number, reinterpret_cast<LPARAM>(&m_ScanBlock));
        dialog.SetSatelliteName(m_pSatelliteScanJob->GetSatelliteName().c_str());
        setTotal(m_pSatelliteScanJob->GetTransponderCount());
        if (transponder != nullptr)
            m_ScanTransponder = *transponder;
        break;
    default:
        break;
    }
    // Reached by scan types without a case too, so the bar moves for them even though no total was
    // set here.
    dialog.StepProgress();
    return 0;
}

LRESULT CMainFrame::OnScanPrograms(WPARAM first, LPARAM count) {
    // The chain is the frame's from here: what no job takes is freed.
    auto* chain = reinterpret_cast<ChannelRecord*>(first);
    if (m_bScanAbort) {
        m_bScanAbort = FALSE;
        FreeProgramList(chain);
        return -1;
    }
    // With no progress dialog open there is no scan to count for, so the chain is freed and the
    // totals stay as they are.
    if (m_pScanProgressDlg == nullptr) {
        FreeProgramList(chain);
        return -1;
    }
    for (const ChannelRecord* record = chain; record != nullptr; record = record->next) {
        // A program with a video PID counts as TV, any other as radio. A chain with video PIDs
        // 256, 0 and 512 adds two TV programs and one radio program.
        if (record->service1.videoPid != 0)
            ++m_nScanTvCount;
        else
            ++m_nScanRadioCount;
    }
    ShowScanCounts();
    switch (GetScanType()) {
    case ScanTypes::kScanTerrestrialList:
        // The owner must see the chain before AddToScanJob takes it, because that call may free
        // it. Range scans enter at the next case, so their owner gets no result message.
        SendToScanOwner(m_pTerrScanJob, WM_APP_SCAN_TP_RESULT, first, count);
        [[fallthrough]];
    case ScanTypes::kScanTerrestrialRange:
        return AddToScanJob(m_pTerrScanJob, chain, count);
    case ScanTypes::kScanCableList:
    case ScanTypes::kScanClearQamList:
        SendToScanOwner(m_pCableScanJob, WM_APP_SCAN_TP_RESULT, first, count);
        [[fallthrough]];
    case ScanTypes::kScanCableRange:
    case ScanTypes::kScanClearQamRange:
        return AddToScanJob(m_pCableScanJob, chain, count);
    case ScanTypes::kScanSatelliteList:
        SendToScanOwner(m_pSatelliteScanJob, WM_APP_SCAN_TP_RESULT, first, count);
        [[fallthrough]];
    case ScanTypes::kScanSatellite:
        return AddToScanJob(m_pSatelliteScanJob, chain, count);
    default:
        // The programs were already counted above; for a type without a job they are only freed.
        FreeProgramList(chain);
        return 0;
    }
}

LRESULT CMainFrame::OnScanProgramFound(WPARAM found, LPARAM channel) {
    ++m_nScanTvCount;
    ShowScanCounts();
    // A scan run from the analog page only marks the channel there, by an index that starts at 0:
    // channel 5 is passed as 4. No record is made, yet the channel has been counted as TV.
    if (m_bAnalogPageScan) {
        MarkAnalogPageChannelFound(static_cast<int>(channel) - 1);
        return 0;
    }
    const auto* foundRecord = reinterpret_cast<const ChannelRecord*>(found);
    if (foundRecord == nullptr)
        return 0;
    auto* record = new ChannelRecord{};
    CString name;
    name.Format("TV %d", static_cast<int>(channel));
    CString provider;
    provider.Format("Provider%d", static_cast<int>(channel));
    record->sourceType = 4;
    record->channelNumber = static_cast<uint32_t>(channel);
    record->service1.inputCode = static_cast<uint32_t>(channel);
    // Channel 5 becomes "TV 5" from "Provider5"; the name is stored twice, in both service parts
    // of the record.
    CopyText(record->service1.programName, sizeof record->service1.programName, name);
    CopyText(record->service2.nameCopy, sizeof record->service2.nameCopy, name);
    CopyText(record->service1.provider, sizeof record->service1.provider, provider);
    record->tuning = m_ScanBlock;
    record->service1.videoPid = 1;
    record->service2.streamKind = 1;
    record->deviceSlot = foundRecord->deviceSlot;
    record->tunerInput = foundRecord->tunerInput;
    // Channel 1 is entry 0; a channel past the table has no value.
    const size_t entry = channel > 1 ? static_cast<size_t>(channel - 1) : 0;
    // Channel 5 reads entry 4. Channel numbers below 1 also read entry 0, so the subtraction
    // cannot wrap to a huge index, and an empty table gives 0 for every channel.
    record->tuning.lof1 = entry < m_AnalogChannelTable.size() ? m_AnalogChannelTable[entry] : 0;
    // Walking the links rather than the records lets the same assignment serve an empty list and a
    // filled one. Records are added at the end, so the list keeps the order in which channels were
    // found.
    ChannelRecord** tail = &m_pAnalogList;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = record;
    return 0;
}

LRESULT CMainFrame::OnScanFinished(WPARAM, LPARAM) {
    // Keep-awake ends before any check, so it is switched off even when the device manager or the
    // dialog is gone and the rest is skipped.
    EndScanKeepAwake();
    m_bScanFinished = TRUE;
    if (!m_pDeviceManager || m_pScanProgressDlg == nullptr)
        return -1;
    // The type is read once and kept, so the later steps act on the scan that ended, whatever the
    // merge's message loop lets happen in between.
    const int type = m_pDeviceManager->GetScanType();
    switch (type) {
    case ScanTypes::kScanTerrestrialList:
        // Owners are told while their job still exists; MergeScanJobResults below deletes the jobs
        // and with them the way to the owner window.
        SendToScanOwner(m_pTerrScanJob, WM_APP_SCAN_END, 0, 0);
        break;
    case ScanTypes::kScanCableList:
    case ScanTypes::kScanClearQamList:
        SendToScanOwner(m_pCableScanJob, WM_APP_SCAN_END, 0, 0);
        [[fallthrough]];
    case ScanTypes::kScanCableRange:
    case ScanTypes::kScanClearQamRange:
        // The pages mark their list and range scans; a mark left set would
        // keep every later scheduled recording from starting.
        m_bCablePageScan = FALSE;
        m_bClearQamScan = FALSE;
        break;
    case ScanTypes::kScanSatelliteList:
        SendToScanOwner(m_pSatelliteScanJob, WM_APP_SCAN_END, 0, 0);
        break;
    case ScanTypes::kScanAnalog:
        m_bAnalogPageScan = FALSE;
        break;
    default:
        break;
    }
    m_bScanTotalSet = FALSE;
    // Puts the device layer's scan position back to 0, so the next scan does not start with the
    // old one.
    int zero = 0;
    m_pDeviceManager->SetScanPosition(&zero);
    MergeScanJobResults();
    CScanProgressDlg& dialog = *m_pScanProgressDlg;
    dialog.SetDlgItemText(IDC_SCAN_STOP, "OK");
    switch (type) {
    case ScanTypes::kScanTerrestrialRange:
    case ScanTypes::kScanTerrestrialList:
    case ScanTypes::kScanCableRange:
    case ScanTypes::kScanSatellite:
    case ScanTypes::kScanAnalog:
    case ScanTypes::kScanClearQamRange:
        if (HWND counts = ::GetDlgItem(dialog.m_hWnd, IDC_SCAN_COUNTS))
            ::ShowWindow(counts, SW_SHOW);
        for (int id : kDetailControls) {
            if (HWND control = ::GetDlgItem(dialog.m_hWnd, id))
                ::ShowWindow(control, SW_HIDE);
        }
        break;
    default:
        break;
    }
    DestroyFavoriteWindow();
    // The button reads "OK": this closes the dialog, and the summary follows.
    dialog.StopScan();
    // The analog list is counted and saved by OnAnalogScanDone. The code tells it that the dialog
    // was already stopped here, so it does not call StopScan a second time.
    if (type == ScanTypes::kScanAnalog)
        SendMessage(WM_APP_ANALOG_SCAN_DONE, 0, kAnalogDoneByFrame);
    return 0;
}

LRESULT CMainFrame::OnScanEnded(WPARAM, LPARAM) {
    // An open progress dialog returns to RunScanDialogs, which shows the
    // summary; a second one here would show the counts cleared.
    if (m_pScanProgressDlg != nullptr) {
        // Ending the dialog makes DoModal return in RunScanDialogs, which clears the pointer
        // before it goes on to the summary.
        m_pScanProgressDlg->EndDialog(1);
        return 0;
    }
    RunScanSummary();
    return 0;
}

LRESULT CMainFrame::OnAnalogScanDone(WPARAM, LPARAM code) {
    m_bAnalogPageScan = FALSE;
    EndScanKeepAwake();
    // Counted afresh from the list, so the number matches what is saved next, including channels
    // left in the list from before.
    m_nAnalogChannelCount = 0;
    for (const ChannelRecord* record = m_pAnalogList; record != nullptr; record = record->next)
        ++m_nAnalogChannelCount;
    SaveAnalogList(m_pAnalogList);
    m_bAnalogDisplay = FALSE;
    int zero = 0;
    if (m_pDeviceManager)
        m_pDeviceManager->SetScanPosition(&zero);
    if (m_pScanProgressDlg != nullptr) {
        m_pScanProgressDlg->SetDlgItemText(IDC_SCAN_STOP, "OK");
        // When the notice comes from elsewhere than OnScanFinished, the dialog has not been
        // stopped yet and this is the place that does it.
        if (code != kAnalogDoneByFrame)
            m_pScanProgressDlg->StopScan();
    }
    if (!m_bCablePageScan)
        RefreshAnalogPageChannels();
    m_bAnalogScan = FALSE;
    return 0;
}
