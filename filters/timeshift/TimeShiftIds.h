// Class identifiers of the time-shift library's property pages and the
// names the filter and its pins carry.
#pragma once

#include <windows.h>

inline constexpr CLSID CLSID_TimeShiftStatusPage = {
    0x065E3741, 0x9656, 0x11D6, {0x83, 0xC8, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4}};
inline constexpr CLSID CLSID_TimeShiftSettingPage = {
    0xCDB768A1, 0x9644, 0x11D6, {0x83, 0xC9, 0x00, 0xE0, 0x4C, 0x4C, 0xC6, 0xB4}};
inline constexpr CLSID CLSID_DvdBurnPage = {
    0xD956DF22, 0x9A04, 0x4677, {0xB1, 0x4D, 0xD4, 0x29, 0xFB, 0xDB, 0x15, 0x13}};

inline constexpr const WCHAR* kTimeShiftFilterName = L"DVB Time-Shift";
inline constexpr const WCHAR* kStreamInPinName = L"Stream In";
inline constexpr const WCHAR* kStreamOutPinName = L"Stream Out";
