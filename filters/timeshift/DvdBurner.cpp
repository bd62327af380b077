/*
 * Answers every burner request with a fixed refusal; the only state kept here is one window handle
 * shared by the module. Where a call has an output pointer, it is cleared before E_FAIL is
 * returned, so a caller reads 0 or an empty string, and null is accepted.
 */
#include "filters/timeshift/DvdBurner.h"

namespace {
// Each new CDvdBurner copies this into m_window, so a later change does not reach existing
// burners.
HWND g_notifyWindow = nullptr;
}

HWND CDvdBurner::ModuleNotifyWindow() { return g_notifyWindow; }

void CDvdBurner::SetModuleNotifyWindow(HWND window) { g_notifyWindow = window; }

void CDvdBurner::PutData(const BYTE*, LONG) {}

bool CDvdBurner::StartBurn() { return false; }

bool CDvdBurner::StopBurn() { return false; }

bool CDvdBurner::IsDeviceEnabled() { return false; }

HRESULT CDvdBurner::GetCurDevice(int* index) {
    if (index)
        *index = 0;
    return E_FAIL;
}

HRESULT CDvdBurner::SetCurDevice(int) { return E_FAIL; }

HRESULT CDvdBurner::GetDeviceName(int, char* name) {
    if (name)
        name[0] = '\0';
    return E_FAIL;
}

int CDvdBurner::GetDeviceCnt() { return 0; }

void CDvdBurner::SetVolumeTitle(const char*) {}

HRESULT CDvdBurner::SetRecordType(int) { return E_FAIL; }

LONGLONG CDvdBurner::GetBurnedBytes() { return 0; }

LONGLONG CDvdBurner::GetDiscCapacity() { return 0; }

HRESULT CDvdBurner::FinalizeDisc(int, HWND) { return E_FAIL; }

HRESULT CDvdBurner::GetDiscStatus(int* status) {
    if (status)
        *status = 0;
    return E_FAIL;
}

void CDvdBurner::ResetMuxer() {}

void CDvdBurner::EndBurn(int) {}

HRESULT CDvdBurner::FinalizeMedia(int) { return E_FAIL; }
