// The information display: the channel information text with the guide's
// current and next events, subtitles and audio tracks, the volume bar and
// mute, and the reaction to receivers being removed and returning.
#include "app/MainFrame.h"

#include <cstring>
#include <vector>

#include "app/AudioTracks.h"
#include "app/CommandTexts.h"
#include "app/ProgramInfoText.h"
#include "app/SubtitleInfo.h"
#include "app/VolumeBar.h"
#include "lumarq/CommandIds.h"
#include "lumarq/EpgEvent.h"
#include "skin/windows/MainPanel.h"

namespace {

constexpr int kCurrentDevice = -1;
// The time the source gets, after OnCmdProgramName asked it to read the program information again,
// before the text is shown.
constexpr UINT kProgramNameDelayMs = 2000;

// The mixer's line setting, and the line setting that names no line.
constexpr int kMixerSetLine = 4;
constexpr DWORD kNoMixerLine = 100;
constexpr DWORD kNoSoundCard = 999;
constexpr int kMixerVolumeControl = 0x50030001;
constexpr int kSourceFm = 10;

// A sound card of 999 is none; the mixer is then opened on the first card.
int CardOrFirst(DWORD card) { return card == kNoSoundCard ? 0 : static_cast<int>(card); }

// Audio operations of the device layer.
enum AudioOperation { kAudioSetVolume = 1, kAudioMute = 2, kAudioLeftVolume = 3, kAudioRightVolume = 6,
                      // OnCmdMute sends the same mute state under this operation as under
                      // kAudioMute.
                      kAudioMuteMirror = 9 };

// Fixed-size fields may be filled to the last byte without a terminator, so the length is bounded:
// "ABC" in a field of 8 gives three characters, a full field gives eight.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The guide events of the current device, freed when it goes.
class EpgEventBuffer {
public:
    // A failed call or a missing buffer counts as no events. The count is reset because the failed
    // call may have written to it, and Events and Count must agree.
    explicit EpgEventBuffer(IFrameDeviceManager& devices) {
        if (FAILED(devices.GetEpgEvents(&buffer_, &count_, kCurrentDevice)) || buffer_ == nullptr) {
            count_ = 0;
        }
    }
    ~EpgEventBuffer() { FreeEpgEvents(buffer_); }
    // Not copyable: two objects with the same buffer would free it twice.
    EpgEventBuffer(const EpgEventBuffer&) = delete;
    EpgEventBuffer& operator=(const EpgEventBuffer&) = delete;
    // Valid as long as this object lives; whatever is to outlast it has to be copied out.
    const EpgEvent* Events() const { return reinterpret_cast<const EpgEvent*>(buffer_); }
    // A negative count is read as none, so loops over the events need no test of their own.
    int Count() const { return count_ > 0 ? count_ : 0; }

private:
    char* buffer_ = nullptr;
    int count_ = 0;
};

// An empty list stands both for a failed query and for a stream without subtitles. Callers take
// either as the sign to go on to teletext.
std::vector<DvbSubtitleEntry> DvbSubtitles(IFrameDeviceManager& devices) {
    uint8_t block[kDvbSubtitleBlockSize] = {};
    if (!devices.GetSubtitleInfo(kSubtitleInfoDvb, block, kCurrentDevice)) {
        return {};
    }
    return ReadDvbSubtitleInfo(block);
}

// Works like DvbSubtitles with the block of the other kind, and has the same double meaning of an
// empty list.
std::vector<TeletextSubtitleEntry> TeletextSubtitles(IFrameDeviceManager& devices) {
    uint8_t block[kTeletextSubtitleBlockSize] = {};
    if (!devices.GetSubtitleInfo(kSubtitleInfoTeletext, block, kCurrentDevice)) {
        return {};
    }
    return ReadTeletextSubtitleInfo(block);
}

}  // namespace

// ---------------------------------------------------------------- OSD texts

void CMainFrame::ShowOsdText(const CString& text, int kind) {
    if (m_settings.osd == 0) {
        return;
    }
    // Kind 1 goes to the banner, the others to the main text, whose window is made anew for each
    // text. That is skipped while the frame is minimised, and when there is no such window yet.
    if (kind != 1 && !IsIconic() && m_Osd[kOsdMainText].GetSafeHwnd() != nullptr) {
        RecreateMainOsd();
    }
    // Chosen after the window was made anew, so the test for a handle sees the new one.
    CSkOSD& osd = m_Osd[kind == 1 ? kOsdBanner : kOsdMainText];
    if (osd.GetSafeHwnd() == nullptr) {
        return;
    }
    // One more than the line feeds: "A\nB" counts as 2, and an empty text still as 1.
    int lines = 1;
    for (const char* c = text; *c != '\0'; ++c) {
        lines += *c == '\n' ? 1 : 0;
    }
    if (kind == 1) {
        // The setting is in seconds: 5 is passed as 5000. It is read for each text, so a change
        // takes effect with the next banner.
        osd.SetShowTime(static_cast<UINT>(m_settings.showProgramInfoTime) * 1000);
    }
    osd.ShowTextLines(text, lines);
}

// Unlike ShowOsdText this does not look at the OSD setting and does not make the window anew; the
// colour is not used.
void CMainFrame::ShowVolumeText(const CString& text, COLORREF) {
    CSkOSD& osd = m_Osd[kOsdMainText];
    if (osd.GetSafeHwnd() == nullptr) {
        return;
    }
    osd.ShowText(text);
    // Paints at once. A paint message would wait until the queue is empty, and the bar would lag
    // behind while a volume key is held.
    osd.UpdateWindow();
}

// ---------------------------------------------------------------- information text

BOOL CMainFrame::IsAc3Playing() {
    // Stays 0 without a device manager, which makes the answer no.
    int type = 0;
    if (m_pDeviceManager) {
        m_pDeviceManager->GetAudioType(&type, kCurrentDevice);
    }
    return type == 1;
}

EpgZoneValues CMainFrame::GetEpgZoneValues() const {
    EpgZoneValues zone;
    zone.epgTimeZone = static_cast<int>(m_settings.epgTimeZone);
    zone.daylightSaving = static_cast<int>(m_settings.daylightSaving);
    zone.daylightSavingTime = static_cast<int>(m_settings.daylightSavingTime);
    zone.daylightZoneInfo = static_cast<int>(m_settings.daylightZoneInfo);
    TIME_ZONE_INFORMATION info{};
    // An unknown time zone id is not a failure: Windows then still fills in the bias, just without
    // daylight saving. On failure the two system values keep their defaults. The bias is in
    // minutes and is what is added to local time to get UTC, so -60 for one hour east.
    if (::GetTimeZoneInformation(&info) != TIME_ZONE_ID_INVALID) {
        zone.systemBias = info.Bias;
        zone.systemDaylightBias = info.DaylightBias;
    }
    return zone;
}

// Collects the lines of the text and leaves their arrangement to the function of the same name
// outside the class. The device manager is used without a test, so callers check it first, as
// BuildInfoText and ShowProgramInfo do. With keepEvents the guide's events are also put into the
// store.
CString CMainFrame::ComposeInfoText(BOOL minimised, BOOL keepEvents) {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const ServicePart1& service = m_CurrentProgram.service1;
    InfoTextLines lines;
    lines.name = FieldText(service.programName, sizeof service.programName);
    lines.title = FieldText(m_CurrentProgram.label, sizeof m_CurrentProgram.label);
    lines.audio = FormatAudioPidLine(service.audioPids, IsAc3Playing());
    {
        // The inner block frees the events as soon as their lines are made, before the device
        // layer is asked for subtitles.
        const EpgEventBuffer events(devices);
        if (keepEvents) {
            UpdateEpgStore(events.Events(), events.Count());
        }
        lines.events = FormatEventLines(events.Events(), events.Count(), GetEpgZoneValues(), Now(),
                                        static_cast<const char*>(LangText("String197")));
    }
    const int window = m_nActiveWindow;
    // Captions come before DVB subtitles and these before teletext, the same order as in
    // CycleSubtitles, so the text speaks of the kind the command would switch.
    if (devices.HasCaptionData()) {
        lines.subtitle = static_cast<const char*>(LangText(m_nClosedCaption[window] ? "String178" : "String179"));
    } else if (const auto dvb = DvbSubtitles(devices); !dvb.empty()) {
        std::vector<std::string> languages;
        for (const DvbSubtitleEntry& entry : dvb) {
            languages.push_back(entry.language);
        }
        // The stored position is that of the next subtitle to choose, so the one showing is at
        // position - 1: after the first step it is 1 and the line names entry 0. A position of 0
        // gives -1 and false, nothing chosen.
        const int position = m_nDvbSubtitlePosition[window];
        lines.subtitle = FormatDvbSubtitleLine(languages, position - 1, position > 0);
    } else {
        // Counts like the DVB position, but whether a page is on is taken from its own flag.
        const int position = m_nTeletextSubtitlePosition[window];
        lines.subtitle = FormatTeletextSubtitleLine(TeletextSubtitles(devices), position - 1,
                                                    m_bTeletextSubtitleShown[window] != FALSE);
    }
    // Minimised goes before the other tests. The full text needs the setting at exactly 1 and a
    // single picture; otherwise the name alone is left.
    InfoTextForm form = InfoTextForm::Full;
    if (minimised) {
        form = InfoTextForm::Minimised;
    } else if (m_settings.showProgramInfo != 1 || IsMultiWindowLayout()) {
        form = InfoTextForm::NameOnly;
    }
    // The leading colons pick the free function; without them the member would be found instead.
    // The returned text lives until the end of this statement, by which time the result has been
    // made from it.
    return ::ComposeInfoText(lines, form).c_str();
}

// The variant that also keeps the guide's events. It brings the window to the front and uses the
// main text, not the banner.
void CMainFrame::BuildInfoText() {
    if (!m_pDeviceManager) {
        return;
    }
    SetActiveWindow();
    const BOOL minimised = IsIconic();
    m_strInfoText = ComposeInfoText(minimised, TRUE);
    ShowOsdText(m_strInfoText, 0);
}

// Shows the same information without storing the events again. The banner is used unless the frame
// is minimised, when the text goes to the main window instead.
void CMainFrame::ShowProgramInfo() {
    if (!m_pDeviceManager) {
        return;
    }
    const BOOL minimised = IsIconic();
    m_strInfoText = ComposeInfoText(minimised, FALSE);
    ShowOsdText(m_strInfoText, minimised ? 0 : 1);
}

void CMainFrame::OnCmdProgramName() {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (!m_pDeviceManager || (state != kStateLive && state != kStateRecording && state != 7)) {
        return;
    }
    // Both texts are hidden first, so no old one stays on screen during the delay before the new
    // one.
    m_Osd[kOsdBanner].ShowWindow(SW_HIDE);
    m_Osd[kOsdMainText].ShowWindow(SW_HIDE);
    if (m_CurrentProgram.sourceType != 4) {
        // The timer shows the information once the source has read it again.
        m_pDeviceManager->RefreshSourceProgramInfo();
        // Pressing the command again within the delay starts the two seconds anew, so one text
        // appears and not two.
        KillTimer(kTimerProgramName);
        m_nProgramNameTimer = SetTimer(kTimerProgramName, kProgramNameDelayMs);
        return;
    }
    // Missing: the analog tuner's TV audio modes come with the analog
    // graphs; the name is shown without them.
    const ServicePart1& service = m_CurrentProgram.service1;
    ShowOsdText(AnalogProgramNameText(FieldText(service.programName, sizeof service.programName), 0, 0).c_str(), 1);
}

// ---------------------------------------------------------------- subtitles

void CMainFrame::OnCmdSubTitle() { CycleSubtitles(FALSE); }

// One step through the subtitles of the first kind the stream offers. Captions just go on and off.
// For the other two kinds the stored position is the entry to choose next: with two entries the
// forward steps show entry 0, then entry 1, then switch off and return to 0.
void CMainFrame::CycleSubtitles(BOOL stepBack) {
    const int window = m_nActiveWindow;
    // Noted before the test for a device manager, so the command counts as used even when nothing
    // could be switched.
    m_bSubtitleUsed[window] = TRUE;
    if (!m_pDeviceManager) {
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    if (devices.HasCaptionData()) {
        // The setting is turned over first, because PassClosedCaptionSetting sends the stored
        // value and the text below names it.
        m_nClosedCaption[window] = m_nClosedCaption[window] ? 0 : 1;
        PassClosedCaptionSetting(window);
        if (!m_bSuppressOsdMessages) {
            ShowOsdText(LangText(m_nClosedCaption[window] ? "String178" : "String179"), 0);
        }
        return;
    }
    if (const auto dvb = DvbSubtitles(devices); !dvb.empty()) {
        // A reference, so the changes below are kept for this window until the next command.
        int& position = m_nDvbSubtitlePosition[window];
        const int count = static_cast<int>(dvb.size());
        if (position >= 0 && position < count) {
            const DvbSubtitleEntry& entry = dvb[static_cast<std::size_t>(position)];
            // Moved on once the entry has been picked: with position 0 entry 0 is selected and 1
            // is stored.
            ++position;
            devices.SelectDvbSubtitle(DvbSubtitleSelection(entry), entry.ancillaryPage, kCurrentDevice);
            m_bDvbSubtitleShown[window] = TRUE;
            if (!m_bSuppressOsdMessages) {
                ShowOsdText(CString(("Sub's : " + entry.language).c_str()), 0);
            }
        } else {
            if (!m_bSuppressOsdMessages) {
                ShowOsdText("Sub's:Off", 0);
            }
            devices.StopSubtitle(kSubtitleInfoDvb, kCurrentDevice);
            m_bDvbSubtitleShown[window] = FALSE;
            position = stepBack ? position - 1 : 0;
        }
        PlaceVideoWindows(0);
        return;
    }
    const auto teletext = TeletextSubtitles(devices);
    if (teletext.empty()) {
        return;
    }
    int& position = m_nTeletextSubtitlePosition[window];
    // Past the last page, or with a position left over from a stream with more pages, this step
    // switches teletext off and starts over at 0. A page of 0 is what switches it off.
    if (position < 0 || position >= static_cast<int>(teletext.size())) {
        position = 0;
        if (!m_bSuppressOsdMessages) {
            ShowOsdText("Sub's:Off", 0);
        }
        devices.SetTeletextSubtitle(0, 0, 0, kCurrentDevice);
        m_bTeletextSubtitleShown[window] = FALSE;
        return;
    }
    const TeletextSubtitleEntry& entry = teletext[static_cast<std::size_t>(position)];
    if (!m_bSuppressOsdMessages) {
        CString text;
        // Page numbers hold their digits in hexadecimal places, so 0x150 is shown as 150; a
        // decimal format would show 336.
        text.Format("Sub's : %x-%s", entry.page, entry.language.c_str());
        ShowOsdText(text, 0);
    }
    // The page showing is switched off before the new one is set.
    devices.SetTeletextSubtitle(0, 0, 0, kCurrentDevice);
    devices.SetTeletextSubtitle(entry.page, position, 0, kCurrentDevice);
    // Kept for SuspendTeletextSubtitles, which sets this page again when it resumes. It must be
    // noted before the position moves on, since the entry's own index is what the device layer was
    // given.
    m_nKeptTeletextPage = entry.page;
    m_nKeptTeletextLanguage = position;
    m_bTeletextSubtitleShown[window] = TRUE;
    ++position;
}

void CMainFrame::SuspendTeletextSubtitles(BOOL suspend) {
    // Suspending leaves the shown flag set, so the later call to resume gets past this same test.
    if (!m_pDeviceManager || !m_bTeletextSubtitleShown[m_nActiveWindow]) {
        return;
    }
    if (suspend) {
        m_pDeviceManager->SetTeletextSubtitle(0, 0, 0, kCurrentDevice);
    } else if (m_nKeptTeletextPage != 0) {
        m_pDeviceManager->SetTeletextSubtitle(m_nKeptTeletextPage, m_nKeptTeletextLanguage, 0, kCurrentDevice);
        m_nKeptTeletextPage = 0;
        m_nKeptTeletextLanguage = 0;
    }
}

void CMainFrame::OnUpdateCmdSubTitle(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // The state is tested first: this runs whenever the command's state is updated, and the
    // subtitle block is fetched from the device layer only in a state that could use it. The test
    // for a manager has to stand before the calls through it.
    const BOOL subtitles = (state == 1 || state == 4 || state == 6 || state == 7) && m_pDeviceManager &&
                           !DvbSubtitles(*m_pDeviceManager).empty() && m_nPanelViewState != 4 &&
                           GetGraphMode(FALSE, kCurrentDevice) != 6;
    const BOOL captions = (state == 1 || state == 5) && m_pDeviceManager && m_pDeviceManager->HasCaptionData();
    cmdUi->Enable(captions || subtitles);
}

// ---------------------------------------------------------------- audio track

void CMainFrame::OnCmdLanguage() {
    if (!m_pDeviceManager || GetPlayState(FALSE, kCurrentDevice) != kStateLive ||
        m_CurrentProgram.sourceType == 4) {
        return;
    }
    // A reference into the current program: the new order of the tracks stays there, and the next
    // command goes on from it.
    ServicePart1& service = m_CurrentProgram.service1;
    // False leaves the track, the text and the picture as they are.
    if (!RotateAudioPids(service.audioPids)) {
        return;
    }
    m_pDeviceManager->SetAudioPid(service.audioPids[0], IsAc3Playing());
    // The mute state is sent again after the change of track, so the new track starts muted if the
    // old one was.
    m_pDeviceManager->AudioControl(kAudioMute, m_bMuted ? 1 : 0, 0, kCurrentDevice);
    int audioType = 0;
    // Read after the switch, so the text gives the type reported for the new track.
    m_pDeviceManager->GetAudioType(&audioType, kCurrentDevice);
    ShowOsdText(AudioPidText(service.audioPids[0], audioType).c_str(), 0);
    PlaceVideoWindows(0);
    if (m_bDvbSubtitleShown[m_nActiveWindow]) {
        CycleSubtitles(FALSE);
        CycleSubtitles(TRUE);
    }
    // A maximised frame takes the ratio of the full-screen setting, any other the fixed mode 2.
    SetAspectRatioMode(IsZoomed() ? static_cast<int>(m_settings.fullScreenRatio) : 2, kCurrentDevice);
}

void CMainFrame::OnUpdateCmdLanguage(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    const int mode = GetGraphMode(FALSE, kCurrentDevice);
    const int32_t* pids = m_CurrentProgram.service1.audioPids;
    // There must be something to switch to: the first two track entries both have to be filled.
    cmdUi->Enable(state == kStateLive && mode != 6 && mode != 5 && pids[0] != 0 && pids[1] != 0);
}

// ---------------------------------------------------------------- volume and mute

void CMainFrame::OnCmdVolumeIncrease() {
    m_bVolumeChanged = TRUE;
    // The step starts from the stored setting, and its result goes to both the device and the bar,
    // so the two cannot show different levels.
    const int level = VolumeStepUp(static_cast<int>(m_settings.volume));
    SetVolumeLevel(static_cast<unsigned>(level));
    ShowVolumeText(VolumeBarText(level).c_str(), 0);
}

void CMainFrame::OnCmdVolumeDecrease() {
    m_bVolumeChanged = TRUE;
    const int level = VolumeStepDown(static_cast<int>(m_settings.volume));
    SetVolumeLevel(static_cast<unsigned>(level));
    ShowVolumeText(VolumeBarText(level).c_str(), 0);
}

// Switches between muted and not. Up to the line that turns m_bMuted over, the flag still tells
// the old state, which is what ShowMuteDisplay and SetAvInputLines expect; after it the same flag
// gives the new state to the mixer, the audio operations and the panel. Moving a call across that
// line reverses its effect.
void CMainFrame::OnCmdMute() {
    if (!m_pDeviceManager) {
        return;
    }
    ShowMuteDisplay(m_bMuted);
    SetAvInputLines(m_bMuted);
    // Muting stores 1 for both speakers, unmuting 0. ShowMuteDisplay reads the values of the
    // previous command, so it has to run before they are replaced.
    const int speakers = m_bMuted ? 0 : 1;
    m_nLeftSpeaker = speakers;
    m_nRightSpeaker = speakers;
    // The volume is set from the setting on muting as well as on unmuting, so the level is already
    // right when the sound returns.
    const int value = static_cast<int>(VolumeValue(static_cast<int>(m_settings.volume)));
    m_pDeviceManager->AudioControl(kAudioLeftVolume, value, 0, kCurrentDevice);
    m_pDeviceManager->AudioControl(kAudioRightVolume, value, 0, kCurrentDevice);
    m_bMuted = m_bMuted ? FALSE : TRUE;
    // For FM the sound card's own line is switched too, in addition to the mute of the device
    // layer below.
    if (m_CurrentProgram.sourceType == kSourceFm) {
        m_pDeviceManager->OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, CardOrFirst(m_settings.fmAudioCardId),
                                    kCurrentDevice);
        m_pDeviceManager->MixerCommand(kMixerSetLine, m_bMuted, static_cast<int>(m_settings.fmAudioSelect),
                                       kCurrentDevice);
    }
    m_pDeviceManager->AudioControl(kAudioMute, m_bMuted, 0, kCurrentDevice);
    m_pDeviceManager->AudioControl(kAudioMuteMirror, m_bMuted, 0, kCurrentDevice);
    if (m_pMainPanel != nullptr) {
        m_pMainPanel->ShowVolumeButtons(m_bMuted);
    }
    ReleaseAvAudioLine(kCurrentDevice);
    RefreshPanel();
}

// The recording lines of the sound card follow the mute: off while muted,
// back on after. A line setting of 100 is no line at all.
void CMainFrame::SetAvInputLines(BOOL unmuting) {
    // An analog setting of no line ends the method for the AV line too, whatever that one is set
    // to.
    if (m_settings.anaAudioInputType == kNoMixerLine) {
        return;
    }
    m_pDeviceManager->OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, CardOrFirst(m_settings.avAudioInput),
                                kCurrentDevice);
    const int avSelect = static_cast<int>(m_settings.avAudioSelect);
    const int analogType = static_cast<int>(m_settings.anaAudioInputType);
    if (unmuting) {
        // Channel numbers 998 and 999 are the AV inputs. Unmuting opens just the line of the
        // current source, while muting below closes both, so the line of the other source stays
        // off.
        const BOOL avInput = m_CurrentProgram.channelNumber == 998 || m_CurrentProgram.channelNumber == 999;
        if (!avInput) {
            m_pDeviceManager->MixerCommand(kMixerSetLine, 0, analogType, kCurrentDevice);
        } else if (avSelect != kNoMixerLine) {
            m_pDeviceManager->MixerCommand(kMixerSetLine, 0, avSelect, kCurrentDevice);
        }
        return;
    }
    if (avSelect != kNoMixerLine) {
        m_pDeviceManager->MixerCommand(kMixerSetLine, 1, avSelect, kCurrentDevice);
    }
    m_pDeviceManager->MixerCommand(kMixerSetLine, 1, analogType, kCurrentDevice);
}

// Takes the state before the command: was it muted, the lasting mute text goes away, otherwise it
// is put up. It must be called before the speaker values are rewritten.
void CMainFrame::ShowMuteDisplay(BOOL wasMuted) {
    if (wasMuted) {
        // Both values are 1 after a mute by OnCmdMute. Otherwise the mute text is removed without
        // a text in its place.
        const BOOL bothOff = m_nLeftSpeaker == 1 && m_nRightSpeaker == 1;
        if (m_pMuteOsd && m_pMuteOsd->GetSafeHwnd()) {
            // The window is destroyed while its object still exists; the reset after it then frees
            // an object without a window.
            m_pMuteOsd->DestroyWindow();
        }
        m_pMuteOsd.reset();
        if (bothOff) {
            ShowOsdText(LangText("String10"), 0);
        }
        return;
    }
    // A mute text that is already there is kept and not created twice.
    if (m_pMuteOsd) {
        return;
    }
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    // A band with 20 pixels left free on either side and a sixteenth of the screen high: on 1920
    // by 1080 it reaches from 20,80 to 1900,147.
    const RECT rect{20, 80, width - 20, 80 + height / 16};
    m_pMuteOsd = std::make_unique<CSkOSD>();
    m_pMuteOsd->Create(&rect, this, FALSE, FALSE, FALSE, kOsdLeft, kOsdTop);
    m_pMuteOsd->SetHold(TRUE);
    m_pMuteOsd->ShowText(GetPartBeforeNewline(static_cast<const char*>(LoadLangText(ID_CMD_MUTE))).c_str());
}

// ---------------------------------------------------------------- receiver removal and return

LRESULT CMainFrame::OnDeviceChange(WPARAM, LPARAM) {
    // A burst of messages is handled once: the first counts, the others
    // find the count set until the first is done.
    if (!m_bDeviceChangeBlock && m_nDeviceChangeCount++ != 0) {
        return 1;
    }
    // Clearing the count opens the way for the next message. It is done on every path past the
    // first test, or device changes would go unheard from then on.
    if (!m_pDeviceManager || m_pDeviceManager->IsAnalogOnlyMode() || m_bDeviceChangeBlock) {
        m_nDeviceChangeCount = 0;
        return 1;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    if (devices.IsSupportedDevicePresent()) {
        // A receiver is there and was not missed before: the message was about some other device.
        if (!m_bDeviceRemoved) {
            m_nDeviceChangeCount = 0;
            return 1;
        }
        // Cleared before the device layer is started again, so a further message during the start
        // finds nothing to bring back.
        m_bDeviceRemoved = FALSE;
        m_nDeviceChangeCount = 0;
        devices.Initshow();
        m_bRemovalHandled = FALSE;
        // Unnamed, as at creation: one shared named event would let one
        // slot's subtitles wake every other slot.
        for (int slot = 0; slot < kSlotCount; ++slot) {
            if (g_hSubtitleEvents[slot] != nullptr) {
                ::CloseHandle(g_hSubtitleEvents[slot]);
            }
            // Manual reset and not signalled at first. The event is made before the callback is
            // set, so a callback that fires at once finds the new handle and not the closed one.
            g_hSubtitleEvents[slot] = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
            devices.SetSplitterCallback(kSubtitleCallbacks[slot], slot);
        }
        ResumeDeviceMonitor();
        // Playing starts again only if the removal interrupted live viewing; a file or a stopped
        // frame stays stopped.
        if (m_nStateBeforeRemoval == kStateLive) {
            StartPlay(&m_CurrentProgram);
        }
        return 1;
    }
    m_nDeviceChangeCount = 0;
    PauseDeviceMonitor();
    // Further messages about the same removal end here, with the monitor paused once more but the
    // stops not repeated. The return of a receiver clears the mark.
    if (m_bRemovalHandled) {
        return 1;
    }
    // Set before the stops below, so a message handled while they run already finds it.
    m_bRemovalHandled = TRUE;
    // The receiver is gone: its recordings end at the source.
    for (int device = devices.FindDeviceByState(kStateRecording); device > 0;
         device = devices.FindDeviceByState(kStateRecording)) {
        // The search returns the device number plus one, so 0 can mean none: a 3 stands for device
        // 2. Setting the state to live takes the device out of the next search, and that is what
        // ends the loop.
        devices.StopSourceRecording(device - 1);
        SetPlayState(kStateLive, FALSE, device - 1);
    }
    // Time shift is ended and the state set to live, so that the state noted below is one from
    // which viewing can start again.
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (state == 6 || state == 7) {
        devices.TimeShiftControl(2, kCurrentDevice);
        SetPlayState(kStateLive, FALSE, kCurrentDevice);
    }
    // Noted after recording and time shift were turned into live: someone who was recording gets
    // live viewing back when the receiver returns, but not the recording.
    m_nStateBeforeRemoval = GetPlayState(FALSE, kCurrentDevice);
    // One stop may not bring the device all the way to stopped, so it is repeated; the limit of
    // three keeps a state that does not change from holding up the handler for good.
    for (int tries = 0; tries < 3 && GetPlayState(FALSE, kCurrentDevice) != kStateStopped; ++tries) {
        StopPlay();
    }
    m_bDeviceRemoved = TRUE;
    // From the inside out: the device and the graph are stopped before the devices are closed
    // under them.
    devices.StopDevice(kCurrentDevice);
    devices.StopGraph();
    devices.CloseDevices();
    return 1;
}

// ---------------------------------------------------------------- keys and mouse

void CMainFrame::OnCmdChannelUpKey() { SendMessage(WM_COMMAND, ID_CMD_CHANNEL_UP); }

// Sent as the menu's command, so key and menu go through the same handler.
void CMainFrame::OnCmdChannelDownKey() { SendMessage(WM_COMMAND, ID_CMD_CHANNEL_DOWN); }

// The system command does the full-screen layout.
void CMainFrame::OnLButtonDblClk(UINT, CPoint) { SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE); }

// The base class is not called: its default handling would change the window's size a second time.
void CMainFrame::OnNcLButtonDblClk(UINT, CPoint) { SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE); }

// ---------------------------------------------------------------- program by number

ProgramChoice CMainFrame::FindProgramByNumber(int number, int listView) {
    ProgramLookup lookup;
    // Passed on because a number can be looked up differently while the channel list is open; the
    // settings for the AV inputs go along for the same reason.
    lookup.favouriteWindowVisible = IsFavoriteWindowVisible() != FALSE;
    lookup.listView = listView;
    lookup.lcnSelect = static_cast<int>(m_settings.lcnSelect);
    lookup.avInput.deviceSlot = static_cast<int>(m_settings.avDevice);
    lookup.avInput.videoStandard = static_cast<int>(m_settings.sVideoStandardValue);
    // The leading colons pick the free function; the member of the same name would be the wrong
    // one here.
    return ::FindProgramByNumber(number, lookup, ProgramLists{m_pFavoriteList, m_pAnalogList, m_pFmList});
}

// Looks through the favourites alone, whose order need not follow the numbers. An empty list gives
// 0.
int CMainFrame::GetHighestProgramNumber() const {
    uint32_t highest = 0;
    for (const ChannelRecord* record = m_pFavoriteList; record != nullptr; record = record->next) {
        if (record->channelNumber > highest) {
            highest = record->channelNumber;
        }
    }
    return static_cast<int>(highest);
}

void CMainFrame::OnUpdateCmdPreview(CCmdUI* cmdUi) { cmdUi->Enable(m_bPlaybackStarted); }

// Disabled while StopPlayAndRecord has a stop under way.
void CMainFrame::OnUpdateCmdStop(CCmdUI* cmdUi) { cmdUi->Enable(!m_bStopLocked); }

void CMainFrame::StopPlayAndRecord() {
    if (!m_pDeviceManager || m_pDeviceManager->AllDevicesInState(kStateScanning)) {
        return;
    }
    // Again the device number plus one, with 0 for none, so the recording is stopped at recording
    // - 1.
    const int recording = m_pDeviceManager->FindDeviceByState(kStateRecording);
    if (recording > 0) {
        if (m_pOpenPopup != nullptr && m_pOpenPopup->GetSafeHwnd() != nullptr) {
            // Sent, not posted, so the popup has handled its closing before the question about the
            // recording appears.
            m_pOpenPopup->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        }
        // A refusal leaves everything running, the playback as well as the recording.
        if (!ConfirmStopRecording()) {
            return;
        }
        StopRecord(recording - 1);
    }
    // One StopPlay may lead to another state, or to another active window, instead of to a full
    // stop, so it is repeated until the current device is stopped.
    for (int state = GetPlayState(FALSE, kCurrentDevice); state != kStateStopped;) {
        const int activeBefore = m_nActiveWindow;
        // No second stop from the menu or the panel while this one runs.
        m_bStopLocked = TRUE;
        StopPlay();
        m_bStopLocked = FALSE;
        const int after = GetPlayState(FALSE, kCurrentDevice);
        // Neither the state nor the active window changed, so a further stop would do no more;
        // without this exit the loop would not end.
        if (after == state && m_nActiveWindow == activeBefore) {
            break;
        }
        state = after;
    }
}

void CMainFrame::OnUpdateCmdChannelUpDown(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // Off in states 3 to 11: a state of 2 or 12 allows the command, 3 and 11 do not.
    cmdUi->Enable(state < 3 || state > 11);
}

void CMainFrame::OnUpdateCmdLastChannel(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // The same range of states, and in addition fewer than two devices.
    cmdUi->Enable((state < 3 || state > 11) && m_pDeviceManager && m_pDeviceManager->GetDeviceCount() < 2);
}
