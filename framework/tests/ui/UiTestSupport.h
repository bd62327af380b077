// The application, frame and message-box stand-in shared by the window tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Ui.h"
#include "UiTestIds.h"

class TestApp : public CWinApp {
public:
    TestApp() : CWinApp("Ui Tests") {}

    BOOL OnIdle(LONG count) override {
        idleCounts.push_back(count);
        if (onIdle)
            onIdle(count);
        return CWinApp::OnIdle(count);
    }

    afx_msg void OnAppCommand() { ++appCommands; }

    int appCommands = 0;
    std::vector<LONG> idleCounts;
    std::function<void(LONG)> onIdle;

    DECLARE_MESSAGE_MAP()
};

TestApp& TheApp();

// A frame loaded from IDR_TEST_FRAME that counts what reaches it.
class TestFrame : public CFrameWnd {
public:
    static int deletedCount;
    static UINT registeredMessage;

    int created = 0;
    int frameCommands = 0;
    int disabledCommands = 0;
    std::vector<UINT> rangeCommands;
    std::vector<UINT> otherCommands;
    std::vector<std::pair<WPARAM, LPARAM>> appMessages;
    std::vector<std::pair<WPARAM, LPARAM>> registeredMessages;

    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        ++created;
        return CFrameWnd::OnCreate(cs);
    }
    afx_msg void OnFrameCommand() { ++frameCommands; }
    afx_msg void OnDisabledCommand() { ++disabledCommands; }
    afx_msg void OnRange(UINT id) { rangeCommands.push_back(id); }
    afx_msg void OnOtherCommand(UINT id) { otherCommands.push_back(id); }
    afx_msg void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    afx_msg LRESULT OnAppMessage(WPARAM wParam, LPARAM lParam) {
        appMessages.emplace_back(wParam, lParam);
        return 17;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM lParam) {
        registeredMessages.emplace_back(wParam, lParam);
        return 23;
    }

protected:
    void PostNcDestroy() override {
        ++deletedCount;
        CFrameWnd::PostNcDestroy();
    }

    DECLARE_MESSAGE_MAP()
};

// Loads a test frame as the application's main window.
TestFrame* LoadTestFrame();

// Answers the class library's message boxes instead of a person and keeps
// their texts.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    std::vector<std::string> texts;

private:
    static int Answer(HWND owner, const char* text, const char* caption, UINT type);
    fw::MessageBoxHandler previous_;
};

// Dispatches what is waiting in this thread's queue (not WM_QUIT).
void DrainMessages();
// Removes a waiting WM_QUIT; true when there was one.
bool TakeQuitMessage();
