// The private request channel to the tuner driver. A program sends one
// QVBDA_REQUEST as the data of a kernel-streaming property call (set
// QVBDA_PROPSET, property 0, 24 bytes of instance data that the driver does
// not read) on the tuner's antenna input pin; the driver knows the record by
// QVBDA_COMMAND_GUID at its head and by its length. Shared by the viewer, the
// test program and the 64-bit driver, so it needs nothing beyond GUID; the
// codes, in DriverRequestCodes.h, not even that.
#pragma once

#include <guiddef.h>

#include <cstddef>
#include <cstdint>

#include "lumarq/DriverRequestCodes.h"

inline constexpr GUID QVBDA_PROPSET = {
    0xE5644CC4, 0x17A1, 0x4EED, {0xBD, 0x90, 0x74, 0xFD, 0xA1, 0xD6, 0x54, 0x23}};
inline constexpr GUID QVBDA_COMMAND_GUID = {
    kQvbdaCommandGuid.data1, kQvbdaCommandGuid.data2, kQvbdaCommandGuid.data3,
    {kQvbdaCommandGuid.data4[0], kQvbdaCommandGuid.data4[1], kQvbdaCommandGuid.data4[2], kQvbdaCommandGuid.data4[3],
     kQvbdaCommandGuid.data4[4], kQvbdaCommandGuid.data4[5], kQvbdaCommandGuid.data4[6], kQvbdaCommandGuid.data4[7]}};

// The request as the sending process builds it: 40 bytes from a 32-bit
// process, 64 from a 64-bit one. Zeroed before it is filled; the buffers
// belong to the sender for the length of the call.
struct QVBDA_REQUEST {
    GUID command;               // QVBDA_COMMAND_GUID
    uint32_t code;
    void* inBuffer;             // null when none
    uint32_t inSize;
    void* outBuffer;            // null when none
    uint32_t outSize;
    uint32_t* bytesReturned;    // null when none
};

// The two pointer forms as the driver receives them from either kind of
// process; a 32-bit record is widened with its addresses zero-extended.
struct QVBDA_REQUEST32 {
    GUID command;
    uint32_t code;
    uint32_t inBuffer;
    uint32_t inSize;
    uint32_t outBuffer;
    uint32_t outSize;
    uint32_t bytesReturned;
};

struct QVBDA_REQUEST64 {
    GUID command;
    uint32_t code;
    uint32_t padding1;
    uint64_t inBuffer;
    uint32_t inSize;
    uint32_t padding2;
    uint64_t outBuffer;
    uint32_t outSize;
    uint32_t padding3;
    uint64_t bytesReturned;
};

// The request with its buffers inside, for either kind of caller; replies
// come back in the record itself.
struct QVBDA_REQUEST_INLINE {
    GUID command;
    uint32_t code;
    uint8_t input[4096];
    uint32_t inSize;
    uint8_t output[4096];
    uint32_t outSize;
    uint32_t bytesReturned;
};

// Input of SET_LNB_DATA and output of GET_LNB_DATA.
struct QVBDA_LNB_DATA {
    uint8_t lnbPower;           // non-zero = powered
    uint8_t burstSelector;      // 1 first tone burst, 2 second, other none
    uint8_t reserved1[2];
    int32_t lowOscillator;      // MHz; -1 on input keeps the value
    int32_t highOscillator;     // MHz; -1 keeps
    int32_t switchFrequency;    // MHz; -1 keeps
    uint8_t toneMode;           // 1 off, 2 on, other by the switch frequency
    uint8_t diseqcPort;         // 1 to 4 = committed port A to D, other none
    uint8_t reserved2[2];
};

// Input of SEND_DISEQC and output of GET_DISEQC.
struct QVBDA_DISEQC_DATA {
    uint32_t length;            // 3 to 6
    uint8_t message[12];        // framing byte first
};

// Reply of GET_DEVICE_INFO; senders zero it first.
struct QvDeviceInfo {
    char modelName[32];
    uint32_t frontEndType;      // 1 satellite, 2 terrestrial, 4 cable, 8 ATSC
    uint8_t boardVariant;       // 255 standard
    uint8_t macAddress[6];
    uint8_t ciSlotPresent;
    uint32_t packetSize;        // 188
    uint8_t unused[192];
};

// Reply of GET_DRIVER_INFO; senders zero it first.
struct QvDriverInfo {
    uint8_t driverVersion[2];   // two digits per byte, high nibble first
    uint8_t secondVersion[2];
    char buildDateTime[22];
    char makerName[8];
    char boardDescription[34];
    uint32_t testStreamGenerator;
    uint8_t unused[184];
};

static_assert(sizeof(QVBDA_REQUEST) == (sizeof(void*) == 4 ? 40 : 64));
static_assert(offsetof(QVBDA_REQUEST, code) == 16);
static_assert(offsetof(QVBDA_REQUEST, inBuffer) == (sizeof(void*) == 4 ? 20 : 24));
static_assert(offsetof(QVBDA_REQUEST, inSize) == (sizeof(void*) == 4 ? 24 : 32));
static_assert(offsetof(QVBDA_REQUEST, outBuffer) == (sizeof(void*) == 4 ? 28 : 40));
static_assert(offsetof(QVBDA_REQUEST, outSize) == (sizeof(void*) == 4 ? 32 : 48));
static_assert(offsetof(QVBDA_REQUEST, bytesReturned) == (sizeof(void*) == 4 ? 36 : 56));

static_assert(sizeof(QVBDA_REQUEST32) == 40);
static_assert(offsetof(QVBDA_REQUEST32, code) == 16);
static_assert(offsetof(QVBDA_REQUEST32, inBuffer) == 20);
static_assert(offsetof(QVBDA_REQUEST32, inSize) == 24);
static_assert(offsetof(QVBDA_REQUEST32, outBuffer) == 28);
static_assert(offsetof(QVBDA_REQUEST32, outSize) == 32);
static_assert(offsetof(QVBDA_REQUEST32, bytesReturned) == 36);

static_assert(sizeof(QVBDA_REQUEST64) == 64);
static_assert(offsetof(QVBDA_REQUEST64, code) == 16);
static_assert(offsetof(QVBDA_REQUEST64, inBuffer) == 24);
static_assert(offsetof(QVBDA_REQUEST64, inSize) == 32);
static_assert(offsetof(QVBDA_REQUEST64, outBuffer) == 40);
static_assert(offsetof(QVBDA_REQUEST64, outSize) == 48);
static_assert(offsetof(QVBDA_REQUEST64, bytesReturned) == 56);

static_assert(sizeof(QVBDA_REQUEST_INLINE) == 8224);
static_assert(offsetof(QVBDA_REQUEST_INLINE, code) == 16);
static_assert(offsetof(QVBDA_REQUEST_INLINE, input) == 20);
static_assert(offsetof(QVBDA_REQUEST_INLINE, inSize) == 4116);
static_assert(offsetof(QVBDA_REQUEST_INLINE, output) == 4120);
static_assert(offsetof(QVBDA_REQUEST_INLINE, outSize) == 8216);
static_assert(offsetof(QVBDA_REQUEST_INLINE, bytesReturned) == 8220);

static_assert(sizeof(QVBDA_LNB_DATA) == 20);
static_assert(offsetof(QVBDA_LNB_DATA, burstSelector) == 1);
static_assert(offsetof(QVBDA_LNB_DATA, lowOscillator) == 4);
static_assert(offsetof(QVBDA_LNB_DATA, highOscillator) == 8);
static_assert(offsetof(QVBDA_LNB_DATA, switchFrequency) == 12);
static_assert(offsetof(QVBDA_LNB_DATA, toneMode) == 16);
static_assert(offsetof(QVBDA_LNB_DATA, diseqcPort) == 17);

static_assert(sizeof(QVBDA_DISEQC_DATA) == 16);
static_assert(offsetof(QVBDA_DISEQC_DATA, message) == 4);

static_assert(sizeof(QvDeviceInfo) == 240);
static_assert(offsetof(QvDeviceInfo, frontEndType) == 32);
static_assert(offsetof(QvDeviceInfo, boardVariant) == 36);
static_assert(offsetof(QvDeviceInfo, macAddress) == 37);
static_assert(offsetof(QvDeviceInfo, ciSlotPresent) == 43);
static_assert(offsetof(QvDeviceInfo, packetSize) == 44);

static_assert(sizeof(QvDriverInfo) == 256);
static_assert(offsetof(QvDriverInfo, secondVersion) == 2);
static_assert(offsetof(QvDriverInfo, buildDateTime) == 4);
static_assert(offsetof(QvDriverInfo, makerName) == 26);
static_assert(offsetof(QvDriverInfo, boardDescription) == 34);
static_assert(offsetof(QvDriverInfo, testStreamGenerator) == 68);
