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

// Scan progress and summary.
#define IDD_SCAN_PROGRESS 190
#define IDC_SCAN_PROGRESS_BAR 1644
#define IDC_SCAN_SATELLITE_LABEL 1645
#define IDC_SCAN_SATELLITE 1649
#define IDC_SCAN_FREQUENCY_LABEL 1670
#define IDC_SCAN_FREQUENCY 1650
#define IDC_SCAN_RATE_LABEL 1646
#define IDC_SCAN_RATE 1651
#define IDC_SCAN_POLARISATION_LABEL 1647
#define IDC_SCAN_POLARISATION 1652
#define IDC_SCAN_TRANSPONDER_LABEL 1671
#define IDC_SCAN_TRANSPONDER 1653
#define IDC_SCAN_DETAIL_COUNTS 1648
#define IDC_SCAN_COUNTS 1721
#define IDC_SCAN_STOP 1720
#define IDD_SCAN_SUMMARY 197
#define IDC_SCAN_SUMMARY_TEXT 1729
