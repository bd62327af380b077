// The winmm calls of the mixer module, behind a seam: the system's side
// calls winmm, and tests model a sound card's destinations, source lines,
// controls and list items instead.
#pragma once

#include <windows.h>
#include <mmsystem.h>

class CMixerApi {
public:
    virtual ~CMixerApi() = default;

    virtual UINT GetDeviceCount() = 0;
    virtual MMRESULT GetDevCaps(UINT id, MIXERCAPSA* caps) = 0;
    // Notifications go to the window when one is given.
    virtual MMRESULT Open(UINT id, HWND window, HMIXER* mixer) = 0;
    virtual MMRESULT Close(HMIXER mixer) = 0;
    // flags: the MIXER_GETLINEINFOF_, MIXER_GETLINECONTROLSF_ and
    // MIXER_GETCONTROLDETAILSF_ / MIXER_SETCONTROLDETAILSF_ query kinds.
    virtual MMRESULT GetLineInfo(HMIXER mixer, MIXERLINEA* line, DWORD flags) = 0;
    virtual MMRESULT GetLineControls(HMIXER mixer, MIXERLINECONTROLSA* controls, DWORD flags) = 0;
    virtual MMRESULT GetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags) = 0;
    virtual MMRESULT SetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags) = 0;
    // Wave-out plus MIDI-out devices.
    virtual UINT GetOutputDeviceCount() = 0;
};

class CWinmmMixerApi : public CMixerApi {
public:
    UINT GetDeviceCount() override;
    MMRESULT GetDevCaps(UINT id, MIXERCAPSA* caps) override;
    MMRESULT Open(UINT id, HWND window, HMIXER* mixer) override;
    MMRESULT Close(HMIXER mixer) override;
    MMRESULT GetLineInfo(HMIXER mixer, MIXERLINEA* line, DWORD flags) override;
    MMRESULT GetLineControls(HMIXER mixer, MIXERLINECONTROLSA* controls, DWORD flags) override;
    MMRESULT GetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags) override;
    MMRESULT SetControlDetails(HMIXER mixer, MIXERCONTROLDETAILS* details, DWORD flags) override;
    UINT GetOutputDeviceCount() override;
};
