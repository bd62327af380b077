// The frame's shape and its video windows: the aspect the frame keeps, the
// active device, and the three layouts (Single, PIP insets inside the active
// picture, POP sub windows).
#include "app/MainFrame.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/CommandTexts.h"
#include "app/PlayRules.h"
#include "app/SpeakerModes.h"
#include "app/VideoLayout.h"
#include "app/VideoWindowRules.h"
#include "app/ViewerWindows.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "skin/windows/MainPanel.h"

namespace {

// These two source types count as 4:3 whatever aspect the source reports; see AspectCodeOf and
// ApplySourceAspect.
constexpr int kSourceAnalogInput = 4;
constexpr int kSourceFm = 10;
constexpr int kAspectCode4x3 = 2;
constexpr int kAspectCode16x9 = 3;
// One fewer than the video windows, because the active picture stays in the frame. LayoutPop
// relies on this when it maps sub windows to devices.
constexpr int kSubWindowCount = 4;
// A closed sub window is given this long before the frame looks whether any
// is left.
constexpr UINT kSingleAfterCloseMs = 100;

// Idle covers both a device never set up and a stopped one. The layouts keep a place for such a
// window but do not bring it up themselves.
bool IsIdleState(int state) { return state == kStateNotSetUp || state == kStateStopped; }
bool IsFilePlayState(int state) { return state == 3 || state == 5 || state == 10 || state == 11; }
bool IsTimeShiftState(int state) { return state >= 6 && state <= 9; }

// The sound card's input lines: 999 is no card (an A/V input then sets no
// line, the other routes take the first card), 100 no line.
constexpr DWORD kNoSoundCard = 999;
constexpr DWORD kNoInputLine = 100;
constexpr int kMixerVolumeControl = 0x50030001;
constexpr int kMixerSetLine = 4;
constexpr int kMixerSelectSource = 24;
constexpr int kCurrentDevice = -1;

// Card numbers start at 0, so 999 becomes 0 while 2 stays 2. It serves the routes that need some
// card even when none is chosen.
int CardOrFirst(DWORD card) { return card == kNoSoundCard ? 0 : static_cast<int>(card); }

// A name field of a record, which may lack its terminator.
CString FieldText(const char* field, size_t size) { return CString(field, static_cast<int>(strnlen(field, size))); }

// The video rectangle of an inset: its client area less its border.
RECT InsetVideoRect(HWND window) {
    // The right and bottom edges give up four pixels and the left and top two: a client area of
    // 200 by 150 yields left 2, top 2, right 196, bottom 146.
    RECT client{};
    ::GetClientRect(window, &client);
    return RECT{client.left + 2, client.top + 2, client.right - 4, client.bottom - 4};
}

// A window's rectangle in the client coordinates of another.
RECT RectIn(HWND window, HWND parent) {
    // The rectangle is read in screen coordinates and converted as two points, its corners. Values
    // turn negative when the window lies left of or above the other's client area.
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

// ---------------------------------------------------------------- frame aspect

BOOL CMainFrame::ApplyFrameAspect(int mode) {
    // The mode is stored even when the frame cannot be reshaped now. OnSizing and the OnSize that
    // follows a restore read it, so a change made in full screen takes effect later.
    m_nFrameAspect = mode;
    if (m_hWnd == nullptr || IsZoomed() || IsIconic()) {
        return TRUE;
    }
    RECT frame{};
    GetWindowRect(&frame);
    const RECT fitted = FitFrameToAspect(frame, mode);
    // MoveWindow leads to OnSize, which calls this method again. A frame that already fits is left
    // alone, and that ends the recursion.
    if (!::EqualRect(&fitted, &frame)) {
        MoveWindow(&fitted, TRUE);
    }
    return TRUE;
}

// Windows uses the rectangle as changed here, so the frame keeps its aspect during the drag and
// not just at its end. Default runs first to leave the last word to the fitted rectangle.
void CMainFrame::OnSizing(UINT edge, LPRECT rect) {
    Default();
    *rect = SizeFrameToAspect(*rect, static_cast<int>(edge), m_nFrameAspect);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CFrameWnd::OnSize(type, cx, cy);
    // Minimised, the client area is empty. Laying out in it would spoil the positions, so only the
    // sound is dealt with.
    if (type == SIZE_MINIMIZED) {
        NoteMinimised(TRUE);
        return;
    }
    ApplyFrameAspect(m_nFrameAspect);
    // Read after ApplyFrameAspect, which may just have changed the frame's size.
    RECT client{};
    GetClientRect(&client);
    if (CVideoWnd* active = m_pVideoWnd[m_nActiveWindow]; active != nullptr && active->m_hWnd != nullptr) {
        active->MoveWindow(&client, TRUE);
    }
    SetVideoPosition(client, -1);
    PlacePipWindows();
    HideOsdWindows();
}

// OnSize may have reported the same change already. NoteMinimised compares with the last state, so
// a second report does nothing.
void CMainFrame::OnWindowPosChanged(WINDOWPOS* pos) {
    CFrameWnd::OnWindowPosChanged(pos);
    NoteMinimised(IsIconic());
}

void CMainFrame::NoteMinimised(BOOL minimised) {
    if (minimised == m_bWasMinimised) {
        return;
    }
    // The state is recorded before the setting is tested. Otherwise switching the setting on later
    // would start from a stale state and miss or invent a change.
    m_bWasMinimised = minimised;
    if (m_settings.muteMinimize != 1 || !m_pDeviceManager) {
        return;
    }
    if (minimised) {
        // The device is remembered because the active picture can change while the frame is
        // minimised, and the sound has to come back on the one noted here.
        m_nMinimisedDevice = m_nActiveWindow;
        m_pDeviceManager->AudioControl(2, 1, 0, -1);
        m_pDeviceManager->SetAudioChannelMode(1, -1);
        return;
    }
    // A value of -1 means that minimising muted nothing. If the speakers are muted by the user,
    // the restored frame stays silent.
    if (m_nMinimisedDevice >= 0 && !IsMutedBySpeakers()) {
        m_pDeviceManager->AudioControl(2, 0, m_nMinimisedDevice, -1);
        ApplySpeakerMode(m_nMinimisedDevice);
    }
    if (!m_bMuted) {
        ReleaseAvAudioLine(kCurrentDevice);
    }
    // Cleared so that a later restore does not switch sound on for a device that was not muted by
    // minimising.
    m_nMinimisedDevice = -1;
}

// Analog input and FM are answered without asking the source, so insets and sub windows get a 4:3
// shape for them even if the source reports something else.
int CMainFrame::AspectCodeOf(int device) {
    const int sourceType = GetPlayingSourceType(device);
    if (sourceType == kSourceAnalogInput || sourceType == kSourceFm) {
        return kAspectCode4x3;
    }
    return GetSourceAspect(device);
}

void CMainFrame::ApplySourceAspect(int code) {
    const int sourceType = GetPlayingSourceType(m_nActiveWindow);
    // The source type is tested along with the code, so an analog picture reported as 16:9 still
    // gets a 4:3 frame. A code that is neither of the two leaves the frame's shape alone and just
    // renews the picture mode below.
    if (code == kAspectCode4x3 || sourceType == kSourceAnalogInput || sourceType == kSourceFm) {
        ApplyFrameAspect(kFrameAspect4x3);
    } else if (code == kAspectCode16x9) {
        ApplyFrameAspect(kFrameAspect16x9);
    }
    SetAspectRatioMode(IsZoomed() ? static_cast<int>(m_settings.fullScreenRatio) : 2, -1);
}

void CMainFrame::SetAspectRatioMode(int mode, int device) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetAspectRatioMode(mode, device);
    }
}

void CMainFrame::ApplySpeakerMode(int device) {
    if (m_pDeviceManager) {
        // Both speaker switches and the mute state go into one channel mode, so a change of one of
        // them has to send the whole combination again.
        const SpeakerState state{m_nLeftSpeaker, m_nRightSpeaker, IsMutedBySpeakers() != FALSE};
        m_pDeviceManager->SetAudioChannelMode(SpeakerChannelMode(state), device);
    }
}

// ---------------------------------------------------------------- helpers

BOOL CMainFrame::IsDeviceIdle(int device) const { return IsIdleState(GetPlayState(FALSE, device)); }

// Counts by play state and not by visibility, and includes the active device. A result below 2
// therefore means that nothing plays beside the active picture when that one is playing.
int CMainFrame::CountPlayingDevices() const {
    int count = 0;
    for (int device = 0; device < kSlotCount; ++device) {
        count += IsDeviceIdle(device) ? 0 : 1;
    }
    return count;
}

// Windows calls a child visible only when its parents are too. An inset inside a hidden active
// window, or a picture inside a hidden sub window, is therefore not counted.
int CMainFrame::CountVisibleVideoWindows() const {
    int count = 0;
    for (const CVideoWnd* window : m_pVideoWnd) {
        count += window != nullptr && window->m_hWnd != nullptr && window->IsWindowVisible() ? 1 : 0;
    }
    return count;
}

int CMainFrame::CountVisibleSubWindows() const {
    int count = 0;
    for (const CSubPlayDlg* sub : m_pSubPlayDlg) {
        count += sub != nullptr && sub->m_hWnd != nullptr && sub->IsWindowVisible() ? 1 : 0;
    }
    return count;
}

// The pairing is read from the window's real parent, since each switch in POP hands sub windows to
// other devices. The device must be a valid index. Null means that the picture sits in the frame
// or in another video window.
CSubPlayDlg* CMainFrame::SubWindowHosting(int device) const {
    const CVideoWnd* window = m_pVideoWnd[device];
    if (window == nullptr || window->m_hWnd == nullptr) {
        return nullptr;
    }
    const HWND host = ::GetParent(window->m_hWnd);
    for (CSubPlayDlg* sub : m_pSubPlayDlg) {
        if (sub != nullptr && sub->m_hWnd == host) {
            return sub;
        }
    }
    return nullptr;
}

// The number k counts the insets in device order with the active device left out. With device 2
// active, devices 0, 1, 3 and 4 use records 0 to 3. LayoutPip, PlacePipWindows and
// RememberPipPositions must count alike, or an inset would be saved in one record and placed from
// another.
RECT CMainFrame::InsetRect(int k, const RECT& client, int device) {
    return PipRect(PipRecordAt(m_settings.pipRadio, k), client, AspectCodeOf(device));
}

void CMainFrame::HideOsdWindows() {
    // The loop stops short of kOsdBanner, so the banner stays on the screen.
    for (int index = 0; index < kOsdBanner; ++index) {
        if (m_Osd[index].GetSafeHwnd() != nullptr && m_Osd[index].IsWindowVisible()) {
            m_Osd[index].ShowWindow(SW_HIDE);
        }
    }
}

// The number matters only when several pictures can be on show, so Single and a lone device keep
// the title as it is.
void CMainFrame::RenumberTitle() {
    if (m_nLayoutMode == kLayoutSingle || !m_pDeviceManager || m_pDeviceManager->GetDeviceCount() <= 1) {
        return;
    }
    CString title;
    GetWindowText(title);
    SetWindowText(NumberedTitle(static_cast<const char*>(title), m_nActiveWindow + 1).c_str());
}

CString CMainFrame::PlayFileTitleOf(int device) {
    const std::optional<std::string> title = m_pDeviceManager ? m_pDeviceManager->GetPlayFileTitle(device, FALSE)
                                                              : std::nullopt;
    return title ? CString(title->c_str()) : CString();
}

// A picture outside the frame is named after its file while it plays one,
// else after its program (an FM program, or one without a name, by its
// second name).
void CMainFrame::CaptionHostedWindow(CWnd* window, int device) {
    const ChannelRecord* record = m_pDeviceManager ? m_pDeviceManager->GetPlayingChannel(device) : nullptr;
    CString name;
    // Without a channel record only a file title can name the picture, so that case joins file
    // play here.
    if (record == nullptr || IsFilePlayState(GetPlayState(FALSE, device))) {
        name = PlayFileTitleOf(device);
    } else if (record->sourceType == kSourceFm || record->service1.programName[0] == '\0') {
        name = FieldText(record->secondName, sizeof record->secondName);
    } else {
        name = FieldText(record->service1.programName, sizeof record->service1.programName);
    }
    CString caption;
    // People count from one: device 1 showing "News" gets the caption "News #2".
    caption.Format("%s #%d", static_cast<const char*>(name), device + 1);
    window->SetWindowText(caption);
}

// A sub window at its device's aspect: the width follows the height.
void CMainFrame::ShapeSubWindow(CSubPlayDlg* sub, int device) {
    // A maximised sub window cannot take the picture's shape, so the picture mode is chosen to
    // suit the window instead.
    if (sub->IsZoomed()) {
        SetAspectRatioMode(MaximisedAspectMode(static_cast<int>(m_settings.aspectRatio), AspectCodeOf(device),
                                               static_cast<int>(m_settings.fullScreenRatio)),
                           device);
        return;
    }
    RECT window{};
    sub->GetWindowRect(&window);
    const int width = RestoredWidth(AspectCodeOf(device), GetPlayingSourceType(device), window.bottom - window.top);
    // The top left corner and the height stay, so only the right edge moves when the aspect
    // changes.
    const RECT shaped{window.left, window.top, window.left + width, window.bottom};
    // One pixel smaller first: a move to the same rectangle would not lay
    // the picture out again.
    sub->MoveWindow(shaped.left + 1, shaped.top + 1, width - 2, shaped.bottom - shaped.top - 2, TRUE);
    sub->MoveWindow(&shaped, TRUE);
}

// ---------------------------------------------------------------- layouts

void CMainFrame::LayoutPip() {
    CVideoWnd* active = m_pVideoWnd[m_nActiveWindow];
    if (active == nullptr || active->m_hWnd == nullptr) {
        return;
    }
    // While this is set RememberPipPositions does nothing, so the moves made here are not stored
    // as if the user had made them. The early return above comes before it, so the flag cannot be
    // left on.
    m_bLayoutBusy = TRUE;
    RECT client{};
    GetClientRect(&client);
    for (CSubPlayDlg* sub : m_pSubPlayDlg) {
        if (sub != nullptr && sub->m_hWnd != nullptr) {
            sub->ShowWindow(SW_HIDE);
        }
    }
    // After POP the window may still belong to a sub window, and it has to be in the frame before
    // it can fill the client area.
    if (::GetParent(active->m_hWnd) != m_hWnd) {
        active->SetParent(this);
    }
    active->SetShowFrame(FALSE);
    // The active picture goes to the bottom so that it does not cover the frame's other children;
    // its own insets always lie above it.
    active->SetWindowPos(&CWnd::wndBottom, client.left, client.top, client.right - client.left,
                         client.bottom - client.top, SWP_SHOWWINDOW);
    SetVideoPosition(client, m_nActiveWindow);
    int k = 0;
    for (int device = 0; device < kSlotCount; ++device) {
        CVideoWnd* window = m_pVideoWnd[device];
        if (device == m_nActiveWindow || window == nullptr || window->m_hWnd == nullptr) {
            continue;
        }
        // The active window fills the frame's client area from its top left corner, so a place
        // computed for the frame is also right inside the active window. The counter moves on only
        // for windows that exist.
        const RECT inset = InsetRect(k++, client, device);
        if (::GetParent(window->m_hWnd) != active->m_hWnd) {
            window->SetParent(active);
        }
        window->SetShowFrame(TRUE);
        // The inset is placed hidden and shown afterwards only if its device plays. An idle one
        // thus has its place ready without covering the picture.
        window->SetWindowPos(&CWnd::wndTop, inset.left, inset.top, inset.right - inset.left,
                             inset.bottom - inset.top, SWP_HIDEWINDOW);
        if (!IsDeviceIdle(device)) {
            window->ShowWindow(SW_SHOW);
        }
        SetVideoPosition(InsetVideoRect(window->m_hWnd), device);
    }
    m_bLayoutBusy = FALSE;
}

void CMainFrame::PlacePipWindows() {
    // POP pictures fill their sub windows and have no inset place. Single is let through, so
    // hidden insets keep step with the frame's size.
    if (m_nLayoutMode == kLayoutPop || !m_pDeviceManager) {
        return;
    }
    m_bLayoutBusy = TRUE;
    RECT client{};
    GetClientRect(&client);
    int k = 0;
    for (int device = 0; device < kSlotCount; ++device) {
        CVideoWnd* window = m_pVideoWnd[device];
        if (device == m_nActiveWindow || window == nullptr || window->m_hWnd == nullptr) {
            continue;
        }
        const RECT inset = InsetRect(k++, client, device);
        // Only position and size change here. Parents, order and visibility stay as LayoutPip or
        // the last switch left them, which makes this cheap enough for each resize.
        window->SetWindowPos(nullptr, inset.left, inset.top, inset.right - inset.left, inset.bottom - inset.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
        SetVideoPosition(InsetVideoRect(window->m_hWnd), device);
    }
    m_bLayoutBusy = FALSE;
}

// An inset the user moved or sized keeps its place: its rectangle becomes
// its record of "PIP Radio".
void CMainFrame::RememberPipPositions() {
    // Only PIP has insets worth saving, and during a layout the windows may be halfway to their
    // places.
    if (m_nLayoutMode != kLayoutPip || m_bLayoutBusy || m_hWnd == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(&client);
    int k = 0;
    for (int device = 0; device < kSlotCount; ++device) {
        const CVideoWnd* window = m_pVideoWnd[device];
        if (device == m_nActiveWindow || window == nullptr || window->m_hWnd == nullptr) {
            continue;
        }
        // Given together with the client area it was measured in, because the rectangle alone
        // would mean nothing after the frame changes size.
        RememberPipRect(m_settings.pipRadio, k++, RectIn(window->m_hWnd, m_hWnd), client);
    }
}

void CMainFrame::LayoutPop() {
    // With the frame minimised the sub windows keep the arrangement they have.
    if (IsIconic()) {
        return;
    }
    m_bLayoutBusy = TRUE;
    for (int k = 0; k < kSubWindowCount; ++k) {
        // Sub windows skip the active device: with device 2 active, sub windows 0 and 1 take
        // devices 0 and 1, and 2 and 3 take devices 3 and 4.
        const int device = k < m_nActiveWindow ? k : k + 1;
        CSubPlayDlg* sub = m_pSubPlayDlg[k];
        CVideoWnd* window = m_pVideoWnd[device];
        if (sub == nullptr || sub->m_hWnd == nullptr || window == nullptr || window->m_hWnd == nullptr) {
            continue;
        }
        if (::GetParent(window->m_hWnd) != sub->m_hWnd) {
            window->SetParent(sub);
            // The sub window has to learn its new picture whenever the parent changes. Where the
            // parent is already right, the pairing still holds.
            sub->SetVideoWindow(window, device);
        }
        window->SetShowFrame(TRUE);
        RECT client{};
        sub->GetClientRect(&client);
        window->MoveWindow(&client, TRUE);
        // An idle device's sub window is neither shown nor hidden here, so one that
        // ShowSecondWindow opened stays open.
        if (!IsDeviceIdle(device)) {
            ShapeSubWindow(sub, device);
            sub->ShowWindow(SW_SHOWNA);
            window->ShowWindow(SW_SHOW);
            CaptionHostedWindow(sub, device);
        }
        // Measured again because ShapeSubWindow may have changed the sub window, and with it the
        // picture, since the rectangle above was taken.
        window->GetClientRect(&client);
        SetVideoPosition(client, device);
    }
    m_bLayoutBusy = FALSE;
}

LRESULT CMainFrame::PlaceVideoWindows(BOOL place) {
    if (m_nLayoutMode == kLayoutPip && m_hWnd != nullptr) {
        const CVideoWnd* active = m_pVideoWnd[m_nActiveWindow];
        for (int device = 0; device < kSlotCount; ++device) {
            CVideoWnd* window = m_pVideoWnd[device];
            if (device == m_nActiveWindow || window == nullptr || window->m_hWnd == nullptr || active == nullptr) {
                continue;
            }
            // With place FALSE the insets are only raised above their siblings. With TRUE they are
            // also moved, and shown or hidden by their play state.
            if (!place) {
                window->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            } else if (!IsIconic()) {
                const RECT rect = RectIn(window->m_hWnd, active->m_hWnd);
                const UINT show = IsDeviceIdle(device) ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
                m_bLayoutBusy = TRUE;
                // The detour by one pixel makes sure that a size change happens. An inset at 10,10
                // of 200 by 150 goes to 11,11 with 198 by 148 and then back.
                window->SetWindowPos(nullptr, rect.left + 1, rect.top + 1, rect.right - rect.left - 2,
                                     rect.bottom - rect.top - 2, SWP_NOZORDER | SWP_NOACTIVATE | show);
                window->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                                     SWP_NOZORDER | SWP_NOACTIVATE);
                m_bLayoutBusy = FALSE;
            }
        }
        Invalidate();
    }
    // The message comes back to OnLayoutWindows, which lays out PIP or POP in full and does
    // nothing in Single.
    return m_hWnd != nullptr ? SendMessage(WM_APP_LAYOUT_WINDOWS, 0) : 0;
}

// Windows are only hidden and no device is stopped, so a caller that wants silence has to stop the
// devices first, as OnCmdSingle does. Pictures from POP stay children of their hidden sub windows
// until a later layout or switch moves them.
void CMainFrame::ReturnToSingle() {
    m_nLayoutMode = kLayoutSingle;
    m_bPipStarted = FALSE;
    m_bPopStarted = FALSE;
    for (CSubPlayDlg* sub : m_pSubPlayDlg) {
        if (sub != nullptr && sub->m_hWnd != nullptr) {
            sub->ShowWindow(SW_HIDE);
        }
    }
    for (int device = 0; device < kSlotCount; ++device) {
        CVideoWnd* window = m_pVideoWnd[device];
        if (device != m_nActiveWindow && window != nullptr && window->m_hWnd != nullptr) {
            window->ShowWindow(SW_HIDE);
        }
    }
}

// With only one picture playing, the layout shows a second, idle window
// that offers something to play.
void CMainFrame::ShowSecondWindow(BOOL pop) {
    if (pop) {
        // Two sub windows already give the user somewhere to play a second picture. Below that,
        // the first hidden one is opened, once per call.
        if (CountVisibleSubWindows() >= 2) {
            return;
        }
        for (CSubPlayDlg* sub : m_pSubPlayDlg) {
            if (sub != nullptr && sub->m_hWnd != nullptr && !sub->IsWindowVisible()) {
                sub->ShowWindow(SW_SHOWNA);
                return;
            }
        }
        return;
    }
    // The active picture is among those counted, so two means that one is already showing beside
    // it.
    if (CountVisibleVideoWindows() >= 2) {
        return;
    }
    for (int device = 0; device < kSlotCount; ++device) {
        CVideoWnd* window = m_pVideoWnd[device];
        if (window != nullptr && window->m_hWnd != nullptr && !window->IsWindowVisible()) {
            window->SetShowFrame(TRUE);
            window->SetPrompt(TRUE);
            window->ShowWindow(SW_SHOW);
            // OnCmdPip reads this index to see whether the window shown here still waits for
            // something to play.
            m_nPipShownIndex = device;
            return;
        }
    }
}

// The second picture: the first device graph, in index order, that holds a
// channel worth showing beside the active picture plays it (an idle graph's
// channel, or one of another number and source type than the current
// program); a graph whose channel is not worth it but that played a file
// ends the walk and plays that file again, unless the file still plays.
void CMainFrame::StartSecondPicture() {
    if (!m_pDeviceManager) {
        return;
    }
    for (int device = 0; device < kSlotCount; ++device) {
        const ChannelRecord* record = m_pDeviceManager->GetCurrentChannel(device);
        if (record == nullptr) {
            continue;
        }
        // For a busy graph both the number and the source type must differ. A channel with another
        // number but the current program's source type is passed over, and the walk goes on to
        // that graph's file.
        if (IsDeviceIdle(device) || (record->channelNumber != m_CurrentProgram.channelNumber &&
                                     record->sourceType != m_CurrentProgram.sourceType)) {
            // Copied first, so StartPlay works on the frame's own record and not on one inside a
            // device graph that the play may change.
            m_SecondPictureProgram = *record;
            StartPlay(&m_SecondPictureProgram);
            return;
        }
        const char* path = m_pDeviceManager->GetPlayFilePath(device);
        if (path == nullptr || *path == '\0') {
            continue;
        }
        const int state = GetPlayState(FALSE, device);
        if (state != kStateFilePlay && state != kTrickFileForward && state != kTrickFileBackward) {
            // The path lives in the graph that the play fills in anew.
            const CString file(path);
            PlayFile(file);
        }
        return;
    }
}

// ---------------------------------------------------------------- switching

BOOL CMainFrame::ActivateVideoWindow(int device) {
    // Only the frame's own five windows switch; anything else is not ours.
    if (device < 0 || device >= kSlotCount || device == m_nActiveWindow || IsDeviceIdle(device)) {
        return FALSE;
    }
    // TRUE means that the switch was asked for. OnSwitchVideoWindow can still decline it, for
    // example while the guide window is open.
    OnSwitchVideoWindow(static_cast<WPARAM>(device), 0);
    return TRUE;
}

// The new picture and the old one trade places. The windows change parents first, then the active
// index and the device manager follow, and last come the sound lines, program records, titles and
// panel, which all read the new index. Anything that can refuse the switch is tested before the
// first change, so a refusal leaves the layout whole.
LRESULT CMainFrame::OnSwitchVideoWindow(WPARAM wParam, LPARAM keepSound) {
    int index = static_cast<int>(wParam);
    if (index < 0) {
        index = 0;
    }
    if (index == m_nActiveWindow) {
        RenumberTitle();
        return 0;
    }
    // The index is checked before it is stored: an index beyond the five
    // windows changes nothing.
    if (IsGuideWindowOpen() || index >= kSlotCount) {
        return 0;
    }
    const int old = m_nActiveWindow;
    CVideoWnd* newWindow = m_pVideoWnd[index];
    CVideoWnd* oldWindow = m_pVideoWnd[old];
    if (newWindow == nullptr || oldWindow == nullptr || newWindow->m_hWnd == nullptr ||
        oldWindow->m_hWnd == nullptr) {
        return 0;
    }
    // Measured before the parents change. The old picture takes this place further down, when the
    // new one has already left it.
    const RECT newPlace = RectIn(newWindow->m_hWnd, ::GetParent(newWindow->m_hWnd));
    m_bLayoutBusy = TRUE;
    if (m_nLayoutMode == kLayoutPop) {
        // Looked up before the next line moves the new window into the frame, because
        // SubWindowHosting goes by the current parent and would find nothing afterwards.
        CSubPlayDlg* host = SubWindowHosting(index);
        newWindow->SetParent(this);
        if (host != nullptr) {
            oldWindow->SetParent(host);
            host->SetVideoWindow(oldWindow, old);
            if (GetPlayState(FALSE, old) == kStateStopped) {
                host->ShowWindow(SW_HIDE);
            } else {
                // The sub window was shaped for the picture that left it. It takes the old
                // device's aspect before its client area is measured.
                ShapeSubWindow(host, old);
                RECT hostClient{};
                host->GetClientRect(&hostClient);
                oldWindow->MoveWindow(&hostClient, TRUE);
                SetVideoPosition(hostClient, old);
                CaptionHostedWindow(host, old);
            }
        } else {
            // The new picture had no sub window: the old one has no place
            // until the next layout.
            oldWindow->ShowWindow(SW_HIDE);
        }
    } else {
        // A window cannot become the child of its own child. The new picture therefore leaves the
        // old one and joins the frame before the loop below puts the old one, and the other
        // insets, inside it.
        if (::GetParent(newWindow->m_hWnd) != m_hWnd) {
            newWindow->SetParent(this);
        }
        for (int device = 0; device < kSlotCount; ++device) {
            CVideoWnd* window = m_pVideoWnd[device];
            if (device != index && window != nullptr && window->m_hWnd != nullptr) {
                window->SetParent(newWindow);
            }
        }
    }
    // Set only after the reparenting. RenumberTitle, ApplySourceAspect and PlacePipWindows below
    // depend on the new value.
    m_nActiveWindow = index;
    if (m_pDeviceManager) {
        // A switch while the frame is minimised and muted is treated like one asked to keep the
        // sound, so a change in the background does not break the silence.
        const BOOL keep = keepSound > 0 || (IsIconic() && m_settings.muteMinimize == 1);
        m_pDeviceManager->ActivateVideoWindow(newWindow->m_hWnd, keep, index);
    }
    RECT client{};
    GetClientRect(&client);
    newWindow->SetShowFrame(FALSE);
    newWindow->SetWindowPos(&CWnd::wndBottom, client.left, client.top, client.right - client.left,
                            client.bottom - client.top, SWP_SHOWWINDOW);
    SetVideoPosition(client, index);
    if (m_nLayoutMode != kLayoutPop) {
        // The old picture becomes an inset with a border at the place the new one held, so the two
        // have simply been exchanged. If its device is idle it is hidden again below.
        oldWindow->SetShowFrame(TRUE);
        oldWindow->SetWindowPos(&CWnd::wndTop, newPlace.left, newPlace.top, newPlace.right - newPlace.left,
                                newPlace.bottom - newPlace.top, 0);
        if (m_nLayoutMode == kLayoutPip) {
            SetVideoPosition(InsetVideoRect(oldWindow->m_hWnd), old);
            CaptionHostedWindow(oldWindow, old);
        }
        if (IsDeviceIdle(old)) {
            oldWindow->ShowWindow(SW_HIDE);
        }
    }
    m_bLayoutBusy = FALSE;
    if (m_pDeviceManager && !m_pDeviceManager->AllDevicesInState(kStateStopped)) {
        BlankPanelTimeShiftDigits();
    }
    ResetPanelPlaybackTime();
    if (m_pDeviceManager) {
        const ChannelRecord* record = m_pDeviceManager->GetPlayingChannel(index);
        // A null record, as for a played file, is allowed and takes the digital route.
        RouteInputLines(record);
        if (record != nullptr) {
            const bool avInput = record->channelNumber == 998 || record->channelNumber == 999;
            // A/V inputs and analog channels leave the teletext viewer as it is; the others move
            // it from the old device to the new one.
            if (!avInput && record->sourceType != 4) {
                ResetTeletextViewer(old, index);
            }
            // All three records follow together, so a channel step or a pending request goes on
            // from the new picture's program and not from the old one's.
            m_CurrentProgram = *record;
            m_RequestedProgram = *record;
            m_PendingProgram = *record;
            const auto& names = record->service1;
            m_strCaptionText = FieldText(names.programName, sizeof names.programName);
            m_strPanelName = record->sourceType == kSourceFm
                                 ? FieldText(record->service2.nameCopy, sizeof record->service2.nameCopy)
                                 : m_strCaptionText;
            ShowPanelProgram(record->channelNumber, m_strPanelName);
        } else {
            // Without a program the file names the picture: device 2 playing "Film" shows "Film
            // #3" on the panel and in the caption.
            m_strPanelName.Format("%s #%d", static_cast<const char*>(PlayFileTitleOf(index)), index + 1);
            m_strCaptionText = m_strPanelName;
            if (m_pMainPanel != nullptr) {
                m_pMainPanel->SetChannelName(m_strPanelName);
            }
        }
    }
    RenumberTitle();
    // Channel steps go on in the list the new device played from.
    if (m_pDeviceManager) {
        const int listKind = m_pDeviceManager->GetDeviceListKind(index);
        // Zero or less means that the device has no list to go on in, and the present mode stays.
        if (listKind > 0) {
            m_settings.broadcastMode = static_cast<DWORD>(listKind);
        }
    }
    ApplySourceAspect(GetSourceAspect(index));
    // ApplySourceAspect moves the frame only if its shape has to change. When it does not, no
    // OnSize follows, so the insets are placed here to suit the new set of devices.
    PlacePipWindows();
    if (m_nLayoutMode != kLayoutSingle) {
        LoadSpeakerMode();
    }
    DetectSubtitleKind();
    RefreshPanel();
    Invalidate();
    newWindow->Invalidate();
    ShowSlotPlaybackSlider(index);
    return 0;
}

// The panel's slider shows the progress the new active device had: a
// played file at its stored position with the file's length beside it, a
// time shift with its ring's fill as the mark.
void CMainFrame::ShowSlotPlaybackSlider(int device) {
    if (m_pMainPanel == nullptr) {
        return;
    }
    const int state = GetPlayState(FALSE, device);
    const DeviceSlotState& slot = m_SlotState[device];
    if (IsFilePlayState(state)) {
        m_pMainPanel->InitPlaybackSlider(100, 100, 0);
        m_pMainPanel->SetSliderPos(ID_SLIDER_TIME, slot.sliderPos);
        const ClockTime length = PlayLengthClock(m_nPlayedFileSeconds);
        m_pMainPanel->ShowTimeShiftTime(length.hours, length.minutes, length.seconds);
    } else if (IsTimeShiftState(state)) {
        // The fill is capped at the slider's full range: 40 stays 40, and 130 would be drawn as
        // 100.
        m_pMainPanel->InitPlaybackSlider(100, slot.bufferPercent < 100 ? slot.bufferPercent : 100, slot.sliderPos);
    }
}

// The sound card follows the new active picture: an A/V input takes its own
// line; analog TV takes the analog card's line; a digital program (or a
// file) takes the A/V card's selection and keeps the analog line recording.
// A line of 100 is no line, so nothing is set on it.
void CMainFrame::RouteInputLines(const ChannelRecord* record) {
    // The manager is used without a test, so callers have to make sure there is one. The same
    // holds for ReselectAvInputLine.
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const DWORD avSelect = m_settings.avAudioSelect;
    const DWORD analogType = m_settings.anaAudioInputType;
    // The 999 here is a channel number and has nothing to do with kNoSoundCard, which has the same
    // value.
    if (record != nullptr && (record->channelNumber == 998 || record->channelNumber == 999)) {
        if (m_settings.avAudioInput != kNoSoundCard && !m_bMuted && avSelect != kNoInputLine) {
            devices.OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, static_cast<int>(m_settings.avAudioInput),
                              kCurrentDevice);
            devices.MixerCommand(kMixerSetLine, 0, static_cast<int>(avSelect), kCurrentDevice);
        }
        return;
    }
    const bool analogTv = record != nullptr && record->sourceType == kSourceAnalogInput;
    // A digital program or a file runs through this block and the one below. Each OpenMixer comes
    // before the commands for its card, so the order of the lines within a block matters.
    if (!analogTv) {
        devices.OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, CardOrFirst(m_settings.avAudioInput), kCurrentDevice);
        devices.MixerCommand(kMixerSelectSource, avSelect, 0, kCurrentDevice);
        if (avSelect != kNoInputLine) {
            devices.MixerCommand(kMixerSetLine, 1, static_cast<int>(avSelect), kCurrentDevice);
        }
    }
    devices.OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, CardOrFirst(m_settings.analogAudioCardId), kCurrentDevice);
    devices.MixerCommand(kMixerSelectSource, analogType, 0, kCurrentDevice);
    if (analogType != kNoInputLine) {
        // The first argument is 0 when the active picture itself uses the line and 1 when it does
        // not, in line with the two calls above.
        devices.MixerCommand(kMixerSetLine, analogTv ? 0 : 1, static_cast<int>(analogType), kCurrentDevice);
    }
}

// The device's A/V input line changed: the mixer takes the last of its
// source lines again (the one before "AVAudioSelect" when that is the last)
// and records from the A/V line unless there is none.
void CMainFrame::ReselectAvInputLine() {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const DWORD avSelect = m_settings.avAudioSelect;
    devices.OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, static_cast<int>(m_settings.avAudioInput), kCurrentDevice);
    const int sources = devices.GetMixerSourceCount();
    if (sources > 0) {
        const DWORD line = static_cast<DWORD>(sources) == avSelect + 1 ? avSelect - 1 : static_cast<DWORD>(sources - 1);
        devices.MixerCommand(kMixerSelectSource, line, 0, kCurrentDevice);
    }
    if (m_settings.avAudioInput != kNoSoundCard && !m_bMuted && avSelect != kNoInputLine) {
        devices.MixerCommand(kMixerSetLine, 1, static_cast<int>(avSelect), kCurrentDevice);
    }
}

int CMainFrame::ReleaseAvAudioLine(int device) {
    const BOOL wasTaken = m_bAvLineOn;
    // Cleared before anything else, so a second call finds nothing to release and does not touch
    // the mixer.
    m_bAvLineOn = FALSE;
    if (!m_pDeviceManager) {
        return wasTaken;
    }
    const DWORD avSelect = m_settings.avAudioSelect;
    // While the user has muted the sound the mixer is left alone, though the line already counts
    // as released.
    if (!wasTaken || m_settings.avAudioInput == kNoSoundCard || m_bMuted || avSelect == kNoInputLine) {
        return 0;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    devices.OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, static_cast<int>(m_settings.avAudioInput), device);
    return devices.MixerCommand(kMixerSetLine, 0, static_cast<int>(avSelect), device);
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnCmdPip() {
    m_bPipStarted = FALSE;
    m_bPopStarted = FALSE;
    m_nLayoutMode = kLayoutPip;
    LayoutPip();
    // The active device is among those counted, so fewer than two leaves the layout without a
    // second picture. A window with a prompt is opened and something is started in it if possible.
    if (CountPlayingDevices() < 2) {
        m_bPipStarted = TRUE;
        ShowSecondWindow(FALSE);
        // The index -1 (no window shown yet) stands for the current device.
        if (IsDeviceIdle(m_nPipShownIndex)) {
            StartSecondPicture();
        }
    }
}

void CMainFrame::OnCmdPop() {
    if (m_pDeviceManager && m_pDeviceManager->IsAnalogOnlyMode()) {
        return;
    }
    m_bPipStarted = FALSE;
    m_bPopStarted = FALSE;
    // Has to come before the mode changes, because RememberPipPositions saves only while the mode
    // is still PIP.
    RememberPipPositions();
    m_nLayoutMode = kLayoutPop;
    LayoutPop();
    if (CountPlayingDevices() < 2) {
        m_bPopStarted = TRUE;
        ShowSecondWindow(TRUE);
        // Unlike OnCmdPip, this does not test the window just opened, since ShowSecondWindow notes
        // no device index for a sub window.
        StartSecondPicture();
    }
}

void CMainFrame::OnCmdSingle() {
    if (m_pDeviceManager) {
        for (int device = 0; device < kSlotCount; ++device) {
            if (device == m_nActiveWindow) {
                continue;
            }
            int state = GetPlayState(FALSE, device);
            // One stop may only lead to another playing state, so the device is stopped again for
            // as long as its state keeps changing. A state that repeats ends the command, which
            // also prevents an endless loop.
            while (!IsIdleState(state)) {
                StopDevicePlay(device);
                const int after = GetPlayState(FALSE, device);
                if (after == state) {
                    return;   // a device that does not stop keeps the layout
                }
                state = after;
            }
        }
    }
    ReturnToSingle();
}

// One key steps through the layouts in a ring: Single, PIP, POP and back to Single.
void CMainFrame::OnCmdPipPopRC() {
    if (m_pDeviceManager && m_pDeviceManager->IsAnalogOnlyMode()) {
        return;
    }
    switch (m_nLayoutMode) {
    case kLayoutSingle:
        OnCmdPip();
        break;
    case kLayoutPip:
        OnCmdPop();
        break;
    default:
        OnCmdSingle();
        break;
    }
}

void CMainFrame::OnCmdPIPPOPSwitch() {
    if (m_pDeviceManager && m_pDeviceManager->IsAnalogOnlyMode()) {
        return;
    }
    const int videos = CountVisibleVideoWindows();
    const int subs = CountVisibleSubWindows();
    CMenu menu;
    if (!menu.CreatePopupMenu()) {
        return;
    }
    const auto add = [&](UINT id, bool checked) {
        menu.AppendMenu(MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), id,
                        GetPartAfterNewline(static_cast<const char*>(LoadLangText(static_cast<int>(id)))).c_str());
    };
    // The ticks follow what is on the screen and not m_nLayoutMode. One picture and no sub window
    // ticks Single, two pictures and no sub window tick PIP, and a single visible sub window is
    // enough for POP.
    add(ID_CMD_SINGLE, videos < 2 && subs < 1);
    add(ID_CMD_PIP, videos > 1 && subs == 0);
    add(ID_CMD_POP, subs >= 1);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
    menu.DestroyMenu();
}

void CMainFrame::OnCmdVideoWindowSwitch() {
    if (m_nLayoutMode == kLayoutSingle || !m_pDeviceManager || CountPlayingDevices() < 2) {
        return;
    }
    const int last = m_pDeviceManager->GetLastActiveDevice();
    // The search starts at the active device, which the loop skips, and begins at 0 again once the
    // last one is active. With last 3, active 1 looks at 2 and then 3, while active 3 looks at 0,
    // 1 and 2.
    const int first = m_nActiveWindow == last ? 0 : m_nActiveWindow;
    for (int device = first; device <= last && device < kSlotCount; ++device) {
        if (device != m_nActiveWindow && !IsDeviceIdle(device)) {
            OnSwitchVideoWindow(static_cast<WPARAM>(device), 0);
            return;
        }
    }
}

// Red, Green, Yellow and Blue stand for devices 0 to 3.
void CMainFrame::OnCmdColourKey(UINT id) {
    // This works only while the four colour commands have consecutive ids in this order. Device 4
    // has no colour key.
    const int device = static_cast<int>(id - ID_CMD_RED);
    if (m_nLayoutMode == kLayoutSingle || IsDeviceIdle(device)) {
        return;
    }
    if (m_nLayoutMode == kLayoutPip) {
        OnSwitchVideoWindow(static_cast<WPARAM>(device), 0);
        return;
    }
    // In POP the active picture's own colour sends it away: another playing picture takes the
    // frame, and the sub window that received this one is minimised.
    if (device == m_nActiveWindow) {
        OnCmdVideoWindowSwitch();
        // The switch may have found no other playing picture. Then the device is still in the
        // frame and there is no sub window to minimise.
        if (m_nActiveWindow != device) {
            if (CSubPlayDlg* host = SubWindowHosting(device); host != nullptr && !host->IsIconic()) {
                host->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
            }
        }
        return;
    }
    // Done before the switch, because afterwards this sub window holds the picture that was active
    // and can no longer be found by this device.
    if (CSubPlayDlg* host = SubWindowHosting(device); host != nullptr && host->IsIconic()) {
        host->SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    }
    OnSwitchVideoWindow(static_cast<WPARAM>(device), 0);
}

LRESULT CMainFrame::OnLayoutWindows(WPARAM closing, LPARAM) {
    if (closing == 1) {
        // Setting a timer that already runs starts it again, so several sub windows closed in
        // quick succession lead to one check after the last.
        SetTimer(kTimerSingleAfterClose, kSingleAfterCloseMs, nullptr);
        return 0;
    }
    if (m_nLayoutMode == kLayoutPip) {
        LayoutPip();
    } else if (m_nLayoutMode == kLayoutPop) {
        LayoutPop();
        // POP with no sub window at all would look like Single, so one is opened while fewer than
        // two devices play.
        if (CountVisibleSubWindows() == 0 && CountPlayingDevices() < 2) {
            ShowSecondWindow(TRUE);
        }
    }
    return 0;
}

// The last sub window closed: Single, without stopping any device.
void CMainFrame::OnSingleAfterCloseTick() {
    // Windows timers repeat until they are stopped, and this check is wanted once per closing.
    KillTimer(kTimerSingleAfterClose);
    if (CountVisibleSubWindows() == 0) {
        ReturnToSingle();
    }
}

void CMainFrame::OnUpdateCmdSingle(CCmdUI* cmdUi) { cmdUi->Enable(m_nLayoutMode != kLayoutSingle); }

// Judged by what is visible, like the ticks in OnCmdPIPPOPSwitch. PIP is greyed only when at least
// two pictures show without a sub window, so it can be chosen again when just the active picture
// is left.
void CMainFrame::OnUpdateCmdPip(CCmdUI* cmdUi) {
    cmdUi->Enable(!(CountVisibleVideoWindows() >= 2 && CountVisibleSubWindows() == 0));
}

void CMainFrame::OnUpdateCmdPop(CCmdUI* cmdUi) { cmdUi->Enable(CountVisibleSubWindows() == 0); }

void CMainFrame::OnUpdateCmdPIPPOPSwitch(CCmdUI* cmdUi) {
    cmdUi->Enable(m_pDeviceManager && m_bStartGuard && m_pDeviceManager->GetDeviceCount() > 0);
}

void CMainFrame::OnUpdateCmdVideoWindowSwitch(CCmdUI* cmdUi) { cmdUi->Enable(m_nLayoutMode != kLayoutSingle); }

// ---------------------------------------------------------------- device messages

LRESULT CMainFrame::OnVideoWindowEvent(WPARAM wParam, LPARAM event) {
    const int device = static_cast<int>(wParam);
    // The index comes in with a message and goes straight into m_SlotState below, so one out of
    // range is dropped here.
    if (device < 0 || device >= kSlotCount) {
        return 0;
    }
    switch (event) {
    case 1:
        SetPlayState(kStateNotSetUp, FALSE, device);
        return 0;
    case 2:
        // The mixer follows the active picture, so an input change on another device must not
        // disturb it.
        if (device == m_nActiveWindow && m_pDeviceManager) {
            ReselectAvInputLine();
        }
        return 0;
    case 3:
    case 4: {
        // Asked before anything is touched, so a No leaves the time shift running as it was.
        if (MessageBox(LangText("String70"), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return 0;
        }
        if (device == m_nActiveWindow) {
            BlankPanelTimeShiftDigits();
        }
        DeviceSlotState& slot = m_SlotState[device];
        // The progress timer ends before the time shift does, so no tick reads a shift that is
        // already over. Zero marks a slot without a timer.
        if (slot.progressTimer != 0) {
            KillTimer(slot.progressTimer);
            slot.progressTimer = 0;
        }
        if (m_pDeviceManager) {
            m_pDeviceManager->TimeShiftControl(2, device);
        }
        ReleaseAvAudioLine(kCurrentDevice);
        // Set before the windows are placed, because PlaceVideoWindows shows or hides an inset by
        // its play state.
        SetPlayState(kStateLive, FALSE, device);
        PlaceVideoWindows(TRUE);
        m_bDisplayRefresh = TRUE;
        return 0;
    }
    default:
        StopDevicePlay(device);
        return 0;
    }
}

LRESULT CMainFrame::OnProgramChanged(WPARAM wParam, LPARAM) {
    // The message carries a pointer, which has to stay valid until this handler returns. What is
    // needed later is copied into the frame's own records.
    const auto* record = reinterpret_cast<const ChannelRecord*>(wParam);
    if (record == nullptr) {
        return 0;
    }
    m_CurrentProgram = *record;
    m_RequestedProgram = *record;
    m_strCaptionText = FieldText(record->service1.programName, sizeof record->service1.programName);
    // Without a panel the records and the caption text are still brought up to date, while the
    // panel name and the favourite list's selection stay as they were.
    if (m_pMainPanel != nullptr) {
        m_strPanelName = m_strCaptionText;
        ShowPanelProgram(record->channelNumber, m_strPanelName);
        SelectInFavoriteWindow(static_cast<const char*>(m_strCaptionText));
    }
    return 0;
}
