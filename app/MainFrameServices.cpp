// Small frame services that creation and close call.
#include "app/MainFrame.h"

#include "app/CountryTable.h"
#include "app/TeletextLanguage.h"

void CMainFrame::InitSystemCountry() { m_nSystemCountry = GetSystemCountry(); }

void CMainFrame::InitTeletextLanguage() {
    m_settings.teletextLanguage = static_cast<DWORD>(TeletextLanguageFor(
        m_nOsVersionCode, GetCountryFromLocale(), static_cast<int>(m_settings.teletextLanguage)));
}

// Missing: the snapshot mode and picture settings come with the frame's
// remaining services; until then the devices keep their own defaults.
void CMainFrame::SetSnapshotMode(int) {}
void CMainFrame::SetPictureAdjust() {}

// Missing: the setup wizard comes with the setup pages; FALSE: not shown.
BOOL CMainFrame::RunSetupWizard() { return FALSE; }

// Missing: the mixer inputs "FMAudioSelect" and "AVAudioSelect" are put back
// by the audio services; until then the mixer stays as playback left it.
void CMainFrame::RestoreSoundMixer() {}
