// The viewer's private window messages: how the device layer, the filter
// libraries and the teletext viewer talk up to the viewer's windows. The
// numbers are fixed. Plain #defines, as the command identifiers.
#pragma once

#define WM_APP_TRICK_BOUNDARY 0x5F3
#define WM_APP_PLAYBACK_END 0x5F4
#define WM_APP_BURN_FINISHED 0x5F5
#define WM_APP_RENDER_COMPLETE 0x5F7
#define WM_APP_MEDIA_INFO 0x5F8
#define WM_APP_PLAY_WARNING 0x5F9
#define WM_APP_EPG_VIDEO_PANE 0x5FA
#define WM_PLAYCALL_COMPLETE 0x5FB
#define WM_APP_GRAPH_EVENT 0x5FE
#define WM_APP_SCAN_PROGRESS 0x600
#define WM_APP_SCAN_PROGRAMS 0x601
#define WM_APP_SCAN_FINISHED 0x602
#define WM_APP_DVD_FINALIZED 0x6BD
#define WM_APP_SIGNAL_UPDATE 0x6BE
#define WM_APP_ANALOG_SCAN_DONE 0x6C6
#define WM_APP_SCAN_PROGRAM_FOUND 0x6C7
#define WM_APP_SWITCH_VIDEO_WINDOW 0x6C8
#define WM_APP_VIDEO_WINDOW_EVENT 0x6C9
#define WM_APP_PROGRAM_CHANGED 0x6CA
#define WM_APP_LAYOUT_WINDOWS 0x6CB
#define WM_APP_FM_PROGRESS 0x6EE
#define WM_APP_FM_SCAN_DONE 0x6EF
#define WM_APP_FM_TUNED 0x6F0
#define WM_APP_FM_STATUS 0x6F1
#define WM_APP_FM_DIALOG_UPDATE 0x6F2
#define WM_APP_FM_VALUE 0x6F3
#define WM_APP_DVD_BURN_PROGRESS 0x715
#define WM_APP_DVD_BURN_FAILED 0x716
#define WM_APP_MOTOR_MOVE 0x717
// The channel list's rows: a click, and a double-click or the frame's Play.
#define WM_FAVLIST_ROW_CLICK 0x7EA
#define WM_FAVLIST_ROW_ACTIVATE 0x7EB
#define WM_APP_TTX_NOTIFY 0x7EF
#define WM_APP_TTX_SHOW_PAGE 0x7F0
#define WM_APP_TTX_STOP 0x7F1
#define WM_APP_TTX_RESET 0x7F2
#define WM_APP_PLAY_FILE_LIST 0xFC2
#define WM_APP_SHOW_CI_MENU 0x101E
#define WM_APP_TELETEXT_PANEL_CLOSED 0x10E4
#define WM_APP_SCAN_JOB_DONE 0x10E5
#define WM_APP_SCAN_TP_START 0x10E6
#define WM_APP_SCAN_TP_RESULT 0x10E7
#define WM_APP_MULTICAPTURE_CANCEL 0x10E8
#define WM_APP_SCAN_END 0x10E9
#define WM_APP_DOWNLOAD_PROGRESS 0x10EA
#define WM_APP_HIBERNATE 0x10EB
#define WM_APP_SORT_COLUMN 0x10F4
#define WM_APP_SHOW_COMMAND 0x10F5
#define WM_APP_STOP_MONITOR 0x10F6
#define WM_APP_STOP_PLAY_ASYNC 0x10F7
// Settings changed: (1,1) country or input (the receivers reload the
// country's table), (0,0) options, (20,x) audio.
#define WM_APP_PAGE_SYNC 0x10F8
#define WM_APP_MOVE_MOTOR 0x10F9
#define WM_APP_CLOSE_TOP_POPUP 0x1105
#define WM_APP_SHOW_EPG 0x1107
#define WM_APP_SMS_NOTIFY 0x12E0
#define WM_APP_FLAG_13A0 0x13A0
#define WM_APP_SCAN_ENDED 0x1793

// Name of the registered message WM_REGISTERED_CLOSE (wParam 1: close).
#define WM_REGISTERED_CLOSE_NAME "{CAE549C8-83E9-4266-8AE4-2051746EA788}"
