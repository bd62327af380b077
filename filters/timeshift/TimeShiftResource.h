// Resource numbers of the time-shift property pages (qvts.rc).
#pragma once

#define IDD_TIMESHIFT_STATUS 104
#define IDD_TIMESHIFT_SETTING 105
#define IDD_DVD_BURN 106

#define IDS_STATUS_TITLE 1
#define IDS_SETTING_TITLE 2
#define IDS_BURN_TITLE 3

// Status page
#define IDC_POSITION_SLIDER 1001
#define IDC_FILL_PROGRESS 1006
#define IDC_REAL_MODE 1007
#define IDC_PLAY_POSITION_TEXT 1021
#define IDC_BUFFER_SIZE_TEXT 1023
#define IDC_AVAILABLE_TEXT 1024
#define IDC_FORWARD 1038
#define IDC_BACKWARD 1039

// Setting page
#define IDC_BUFFER_SIZE_EDIT 1009
#define IDC_DRIVE_COMBO 1014
#define IDC_PATH_EDIT 1017
#define IDC_BROWSE 1018
#define IDC_APPLY 1022

// Burn page
#define IDC_DEVICE_TEXT 1042
#define IDC_START_BURN 1043
#define IDC_STOP_BURN 1044
