/*
 * Forwards the mixer calls to winmm and hands back its results, filling in the flags that tell
 * winmm whether it gets a device number or an open handle.
 */
#include "device/MixerApi.h"

namespace {

HMIXEROBJ Object(HMIXER mixer) { return reinterpret_cast<HMIXEROBJ>(mixer); }

}  // namespace

UINT CWinmmMixerApi::GetDeviceCount() { return mixerGetNumDevs(); }

MMRESULT CWinmmMixerApi::GetDevCaps(UINT id, MIXERCAPSA* caps) {
    return mixerGetDevCapsA(id, caps, sizeof(*caps));
}

MMRESULT CWinmmMixerApi::Open(UINT id, HWND window, HMIXER* mixer) {
    // The id is a device number here, not a handle. CALLBACK_WINDOW is set only with a window, so
    // a null one is not taken as a callback target.
    const DWORD flags = MIXER_OBJECTF_MIXER | (window ? CALLBACK_WINDOW : 0);
    return mixerOpen(mixer, id, reinterpret_cast<DWORD_PTR>(window), 0, flags);
}

MMRESULT CWinmmMixerApi::Close(HMIXER mixer) { return mixerClose(mixer); }

MMRESULT CWinmmMixerApi::GetLineInfo(HMIXER mixer, MIXERLINEA* line, DWORD flags) {
    // Callers pass just the query kind; the flag added here makes winmm read the object as an open
    // mixer handle instead of a device number.
    return mixerGetLineInfoA(Object(mixer), line, flags | MIXER_OBJECTF_HMIXER);
}

MMRESULT CWinmmMixerApi::GetLineControls(HMIXER mixer, MIXERLINECONTROLSA* controls, DWORD flags) {
    return mixerGetLineControlsA(Object(mixer), controls, flags | MIXER_OBJECTF_HMIXER);
}

MMRESULT CWinmmMixerApi::GetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags) {
    return mixerGetControlDetailsA(Object(mixer), details, flags | MIXER_OBJECTF_HMIXER);
}

MMRESULT CWinmmMixerApi::SetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags) {
    return mixerSetControlDetails(Object(mixer), details, flags | MIXER_OBJECTF_HMIXER);
}

UINT CWinmmMixerApi::GetOutputDeviceCount() { return waveOutGetNumDevs() + midiOutGetNumDevs(); }
