// The receive filter ("DVB Receive Filter") and its three private
// interfaces.
//
// Identifiers: each interface carries its GUID through __CRT_UUID_DECL, so
// __uuidof(IReceivePlayback) works, and IID_IReceivePlayback names the same
// GUID; no initguid translation unit is needed. Methods are declared in
// vtable order, the first after IUnknown being slot 3.
#pragma once

#include <windows.h>
#include <unknwn.h>

inline constexpr CLSID CLSID_ReceiveFilter = {
    0x0176AC1D, 0x3B20, 0x4EEF, {0x8E, 0x81, 0x1B, 0xF9, 0x34, 0x40, 0x31, 0x9E}};
// Its property page, "Marbrel Receive PropertyPage".
inline constexpr CLSID CLSID_ReceivePage = {
    0x1DEA52E0, 0xF092, 0x46D6, {0x9D, 0x6C, 0x14, 0xD9, 0x8C, 0xD6, 0xB5, 0xC2}};

MIDL_INTERFACE("5EB68C1C-8377-4C93-A630-F1CDF7234439")
IReceiveGraph : public IUnknown {
    STDMETHOD(SetWriteIndex)(int index) PURE;                   // 3: live buffer written up to here
    STDMETHOD(GetBuffer)(BYTE** liveBuffer) PURE;               // 4: the 2 MB live buffer
    STDMETHOD(SetStreamType)(int type) PURE;                    // 5: 1 program stream, 0 MPEG-2 audio
    STDMETHOD(SetSplitterOption)(int value) PURE;               // 6
    STDMETHOD(ResetGraph)() PURE;                               // 7
};
__CRT_UUID_DECL(IReceiveGraph, 0x5EB68C1C, 0x8377, 0x4C93, 0xA6, 0x30, 0xF1, 0xCD, 0xF7, 0x23,
                0x44, 0x39)
inline constexpr const IID& IID_IReceiveGraph = __uuidof(IReceiveGraph);

MIDL_INTERFACE("D06C11F1-4789-44D0-A55C-2585E240AE1E")
IReceivePlayback : public IUnknown {
    STDMETHOD(LoadFile)(const char* path) PURE;                 // 3
    STDMETHOD(GetPosition)(LONGLONG* position) PURE;            // 4
    STDMETHOD(SetPosition)(LONGLONG position) PURE;             // 5
    STDMETHOD(GetLength)(LONGLONG* length) PURE;                // 6
    STDMETHOD(GetState)(int* atEnd) PURE;                       // 7
    STDMETHOD(CloseFile)() PURE;                                // 8
    STDMETHOD(StartFastForward)() PURE;                         // 9
    STDMETHOD(StopFastForward)(int keep) PURE;                  // 10
    STDMETHOD(StartRewind)() PURE;                              // 11
    STDMETHOD(StopRewind)(int keep) PURE;                       // 12
    STDMETHOD(SetRenderFlag)(int renderFlag) PURE;              // 13
};
__CRT_UUID_DECL(IReceivePlayback, 0xD06C11F1, 0x4789, 0x44D0, 0xA5, 0x5C, 0x25, 0x85, 0xE2, 0x40,
                0xAE, 0x1E)
inline constexpr const IID& IID_IReceivePlayback = __uuidof(IReceivePlayback);

MIDL_INTERFACE("E91DB13B-6193-4864-8C65-CD428D385DFB")
IReceiveRecord : public IUnknown {
    STDMETHOD(StartRecord)(const char* path, int mode, int unused) PURE;  // 3
    STDMETHOD(StopRecord)() PURE;                                         // 4
};
__CRT_UUID_DECL(IReceiveRecord, 0xE91DB13B, 0x6193, 0x4864, 0x8C, 0x65, 0xCD, 0x42, 0x8D, 0x38,
                0x5D, 0xFB)
inline constexpr const IID& IID_IReceiveRecord = __uuidof(IReceiveRecord);
