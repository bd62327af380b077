// The DVD burner front of the time-shift filter: every byte that the stream
// passes through live is handed to it, and IDvdBurnControl forwards to it.
//
// The back-ends behind it (the muxer graph and the DVD recording library)
// are not built yet. Until they are, the front has no back-end and answers
// every call as a front whose back-end could not be created does: it takes
// no data and refuses (false, 0 or E_FAIL).
#pragma once

#include <windows.h>

class CDvdBurner {
public:
    // Forwarded only to an existing back-end.
    void PutData(const BYTE* data, LONG count);

    bool StartBurn();
    bool StopBurn();
    bool IsDeviceEnabled();
    HRESULT GetCurDevice(int* index);
    HRESULT SetCurDevice(int index);
    HRESULT GetDeviceName(int index, char* name);
    int GetDeviceCnt();
    void SetVolumeTitle(const char* title);
    HRESULT SetRecordType(int type);
    LONGLONG GetBurnedBytes();
    LONGLONG GetDiscCapacity();
    HRESULT FinalizeDisc(int value, HWND notifyWindow);
    HRESULT GetDiscStatus(int* status);
    void ResetMuxer();
    void EndBurn(int value);
    HRESULT FinalizeMedia(int value);

    // The window that receives the burn messages.
    void SetWindow(HWND window) { m_window = window; }
    HWND Window() const { return m_window; }
    // The last notify window given to any filter of this module.
    static HWND ModuleNotifyWindow();
    static void SetModuleNotifyWindow(HWND window);

private:
    HWND m_window = ModuleNotifyWindow();
};
