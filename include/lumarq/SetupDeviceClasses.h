// The device interface classes through which the setup library finds the
// package's driver devices: it checks that the first two can be opened and
// removes the devices of the other two. Shared by the setup library and the
// stand-in driver of its tests, so it needs nothing beyond GUID.
#pragma once

#include <guiddef.h>

// Opened by CheckDriver.
inline constexpr GUID SETUP_CHECKED_CLASS_1 = {
    0xE18D1721, 0x70B5, 0x4DE7, {0x83, 0xB3, 0x35, 0x43, 0x6E, 0x39, 0x54, 0xED}};
inline constexpr GUID SETUP_CHECKED_CLASS_2 = {
    0x7377DB61, 0xE3CD, 0x11D2, {0x8A, 0x3F, 0x00, 0x00, 0xF8, 0x78, 0x44, 0x22}};

// Removed by DeleteDTV, in this order.
inline constexpr GUID SETUP_REMOVED_CLASS_1 = {
    0x2700E515, 0x7868, 0x4E6F, {0xA5, 0x7E, 0x0D, 0x55, 0xA8, 0x50, 0xEC, 0x7D}};
inline constexpr GUID SETUP_REMOVED_CLASS_2 = {
    0x142DC0CE, 0x6F84, 0x451F, {0xB3, 0x59, 0xEF, 0x15, 0xBB, 0xA3, 0x00, 0x88}};
