// Channel switching from the keyboard and the remote: the numeric entry,
// Channel Up and Down, the arrows, the frame shapes, the channel list window
// they walk, and the volume level. No handler starts a program itself: each
// leaves a record for a frame timer whose tick plays it.
#include "app/MainFrame.h"

#include <cstdio>
#include <cstdlib>

#include "app/PlayRules.h"
#include "lumarq/CommandIds.h"
#include "skin/windows/FavoriteListCtrl.h"
#include "skin/windows/FavoriteListRules.h"
#include "skin/windows/FavoriteListWnd.h"
#include "skin/windows/MainPanel.h"

namespace {

// Digits and steps meet in the same pattern: a handler copies the chosen record into a member,
// then arms a one-shot timer, and arming it again pushes the start back. Digits fill
// m_PendingProgram and end in OnNumericCommit; steps fill m_RequestedProgram and end in the
// channel-start row of OnTimer. m_entry and its flags are shared with the timer side, which clears
// them on commit or expiry. The list window, when visible, decides which view is walked; otherwise
// the broadcastMode setting and the current source do.
constexpr UINT kEntryDisplayMs = 5000;
constexpr UINT kStepPauseMs = 1000;
constexpr UINT kWindowStepStartMs = 1000;
constexpr UINT kHiddenStepStartMs = 50;
constexpr uint32_t kSVideoInput = 998;
constexpr uint32_t kCompositeInput = 999;
constexpr uint32_t kAnalogSource = 4;
constexpr uint32_t kTerrestrialSource = 3;
constexpr uint32_t kFmSource = 10;
constexpr int kFmGraphMode = 6;
constexpr int kFavouriteLookup = 1;
constexpr int kAnalogLookup = 4;
constexpr int kFmLookup = 10;
constexpr int kAudioSetVolume = 1;

// The favourite-list counter that bounds a new digit in a view.
uint32_t ViewProgramCount(const FavoriteProgramCounts& counts, int view) {
    switch (view) {
    case kFavViewScrambled:
        return static_cast<uint32_t>(counts.scrambled);
    case kFavViewFreeToAir:
        return static_cast<uint32_t>(counts.freeToAir);
    case kFavViewTv:
        return static_cast<uint32_t>(counts.tv);
    case kFavViewRadio:
        return static_cast<uint32_t>(counts.radio);
    case kFavViewSatellite:
        return static_cast<uint32_t>(counts.satellite);
    case kFavViewCable:
        return static_cast<uint32_t>(counts.cable);
    case kFavViewTerrestrial:
        return static_cast<uint32_t>(counts.terrestrial);
    case kFavViewAnalog:
        return static_cast<uint32_t>(counts.analog);
    case kFavViewFm:
        return static_cast<uint32_t>(counts.all);
    default:
        // A view without a counter of its own, which can also come from the stored broadcastMode,
        // is bounded by TV and radio together.
        return static_cast<uint32_t>(counts.radio + counts.tv);
    }
}

uint32_t RowNumber(const CListCtrl& list, int row) {
    // Column 1 holds the number as text. strtoul gives 0 for empty or non-numeric text, so such a
    // row matches only a base of 0.
    return static_cast<uint32_t>(std::strtoul(list.GetItemText(row, 1), nullptr, 10));
}

bool IsAnalog(const ChannelRecord& record) { return record.sourceType == kAnalogSource; }

}  // namespace

// ---------------------------------------------------------------- numeric entry

void CMainFrame::OnKeyDown(UINT key, UINT, UINT) {
    HandleChannelKey(key);
    // The key still goes on to the default window procedure, whether or not it was used for an
    // entry.
    Default();
}

void CMainFrame::HandleChannelKey(UINT key) {
    UINT command = 0;
    if (key == VK_ESCAPE) {
        command = ID_KEY_ESC;
    } else if (key >= '0' && key <= '9') {
        // The digit ids must stay consecutive: '7' lies 7 above '0' and so becomes ID_KEY_0 + 7,
        // and numpad 7 gives the same id below.
        command = ID_KEY_0 + (key - '0');
    } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
        command = ID_KEY_0 + (key - VK_NUMPAD0);
    }
    if (command != 0) {
        // Armed before the entry is handled, because Escape ends in CancelChannelEntry, which
        // kills this timer; arming it afterwards would leave it running. Each further digit
        // restarts the five seconds.
        SetTimer(kTimerDigitEntry, kEntryDisplayMs);
        OnChannelEntry(command);
        return;
    }
    if (key == VK_DELETE) {
        CancelChannelEntry();
        ShowCurrentChannelOnPanel();
    }
}

void CMainFrame::CancelChannelEntry() {
    ShowOsdText(" ", 0);
    // Both timers have to go: the commit timer would still play a record found for an earlier
    // digit, and the expiry timer would redraw the panel later.
    KillTimer(kTimerNumericCommit);
    KillTimer(kTimerDigitEntry);
    m_entry = {};
    m_bEntryCommit = FALSE;
}

void CMainFrame::ShowCurrentChannelOnPanel() {
    if (m_pMainPanel == nullptr || m_pMainPanel->m_hWnd == nullptr)
        return;
    m_pMainPanel->ShowChannelNumber(static_cast<int>(m_CurrentProgram.channelNumber));
    const ServicePart1& service = m_CurrentProgram.service1;
    // The name sits in a fixed-size field, so strnlen bounds the read when the text fills it
    // without a terminator.
    m_pMainPanel->SetChannelName(
        CString(service.programName, static_cast<int>(strnlen(service.programName, sizeof service.programName))));
}

void CMainFrame::OnChannelEntry(UINT id) {
    const int mode = GetGraphMode(FALSE, -1);
    if (mode == 3 || mode == 4 || GetPlayState(FALSE, -1) == kStateNotSetUp)
        return;
    if (id == ID_KEY_ESC) {
        CancelChannelEntry();
        return;
    }
    const int digit = static_cast<int>(id - ID_KEY_0);
    // The OSD shows the number as typed, before a digit past the limit
    // starts a new one.
    const uint64_t typed = uint64_t{m_entry.entered} * 10u + static_cast<uint32_t>(digit);
    CString shown;
    shown.Format("%u", typed <= UINT32_MAX ? static_cast<uint32_t>(typed) : m_entry.entered);
    ShowOsdText(shown, 0);

    const BOOL windowShown = IsFavoriteWindowVisible();
    // The digits are searched in the view the user is looking at; with the window hidden, the
    // stored list kind takes its place.
    const int view = windowShown ? m_pFavoriteWnd->GetActiveView() : static_cast<int>(m_settings.broadcastMode);
    const EntryLimits limits =
        ChannelEntryLimits(windowShown != FALSE, view, m_settings.lcnSelect == 1, m_CurrentProgram.sourceType,
                           static_cast<uint32_t>(GetHighestProgramNumber()), ViewProgramCount(m_ProgramCounts, view));
    // EnterDigit returns the whole new entry. Its lookup member is the number searched for below,
    // while entered is what the next digit is appended to.
    m_entry = EnterDigit(m_entry, digit, limits.limit, limits.digitBound);

    // Set even if the number has no match, so that OnNumericCommit can tell an open entry from one
    // that has already expired.
    m_bEntryCommit = TRUE;
    const ProgramChoice choice = FindProgramByNumber(static_cast<int>(m_entry.lookup), view);
    if (choice.record == nullptr)
        return;
    // A copy: the record made for an A/V input is freed with the choice.
    m_PendingProgram = *choice.record;
    // The copy must not stay linked to the list it came from.
    m_PendingProgram.next = nullptr;
    m_bRecordPending = TRUE;
    KillTimer(kTimerNumericCommit);
    // The delay setting is in seconds and restarts with each digit that finds a program. With a
    // delay of 2, typing 1 and then 2 one second later starts the program two seconds after the 2,
    // provided both numbers exist.
    SetTimer(kTimerNumericCommit, m_settings.remoteControlDelay * 1000);
}

// ---------------------------------------------------------------- channel up and down

void CMainFrame::OnCmdChannelUp() { StepChannel(TRUE); }

void CMainFrame::OnCmdChannelDown() { StepChannel(FALSE); }

ChannelRecord* CMainFrame::FindChannelByNumber(uint32_t number, int kind) const {
    // A kind other than analog or FM falls back to the favourites. If a number occurs twice, the
    // first record in list order wins. The result points into the frame's own list, so callers
    // copy it before keeping it.
    ChannelRecord* list = kind == kAnalogLookup ? m_pAnalogList : kind == kFmLookup ? m_pFmList : m_pFavoriteList;
    for (ChannelRecord* record = list; record != nullptr; record = record->next) {
        if (record->channelNumber == number)
            return record;
    }
    return nullptr;
}

const ChannelRecord* CMainFrame::StepInFavoriteView(int view, int lookupKind, uint32_t base, BOOL up) {
    const CFavoriteListCtrl* list = m_pFavoriteWnd != nullptr ? m_pFavoriteWnd->GetViewList(view) : nullptr;
    if (list == nullptr || list->m_hWnd == nullptr)
        return nullptr;
    // The step follows the order of the rows on screen, not the order of the record list: find the
    // row showing base, let StepRow choose the neighbour, then turn that row's number back into a
    // record. The result is null if base is not in this view, StepRow gives a negative row, or the
    // list for lookupKind lacks the number.
    const int count = list->GetItemCount();
    int row = -1;
    for (int i = 0; i < count && row < 0; ++i) {
        if (RowNumber(*list, i) == base)
            row = i;
    }
    if (row < 0)
        return nullptr;
    const int next = StepRow(row, count, up != FALSE, lookupKind == kAnalogLookup, IsAnalog(m_CurrentProgram));
    if (next < 0)
        return nullptr;
    return FindChannelByNumber(RowNumber(*list, next), lookupKind);
}

void CMainFrame::StepChannel(BOOL up) {
    const BOOL windowMode = IsFavoriteWindowVisible();
    if (!windowMode) {
        // At most one step a second while the list window is hidden.
        if (!m_bChannelEntryTimedOut)
            return;
        // The flag is lowered here and raised again by the channel-entry row of OnTimer, so a held
        // key is dropped until the second has passed. With the list window visible this limit does
        // not apply.
        KillTimer(kTimerChannelEntry);
        m_nChannelEntryTimer = SetTimer(kTimerChannelEntry, kStepPauseMs, nullptr);
        m_bChannelEntryTimedOut = FALSE;
    }
    ShowOsdText(up ? "CH+" : "CH-", 0);
    m_bSkipPlayEcho = TRUE;
    // An open popup takes the step as a move of its own selection, and no channel is requested.
    if (m_pOpenPopup != nullptr && m_pOpenPopup->GetSafeHwnd() != nullptr) {
        MovePreviewSelection(up ? 1 : 0);
        return;
    }
    const ChannelRecord& current = m_CurrentProgram;
    // The two A/V inputs carry reserved numbers and have no neighbour to step to.
    if (current.channelNumber == kSVideoInput || current.channelNumber == kCompositeInput)
        return;
    if (m_pDeviceManager) {
        // A positive kind from the active device replaces the stored list kind; zero or less
        // leaves the user's setting alone.
        const int kind = m_pDeviceManager->GetDeviceListKind(m_nActiveWindow);
        if (kind > 0)
            m_settings.broadcastMode = static_cast<DWORD>(kind);
    }
    // Fast repeated steps go on from the last step, not from the program
    // playing.
    const uint32_t base =
        m_RequestedProgram.channelNumber != 0 ? m_RequestedProgram.channelNumber : current.channelNumber;
    const int listKind = static_cast<int>(m_settings.broadcastMode);
    const ChannelRecord* next = nullptr;
    BOOL selectName = TRUE;

    // FM is decided first, by source type or graph mode, because its records live in a list of
    // their own that the later branches do not search.
    if (current.sourceType == kFmSource || GetGraphMode(FALSE, -1) == kFmGraphMode) {
        if (windowMode && m_pFavoriteWnd->GetActiveView() == kFavViewFm)
            next = StepInFavoriteView(kFavViewFm, kFmLookup, base, up);
        else
            next = StepInList(m_pFmList, base, up != FALSE);
    } else if (windowMode) {
        // A range test, so it depends on the view constants from scrambled to terrestrial staying
        // in one unbroken run.
        const BOOL favouriteView = listKind >= kFavViewScrambled && listKind <= kFavViewTerrestrial;
        if (up) {
            // Up switches the window to the wanted view before stepping, as the rows to walk
            // belong to that view. CreateFavoriteWindow destroys the old window and may fail to
            // make a new one, hence the null test that follows.
            if (listKind != m_pFavoriteWnd->GetActiveView())
                CreateFavoriteWindow(listKind);
            if (m_pFavoriteWnd == nullptr)
                return;
            if (favouriteView && m_pFavoriteWnd->GetViewList(listKind) != nullptr)
                next = StepInFavoriteView(listKind, kFavouriteLookup, base, up);
            else if (m_pFavoriteWnd->GetActiveView() == kFavViewAnalog)
                next = StepInFavoriteView(kFavViewAnalog, kAnalogLookup, base, up);
        } else {
            // Down steps first and switches the view afterwards. Zero means the kind has no list
            // to walk; then the view is changed if needed and no channel is requested.
            const int lookupKind = favouriteView ? kFavouriteLookup : listKind == kFavViewAnalog ? kAnalogLookup : 0;
            if (lookupKind == 0 || m_pFavoriteWnd->GetViewList(listKind) == nullptr) {
                if (listKind != m_pFavoriteWnd->GetActiveView())
                    CreateFavoriteWindow(listKind);
                return;
            }
            next = StepInFavoriteView(listKind, lookupKind, base, up);
            // The view follows only a step that will be accepted. The neighbour points into the
            // frame's lists rather than into the rows of the window being replaced.
            if (next != nullptr && IsAnalog(*next) == IsAnalog(current) &&
                listKind != m_pFavoriteWnd->GetActiveView())
                CreateFavoriteWindow(listKind);
        }
        // A step does not cross between analog and digital: at that border the request is dropped
        // and the current program stays.
        if (next != nullptr && IsAnalog(*next) != IsAnalog(current))
            return;
    } else if (m_settings.ascendTimes == 2 && current.sourceType == kTerrestrialSource) {
        // The favourites in name order: the neighbour by name.
        const ChannelRecord* from = FindChannelByNumber(base, kFavouriteLookup);
        // Name order needs a starting record, so nothing happens when the base number is not among
        // the favourites.
        if (from == nullptr)
            return;
        next = FindNeighbourByName(m_pFavoriteList, from, up ? 1 : 0);
        selectName = FALSE;
    } else {
        next = StepInList(IsAnalog(current) ? m_pAnalogList : m_pFavoriteList, base, up != FALSE);
        if (next != nullptr && IsAnalog(*next) != IsAnalog(current))
            return;
    }
    if (next == nullptr)
        return;
    if (selectName)
        SelectNameInFavoriteWindow(next->service1.programName);
    // Copied, because the timer plays this member later, and unlinked from the list like the
    // pending record of a numeric entry.
    m_RequestedProgram = *next;
    m_RequestedProgram.next = nullptr;
    KillTimer(kTimerChannelStart);
    // Restarting the timer lets the user walk through the window and play just the last stop:
    // three steps 400 ms apart start one program, a second after the third. Hidden steps are
    // already limited to one a second, so they start almost at once.
    SetTimer(kTimerChannelStart, windowMode ? kWindowStepStartMs : kHiddenStepStartMs);
}

// ---------------------------------------------------------------- arrows and shapes

void CMainFrame::OnCmdMoveSelection(UINT id) {
    // The direction code is the distance from ID_KEY_LEFT, so the arrow ids must keep their order.
    const int code = static_cast<int>(id - ID_KEY_LEFT);
    if (m_pOpenPopup != nullptr && m_pOpenPopup->GetSafeHwnd() != nullptr)
        MovePreviewSelection(code);
    else if (IsFavoriteWindowVisible())
        m_pFavoriteWnd->MoveCurrentItem(code);
}

void CMainFrame::MovePreviewSelection(int) {}

void CMainFrame::OnCmdAspect(UINT id) { ApplyFrameAspect(static_cast<int>(id - ID_ASPECT_USER_DEFINITION)); }

// ---------------------------------------------------------------- the list window

void CMainFrame::CreateFavoriteWindow(int view) {
    // The old window goes first. The new list kind is stored even if no window can be made, so
    // later steps and entries already use it.
    DestroyFavoriteWindow();
    m_settings.broadcastMode = static_cast<DWORD>(view);
    if (!MakeFavoriteWindow())
        return;
    m_pFavoriteWnd->ShowWindow(SW_SHOW);
    m_pFavoriteWnd->SetTopMost(FALSE);
}

BOOL CMainFrame::IsProgramListPageVisible() const { return FALSE; }

void CMainFrame::FillFavoriteWindow() {
    // Counted once; these counts bound the digits in OnChannelEntry.
    if (!m_bFavoritesCounted) {
        m_bFavoritesCounted = TRUE;
        CountFavoritePrograms();
    }
    const DWORD kinds = m_nAllDeviceKinds;
    if (IsProgramListPageVisible()) {
        DestroyFavoriteWindow();
        if (m_bScanFinished) {
            // Lowering the flag here keeps the block at the end from choosing a list kind a second
            // time for the same scan.
            m_bScanFinished = FALSE;
            m_settings.broadcastMode = static_cast<DWORD>(
                ListKindAfterScan(kinds, static_cast<int>(m_settings.broadcastMode), true));
        }
        if (MakeFavoriteWindow()) {
            m_pFavoriteWnd->ShowWindow(SW_SHOW);
            m_pFavoriteWnd->SetTopMost(FALSE);
            m_pFavoriteWnd->RestoreSelection();
        }
    }
    if (m_bScanFinished) {
        m_settings.broadcastMode =
            static_cast<DWORD>(ListKindAfterScan(kinds, static_cast<int>(m_settings.broadcastMode), false));
    }
}

// ---------------------------------------------------------------- volume

void CMainFrame::SetVolume(int level, BOOL raw) {
    bool leftOff = false;
    bool rightOff = false;
    if (!raw) {
        // A normal volume change first lifts the mute, and on that path both speakers count as on.
        // Otherwise a speaker value of 1 means that side is off. A raw change touches neither.
        if (m_bMuted) {
            OnCmdMute();
        } else {
            leftOff = m_nLeftSpeaker == 1;
            rightOff = m_nRightSpeaker == 1;
        }
    }
    if (!m_pDeviceManager)
        return;
    m_pDeviceManager->SetVolumeSettings(static_cast<int>(m_settings.volume), m_nLeftSpeaker, m_nRightSpeaker);
    // Tested again because OnCmdMute may have changed it above. While still muted, as after a raw
    // change, no level is sent.
    if (!m_bMuted) {
        m_pDeviceManager->AudioControl(kAudioSetVolume, static_cast<int>(VolumeValue(level, leftOff, rightOff)), level,
                                       -1);
    }
}
