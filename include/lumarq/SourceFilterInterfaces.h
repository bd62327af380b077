// The outside source filter "DVB Source" and the interfaces the device layer
// uses on it. The filter's arguments and results are plain int32 values (not
// HRESULTs) unless a method says otherwise.
//
// Identifiers: each interface carries its GUID through __CRT_UUID_DECL, so
// __uuidof(IDvbSourceControl) works, and IID_IDvbSourceControl names the same
// GUID; no initguid translation unit is needed. Methods are declared in
// vtable order: method n after IUnknown is vtable slot n + 2. Slots this
// program never calls are kept as UnusedN so that the later ones stay in
// place.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "lumarq/ChannelRecord.h"
#include "lumarq/EpgEvent.h"

// Declares, as abstract COM interfaces, the binary contract for driving one outside filter object;
// a caller creates it by its class id and reaches each interface through QueryInterface, owing a
// Release for each one it gets. Calls go by vtable slot, so order and parameter lists must stay as
// they are. The int results have no common meaning: Tune and SelectDvbSubtitle give non-zero for
// success, GetSubtitleInfo, GotoAngle and IsPageReady give 0, so SUCCEEDED and FAILED tell nothing
// here. A program query runs StartProgramQuery, then PollProgramQuery until status leaves 0, then
// FillRecords if it is 1.
struct CIMenuData;

// Class id to pass to CoCreateInstance. Being inline, it is one object however many sources
// include this header. In the registry's text form the eight trailing bytes split into a group of
// two and a group of six: {7CDF271B-B889-4CFB-9F61-9D5E7C180894}.
inline constexpr CLSID CLSID_DvbSource = {
    0x7CDF271B, 0xB889, 0x4CFB, {0x9F, 0x61, 0x9D, 0x5E, 0x7C, 0x18, 0x08, 0x94}};

// Main interface: tuning, PIDs, program query, signal, recording, guide.
MIDL_INTERFACE("8430234F-D800-42A6-948E-237A0BE659A0")
IDvbSourceControl : public IUnknown {
    STDMETHOD_(int, SetLnb)(int lnbType, int lof1, int lof2) PURE;                 // 1
    STDMETHOD_(int, Unused2)() PURE;                                               // 2
    // Non-zero when locked.
    STDMETHOD_(int, Tune)(int frequency, int rate, int polarization, int tone,
                          int diseqcPort) PURE;                                    // 3
    // All zero stops the stream.
    STDMETHOD_(int, SetPids)(int zero, int videoPid, int audioPid, int conditionalAccess,
                             int pcrPid, int serviceId, int reserved1, int reserved2) PURE;  // 4
    STDMETHOD_(int, StartProgramQuery)() PURE;                                     // 5
    // status: 0 running, 1 done, above 1 failed.
    STDMETHOD_(int, PollProgramQuery)(int* status, int* count) PURE;               // 6
    // Fills the service parts of the found records, following their links.
    STDMETHOD_(int, FillRecords)(ServicePart1* part1, ServicePart2* part2) PURE;   // 7
    STDMETHOD_(int, GetSignal)(int* locked, int* strength, int* quality) PURE;     // 8
    STDMETHOD_(int, StartRecording)(const char* path, int value1, int value2) PURE;  // 9
    STDMETHOD_(int, StopRecording)() PURE;                                         // 10
    STDMETHOD_(int, GetEventCount)(int* count) PURE;                               // 11
    // Copies at most count events.
    STDMETHOD_(int, GetEvents)(EpgEvent* events, int count) PURE;                  // 12
    STDMETHOD_(int, RefreshProgramData)() PURE;                                    // 13
    STDMETHOD_(int, Unused14)() PURE;                                              // 14
    // The teletext or subtitle data folder; "" stops.
    STDMETHOD_(int, SetDataFolder)(const char* folder) PURE;                       // 15
};
// Repeats the GUID of the MIDL_INTERFACE string as numbers, and the two must be changed together:
// the groups 948E and 237A0BE659A0 become the bytes 0x94, 0x8E, 0x23, 0x7A and so on. It has to
// stand at global scope and before the first __uuidof of the interface, which is why the IID
// reference comes after it. A wrong digit still compiles, but QueryInterface then asks for an
// interface the filter doesn't know.
__CRT_UUID_DECL(IDvbSourceControl, 0x8430234F, 0xD800, 0x42A6, 0x94, 0x8E, 0x23, 0x7A, 0x0B,
                0xE6, 0x59, 0xA0)
inline constexpr const IID& IID_IDvbSourceControl = __uuidof(IDvbSourceControl);

// Subtitles, scan abort, preview grab and options.
MIDL_INTERFACE("BD46E752-87F8-4B0E-AAF2-263AD263701E")
IDvbSourceAux : public IUnknown {
    // 0 when the block was filled: kind 1 a 44-byte block, kind 2 an 84-byte block.
    STDMETHOD_(int, GetSubtitleInfo)(int kind, void* block) PURE;                  // 1
    STDMETHOD_(int, StopSubtitle)(int kind) PURE;                                  // 2
    STDMETHOD_(int, AbortScan)() PURE;                                             // 3
    STDMETHOD_(int, BeginPreviewGrab)(void* recordData, const char* pathPrefix,
                                      int slot) PURE;                              // 4
    STDMETHOD_(int, EndPreviewGrab)() PURE;                                        // 5
    STDMETHOD_(int, GetPreviewGrabStatus)(int* status, int* value) PURE;           // 6
    // Option 1: logical channel numbers on or off.
    STDMETHOD_(int, SetOption)(int option, int value) PURE;                        // 7
};
// GetSubtitleInfo takes a void pointer and no size, so the caller must match the buffer to the
// kind. Kind 1 is 4 + 5 * 8 = 44 bytes with the count at offset 0; kind 2 is 5 * 16 + 4 = 84 bytes
// with the count at offset 80. A 44-byte buffer passed with kind 2 would be overrun by 40 bytes.
__CRT_UUID_DECL(IDvbSourceAux, 0xBD46E752, 0x87F8, 0x4B0E, 0xAA, 0xF2, 0x26, 0x3A, 0xD2, 0x63,
                0x70, 0x1E)
inline constexpr const IID& IID_IDvbSourceAux = __uuidof(IDvbSourceAux);

// Satellite input selector and the receiver's front ends.
MIDL_INTERFACE("C9CB1F43-255E-45C8-A52E-CFE876757DFA")
IDvbSourceSwitch : public IUnknown {
    STDMETHOD_(int, SetSelector)(int value) PURE;                                  // 1
    STDMETHOD_(int, GetFrontEndCount)(int* count) PURE;                            // 2
    // index from 1.
    STDMETHOD_(int, GetFrontEndType)(int index, int* typeCode) PURE;               // 3
    STDMETHOD_(int, GetCurrentFrontEnd)(int* index) PURE;                          // 4
    STDMETHOD_(int, SelectFrontEnd)(int index) PURE;                               // 5
};
// Front ends are numbered from 1 in GetFrontEndType: with a count of 2 the valid indexes are 1 and
// 2, and a loop from 0 to count - 1 would start outside the range and miss the last one.
__CRT_UUID_DECL(IDvbSourceSwitch, 0xC9CB1F43, 0x255E, 0x45C8, 0xA5, 0x2E, 0xCF, 0xE8, 0x76, 0x75,
                0x7D, 0xFA)
inline constexpr const IID& IID_IDvbSourceSwitch = __uuidof(IDvbSourceSwitch);

// Tuner power: methods 3 and then 1 follow the set-up of some front ends.
MIDL_INTERFACE("939E9505-030E-43E7-BEEA-D43B5A50F7E8")
IDvbSourcePower : public IUnknown {
    STDMETHOD_(int, PowerCommand1)() PURE;                                         // 1
    STDMETHOD_(int, Unused2)() PURE;                                               // 2
    STDMETHOD_(int, PowerCommand3)() PURE;                                         // 3
    STDMETHOD_(int, Unused4)() PURE;                                               // 4
    STDMETHOD_(int, SetLnbPower)(int on) PURE;                                     // 5
};
// The call order, PowerCommand3 and then PowerCommand1, runs against the declaration order. The
// declarations follow the vtable and must not be sorted to match the calls.
__CRT_UUID_DECL(IDvbSourcePower, 0x939E9505, 0x030E, 0x43E7, 0xBE, 0xEA, 0xD4, 0x3B, 0x5A, 0x50,
                0xF7, 0xE8)
inline constexpr const IID& IID_IDvbSourcePower = __uuidof(IDvbSourcePower);

// Unused1 holds slot 3, the first after IUnknown's three methods, so that SetToneBurstA is slot 4
// and SetToneBurstB slot 5. Without it both calls would land one slot too early, and in a 32-bit
// build a stdcall target with another parameter list would also leave the stack unbalanced.
MIDL_INTERFACE("965AE5D0-C66B-4CA5-BB24-50CFDB240E29")
IDvbSourceToneBurst : public IUnknown {
    STDMETHOD_(int, Unused1)() PURE;                                               // 1
    STDMETHOD_(int, SetToneBurstA)(int value) PURE;                                // 2
    STDMETHOD_(int, SetToneBurstB)(int value) PURE;                                // 3
};
__CRT_UUID_DECL(IDvbSourceToneBurst, 0x965AE5D0, 0xC66B, 0x4CA5, 0xBB, 0x24, 0x50, 0xCF, 0xDB,
                0x24, 0x0E, 0x29)
inline constexpr const IID& IID_IDvbSourceToneBurst = __uuidof(IDvbSourceToneBurst);

// Moves a satellite dish motor. SetEastLimit and SetWestLimit take no position, so the limit must
// come from state held by the filter or the motor and not from the caller. StorePosition and
// GotoPosition share one numbering: a place stored as 3 is reached again with 3. GotoAngle takes
// three doubles in a row, satellite, site longitude, site latitude; swapping two of them compiles
// without a warning. Its last two parameters are pointers through which the angle and elevation
// come back.
MIDL_INTERFACE("3F91196E-C493-4EAA-B77F-EB1F443051CC")
IDvbSourcePositioner : public IUnknown {
    STDMETHOD_(int, DriveEast)(int steps) PURE;                                    // 1
    STDMETHOD_(int, DriveWest)(int steps) PURE;                                    // 2
    STDMETHOD_(int, Halt)() PURE;                                                  // 3
    STDMETHOD_(int, SetEastLimit)() PURE;                                          // 4
    STDMETHOD_(int, SetWestLimit)() PURE;                                          // 5
    STDMETHOD_(int, LimitsOff)() PURE;                                             // 6
    STDMETHOD_(int, LimitsOn)() PURE;                                              // 7
    STDMETHOD_(int, GotoReference)() PURE;                                         // 8
    // 0 on success.
    STDMETHOD_(int, GotoAngle)(double satellitePosition, double siteLongitude,
                               double siteLatitude, double* angle, double* elevation) PURE;  // 9
    STDMETHOD_(int, StorePosition)(int position) PURE;                             // 10
    STDMETHOD_(int, GotoPosition)(int position) PURE;                              // 11
};
__CRT_UUID_DECL(IDvbSourcePositioner, 0x3F91196E, 0xC493, 0x4EAA, 0xB7, 0x7F, 0xEB, 0x1F, 0x44,
                0x30, 0x51, 0xCC)
inline constexpr const IID& IID_IDvbSourcePositioner = __uuidof(IDvbSourcePositioner);

// Common Interface module.
MIDL_INTERFACE("39D4FB19-934D-4884-BC31-4A2D0DB874DA")
IDvbSourceCI : public IUnknown {
    STDMETHOD_(int, GetStatus)(int* state, int* state2) PURE;                      // 1
    STDMETHOD_(int, GetApplicationInfo)(BYTE* info) PURE;                          // 2: 76 bytes
    STDMETHOD_(int, EnterMenu)() PURE;                                             // 3
    STDMETHOD_(int, GetMenu)(CIMenuData* menu, int* type) PURE;                    // 4
    STDMETHOD_(int, SendMenuAnswer)(CIMenuData* menu, int type) PURE;              // 5
    STDMETHOD_(int, CloseMenu)() PURE;                                             // 6
};
// GetMenu hands back a menu together with its type, and SendMenuAnswer takes the same pair, so the
// type has to be kept along with the menu until the answer is sent. CIMenuData is only
// forward-declared here, which is enough for pointers; code that creates or reads one needs its
// full definition. GetApplicationInfo takes no length, so its buffer must hold the full 76 bytes.
__CRT_UUID_DECL(IDvbSourceCI, 0x39D4FB19, 0x934D, 0x4884, 0xBC, 0x31, 0x4A, 0x2D, 0x0D, 0xB8,
                0x74, 0xDA)
inline constexpr const IID& IID_IDvbSourceCI = __uuidof(IDvbSourceCI);

// Conditional-access data for the CI module.
MIDL_INTERFACE("96A9CE98-D03D-42CB-A3EE-54CAB3E7176C")
IDvbSourceCAData : public IUnknown {
    STDMETHOD_(int, SetModelCode)(int model) PURE;                                 // 1
    STDMETHOD_(int, SetTunerValue)(int value) PURE;                                // 2
    // 0 with data; length in and out.
    STDMETHOD_(int, ReadSection)(BYTE* buffer, int* length) PURE;                  // 3
    STDMETHOD_(int, ReadLastSection)(BYTE* buffer, int* length) PURE;              // 4
    STDMETHOD_(int, SetStreamInput)(int flag, int value) PURE;                     // 5
};
// Because length goes in and out, set it to the buffer's size before each ReadSection. If one call
// leaves 20 in it and the variable is reused as it is, the next call is told that the buffer holds
// just 20 bytes.
__CRT_UUID_DECL(IDvbSourceCAData, 0x96A9CE98, 0xD03D, 0x42CB, 0xA3, 0xEE, 0x54, 0xCA, 0xB3, 0xE7,
                0x17, 0x6C)
inline constexpr const IID& IID_IDvbSourceCAData = __uuidof(IDvbSourceCAData);

// Four placeholders put SelectDvbSubtitle in slot 7. Its success value is non-zero, while the
// method of the same name and parameters in ITsSplitterPreview returns 0 on success, so a test
// can't be copied from one to the other. The first argument carries two numbers in one int: a PID
// needs 13 bits and a page id 16, so both fit.
MIDL_INTERFACE("DC0954C2-E34C-43C0-9325-4F61ABD8D014")
IDvbSourceSubtitle : public IUnknown {
    STDMETHOD_(int, Unused1)() PURE;                                               // 1
    STDMETHOD_(int, Unused2)() PURE;                                               // 2
    STDMETHOD_(int, Unused3)() PURE;                                               // 3
    STDMETHOD_(int, Unused4)() PURE;                                               // 4
    // Non-zero on success.
    STDMETHOD_(int, SelectDvbSubtitle)(int pidAndPage, int ancillaryPage) PURE;    // 5
};
__CRT_UUID_DECL(IDvbSourceSubtitle, 0xDC0954C2, 0xE34C, 0x43C0, 0x93, 0x25, 0x4F, 0x61, 0xAB,
                0xD8, 0xD0, 0x14)
inline constexpr const IID& IID_IDvbSourceSubtitle = __uuidof(IDvbSourceSubtitle);

// IsPageReady returns 0 for a page that is there, so using its result directly as a condition
// inverts the test. GetPage is given no buffer size, and the caller must provide room for a whole
// page; for comparison, a page file of TeletextPageFile.h has 12 + 25 * 40 = 1012 bytes. The
// folder for teletext data is set elsewhere, by SetDataFolder of IDvbSourceControl.
MIDL_INTERFACE("DBC8F8CC-89E3-4841-A89D-F72D575B4FA4")
IDvbSourceTeletext : public IUnknown {
    STDMETHOD_(int, Reset)() PURE;                                                 // 1
    STDMETHOD_(int, Unused2)() PURE;                                               // 2
    STDMETHOD_(int, Open)(int value1, int value2, int value3, int value4, int value5) PURE;  // 3
    STDMETHOD_(int, Close)() PURE;                                                 // 4
    // 0 when the page is there.
    STDMETHOD_(int, IsPageReady)(int page, int subpage) PURE;                      // 5
    STDMETHOD_(int, Redraw)() PURE;                                                // 6
    STDMETHOD_(int, GetNextPage)(int* page, int* subpage) PURE;                    // 7
    STDMETHOD_(int, GetPrevPage)(int* page, int* subpage) PURE;                    // 8
    STDMETHOD_(int, GetPage)(int page, int subpage, BYTE* buffer) PURE;            // 9
    STDMETHOD_(int, GetShownPage)(int* page, int* subpage) PURE;                   // 10
    STDMETHOD_(int, SetSubtitle)(int page, int text, int value) PURE;              // 11
};
__CRT_UUID_DECL(IDvbSourceTeletext, 0xDBC8F8CC, 0x89E3, 0x4841, 0xA8, 0x9D, 0xF7, 0x2D, 0x57,
                0x5B, 0x4F, 0xA4)
inline constexpr const IID& IID_IDvbSourceTeletext = __uuidof(IDvbSourceTeletext);

// Takes the audio PID alone, whereas SetPids of IDvbSourceControl needs the video, PCR and service
// values along with it.
MIDL_INTERFACE("6DEAF298-FEC2-4371-BAEB-8EFA5FF42A40")
IDvbSourceAudio : public IUnknown {
    STDMETHOD_(int, SetAudioPid)(int pid) PURE;                                    // 1
};
__CRT_UUID_DECL(IDvbSourceAudio, 0x6DEAF298, 0xFEC2, 0x4371, 0xBA, 0xEB, 0x8E, 0xFA, 0x5F, 0xF4,
                0x2A, 0x40)
inline constexpr const IID& IID_IDvbSourceAudio = __uuidof(IDvbSourceAudio);

// Four further interfaces of the filter that are queried and held but never
// called.
inline constexpr IID IID_DvbSourceExtra1 = {
    0x32836AF4, 0xAA5D, 0x4A79, {0x8C, 0x05, 0xBA, 0x4F, 0x54, 0xFB, 0x5F, 0x3E}};
// No interface type goes with these ids, so a pointer obtained through one can be used only as
// IUnknown. It still counts as a reference and must be released.
inline constexpr IID IID_DvbSourceExtra2 = {
    0xA46E99E5, 0x0F47, 0x49C9, {0xA8, 0x69, 0x37, 0xF0, 0x2C, 0xEE, 0xFB, 0x4F}};
inline constexpr IID IID_DvbSourceExtra3 = {
    0xF5F565DA, 0xF1D2, 0x4C06, {0xB1, 0xC6, 0xFE, 0x63, 0xAE, 0xEE, 0xE8, 0xD8}};
// Defined as a value of its own, unlike the IID names above that refer to a __uuidof result, since
// there is no type here to carry the GUID.
inline constexpr IID IID_DvbSourceExtra4 = {
    0xFECCCC13, 0xE34B, 0x465F, {0x94, 0x5B, 0xA1, 0x85, 0xA7, 0x9E, 0x5B, 0x03}};
