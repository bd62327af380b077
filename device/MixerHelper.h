// The system mixer as the device layer and the audio settings use it: the
// speakers' master volume of mixer 0, the recording source lines of a mixer
// chosen by OpenMixer (the mixer object), and a mixer opened for change
// notifications to a window. Failures end an operation quietly with 0 (-1 or
// "" for lookups). Main thread only.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "device/MixerApi.h"

class CMixerHelper {
public:
    // Component types and control types of the mixer API.
    static constexpr DWORD kComponentSpeakers = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;  // 4
    static constexpr DWORD kComponentWaveIn = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;      // 7
    static constexpr DWORD kControlVolume = MIXERCONTROL_CONTROLTYPE_VOLUME;           // 0x50030001
    static constexpr DWORD kControlMute = MIXERCONTROL_CONTROLTYPE_MUTE;               // 0x20010002

    explicit CMixerHelper(CMixerApi& api) : m_api(api) {}
    // Closes both handles.
    ~CMixerHelper();
    CMixerHelper(const CMixerHelper&) = delete;
    CMixerHelper& operator=(const CMixerHelper&) = delete;

    // Opens mixer 0 with notifications to the window and keeps the id of the
    // control of that type on the destination of the component type (or on
    // its source line of the source type, unless that is -1), the line's
    // connection count and the control's item count. 1 when all that was
    // found; 0 when there is no mixer or a step failed.
    int OpenMixerControl(HWND window, DWORD componentType, int sourceType, DWORD controlType);
    void CloseMixer();
    DWORD GetControlId() const { return m_controlId; }
    DWORD GetConnectionCount() const { return m_connectionCount; }
    DWORD GetItemCount() const { return m_itemCount; }

    // The mixer object of the source-line operations; 1 when it opened.
    int OpenMixer(HWND window, UINT mixerId);

    // Speakers' master volume of mixer 0: left in the low 16 bits, right in
    // the high ones. The read answers false on failure (full volume packs to
    // -1, so -1 cannot tell a failure), the writes 1 or 0.
    bool GetSpeakerVolume(DWORD& leftAndRight);
    int SetSpeakerVolume(DWORD leftAndRight);
    // channel 0 left, 1 right; the other channel is kept.
    int SetSpeakerChannel(int channel, WORD value);

    // Source lines of the mixer object's wave-in destination (else its
    // speakers destination); a destination with 2 or fewer counts none.
    int GetSourceCount();
    // "" when n is out of range.
    std::string GetSourceName(int n);

    // The mixer commands (0, 1, 3, 16-19, 24); the Windows version code
    // picks the line order of command 3. 1 done, 0 failed or unknown.
    int RunCommand(int op, DWORD a, int b, int windowsVersion);

    // Name of mixer device id, the id clamped to the devices; "" when none.
    std::string GetMixerName(int id);
    // TRUE when the system has a wave-out or MIDI-out device.
    BOOL HasOutputDevice() { return m_api.GetOutputDeviceCount() > 0; }

private:
    // Writes (or reads) a control's channel values: one for a uniform
    // control, else the line's channels (at most 2).
    bool WriteControl(HMIXER mixer, const MIXERCONTROLA& control, DWORD channels, const DWORD* values);
    bool ReadControl(HMIXER mixer, const MIXERCONTROLA& control, DWORD channels, DWORD* values);
    bool SpeakerControl(HMIXER mixer, MIXERCONTROLA& control, DWORD& channels);
    // The destination of the source lines on the mixer object.
    bool SourceDestination(MIXERLINEA& destination);
    bool SourceLine(HMIXER mixer, DWORD destination, DWORD source, MIXERLINEA& line);
    // The source line on the destination with that whole name.
    bool SourceLineNamed(DWORD destination, const std::string& name, MIXERLINEA& line);
    // Control n of a line (negative counts from the end).
    bool ControlOfLine(const MIXERLINEA& line, int n, MIXERCONTROLA& control);
    int SetSourceVolume(int line, WORD value);
    int SetRecordingLevel(int line, DWORD value, int windowsVersion);
    int SelectRecordingSource(int line);

    CMixerApi& m_api;
    HMIXER m_notifyMixer = nullptr;
    HMIXER m_mixerObject = nullptr;
    DWORD m_controlId = 0;
    DWORD m_connectionCount = 0;
    DWORD m_itemCount = 0;
};
