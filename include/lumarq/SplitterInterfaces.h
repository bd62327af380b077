// The outside transport-stream splitter "DVB Splitter" and its interfaces.
// Arguments and results are plain int32 values (not HRESULTs).
//
// Identifiers: each interface carries its GUID through __CRT_UUID_DECL, so
// __uuidof(ITsSplitterControl) works, and IID_ITsSplitterControl names the
// same GUID; no initguid translation unit is needed. Methods are declared in
// vtable order: method n after IUnknown is vtable slot n + 2. Slots this
// program never calls are kept as UnusedN so that the later ones stay in
// place.
#pragma once

#include <windows.h>
#include <unknwn.h>

inline constexpr CLSID CLSID_DvbSplitter = {
    0x93274581, 0x5423, 0x11D4, {0x90, 0x1A, 0x52, 0x54, 0xAB, 0x1F, 0x87, 0x09}};

// Called by the splitter with a subtitle value; stdcall.
typedef int(WINAPI* SplitterSubtitleCallback)(int value);

MIDL_INTERFACE("A33C1CE9-6C91-432B-981D-0B861E01D5F6")
ITsVideoOutput : public IUnknown {
    STDMETHOD_(int, EnableVideoOutput)(int on) PURE;                               // 1
};
__CRT_UUID_DECL(ITsVideoOutput, 0xA33C1CE9, 0x6C91, 0x432B, 0x98, 0x1D, 0x0B, 0x86, 0x1E, 0x01,
                0xD5, 0xF6)
inline constexpr const IID& IID_ITsVideoOutput = __uuidof(ITsVideoOutput);

MIDL_INTERFACE("361C97FF-D4D8-4F7D-8067-8B9827ACCFF0")
ITsSplitterControl : public IUnknown {
    // Called by the receive filter.
    STDMETHOD_(int, SetOption)(int value) PURE;                                    // 1
    STDMETHOD_(int, Unused2)() PURE;                                               // 2
    // 0 MPEG, 1 AC3, other values another type.
    STDMETHOD_(int, GetAudioType)(int* type) PURE;                                 // 3
    // 2 or 4 mean 4:3, 3 means 16:9.
    STDMETHOD_(int, GetAspectRatio)(int* ratio) PURE;                              // 4
    STDMETHOD_(int, GetProgressiveFlag)(int* progressive) PURE;                    // 5
    // Called with 1500 by the play thread before the stream starts.
    STDMETHOD_(int, SetStartValue)(int value) PURE;                                // 6
};
__CRT_UUID_DECL(ITsSplitterControl, 0x361C97FF, 0xD4D8, 0x4F7D, 0x80, 0x67, 0x8B, 0x98, 0x27,
                0xAC, 0xCF, 0xF0)
inline constexpr const IID& IID_ITsSplitterControl = __uuidof(ITsSplitterControl);

// Subtitles, preview pictures and the output switch.
MIDL_INTERFACE("F11E3E82-EFCB-4CBA-96E9-A753E9B05FAF")
ITsSplitterPreview : public IUnknown {
    STDMETHOD_(int, SetSubtitleCallback)(SplitterSubtitleCallback callback) PURE;  // 1
    STDMETHOD_(int, Unused2)() PURE;                                               // 2
    // 0 on success.
    STDMETHOD_(int, GetPreviewPicture)(BYTE* buffer, int slot) PURE;               // 3
    // Null when the preview cell closes; 0 on success.
    STDMETHOD_(int, SetPreviewTarget)(void* target) PURE;                          // 4
    // 0 on success.
    STDMETHOD_(int, SelectDvbSubtitle)(int pidAndPage, int ancillaryPage) PURE;    // 5
    // Kind 2 fills an 84-byte block; 0 when filled.
    STDMETHOD_(int, GetSubtitleInfo)(int kind, void* block) PURE;                  // 6
    STDMETHOD_(int, SetOutputSwitch)(int on) PURE;                                 // 7
};
__CRT_UUID_DECL(ITsSplitterPreview, 0xF11E3E82, 0xEFCB, 0x4CBA, 0x96, 0xE9, 0xA7, 0x53, 0xE9,
                0xB0, 0x5F, 0xAF)
inline constexpr const IID& IID_ITsSplitterPreview = __uuidof(ITsSplitterPreview);

MIDL_INTERFACE("AC261821-D027-4A58-A76D-69A4E70ED9D7")
ITsTrickControl : public IUnknown {
    // 2, 4, 8 or 16.
    STDMETHOD_(int, SetTrickSpeed)(int factor) PURE;                               // 1
    // Also read as the caption-data indicator.
    STDMETHOD_(int, GetRenderFlag)(int* flag) PURE;                                // 2
};
__CRT_UUID_DECL(ITsTrickControl, 0xAC261821, 0xD027, 0x4A58, 0xA7, 0x6D, 0x69, 0xA4, 0xE7, 0x0E,
                0xD9, 0xD7)
inline constexpr const IID& IID_ITsTrickControl = __uuidof(ITsTrickControl);

// Mode of the splitter in the DVD burner's graphs.
MIDL_INTERFACE("B8298F95-63D8-4EB5-9521-1D988B1CBEBA")
ITsFilterMode : public IUnknown {
    STDMETHOD_(int, SetMode)(int mode) PURE;                                       // 1
};
__CRT_UUID_DECL(ITsFilterMode, 0xB8298F95, 0x63D8, 0x4EB5, 0x95, 0x21, 0x1D, 0x98, 0x8B, 0x1C,
                0xBE, 0xBA)
inline constexpr const IID& IID_ITsFilterMode = __uuidof(ITsFilterMode);
