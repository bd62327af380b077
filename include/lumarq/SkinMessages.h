// Private messages of the skinned controls and the helper controls to their
// parents (the skinned windows, the scan and settings pages). The numbers are
// fixed. A pointer in wParam or lParam is valid only in this process while
// the control lives; receivers check it against their live controls.
#pragma once

// Skin slider: wParam the slider, lParam position (low word) + 0x10000 on release.
#define WM_SKIN_SLIDER 0xFC0
// Skin button: wParam the button, lParam the command id (low 16 bits).
#define WM_SKIN_BUTTON_DOWN 0xFC1
#define WM_SKIN_BUTTON_UP 0xFC2
#define WM_SKIN_BUTTON_DBLCLK 0xFC3
#define WM_SKIN_BUTTON_SETCURSOR 0xFC4
// Skin button: wParam the whole command id, lParam the button.
#define WM_SKIN_BUTTON_ENTER 0xFC5
#define WM_SKIN_BUTTON_WHEEL 0xFC6
// Skin edit box: wParam the edit, lParam the command id (low 16 bits).
#define WM_SKIN_EDIT 0xFC7

// Level bar, sent: wParam 0, lParam the mouse position (bar coordinates).
#define WM_APP_LEVELBAR_DBLCLK 0xD6A
#define WM_APP_LEVELBAR_LBUTTONDOWN 0xD6B
#define WM_APP_LEVELBAR_LBUTTONUP 0xD6C
#define WM_APP_LEVELBAR_MOUSEMOVE 0xD6D
// Notify button, posted: wParam the button, lParam the notify id.
#define WM_APP_NOTIFY_BUTTON_DOWN 0x7E8
#define WM_APP_NOTIFY_BUTTON_UP 0x7E9
// Notify combo box, sent to the list's page: wParam the selection, lParam the column.
#define WM_APP_COMBO_SELCHANGE 0x1794

// Editable list control to its page, all sent.
#define WM_APP_LIST_CELL_CHANGED 0x13A1   // wParam CellChangeRecord*, lParam 1 typed into a drop-down
#define WM_APP_LIST_HEADER_CLICK 0x13A2
#define WM_APP_LIST_CELL_CHOICES 0x13A3   // wParam row, lParam column
#define WM_APP_LIST_CLICK 0x13A4          // wParam the click notification record
#define WM_APP_LIST_CLICKED 0x13A5
