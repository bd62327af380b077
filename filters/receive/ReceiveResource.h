// Resource identifiers of qvRcv.
#pragma once

#define IDS_RECEIVE_PAGE_TITLE 1

#define IDD_RECEIVE_PAGE 101
// The page finds its controls by these ids, so the dialog template must use the same numbers.
#define IDC_LOAD 1004
#define IDC_SEEK_SLIDER 1006
#define IDC_FILE_PATH 1008
#define IDC_START_FORWARD 1009
#define IDC_STOP_FORWARD 1010
#define IDC_OUTPUT_VIDEO 1011
#define IDC_OUTPUT_AUDIO 1012
