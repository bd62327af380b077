// Groups of device kind bits (the OR of every receiver's kind) as the
// viewer's start, creation and close test them, and the kinds of the
// frame's channel-list files.
#pragma once

#include <windows.h>

// Analog capture devices.
constexpr DWORD kAnalogKinds = 0x19800;
constexpr DWORD kSatelliteKinds = 0x103;
constexpr DWORD kTerrestrialKinds = 0x78;
// Cable and ClearQAM tuners, as the lists and the scan see them.
constexpr DWORD kCableKinds = 0x700084;
// The cable kinds the first-run wizard tells apart.
constexpr DWORD kWizardCableKinds = 0x700000;
// Receivers that work through the outside source filter.
constexpr DWORD kOutsideSourceKinds = 0x1FE00;
// Kinds whose first start opens the scan sheet first.
constexpr DWORD kScanFirstKinds = 0x84;
constexpr DWORD kCableTuner = 4;
constexpr DWORD kClearQamTuner = 128;

// List kinds of the list files.
constexpr DWORD kFavoriteListKind = 0;
constexpr DWORD kCableListKind = 2;
constexpr DWORD kTerrestrialListKind = 4;
constexpr DWORD kFmListKind = 8;
constexpr DWORD kAnalogListKind = 16;
