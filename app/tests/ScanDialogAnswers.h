// The frame's scan dialogs as a test thread finds and answers them while
// the window thread runs them modally.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/resource.h"
#include "lumarq/TransponderRecord.h"
#include "testsupport/WaitFor.h"

namespace lumarq::test {

struct DialogSearch {
    int control;
    HWND found;
};

inline BOOL CALLBACK MatchDialogWith(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<DialogSearch*>(context);
    if (GetDlgItem(window, search->control) != nullptr && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible window of the thread that holds the control; null when none.
inline HWND FindDialogWith(DWORD thread, int control) {
    DialogSearch search{control, nullptr};
    EnumThreadWindows(thread, MatchDialogWith, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::string ItemText(HWND dialog, int id) {
    char text[128] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A list of transponders for a scan job, at the frequencies and the rate.
inline TransponderRecord* TransponderList(std::initializer_list<int32_t> frequencies, int32_t rate = 0) {
    TransponderRecord* head = nullptr;
    TransponderRecord** link = &head;
    for (int32_t frequency : frequencies) {
        *link = new TransponderRecord{};
        (*link)->frequency = frequency;
        (*link)->rate = rate;
        link = &(*link)->next;
    }
    return head;
}

// Waits for the scan summary of the window thread, presses its OK and
// gives its text ("" when it never came).
inline std::string AnswerScanSummary(DWORD windowThread) {
    HWND summary = nullptr;
    if (!WaitFor([&] { return (summary = FindDialogWith(windowThread, IDC_SCAN_SUMMARY_TEXT)) != nullptr; }))
        return "";
    const std::string text = ItemText(summary, IDC_SCAN_SUMMARY_TEXT);
    PostMessageA(summary, WM_COMMAND, IDOK, 0);
    return text;
}

}  // namespace lumarq::test
