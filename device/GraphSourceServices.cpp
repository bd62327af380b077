// The services around a played channel that the source filter ("DVB
// Source") and the splitter deliver: guide events, recording through the
// source, subtitles, teletext pages and preview pictures. Each is a forward
// to one interface method; the filters' int results are passed on.
#include "device/DeviceGraph.h"

#include <cstdint>
#include <cstring>

#include "lumarq/EpgEvent.h"

namespace {

// These kinds are also passed unchanged to the source and splitter filters, so the values are part
// of that interface.
constexpr int kSubtitleTeletext = 1;
constexpr int kSubtitleDvb = 2;
constexpr int kFirstTeletextPage = 100;
constexpr int kLastTeletextPage = 899;
constexpr int kLcnOption = 1;

bool IsSubtitleKind(int kind) { return kind == kSubtitleTeletext || kind == kSubtitleDvb; }

// Both ends are included: 100 and 899 pass, 99 and 900 do not.
bool IsTeletextPage(int page) { return page >= kFirstTeletextPage && page <= kLastTeletextPage; }

}  // namespace

HRESULT CDeviceGraph::GetEpgEvents(char** buffer, int* count) {
    return CopyEpgEvents(m_pSourceControl.get(), buffer, count);
}

// Asks for the event count, allocates a block for that many records and lets the source fill it.
// Up to the allocation, a failure leaves both outputs untouched. After that they are set whatever
// GetEvents returns, so the caller has a buffer to release even when the result is an error.
HRESULT CDeviceGraph::CopyEpgEvents(IDvbSourceControl* source, char** buffer, int* count) {
    if (!buffer || !count || !source)
        return E_FAIL;
    int reported = 0;
    // The call's own result is not looked at; if it writes nothing, the count stays 0 and the
    // method fails below.
    source->GetEventCount(&reported);
    if (reported <= 0)
        return E_FAIL;
    // The cut count is what the buffer holds, so it is also what the filter
    // may copy; the size is reckoned in 64 bits before it is asked for.
    const int events = reported < kMaxEpgEvents ? reported : kMaxEpgEvents;
    const uint64_t bytes = static_cast<uint64_t>(events) * sizeof(EpgEvent);
    char* made = AllocateEpgEvents(static_cast<std::size_t>(events));
    if (!made)
        return E_OUTOFMEMORY;
    // Records the source leaves unfilled read as zeros instead of stale memory.
    std::memset(made, 0, static_cast<std::size_t>(bytes));
    const int result = source->GetEvents(reinterpret_cast<EpgEvent*>(made), events);
    *buffer = made;
    *count = events;
    return result;
}

int CDeviceGraph::RefreshSourceProgramInfo() {
    return m_pSourceControl ? m_pSourceControl->RefreshProgramData() : E_FAIL;
}

// A null path and an absent source give the same E_FAIL, so the caller cannot tell them apart.
int CDeviceGraph::SetSourceDataFolder(const char* path) {
    return path && m_pSourceControl ? m_pSourceControl->SetDataFolder(path) : E_FAIL;
}

int CDeviceGraph::StartSourceRecording(const char* text, int value1, int value2) {
    return text && m_pSourceControl ? m_pSourceControl->StartRecording(text, value1, value2) : E_FAIL;
}

int CDeviceGraph::StopSourceRecording() { return m_pSourceControl ? m_pSourceControl->StopRecording() : E_FAIL; }

// Slots count from 1 here; 0 and negative values are refused before the source is called.
int CDeviceGraph::BeginPreviewGrab(void* recordData, const char* pathPrefix, int slot) {
    if (!recordData || !pathPrefix || slot < 1 || !m_pSourceAux)
        return E_FAIL;
    return m_pSourceAux->BeginPreviewGrab(recordData, pathPrefix, slot);
}

int CDeviceGraph::EndPreviewGrab() { return m_pSourceAux ? m_pSourceAux->EndPreviewGrab() : E_FAIL; }

int CDeviceGraph::GetPreviewGrabStatus(int* status, int* value) {
    if (!status || !value || !m_pSourceAux)
        return E_FAIL;
    return m_pSourceAux->GetPreviewGrabStatus(status, value);
}

// The filter reports success as 0, which becomes TRUE here. Without the splitter interface slot 0
// still gives TRUE, but the buffer is left as it was.
BOOL CDeviceGraph::GetPreviewPicture(BYTE* buffer, int slot) {
    if (!m_pSplitterPreview)
        return slot == 0;
    return buffer && m_pSplitterPreview->GetPreviewPicture(buffer, slot) == 0;
}

// With no splitter there is nothing to detach, so clearing the target succeeds and setting one
// fails.
BOOL CDeviceGraph::SetPreviewPictureTarget(void* target) {
    if (!m_pSplitterPreview)
        return target == nullptr;
    return m_pSplitterPreview->SetPreviewTarget(target) == 0;
}

// The callback is not kept here: it reaches only a splitter present at the time of the call, and
// the result is 0 either way.
int CDeviceGraph::SetSplitterCallback(SplitterSubtitleCallback callback) {
    if (m_pSplitterPreview)
        m_pSplitterPreview->SetSubtitleCallback(callback);
    return 0;
}

BOOL CDeviceGraph::GetSubtitleInfo(int kind, void* block) {
    if (!block || !IsSubtitleKind(kind))
        return FALSE;
    // In program stream file mode, DVB subtitle details come from the splitter. Teletext
    // subtitles, and DVB subtitles in other modes, are asked of the source.
    if (kind == kSubtitleDvb && m_graphMode == kGraphModeFileProgramStream)
        return m_pSplitterPreview && m_pSplitterPreview->GetSubtitleInfo(kind, block) == 0;
    return m_pSourceAux && m_pSourceAux->GetSubtitleInfo(kind, block) == 0;
}

int CDeviceGraph::StopSubtitle(int kind) {
    if (!IsSubtitleKind(kind) || !m_pSourceAux)
        return E_FAIL;
    return m_pSourceAux->StopSubtitle(kind);
}

// The file branch turns the splitter's 0 into 1 for success. The source branch passes on the
// filter's own value, so the two results are formed differently.
int CDeviceGraph::SelectDvbSubtitle(int pidAndPage, int ancillaryPage) {
    if (m_graphMode == kGraphModeFileProgramStream) {
        if (!m_pSplitterPreview)
            return ancillaryPage == 0;
        return m_pSplitterPreview->SelectDvbSubtitle(pidAndPage, ancillaryPage) == 0;
    }
    if (!m_pSourceSubtitle)
        return 1;
    // Only the lowest byte of the answer counts: 0x101 is returned as 1 and 0x100 as 0.
    return static_cast<uint8_t>(m_pSourceSubtitle->SelectDvbSubtitle(pidAndPage, ancillaryPage));
}

int CDeviceGraph::SetTeletextSubtitle(int page, int text, int value) {
    // The splitter's output is switched on before the source selects the subtitle, and switched
    // off only after the source has been told to stop. Off needs all three arguments at zero; page
    // 0 and text 0 with a nonzero value leave the switch as it is.
    if ((page != 0 || text != 0) && m_pSplitterPreview)
        m_pSplitterPreview->SetOutputSwitch(1);
    const int result = m_pSourceTeletext ? m_pSourceTeletext->SetSubtitle(page, text, value) : E_FAIL;
    if (page == 0 && text == 0 && value == 0 && m_pSplitterPreview)
        m_pSplitterPreview->SetOutputSwitch(0);
    return result;
}

// The flag starts at 0, so a missing splitter interface reads as no caption data.
int CDeviceGraph::HasCaptionData() {
    int flag = 0;
    if (m_pSplitterTrick)
        m_pSplitterTrick->GetRenderFlag(&flag);
    return flag;
}

int CDeviceGraph::ResetTeletext() { return m_pSourceTeletext ? m_pSourceTeletext->Reset() : E_FAIL; }

int CDeviceGraph::OpenTeletext(int value1, int value2, int value3, int value4, int value5) {
    return m_pSourceTeletext ? m_pSourceTeletext->Open(value1, value2, value3, value4, value5) : E_FAIL;
}

int CDeviceGraph::CloseTeletext() { return m_pSourceTeletext ? m_pSourceTeletext->Close() : E_FAIL; }

int CDeviceGraph::IsTeletextPageReady(int page, int subpage) {
    if (!IsTeletextPage(page) || !m_pSourceTeletext)
        return E_FAIL;
    return m_pSourceTeletext->IsPageReady(page, subpage);
}

int CDeviceGraph::RedrawTeletext() { return m_pSourceTeletext ? m_pSourceTeletext->Redraw() : E_FAIL; }

int CDeviceGraph::GetNextTeletextPage(int* page, int* subpage) {
    if (!page || !subpage || !m_pSourceTeletext)
        return E_FAIL;
    return m_pSourceTeletext->GetNextPage(page, subpage);
}

int CDeviceGraph::GetPrevTeletextPage(int* page, int* subpage) {
    if (!page || !subpage || !m_pSourceTeletext)
        return E_FAIL;
    return m_pSourceTeletext->GetPrevPage(page, subpage);
}

// The buffer comes without a size, so the caller must give it room for whatever the source writes
// for one page.
int CDeviceGraph::GetTeletextPage(int page, int subpage, BYTE* buffer) {
    if (!buffer || !IsTeletextPage(page) || !m_pSourceTeletext)
        return E_FAIL;
    return m_pSourceTeletext->GetPage(page, subpage, buffer);
}

int CDeviceGraph::GetTeletextPageNumbers(int* page, int* subpage) {
    if (!page || !subpage || !m_pSourceTeletext)
        return E_FAIL;
    return m_pSourceTeletext->GetShownPage(page, subpage);
}

// Missing: the analog graph's teletext decoder filter ("Pagora Decoder")
// and its property frame "Teletext Filter Wnd"; no analog graph is built
// yet, so there is no page to show.
HRESULT CDeviceGraph::ShowTeletextFilterPage(HWND) { return E_NOTIMPL; }

// Only the source's answer is returned. The S/PDIF setting is applied after it, even when no audio
// interface exists and the result is E_FAIL.
int CDeviceGraph::SetAudioPid(int pid, int spdifValue) {
    AddSmsPid(pid);
    const int result = m_pSourceAudio ? m_pSourceAudio->SetAudioPid(pid) : E_FAIL;
    SetSpdifPassThrough(spdifValue, 1);
    return result;
}

// Missing: the PID filter of the USB receiver back-end, whose host library
// is not linked yet (SmsReceiver.h); without it no PID is added.
void CDeviceGraph::AddSmsPid(int) {}

void CDeviceGraph::SetLcnEnabled(int flag) {
    // Stored even without a source, and as given, while the filter sees only 0 or 1: a flag of 5
    // is kept as 5 and sent as 1.
    m_lcnOption = flag;
    if (m_pSourceAux)
        m_pSourceAux->SetOption(kLcnOption, flag ? 1 : 0);
}
