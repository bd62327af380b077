// The interfaces the satellite card's capture bridge lends the tuner device
// below it through IRP_MN_QUERY_INTERFACE: the I2C bus, the GPIO lines and
// the identity-and-notice channel. The bridge driver is not ours; these are
// the records as it answers them.
#pragma once

#include <cstddef>

#include "drivers/kernel/Wdm.h"

// I2C bus: demodulator at 0x10, board EEPROM at 0xA0.
inline constexpr GUID GUID_BRIDGE_I2C_INTERFACE = {
    0x5F80D754, 0xAF49, 0x4AF0, {0xB3, 0x5C, 0x0A, 0xFA, 0xC1, 0x35, 0x5A, 0x66}};
// GPIO lines: LNB supply on 0x10, polarisation on 0x02.
inline constexpr GUID GUID_BRIDGE_GPIO_INTERFACE = {
    0x02295E87, 0xBB3F, 0x11D0, {0x80, 0xCE, 0x00, 0x20, 0xAF, 0xF7, 0x49, 0x1E}};
// Identity question and tune notices.
inline constexpr GUID GUID_BRIDGE_NOTICE_INTERFACE = {
    0x5BF9EC82, 0xAD0C, 0x40E9, {0x85, 0xA6, 0x85, 0x38, 0x41, 0x39, 0xE7, 0x83}};

constexpr USHORT kBridgeInterfaceVersion = 1;

// One byte access on the bus.
struct BRIDGE_I2C_CONTROL {
    ULONG Command;    // BRIDGE_I2C_READ or BRIDGE_I2C_WRITE
    ULONG Cookie;     // given by the open entry
    UCHAR Data;
    ULONG Flags;
    ULONG Status;     // 0 = done
    ULONG ClockRate;  // 100000
};

constexpr ULONG BRIDGE_I2C_READ = 1;
constexpr ULONG BRIDGE_I2C_WRITE = 2;

// Each entry returns 0 on success; DeviceArgument comes first.
typedef NTSTATUS (*PBRIDGE_I2C_ENTRY)(PVOID deviceArgument, BRIDGE_I2C_CONTROL* control);

struct BRIDGE_I2C_INTERFACE {
    USHORT Size;  // 64
    USHORT Version;
    PVOID Context;
    PINTERFACE_REFERENCE InterfaceReference;
    PINTERFACE_DEREFERENCE InterfaceDereference;
    PBRIDGE_I2C_ENTRY Open;    // locks the bus and gives the cookie
    PBRIDGE_I2C_ENTRY Close;   // unlocks it
    PBRIDGE_I2C_ENTRY Access;  // one byte
    PVOID DeviceArgument;
};

// One GPIO access; zero-filled before use.
struct BRIDGE_GPIO_CONTROL {
    ULONG Command;  // BRIDGE_GPIO_*
    ULONG Reserved1;
    ULONG Cookie;   // given by the open
    ULONG Status;   // 0 = done
    ULONG Reserved2[4];
    PULONG Mask;
    PULONG Value;   // input or output
    UCHAR Reserved3[32];
};

constexpr ULONG BRIDGE_GPIO_OUTPUT_ENABLE = 2;  // the mask's lines become outputs with the value
constexpr ULONG BRIDGE_GPIO_READ = 8;           // all lines
constexpr ULONG BRIDGE_GPIO_WRITE = 16;         // the value to the mask's lines

// The physical device object comes first, then the interface's first 8
// bytes (Header) as the bridge gave them. OpenClose opens with open = 1
// (the record receives the cookie) and closes with open = 0 (the record
// carries the cookie). Each returns 0 on success.
typedef NTSTATUS (*PBRIDGE_GPIO_OPEN_CLOSE)(PDEVICE_OBJECT pdo, ULONG64 header, ULONG open,
                                            BRIDGE_GPIO_CONTROL* control);
typedef NTSTATUS (*PBRIDGE_GPIO_ACCESS)(PDEVICE_OBJECT pdo, ULONG64 header, BRIDGE_GPIO_CONTROL* control);

struct BRIDGE_GPIO_INTERFACE {
    ULONG64 Header;  // size (24) and version in the low 32 bits, as any interface
    PBRIDGE_GPIO_OPEN_CLOSE OpenClose;
    PBRIDGE_GPIO_ACCESS Access;
};

// The identity-and-notice "interface" is two words in the query's buffer:
// the request going in, the answer coming back.
struct BRIDGE_NOTICE {
    ULONG Code;
    ULONG Answer;  // 0 on the way in
};

constexpr ULONG BRIDGE_NOTICE_IDENTITY = 0x11100001;
constexpr ULONG BRIDGE_NOTICE_BEFORE_RETUNE = 0x11100002;
constexpr ULONG BRIDGE_NOTICE_AFTER_RETUNE = 0x11100003;
constexpr ULONG BRIDGE_NOTICE_COMMIT_EMULATION = 0x11100010;
constexpr ULONG BRIDGE_NOTICE_COMMIT_SATELLITE = 0x11100011;

static_assert(sizeof(BRIDGE_I2C_CONTROL) == 24);
static_assert(sizeof(BRIDGE_I2C_INTERFACE) == 64);
static_assert(offsetof(BRIDGE_I2C_INTERFACE, Context) == 8);
static_assert(offsetof(BRIDGE_I2C_INTERFACE, Open) == 32);
static_assert(offsetof(BRIDGE_I2C_INTERFACE, DeviceArgument) == 56);
static_assert(sizeof(BRIDGE_GPIO_CONTROL) == 80);
static_assert(offsetof(BRIDGE_GPIO_CONTROL, Cookie) == 8);
static_assert(offsetof(BRIDGE_GPIO_CONTROL, Mask) == 32);
static_assert(offsetof(BRIDGE_GPIO_CONTROL, Value) == 40);
static_assert(sizeof(BRIDGE_GPIO_INTERFACE) == 24);
static_assert(sizeof(BRIDGE_NOTICE) == 8);
