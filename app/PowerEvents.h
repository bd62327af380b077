// How the viewer answers Windows' power events: a suspend may only go ahead
// once playback is stopped, and the program then closes. Plain logic over
// what the frame can do, so the answers are testable without a window.
#pragma once

#include <cstdint>

namespace power {

// The power events the viewer answers; every other one is answered 0.
constexpr unsigned kQuerySuspend = 0;      // PBT_APMQUERYSUSPEND
constexpr unsigned kSuspend = 4;           // PBT_APMSUSPEND
constexpr unsigned kResumeAutomatic = 18;  // PBT_APMRESUMEAUTOMATIC

// BROADCAST_QUERY_DENY: the suspend is refused.
constexpr std::intptr_t kQueryDeny = 0x424D5144;

// The Windows version code of Vista and later, whose suspend cannot wait.
constexpr int kOsCodeVista = 20;

constexpr int kStateStopped = 2;

// What the answer needs of the frame.
class PowerEventHost {
public:
    virtual ~PowerEventHost() = default;
    virtual bool HasDeviceManager() const = 0;
    // Of the current device.
    virtual int PlayState() = 0;
    virtual int ActiveSlot() = 0;
    // Stops playback with the power-stop flag set around the stop; with
    // confirmRecording the recording-confirmed flag is set first, so no
    // question is asked.
    virtual void StopPlayForPower(bool confirmRecording) = 0;
    // Starts the close-request worker and posts SC_CLOSE to the frame.
    virtual void RequestClose() = 0;
};

// Stops the current device until it is stopped; gives up as soon as a stop
// changes neither the state nor the active slot. True when stopped.
bool StopPlaybackForPower(PowerEventHost& host, bool confirmRecording);

// The answer to WM_POWERBROADCAST with the event, on a system of the given
// version code with the "AutoClose" setting.
std::intptr_t AnswerPowerEvent(unsigned event, int osVersionCode, int autoClose, PowerEventHost& host);

}  // namespace power
