// Identifiers shared by the window tests and their resources.
#pragma once

#define IDR_TEST_FRAME 128
#define IDS_PAGE_TWO 129

#define ID_FRAME_COMMAND 32800
#define ID_APP_COMMAND 32801
#define ID_UNHANDLED_COMMAND 32802
#define ID_DISABLED_COMMAND 32803
#define ID_CHECKED_COMMAND 32804
#define ID_RANGE_FIRST 32810
#define ID_RANGE_LAST 32815
// Handled by the frame, but outside the command range: a control identifier
// and one of the system commands' range.
#define ID_LOW_FRAME_COMMAND 1040
#define ID_SYSTEM_RANGE_COMMAND 0xF200

#define IDD_VALUES 200
#define IDC_MINUTES 1001
#define IDC_NAME 1002
#define IDC_FLAG 1003
#define IDC_CHOICE 1004

#define IDD_CONTROLS 201
#define IDC_DRAWN 1010
#define IDC_LIST 1011
#define IDC_SLIDER 1012
#define IDC_COMBO 1013
#define IDC_LISTBOX 1014
#define IDC_PROGRESS 1015
#define IDC_EDIT 1016
#define IDC_STATIC_TEXT 1017
#define IDC_DATE 1018
#define IDC_TIME 1019

#define IDD_ROUTING 202

#define IDD_PAGE_ONE 210
#define IDD_PAGE_TWO 211
#define IDD_ROUTING_PAGE 212
#define IDC_PAGE_VALUE 1020

#define IDR_DOC_FRAME 130
#define ID_VIEW_COMMAND 32820
#define ID_DOC_COMMAND 32821
#define IDR_TOOLBAR_WITHOUT_BITMAP 131

#define IDB_IMAGE_STRIP 250
