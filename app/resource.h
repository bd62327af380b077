// Resource identifiers of the viewer. Plain #defines for the resource script.
#pragma once

// Controls that no code addresses.
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Frame: title string, menu, accelerator table and icon.
#define IDR_MAINFRAME 128

// About dialog.
#define IDD_ABOUTBOX 100
#define IDC_ABOUT_NAME 1469          // also the string of the version line
#define IDC_ABOUT_COPYRIGHT 1470
#define IDC_ABOUT_VERSION 1977

// Wait dialogs.
#define IDD_WAIT 135
#define IDC_WAIT_TEXT 1614
#define IDD_PLEASE_WAIT 229
#define IDC_PLEASE_WAIT_TEXT 2165

// No usable receiver.
#define IDD_UNSUPPORTED_CARD 226
#define IDC_UNSUPPORTED_CARD_TEXT 2158

// Failed lock on a motorised dish.
#define IDD_LOCK_FAIL 218
#define IDC_LOCK_FAIL_TEXT 2122
#define IDC_LOCK_FAIL_GOTO_ZERO_RETRY 2123
#define IDC_LOCK_FAIL_RETRY 2137

// Sub-play window of a device slot (POP layout).
#define IDD_SUB_PLAY 250

// Countdown before hibernation after a scheduled recording.
#define IDD_HIBERNATE 225
#define IDC_HIBERNATE_FINISHED 2142
#define IDC_HIBERNATE_QUESTION 2156
#define IDC_HIBERNATE_COUNTER_LABEL 2155
#define IDC_HIBERNATE_COUNT 2154
#define IDC_HIBERNATE_SECONDS 2153
