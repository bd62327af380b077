// Ending a recording: the stop every caller goes through, and the finish
// that names the recorded files and enters them in "Record.rcd".
#include "app/MainFrame.h"

#include <algorithm>
#include <vector>

#include "app/RecordNames.h"
#include "skin/windows/MainPanel.h"

namespace {

constexpr uint32_t kSourceFm = 10;
constexpr DWORD kFinishSettleMs = 1000;
constexpr DWORD kRenameRetryMs = 1000;
constexpr DWORD kPartRenameRetryMs = 300;
// Room a clash suffix ("_<n>") or a part suffix (".-volume-<nn>(<n>)")
// takes beside the base name.
constexpr int kNameSuffixReserve = 16;

}  // namespace

// Missing: disc burning comes with the burner; no burn runs, so only the disk
// recording ends here.
void CMainFrame::StopRecord(int device) {
    m_pScheduledProgram = nullptr;
    // The status of a recording that ends closes with 0.
    if (m_pRecordingStatusDlg != nullptr) {
        m_pRecordingStatusDlg->EndDialog(0);
        m_pRecordingStatusDlg = nullptr;
    }
    FinishRecord(device);
    BlankPanelTimeShiftDigits();
}

void CMainFrame::FinishRecord(int device) {
    if (!m_pDeviceManager)
        return;
    DeviceSlotState& slot = m_SlotState[SlotOf(device)];
    const CString programName = CleanRecordName(slot.programName);
    slot.audioPid = 0;
    slot.lengthMinutes = 0;
    slot.scheduleEnd = CTime();

    // Only a recording device goes back to live; a device that shifts time
    // or stopped keeps its state.
    if (GetPlayState(FALSE, device) == kStateRecording) {
        const ChannelRecord* playing = m_pDeviceManager->GetPlayingChannel(device);
        StopRecordBranch(device, playing);
        if (playing != nullptr && playing->sourceType == kSourceFm)
            ReselectMixerAfterFmRecord();
        if (device < 0)
            SetPlayState(kStateLive, FALSE, -1);
        else
            m_pDeviceManager->SetDeviceState(kStateLive, device);
    }

    auto emptySlot = [&] {
        m_tScheduleEnd = CTime();
        slot.filePath[0] = '\0';
        slot.partFiles.clear();
    };
    const CString lastFile = slot.filePath;
    const bool lastExists = !lastFile.IsEmpty() && m_recordFiles->FileExists(lastFile);
    if (m_bRecordCancelled) {
        if (lastExists)
            m_recordFiles->Remove(lastFile);
        m_bRecordCancelled = FALSE;
        emptySlot();
        return;
    }
    // The parts of a split recording are kept even when its last file is
    // missing.
    std::vector<CString> parts = slot.partFiles;
    if (lastExists)
        parts.push_back(lastFile);
    if (parts.empty()) {
        emptySlot();
        return;
    }

    const CString folder = RecordFolderOfPath(parts.front());
    const CString stamp = RecordTimeStamp(slot.startTime);
    const CString baseName = FitRecordName(folder, programName + stamp, kNameSuffixReserve);
    Settle(kFinishSettleMs);

    CString name = baseName;
    const CString target = m_CurrentProgram.sourceType == kSourceFm
                               ? folder + FmRecordName(m_CurrentProgram.service1.identity1, slot.startTime) + ".mpg"
                               : folder + baseName + ".mpg";
    if (target.CompareNoCase(parts.front()) != 0 && m_recordFiles->FileExists(target)) {
        CString clashTarget;
        for (int n = 1;; ++n) {
            name.Format("%s_%d", static_cast<const char*>(baseName), n);
            m_RecordCatalog.MakeUniqueName(name);
            clashTarget = folder + name + ".mpg";
            if (!m_recordFiles->FileExists(clashTarget))
                break;
        }
        RenameIntoCatalog(parts.front(), clashTarget, name, name, kRenameRetryMs);
    } else {
        RenameIntoCatalog(parts.front(), target, name, CString(), kRenameRetryMs);
    }
    for (size_t k = 1; k < parts.size(); ++k) {
        const CString volume = VolumePartName(name, static_cast<int>(k) + 1);
        const CString partTarget =
            FreeVolumePartPath(folder, volume, [this](const CString& path) { return m_recordFiles->FileExists(path); });
        RenameIntoCatalog(parts[k], partTarget, volume, name, kPartRenameRetryMs);
    }
    emptySlot();
    slot.elapsedSeconds = 0;
}

// The mixer records from its last source again, or from the one before it
// when the last is the FM line, and the FM line goes off.
void CMainFrame::ReselectMixerAfterFmRecord() {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int sources = devices.GetMixerSourceCount();
    const int fmLine = static_cast<int>(m_settings.fmAudioSelect);
    if (sources > 0)
        devices.MixerCommand(24, static_cast<DWORD>(fmLine == sources - 1 ? sources - 2 : sources - 1), 0, -1);
    devices.MixerCommand(4, 0, fmLine, -1);
}

void CMainFrame::RenameIntoCatalog(const CString& from, const CString& target, const CString& name,
                                   const CString& fallbackName, DWORD retryPause) {
    if (m_recordFiles->Rename(from, target)) {
        AddToRecordCatalog(target, name);
        return;
    }
    const CString folder = RecordFolderOfPath(from);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Settle(attempt == 0 ? retryPause : kRenameRetryMs);
        const CString stamp = RecordTimeStamp(Now());
        const CString fallback = folder + stamp + ".mpg";
        if (m_recordFiles->Rename(from, fallback)) {
            AddToRecordCatalog(fallback, fallbackName.IsEmpty() ? stamp + ".mpg" : fallbackName);
            return;
        }
    }
    AfxMessageBox(LangText("String31"), MB_ICONEXCLAMATION | MB_OK);
}

void CMainFrame::AddToRecordCatalog(const CString& path, const CString& name) {
    auto entry = std::make_unique<CRecordFileInfo>();
    entry->FileName(&name);
    entry->FilePath(&path);
    entry->SetLength(std::max(0, entry->ProbePlayLength(&path)));
    if (!m_RecordCatalog.Add(entry.get()))
        return;
    entry.release();
    // A catalogue that could not be read at start is not overwritten.
    if (m_bRecordCatalogLoaded)
        m_RecordCatalog.SaveOrLoad(InProgramFolder("Record.rcd"), 1);
}
