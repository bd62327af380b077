// Kernel streaming (AVStream) and the BDA support library as a BDA driver
// meets them. The MinGW kit declares the AVStream structures and functions
// (ks.h under _NTDDK_) and the BDA support library (ddk/bdasup.h); its
// user-mode BDA headers do not build in a kernel unit, so the BDA
// categories, node types, property and method sets, ids and data ranges the
// tuner driver uses are declared here.
//
// The GUIDs of ks.h itself are declared there without a definition: a driver
// names them in initialisers through STATICGUIDOF, never by address.
//
// In a kernel unit the declarations import from ks.sys and bdasup.sys
// (imports/ks.def, imports/bdasup.def); the user-mode harness (harness/)
// defines the same functions for tests.
#pragma once

#include "drivers/kernel/Wdm.h"

#ifndef _NTDDK_
#define _NTDDK_
#endif
#include <ks.h>

// What the change-state method reports.
enum BDA_CHANGE_STATE : ULONG {
    BDA_CHANGES_COMPLETE = 0,
    BDA_CHANGES_PENDING = 1,
};

// Records of the BDA topology properties, which the support library answers.
struct KSP_BDA_NODE_PIN {
    KSPROPERTY Property;
    ULONG ulNodeType;
    ULONG ulInputPinId;
    ULONG ulOutputPinId;
    ULONG ulReserved;
};

struct BDANODE_DESCRIPTOR {
    ULONG ulBdaNodeType;
    GUID guidFunction;
    GUID guidName;
};

// The kit's bdasup.h spells its functions with the COM macro, which the
// kernel headers lack.
#ifndef STDMETHODIMP_
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#endif
#include <ddk/bdasup.h>

// Filter categories.
inline constexpr GUID KSCATEGORY_BDA_NETWORK_TUNER = {
    0x71985F48, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID KSCATEGORY_BDA_RECEIVER_COMPONENT = {
    0xFD0A5AF4, 0xB41D, 0x11D2, {0x9C, 0x95, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};

// Node types.
inline constexpr GUID KSNODE_BDA_RF_TUNER = {
    0x71985F4C, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID KSNODE_BDA_QPSK_DEMODULATOR = {
    0x6390C905, 0x27C1, 0x4D67, {0xBD, 0xB7, 0x77, 0xC5, 0x0D, 0x07, 0x93, 0x00}};
inline constexpr GUID KSNODE_BDA_COFDM_DEMODULATOR = {
    0x2DAC6E05, 0xEDBE, 0x4B9C, {0xB3, 0x87, 0x1B, 0x6F, 0xAD, 0x7D, 0x64, 0x95}};

// Pin name of a transport stream output.
inline constexpr GUID KSPINNAME_BDA_TRANSPORT = {
    0x78216A81, 0xCFA8, 0x493E, {0x97, 0x11, 0x36, 0xA6, 0x1C, 0x08, 0xBD, 0x9D}};

// Data formats.
inline constexpr GUID KSDATAFORMAT_TYPE_BDA_ANTENNA = {
    0x71985F41, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID KSDATAFORMAT_TYPE_MPEG2_TRANSPORT = {
    0xE06D8023, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
inline constexpr GUID KSDATAFORMAT_SPECIFIER_BDA_TRANSPORT = {
    0x8DEDA6FD, 0xAC5F, 0x4334, {0x8E, 0xCF, 0xA4, 0xBA, 0x8F, 0xA7, 0xD0, 0xF0}};

// Method sets of a BDA filter.
inline constexpr GUID KSMETHODSETID_BdaChangeSync = {
    0xFD0A5AF3, 0xB41D, 0x11D2, {0x9C, 0x95, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID KSMETHODSETID_BdaDeviceConfiguration = {
    0x71985F45, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};

enum : ULONG {
    KSMETHOD_BDA_START_CHANGES = 0,
    KSMETHOD_BDA_CHECK_CHANGES = 1,
    KSMETHOD_BDA_COMMIT_CHANGES = 2,
    KSMETHOD_BDA_GET_CHANGE_STATE = 3,
};

enum : ULONG {
    KSMETHOD_BDA_CREATE_PIN_FACTORY = 0,
    KSMETHOD_BDA_DELETE_PIN_FACTORY = 1,
    KSMETHOD_BDA_CREATE_TOPOLOGY = 2,
};

// Property sets of the tuner's nodes.
inline constexpr GUID KSPROPSETID_BdaFrequencyFilter = {
    0x71985F47, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};
inline constexpr GUID KSPROPSETID_BdaLNBInfo = {
    0x992CF102, 0x49F9, 0x4719, {0xA6, 0x64, 0xC4, 0xF2, 0x3E, 0x24, 0x08, 0xF4}};
inline constexpr GUID KSPROPSETID_BdaSignalStats = {
    0x1347D106, 0xCF3A, 0x428A, {0xA5, 0xCB, 0xAC, 0x0D, 0x9A, 0x2A, 0x43, 0x38}};
inline constexpr GUID KSPROPSETID_BdaDigitalDemodulator = {
    0xEF30F379, 0x985B, 0x4D10, {0xB6, 0x40, 0xA7, 0x9D, 0x5E, 0x04, 0xE1, 0xE0}};

enum : ULONG {
    KSPROPERTY_BDA_RF_TUNER_FREQUENCY = 0,
    KSPROPERTY_BDA_RF_TUNER_POLARITY = 1,
    KSPROPERTY_BDA_RF_TUNER_RANGE = 2,
    KSPROPERTY_BDA_RF_TUNER_TRANSPONDER = 3,
    KSPROPERTY_BDA_RF_TUNER_BANDWIDTH = 4,
    KSPROPERTY_BDA_RF_TUNER_FREQUENCY_MULTIPLIER = 5,
};

enum : ULONG {
    KSPROPERTY_BDA_LNB_LOF_LOW_BAND = 0,
    KSPROPERTY_BDA_LNB_LOF_HIGH_BAND = 1,
    KSPROPERTY_BDA_LNB_SWITCH_FREQUENCY = 2,
};

enum : ULONG {
    KSPROPERTY_BDA_SIGNAL_STRENGTH = 0,
    KSPROPERTY_BDA_SIGNAL_QUALITY = 1,
    KSPROPERTY_BDA_SIGNAL_PRESENT = 2,
    KSPROPERTY_BDA_SIGNAL_LOCKED = 3,
};

enum : ULONG {
    KSPROPERTY_BDA_MODULATION_TYPE = 0,
    KSPROPERTY_BDA_INNER_FEC_TYPE = 1,
    KSPROPERTY_BDA_INNER_FEC_RATE = 2,
    KSPROPERTY_BDA_OUTER_FEC_TYPE = 3,
    KSPROPERTY_BDA_OUTER_FEC_RATE = 4,
    KSPROPERTY_BDA_SYMBOL_RATE = 5,
    KSPROPERTY_BDA_SPECTRAL_INVERSION = 6,
    KSPROPERTY_BDA_GUARD_INTERVAL = 7,
    KSPROPERTY_BDA_TRANSMISSION_MODE = 8,
};

// Modulation values the tuner tells apart.
enum : LONG {
    BDA_MOD_QPSK = 20,
    BDA_MOD_BPSK = 21,
};

// The data ranges of the two pins of a tuner filter: the antenna input's is
// a bare range (64 bytes), the transport output's carries the packet and
// frame sizes (88 bytes).
struct BDA_TRANSPORT_INFO {
    ULONG ulcbPhyiscalPacket;
    ULONG ulcbPhyiscalFrame;
    ULONG ulcbPhyiscalFrameAlignment;
    LONGLONG AvgTimePerFrame;  // 100 ns units
};

struct KS_DATARANGE_BDA_ANTENNA {
    KSDATARANGE DataRange;
};

struct KS_DATARANGE_BDA_TRANSPORT {
    KSDATARANGE DataRange;
    BDA_TRANSPORT_INFO BdaTransportInfo;
};

// The create-topology method's request: which input is joined to which output.
struct KSM_BDA_PIN_PAIR {
    KSMETHOD Method;
    ULONG InputPinId;
    ULONG OutputPinId;
};

static_assert(sizeof(KSDATARANGE) == 64);
static_assert(sizeof(KS_DATARANGE_BDA_ANTENNA) == 64);
static_assert(sizeof(KS_DATARANGE_BDA_TRANSPORT) == 88);
static_assert(sizeof(KSP_NODE) == 32);
static_assert(sizeof(KSMETHOD) == 24);
static_assert(sizeof(KSM_BDA_PIN_PAIR) == 32);
