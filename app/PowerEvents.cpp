#include "app/PowerEvents.h"

namespace power {

bool StopPlaybackForPower(PowerEventHost& host, bool confirmRecording) {
    while (host.PlayState() != kStateStopped) {
        const int state = host.PlayState();
        const int slot = host.ActiveSlot();
        host.StopPlayForPower(confirmRecording);
        if (host.PlayState() == state && host.ActiveSlot() == slot) {
            return false;
        }
    }
    return true;
}

std::intptr_t AnswerPowerEvent(unsigned event, int osVersionCode, int autoClose, PowerEventHost& host) {
    if (event != kQuerySuspend && event != kSuspend && event != kResumeAutomatic) {
        return 0;
    }
    if (osVersionCode == kOsCodeVista) {
        // The suspend goes ahead regardless of the answer: the program closes.
        // A device that will not stop is left to the close, which keeps the
        // window when it cannot stop it either.
        StopPlaybackForPower(host, true);
        host.RequestClose();
        return kQueryDeny;
    }
    switch (autoClose) {
    case 1:
        return kQueryDeny;
    case 0:
        if (!host.HasDeviceManager()) {
            return 0;
        }
        if (!StopPlaybackForPower(host, false)) {
            return kQueryDeny;
        }
        host.RequestClose();
        return 1;
    default:
        return 0;
    }
}

}  // namespace power
