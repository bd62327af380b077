// The left and right speaker commands, the speaker modes read back from the
// active device, and the command echo on the OSD.
#include "app/MainFrame.h"

#include "app/LanguageFile.h"
#include "app/SpeakerModes.h"
#include "app/VolumeBar.h"
#include "device/AudioRules.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "skin/windows/MainPanel.h"

namespace {

// Stands in for a device index in device manager calls and means the current device instead of a
// numbered one.
constexpr int kCurrentDevice = -1;

}  // namespace

// Returns id when nothing is shown, otherwise the answer to the message. The skip flag lasts for
// one call whatever the command: a Stop after a channel step clears it and is still echoed.
LRESULT CMainFrame::NotifyCommand(int id) {
    // A channel step plays without showing "Play" once.
    if (m_bSkipPlayEcho) {
        m_bSkipPlayEcho = FALSE;
        if (id == ID_CMD_PLAY) {
            return id;
        }
    }
    if (m_settings.osd == 0) {
        return id;
    }
    return SendMessage(WM_APP_SHOW_COMMAND, static_cast<WPARAM>(id));
}

// The command id is also the id of its language text, of which the part before the line break is
// shown.
LRESULT CMainFrame::OnShowCommand(WPARAM id, LPARAM) {
    ShowOsdText(GetPartBeforeNewline(LoadLangText(static_cast<int>(id))), 0);
    return 0;
}

void CMainFrame::OnCmdLeftVolume() { RunSpeakerCommand(TRUE); }

void CMainFrame::OnCmdRightVolume() { RunSpeakerCommand(FALSE); }

// StepSpeaker works out the whole change from the state before it; the code below only carries it
// out, in a fixed order.
void CMainFrame::RunSpeakerCommand(BOOL left) {
    if (!m_pDeviceManager) {
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const SpeakerState before{m_nLeftSpeaker, m_nRightSpeaker, m_bMuted != FALSE};
    const SpeakerStep step =
        StepSpeaker(before, left ? SpeakerSide::Left : SpeakerSide::Right, IsRemoteSpeakerCycleAtLast() != FALSE);
    const int value = static_cast<int>(VolumeValue(static_cast<int>(m_settings.volume)));
    for (const int operation : step.audioOperations) {
        devices.AudioControl(operation, value, 0, kCurrentDevice);
    }
    // The mute display reads the speakers as they were.
    if (step.muteChanged) {
        ShowMuteDisplay(m_bMuted);
    }
    // Stored before the panel call, which hands over no speaker values of its own.
    m_nLeftSpeaker = step.state.left;
    m_nRightSpeaker = step.state.right;
    m_bMuted = step.state.mute ? TRUE : FALSE;
    UpdatePanelSpeakerButtons();
    if (step.muteChanged) {
        // Volume, balance and the input lines as the Mute command leaves
        // them.
        devices.AudioControl(kAudioOpBothLeft, value, 0, kCurrentDevice);
        devices.AudioControl(kAudioOpBothRight, value, 0, kCurrentDevice);
        SetAvInputLines(m_bMuted ? FALSE : TRUE);
    }
    // Sent on every speaker command, changed or not, and after the volume operations, so the
    // frame's flag is the last word on mute.
    devices.AudioControl(kAudioOpMute, m_bMuted, 0, kCurrentDevice);
    switch (step.osd.kind) {
    case SpeakerOsd::Kind::LanguageText:
        ShowOsdText(LangText(step.osd.text.c_str()), 0);
        break;
    case SpeakerOsd::Kind::Literal:
        ShowOsdText(step.osd.text.c_str(), 0);
        break;
    case SpeakerOsd::Kind::CommandEcho:
        // Unlike the two direct texts, the echo obeys the OSD setting and the skip flag.
        NotifyCommand(left ? ID_CMD_LEFT_SPEAKER : ID_CMD_RIGHT_SPEAKER);
        break;
    }
    ApplySpeakerMode(kCurrentDevice);
    RefreshPanel();
}

void CMainFrame::UpdatePanelSpeakerButtons() {
    if (m_pMainPanel != nullptr) {
        m_pMainPanel->UpdateLeftVolumeButtons(TRUE);
        m_pMainPanel->UpdateRightVolumeButtons(TRUE);
    }
}

void CMainFrame::LoadSpeakerMode() {
    if (!m_pDeviceManager) {
        return;
    }
    UpdatePanelSpeakerButtons();
    // The device first gets the frame's volume and speakers, then its channel mode is read back
    // and replaces them. Where the two differ, the device wins.
    m_pDeviceManager->SetVolumeSettings(static_cast<int>(m_settings.volume), m_nLeftSpeaker, m_nRightSpeaker);
    const SpeakerState state = SpeakerStateFromChannelMode(m_pDeviceManager->GetAudioChannelMode(m_nActiveWindow));
    m_nLeftSpeaker = state.left;
    m_nRightSpeaker = state.right;
    m_bMuted = state.mute ? TRUE : FALSE;
    UpdatePanelSpeakerButtons();
    RefreshPanel();
}
