// The time-shift filter ("DVB Time-Shift") and its two private interfaces.
//
// Identifiers: each interface carries its GUID through __CRT_UUID_DECL, so
// __uuidof(ITimeShiftControl) works, and IID_ITimeShiftControl names the same
// GUID; no initguid translation unit is needed. Methods are declared in
// vtable order, the first after IUnknown being slot 3.
#pragma once

#include <windows.h>
#include <unknwn.h>

// winbase.h keeps an old macro of this name that would swallow the method.
#ifdef GetFreeSpace
#undef GetFreeSpace
#endif

inline constexpr CLSID CLSID_TimeShiftFilter = {
    0x46B443C1, 0x9674, 0x11D6, {0x83, 0xAD, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4}};

// Offsets count from the oldest kept byte of the ring; sizes and positions
// are signed 64-bit values, texts ANSI.
MIDL_INTERFACE("657FFB61-9673-11D6-83C8-00E04C4CC6B4")
ITimeShiftControl : public IUnknown {
    STDMETHOD(SetPath)(const char* pathPrefix) PURE;                        // 3
    STDMETHOD(GetPath)(char* pathPrefix) PURE;                              // 4: at least 260 characters
    STDMETHOD(GetFreeSpace)(const char* drive, ULONGLONG* freeBytes) PURE;  // 5
    STDMETHOD(SetPosition)(LONGLONG offset) PURE;                           // 6
    STDMETHOD(GetPlayPosition)(LONGLONG* offset) PURE;                      // 7
    STDMETHOD(GetAvailableLength)(LONGLONG* length) PURE;                   // 8
    STDMETHOD(GetBufferSize)(LONGLONG* size) PURE;                          // 9
    STDMETHOD(SetBufferSize)(LONGLONG size) PURE;                           // 10
    STDMETHOD(GetState)(int* timeShifting) PURE;                            // 11
    STDMETHOD(Rerender)() PURE;                                             // 12
    STDMETHOD(StartPushForward)(int iPicturesOnly) PURE;                    // 13
    STDMETHOD(SetForward)() PURE;                                           // 14
    STDMETHOD(StartPushBackward)(int iPicturesOnly) PURE;                   // 15
    STDMETHOD(SetBackward)() PURE;                                          // 16
    STDMETHOD(EndPushForward)(int toLiveEdge) PURE;                         // 17
    STDMETHOD(EndPushBackward)(int toOldest) PURE;                          // 18
    STDMETHOD(IsPushing)(int* pushing) PURE;                                // 19
    STDMETHOD(SetRenderFlag)(int renderFlag) PURE;                          // 20
};
__CRT_UUID_DECL(ITimeShiftControl, 0x657FFB61, 0x9673, 0x11D6, 0x83, 0xC8, 0x00, 0xE0, 0x4C,
                0x4C, 0xC6, 0xB4)
inline constexpr const IID& IID_ITimeShiftControl = __uuidof(ITimeShiftControl);

MIDL_INTERFACE("3AB2F36F-D0C2-40BA-9F3B-630AA95CEDEF")
IDvdBurnControl : public IUnknown {
    STDMETHOD(Reserved)(int value) PURE;                                    // 3
    STDMETHOD(SetNotifyWindow)(HWND window) PURE;                           // 4
    STDMETHOD(StartBurn)() PURE;                                            // 5
    STDMETHOD(StopBurn)() PURE;                                             // 6
    STDMETHOD(IsDeviceEnabled)(BYTE* enabled) PURE;                         // 7
    STDMETHOD(IsBurning)(BYTE* burning) PURE;                               // 8
    STDMETHOD(SetVolumeTitle)(const char* title) PURE;                      // 9
    STDMETHOD(SetRecordType)(int type) PURE;                                // 10
    STDMETHOD(GetDiscStatus)(int* status) PURE;                             // 11
    STDMETHOD(GetCurDevice)(int* index) PURE;                               // 12
    STDMETHOD(SetCurDevice)(int index) PURE;                                // 13
    STDMETHOD(ResetMuxer)() PURE;                                           // 14
    STDMETHOD(GetDeviceName)(int index, char* name) PURE;                   // 15
    STDMETHOD(GetDeviceCnt)(int* count) PURE;                               // 16
    STDMETHOD(GetBurnedBytes)(LONGLONG* bytes) PURE;                        // 17
    STDMETHOD(FinalizeDisc)(int value, HWND notifyWindow) PURE;             // 18
    STDMETHOD(GetDiscCapacity)(LONGLONG* capacity) PURE;                    // 19
    STDMETHOD(EndBurn)(int value) PURE;                                     // 20
    STDMETHOD(FinalizeMedia)(int value) PURE;                               // 21
};
__CRT_UUID_DECL(IDvdBurnControl, 0x3AB2F36F, 0xD0C2, 0x40BA, 0x9F, 0x3B, 0x63, 0x0A, 0xA9, 0x5C,
                0xED, 0xEF)
inline constexpr const IID& IID_IDvdBurnControl = __uuidof(IDvdBurnControl);
