// The private request channel's codes and command identity without any
// platform type, for code that is also built natively (the driver's request
// parsing). DriverRequest.h adds the records as the senders build them.
#pragma once

#include <cstdint>

// QVBDA_COMMAND_GUID's fields.
struct QvbdaGuidFields {
    // Same widths and order as the Windows GUID: 4 + 2 + 2 + 8 = 16 bytes.
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    // One array cannot initialise another, so DriverRequest.h copies these bytes one by one.
    uint8_t data4[8];
};
// QVBDA_COMMAND_GUID is built from this value; sender and driver must agree on it, or the driver
// no longer knows the record.
inline constexpr QvbdaGuidFields kQvbdaCommandGuid = {
    0x255E0082, 0x2017, 0x4B03, {0x90, 0xF8, 0x85, 0x6A, 0x62, 0xCB, 0x3D, 0x67}};

// Request codes.
inline constexpr uint32_t QVBDA_IOCTL_SET_LNB_POWER = 0xAA000190;
// The length in QVBDA_DISEQC_DATA counts the framing byte: E0 10 38 F0 is sent with length 4.
inline constexpr uint32_t QVBDA_IOCTL_SEND_DISEQC = 0xAA0001A0;
inline constexpr uint32_t QVBDA_IOCTL_GET_DISEQC = 0xAA0001A4;
inline constexpr uint32_t QVBDA_IOCTL_CHECK_INTERFACE = 0xAA0001E4;
inline constexpr uint32_t QVBDA_IOCTL_GET_DEVICE_INFO = 0xAA0001F0;
inline constexpr uint32_t QVBDA_IOCTL_GET_DRIVER_INFO = 0xAA0001F4;
// A record left zeroed asks for LNB power off and 0 MHz, so frequencies that are to stay must be
// set to -1.
inline constexpr uint32_t QVBDA_IOCTL_SET_LNB_DATA = 0xAA000200;
inline constexpr uint32_t QVBDA_IOCTL_GET_LNB_DATA = 0xAA000204;
inline constexpr uint32_t QVBDA_IOCTL_WRITE_EEPROM = 0xAA0002A8;
inline constexpr uint32_t QVBDA_IOCTL_READ_EEPROM = 0xAA0002AC;
inline constexpr uint32_t QVBDA_IOCTL_SET_DEVICE_ACTIVE = 0xAA0002B0;
inline constexpr uint32_t QVBDA_IOCTL_SET_BYTE_OPTION = 0xAA0002D0;
inline constexpr uint32_t QVBDA_IOCTL_SET_WORD_OPTION = 0xAA0002D8;
inline constexpr uint32_t QVBDA_IOCTL_GET_CI_STATE = 0xAA000320;
inline constexpr uint32_t QVBDA_IOCTL_GET_CI_APP_INFO = 0xAA000324;
inline constexpr uint32_t QVBDA_IOCTL_CI_INIT = 0xAA000328;
inline constexpr uint32_t QVBDA_IOCTL_GET_CI_MENU = 0xAA00032C;
inline constexpr uint32_t QVBDA_IOCTL_SET_CI_MENU_ANSWER = 0xAA000330;
inline constexpr uint32_t QVBDA_IOCTL_CI_CLOSE_MENU = 0xAA000334;
inline constexpr uint32_t QVBDA_IOCTL_SET_CI_DATA = 0xAA000338;
inline constexpr uint32_t QVBDA_IOCTL_SET_CI_EVENT = 0xAA000340;
inline constexpr uint32_t QVBDA_IOCTL_CLEAR_CI_EVENT = 0xAA000344;
inline constexpr uint32_t QVBDA_IOCTL_RESET_T2S_MAPPING = 0xAA0004B4;
inline constexpr uint32_t QVBDA_IOCTL_SET_T2S_MAPPING = 0xAA0004B8;
inline constexpr uint32_t QVBDA_IOCTL_GET_T2S_MAPPING = 0xAA0004BC;
inline constexpr uint32_t QVBDA_IOCTL_ENABLE_T2S_MAPPING = 0xAA0004C0;
// The codes have gaps, here from 4C0 to 640 in the low half, so they must be compared whole, not
// used as a table index.
inline constexpr uint32_t QVBDA_IOCTL_SET_TSGEN_SIMULATOR = 0xAA000640;
