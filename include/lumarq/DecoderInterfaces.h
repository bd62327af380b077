// Class identifiers of the outside filters the device graph creates (the
// stand-ins register under the same ones), and the few private interfaces it
// calls on the decoders. Methods count from 1 after IUnknown (vtable slot
// n + 2); slots the graph never calls are kept as UnusedN so that the later
// ones stay in place.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <cstdint>

// The BDA device categories and topology node functions (mingw-w64 does not
// declare them).
inline constexpr GUID kCategoryBdaNetworkTuner = {
    0x71985F48, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID kCategoryBdaReceiverComponent = {
    0xFD0A5AF4, 0xB41D, 0x11D2, {0x9C, 0x95, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID kNodeBdaRfTuner = {
    0x71985F4C, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID kNodeBdaQpskDemodulator = {
    0x6390C905, 0x27C1, 0x4D67, {0xBD, 0xB7, 0x77, 0xC5, 0x0D, 0x07, 0x93, 0x00}};
inline constexpr GUID kNodeBdaCofdmDemodulator = {
    0x2DAC6E05, 0xEDBE, 0x4B9C, {0xB3, 0x87, 0x1B, 0x6F, 0xAD, 0x7D, 0x64, 0x95}};
inline constexpr GUID kNodeBdaQamDemodulator = {
    0x71985F4D, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID kNodeBda8VsbDemodulator = {
    0x71985F4F, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};

// The outside dump filter at the end of a BDA graph.
inline constexpr CLSID CLSID_DvbTsDump = {
    0x20E66186, 0xE276, 0x4E04, {0x9A, 0xA8, 0xE8, 0x2B, 0x59, 0x55, 0xAC, 0xA2}};

// Its private interface: method 1 gives the value that links the dump to
// the "DVB Source" filter (CA data interface, method 2).
MIDL_INTERFACE("D966B9BA-9AB0-4C24-9064-08610D68A97C")
IDvbTsDumpLink : public IUnknown {
    STDMETHOD_(int, GetLinkValue)() PURE;  // 1
};
__CRT_UUID_DECL(IDvbTsDumpLink, 0xD966B9BA, 0x9AB0, 0x4C24, 0x90, 0x64, 0x08, 0x61, 0x0D, 0x68, 0xA9,
                0x7C)
inline constexpr const IID& IID_IDvbTsDumpLink = __uuidof(IDvbTsDumpLink);

// Renderers of the platform.
inline constexpr CLSID kClsidDSoundRender = {
    0x79376820, 0x07D0, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
inline constexpr CLSID kClsidVmr9 = {
    0x51B4ABF3, 0x748F, 0x4E3B, {0xA2, 0x76, 0xC8, 0x28, 0x33, 0x0E, 0x92, 0x6A}};
inline constexpr CLSID kClsidVideoRenderer = {
    0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr CLSID kClsidEnhancedVideoRenderer = {
    0xFA10746C, 0x9B63, 0x4B6C, {0xBC, 0x49, 0xFC, 0x30, 0x0E, 0xA5, 0xF2, 0x56}};
inline constexpr CLSID kClsidOverlayMixer2 = {
    0xCD8743A1, 0x3736, 0x11D0, {0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B}};

// The decoders of each decoder set, by the setting that picks them.
// MPEG-2 video.
inline constexpr CLSID CLSID_VideoDecoderSet2 = {
    0xDD1C057A, 0xFE99, 0x477C, {0x83, 0x5F, 0x3A, 0x89, 0xEF, 0x57, 0x7C, 0x7F}};
inline constexpr CLSID CLSID_VideoDecoderSet7 = {
    0x276933B3, 0x6A5A, 0x47E5, {0xA7, 0x71, 0x8E, 0x42, 0x22, 0x31, 0x27, 0xA4}};
// MPEG audio.
inline constexpr CLSID CLSID_AudioDecoderSet1 = {
    0x7E2E0DC1, 0x31FD, 0x11D2, {0x9C, 0x21, 0x00, 0x10, 0x4B, 0x38, 0x01, 0xF6}};
inline constexpr CLSID CLSID_AudioDecoderSet2 = {
    0xBB9DFB08, 0x373E, 0x49C6, {0x88, 0xF8, 0xC6, 0x53, 0x85, 0x89, 0xF8, 0xD9}};
inline constexpr CLSID CLSID_AudioDecoderSet3 = {
    0xE32C3B01, 0xC81B, 0x4D01, {0x8A, 0xD4, 0x2B, 0x93, 0xF7, 0xFA, 0x54, 0x4C}};
inline constexpr CLSID CLSID_AudioDecoderSet4 = {
    0x3C78B8E2, 0x6C4D, 0x11D1, {0xAD, 0xE2, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x88}};
inline constexpr CLSID CLSID_AudioDecoderSet5 = {
    0x51653990, 0x57B3, 0x11CF, {0x8E, 0xB1, 0x02, 0x60, 0x8C, 0x9B, 0xAB, 0xA2}};
inline constexpr CLSID CLSID_AudioDecoderSet7 = {
    0xEEC0BA4A, 0x8D31, 0x429B, {0xAD, 0x1D, 0x4A, 0x6C, 0xE1, 0xEC, 0x9D, 0xF7}};
// H.264; set 5 chains a second filter after the first.
inline constexpr CLSID CLSID_H264DecoderSet2 = {
    0x7F65F370, 0x1A3D, 0x4175, {0xB2, 0xEC, 0xEA, 0x64, 0x04, 0x21, 0xA7, 0x8F}};
inline constexpr CLSID CLSID_H264DecoderSet5 = {
    0xB16D8CF7, 0x82CB, 0x4AEB, {0xA3, 0x90, 0xB5, 0xD9, 0x5A, 0xE0, 0xFF, 0x84}};
inline constexpr CLSID CLSID_H264PostDecoderSet5 = {
    0x21CAED0D, 0x0F77, 0x4B06, {0x9D, 0x80, 0xE6, 0xEC, 0x4C, 0xA7, 0x9C, 0x1F}};
inline constexpr CLSID CLSID_H264DecoderSet6 = {
    0x535FD577, 0x2F68, 0x4FDC, {0x93, 0x4D, 0xCE, 0xB0, 0x64, 0x2D, 0x0D, 0x33}};

// Audio decoder of MPEG-2 set 2 ("Audio Deocder").
MIDL_INTERFACE("66AA0EC6-10E5-494C-AE9B-5541264CE597")
IAudioDecoderControl : public IUnknown {
    STDMETHOD_(int, Unused1)() PURE;                                               // 1
    STDMETHOD_(int, Unused2)() PURE;                                               // 2
    STDMETHOD_(int, Unused3)() PURE;                                               // 3
    STDMETHOD_(int, Unused4)() PURE;                                               // 4
    // 4 pass-through on, 8 off.
    STDMETHOD_(int, SetSpdifMode)(int mode) PURE;                                  // 5
    STDMETHOD_(int, Unused6)() PURE;                                               // 6
    STDMETHOD_(int, Unused7)() PURE;                                               // 7
    STDMETHOD_(int, Unused8)() PURE;                                               // 8
    STDMETHOD_(int, Unused9)() PURE;                                               // 9
    STDMETHOD_(int, Unused10)() PURE;                                              // 10
    STDMETHOD_(int, Unused11)() PURE;                                              // 11
    STDMETHOD_(int, Unused12)() PURE;                                              // 12
    STDMETHOD_(int, Unused13)() PURE;                                              // 13
    // 0 at creation, 1 left, 2 right.
    STDMETHOD_(int, SetChannel)(int channel) PURE;                                 // 14
};
__CRT_UUID_DECL(IAudioDecoderControl, 0x66AA0EC6, 0x10E5, 0x494C, 0xAE, 0x9B, 0x55, 0x41, 0x26,
                0x4C, 0xE5, 0x97)
inline constexpr const IID& IID_IAudioDecoderControl = __uuidof(IAudioDecoderControl);

// Audio decoder of MPEG-2 set 5: method 1 with (1, 1) after it is added;
// method 5 picks the language ('B', 'L' or 'R').
MIDL_INTERFACE("AB77522D-F3AE-4BD7-BF5C-CC4B8D29FB09")
IAudioDecoderLanguage : public IUnknown {
    STDMETHOD_(int, SetOutputMode)(int value1, int value2) PURE;  // 1
    STDMETHOD_(int, Unused2)() PURE;
    STDMETHOD_(int, Unused3)() PURE;
    STDMETHOD_(int, Unused4)() PURE;
    STDMETHOD_(int, SetLanguage)(int language) PURE;  // 5
};
__CRT_UUID_DECL(IAudioDecoderLanguage, 0xAB77522D, 0xF3AE, 0x4BD7, 0xBF, 0x5C, 0xCC, 0x4B, 0x8D, 0x29,
                0xFB, 0x09)
inline constexpr const IID& IID_IAudioDecoderLanguage = __uuidof(IAudioDecoderLanguage);

// Second filter of H.264 set 5 ("Video Decoder"): method 14 with (1, 0, 0)
// after it is added; 15 and 16 hand out the picture on show.
MIDL_INTERFACE("D8E60C96-4DD5-4DB6-BB87-FA5298569134")
IH264PostDecoderControl : public IUnknown {
    STDMETHOD_(int, Unused1)() PURE;
    STDMETHOD_(int, Unused2)() PURE;
    STDMETHOD_(int, Unused3)() PURE;
    STDMETHOD_(int, Unused4)() PURE;
    STDMETHOD_(int, Unused5)() PURE;
    STDMETHOD_(int, Unused6)() PURE;
    STDMETHOD_(int, Unused7)() PURE;
    STDMETHOD_(int, Unused8)() PURE;
    STDMETHOD_(int, Unused9)() PURE;
    STDMETHOD_(int, Unused10)() PURE;
    STDMETHOD_(int, Unused11)() PURE;
    STDMETHOD_(int, Unused12)() PURE;
    STDMETHOD_(int, Unused13)() PURE;
    STDMETHOD_(int, SetMode)(int value1, int value2, int value3) PURE;  // 14
    // The picture on show as a memory handle holding a packed DIB; the
    // caller gives it back through FreePicture.
    STDMETHOD(GetPicture)(HGLOBAL* picture) PURE;  // 15
    STDMETHOD(FreePicture)(HGLOBAL picture) PURE;  // 16
};
__CRT_UUID_DECL(IH264PostDecoderControl, 0xD8E60C96, 0x4DD5, 0x4DB6, 0xBB, 0x87, 0xFA, 0x52, 0x98, 0x56,
                0x91, 0x34)
inline constexpr const IID& IID_IH264PostDecoderControl = __uuidof(IH264PostDecoderControl);

// Picture levels of the set-2 video and H.264 decoders: five values in
// -255..255, in the order brightness, hue, sharpness, contrast, saturation.
MIDL_INTERFACE("509C4001-13C5-11D5-8F2A-0080C84E9C39")
IDecoderPictureControl : public IUnknown {
    STDMETHOD_(int, Unused1)() PURE;
    STDMETHOD_(int, Unused2)() PURE;
    STDMETHOD_(int, Unused3)() PURE;
    STDMETHOD_(int, Unused4)() PURE;
    STDMETHOD_(int, Unused5)() PURE;
    STDMETHOD_(int, Unused6)() PURE;
    STDMETHOD_(int, Unused7)() PURE;
    STDMETHOD_(int, Unused8)() PURE;
    STDMETHOD_(int, Unused9)() PURE;
    STDMETHOD_(int, GetPictureLevels)(int* brightness, int* hue, int* sharpness, int* contrast,
                                      int* saturation) PURE;  // 10
    STDMETHOD_(int, Unused11)() PURE;
    // The last argument is the mask of the levels to change (31: all).
    STDMETHOD_(int, SetPictureLevels)(int brightness, int hue, int sharpness, int contrast, int saturation,
                                      int mask) PURE;  // 12
};
__CRT_UUID_DECL(IDecoderPictureControl, 0x509C4001, 0x13C5, 0x11D5, 0x8F, 0x2A, 0x00, 0x80, 0xC8, 0x4E, 0x9C,
                0x39)
inline constexpr const IID& IID_IDecoderPictureControl = __uuidof(IDecoderPictureControl);

// The property set of the set-4 decoder: id 3 holds the picture levels as
// four int32 (brightness, contrast, hue, saturation, each -128..127); id 4
// (read only, 4 bytes) is a memory handle holding a complete bitmap file of
// the picture on show, which the caller frees with GlobalFree.
inline constexpr GUID kPropSetDecoderSet4 = {
    0x3C78B8E2, 0x6C4D, 0x11D1, {0xAD, 0xE2, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x43}};
inline constexpr DWORD kPropIdDecoderSet4Picture = 3;
inline constexpr DWORD kPropIdDecoderSet4Snapshot = 4;

// Picture levels of the set-5 decoder. Methods 1 and 2 carry brightness,
// contrast and saturation (-100..100); methods 9 and 10 brightness, hue,
// sharpness (-100..100) and contrast (155..355).
MIDL_INTERFACE("D27AFE1D-1875-4402-86A9-07CBF68D8359")
IDecoderColourControl : public IUnknown {
    STDMETHOD_(int, GetColour)(int* brightness, int* contrast, int* saturation) PURE;  // 1
    STDMETHOD_(int, SetColour)(int brightness, int contrast, int saturation) PURE;     // 2
    STDMETHOD_(int, Unused3)() PURE;
    STDMETHOD_(int, Unused4)() PURE;
    STDMETHOD_(int, Unused5)() PURE;
    STDMETHOD_(int, Unused6)() PURE;
    STDMETHOD_(int, Unused7)() PURE;
    STDMETHOD_(int, Unused8)() PURE;
    STDMETHOD_(int, SetPicture)(int brightness, int hue, int sharpness, int contrast) PURE;      // 9
    STDMETHOD_(int, GetPicture)(int* brightness, int* hue, int* sharpness, int* contrast) PURE;  // 10
};
__CRT_UUID_DECL(IDecoderColourControl, 0xD27AFE1D, 0x1875, 0x4402, 0x86, 0xA9, 0x07, 0xCB, 0xF6, 0x8D, 0x83,
                0x59)
inline constexpr const IID& IID_IDecoderColourControl = __uuidof(IDecoderColourControl);

// The output settings of the set-5 decoder, read and written whole.
struct DecoderOutputSettings {
    int32_t useEvr;   // 1 when the decoder feeds the Enhanced Video Renderer
    int32_t options;  // the decoder's other output options, kept as read
};

MIDL_INTERFACE("E1893DE6-9DD0-4B6E-B9EC-84A9170C8777")
IDecoderOutputSettings : public IUnknown {
    STDMETHOD_(int, Unused1)() PURE;
    STDMETHOD_(int, Unused2)() PURE;
    STDMETHOD_(int, Unused3)() PURE;
    STDMETHOD_(int, Unused4)() PURE;
    STDMETHOD_(int, Unused5)() PURE;
    STDMETHOD_(int, Unused6)() PURE;
    STDMETHOD_(int, Unused7)() PURE;
    STDMETHOD_(int, Unused8)() PURE;
    STDMETHOD_(int, Unused9)() PURE;
    STDMETHOD_(int, Unused10)() PURE;
    STDMETHOD_(int, Unused11)() PURE;
    STDMETHOD_(int, Unused12)() PURE;
    STDMETHOD_(int, Unused13)() PURE;
    STDMETHOD_(int, Unused14)() PURE;
    STDMETHOD_(int, Unused15)() PURE;
    STDMETHOD_(int, Unused16)() PURE;
    STDMETHOD_(int, Unused17)() PURE;
    STDMETHOD_(int, Unused18)() PURE;
    STDMETHOD_(int, Unused19)() PURE;
    STDMETHOD_(int, GetOutputSettings)(DecoderOutputSettings* settings) PURE;        // 20
    STDMETHOD_(int, SetOutputSettings)(const DecoderOutputSettings* settings) PURE;  // 21
};
__CRT_UUID_DECL(IDecoderOutputSettings, 0xE1893DE6, 0x9DD0, 0x4B6E, 0xB9, 0xEC, 0x84, 0xA9, 0x17, 0x0C, 0x87,
                0x77)
inline constexpr const IID& IID_IDecoderOutputSettings = __uuidof(IDecoderOutputSettings);

// The overlay mixer's input-pin colour and aspect control.
struct MixerColourKey {
    DWORD type;  // 1 index, 2 RGB
    DWORD paletteIndex;
    COLORREF lowColour;
    COLORREF highColour;
};

MIDL_INTERFACE("593CDDE1-0759-11D1-9E69-00C04FD7C15B")
IMixerPinConfig : public IUnknown {
    STDMETHOD(SetRelativePosition)(DWORD left, DWORD top, DWORD right, DWORD bottom) PURE;
    STDMETHOD(GetRelativePosition)(DWORD* left, DWORD* top, DWORD* right, DWORD* bottom) PURE;
    STDMETHOD(SetZOrder)(DWORD z) PURE;
    STDMETHOD(GetZOrder)(DWORD* z) PURE;
    STDMETHOD(SetColorKey)(MixerColourKey* key) PURE;
    STDMETHOD(GetColorKey)(MixerColourKey* key, DWORD* colour) PURE;
    STDMETHOD(SetBlendingParameter)(DWORD value) PURE;
    STDMETHOD(GetBlendingParameter)(DWORD* value) PURE;
    // 0 none (stretched), 1 letter-box, 2 crop.
    STDMETHOD(SetAspectRatioMode)(DWORD mode) PURE;
    STDMETHOD(GetAspectRatioMode)(DWORD* mode) PURE;
    STDMETHOD(SetStreamTransparent)(BOOL transparent) PURE;
    STDMETHOD(GetStreamTransparent)(BOOL* transparent) PURE;
};
__CRT_UUID_DECL(IMixerPinConfig, 0x593CDDE1, 0x0759, 0x11D1, 0x9E, 0x69, 0x00, 0xC0, 0x4F, 0xD7, 0xC1, 0x5B)
