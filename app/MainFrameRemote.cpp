// The remote control's raw input: the remote driver's HID reports become the
// keys of the frame's accelerators, posted to the frame itself.
#include "app/MainFrame.h"

#include <iterator>
#include <vector>

#include "app/RemoteInput.h"
#include "app/SpeakerModes.h"
#include "lumarq/CommandIds.h"

namespace {

using RegisterRawInputDevicesFn = BOOL(WINAPI*)(const RAWINPUTDEVICE*, UINT, UINT);

// The remote's vendor collection, consumer control and system control.
const RAWINPUTDEVICE kRemoteCollections[] = {
    {0xFFBC, 0x88, 0, nullptr},
    {0x0C, 0x01, 0, nullptr},
    {0x01, 0x80, 0, nullptr},
};

// Packs the lParam a real key message would carry: a repeat count of 1 in the low word, the scan
// code from bit 16 and the extended flag in bit 24. An extended key with scan code 0x1C gives
// 0x011C0001 going down and 0xC11C0001 going up.
LPARAM KeyParam(const SynthesisedKey& key, bool up) {
    LPARAM param = 1 | static_cast<LPARAM>(key.scanCode) << 16;
    if (key.extended) {
        param |= 1 << 24;
    }
    if (up) {
        // Bits 30 and 31 say that the key was down before and is now being released, as Windows
        // sets them for WM_KEYUP.
        param |= static_cast<LPARAM>(0xC0000000u);
    }
    return param;
}

}  // namespace

void CMainFrame::RegisterRemoteInput() {
    if (m_hUser32 == nullptr) {
        return;
    }
    const auto registerDevices = reinterpret_cast<RegisterRawInputDevicesFn>(
        reinterpret_cast<void (*)()>(::GetProcAddress(m_hUser32, "RegisterRawInputDevices")));
    // The reader is stored before the registration function is checked; OnRawInput tests this
    // pointer itself and falls back to the default handling when it is null.
    m_pfnGetRawInputData = reinterpret_cast<RawInputReader>(
        reinterpret_cast<void (*)()>(::GetProcAddress(m_hUser32, "GetRawInputData")));
    if (registerDevices == nullptr) {
        return;
    }
    RAWINPUTDEVICE devices[std::size(kRemoteCollections)];
    for (std::size_t i = 0; i < std::size(kRemoteCollections); ++i) {
        devices[i] = kRemoteCollections[i];
        // A target window makes the reports arrive here as WM_INPUT. The handle exists only at run
        // time, so the constant table leaves it null and a copy is filled in.
        devices[i].hwndTarget = m_hWnd;
    }
    registerDevices(devices, static_cast<UINT>(std::size(devices)), sizeof(RAWINPUTDEVICE));
}

LRESULT CMainFrame::OnRawInput(WPARAM code, LPARAM input) {
    const auto handle = reinterpret_cast<HRAWINPUT>(input);
    // Input that arrived while another window had the focus is not ours.
    if (GET_RAWINPUT_CODE_WPARAM(code) != RIM_INPUT || m_pfnGetRawInputData == nullptr) {
        return ::DefWindowProcA(m_hWnd, WM_INPUT, code, input);
    }
    UINT announced = 0;
    // Called without a buffer, the function returns 0 and only stores the size needed; the second
    // call then fetches the record into a buffer of that size.
    if (m_pfnGetRawInputData(handle, RID_INPUT, nullptr, &announced, sizeof(RAWINPUTHEADER)) != 0 ||
        announced == 0) {
        return ::DefWindowProcA(m_hWnd, WM_INPUT, code, input);
    }
    std::vector<uint8_t> record(announced);
    UINT size = announced;
    const UINT read = m_pfnGetRawInputData(handle, RID_INPUT, record.data(), &size, sizeof(RAWINPUTHEADER));
    if (read != announced) {
        ::OutputDebugStringA("GetRawInputData doesn't return correct size !\n");
    }
    // A record of another size than announced is dropped whole.
    const std::optional<uint32_t> remoteCode = RemoteCodeFromRawInput(
        record.data(), read == static_cast<UINT>(-1) ? 0 : read, announced, sizeof(RAWINPUTHEADER));
    if (remoteCode) {
        if (const std::optional<SynthesisedKey> key = KeyForRemoteCode(*remoteCode)) {
            // Posted, not sent, since accelerators are translated from messages taken off the
            // queue; down goes before up so that the pair reads as one key press.
            PostMessage(WM_KEYDOWN, key->virtualKey, KeyParam(*key, false));
            PostMessage(WM_KEYUP, key->virtualKey, KeyParam(*key, true));
        }
    }
    // The default procedure runs for handled input too, because Windows does its cleanup of the
    // raw input there.
    return ::DefWindowProcA(m_hWnd, WM_INPUT, code, input);
}

void CMainFrame::OnCmdFunctionNotSupported() { ShowOsdText("Function not supported", 0); }

void CMainFrame::OnCmdSpeakerCycle() {
    const RemoteSpeakerCycle cycle = NextRemoteSpeakerCycle(m_nRemoteSpeakerCycle);
    for (const SpeakerSide side : cycle.commands) {
        // SendMessage returns after the command has run, so all commands of this step are done
        // before the next state is stored.
        SendMessage(WM_COMMAND, side == SpeakerSide::Left ? ID_CMD_LEFT_SPEAKER : ID_CMD_RIGHT_SPEAKER);
    }
    m_nRemoteSpeakerCycle = cycle.nextState;
}
