// The set-up the frame's tests share: the frame in the test's own process,
// at home in a folder of the test, with the texts the test writes and no
// settings left from an earlier test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "testsupport/TempFolder.h"

namespace lumarq::test {

constexpr const char* kViewerSettingsKey = "Software\\Nerova\\Solvane";

// The viewer's settings gone from both roots, as before a first start.
inline void RemoveViewerSettings() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegDeleteTreeA(root, kViewerSettingsKey);
}

// A Monday in January, the day the frame's clock shows in the tests.
inline SYSTEMTIME Jan5(int hour, int minute, int second) {
    SYSTEMTIME time{};
    time.wYear = 2026;
    time.wMonth = 1;
    time.wDay = 5;
    time.wDayOfWeek = 1;
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    return time;
}

// A file or folder of the build tree as the program sees it (drive Z: is the
// root of the host).
inline std::string BuildTreePath(std::string path) {
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return "Z:" + path;
}

// The files of one folder into another, which is made first.
inline void CopyFolder(const std::string& from, const std::string& to) {
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((from + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            CopyFileA((from + "\\" + found.cFileName).c_str(), (to + "\\" + found.cFileName).c_str(), FALSE);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// The frame of the type the test makes, created by NewFrame and LoadFrame;
// the test's own CWinApp is the one the frame becomes the main window of.
template <class Frame = CMainFrame>
class FrameTest : public ::testing::Test {
protected:
    static constexpr const char* kSettingsKey = kViewerSettingsKey;

    // The folder's name begins with the prefix; the texts are the lines of
    // the folder's "English.txt".
    FrameTest(const char* folderPrefix, std::string languageTexts)
        : folder_(folderPrefix), languageTexts_(std::move(languageTexts)) {}

    static void SetUpTestSuite() {
        AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE);
        CMainFrame::RegisterFrameClass();
    }

    void SetUp() override {
        // The end of an earlier test's frame, the main window, asked the
        // thread to quit; a modal loop here would end at once on it.
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        RemoveSettings();
        WriteLanguageFile(languageTexts_);
    }
    void TearDown() override {
        // A test that saw its frame end set frame_ to null: the handle may
        // be another window's by now.
        if (frame_ != nullptr && frameWindow_ != nullptr && IsWindow(frameWindow_))
            DestroyWindow(frameWindow_);
        AfxGetApp()->m_pMainWnd = nullptr;
        g_strLanguageFile = "";
        RemoveSettings();
    }
    static void RemoveSettings() { RemoveViewerSettings(); }
    void WriteLanguageFile(const std::string& texts) {
        std::ofstream(folder_.File("English.txt"), std::ios::binary) << texts;
        g_strLanguageFile = folder_.File("English.txt").c_str();
    }

    // A frame at home in the test's folder, its window not made yet.
    template <class... Args>
    Frame* NewFrame(Args&&... args) {
        frame_ = new Frame(std::forward<Args>(args)...);
        frame_->GetSettings().appPath = folder_.Path().c_str();
        return frame_;
    }
    // The new frame's window as the program's main window; false when the
    // creation refused.
    bool LoadFrame() {
        AfxGetApp()->m_pMainWnd = frame_;
        if (!frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
            frame_ = nullptr;   // the class library deleted it with its window
            AfxGetApp()->m_pMainWnd = nullptr;
            return false;
        }
        frameWindow_ = frame_->m_hWnd;
        return true;
    }

    TempFolder folder_;
    Frame* frame_ = nullptr;
    HWND frameWindow_ = nullptr;

private:
    std::string languageTexts_;
};

// The frame on devices the test scripts.
template <class Frame = CMainFrame>
class ScriptedFrameTest : public FrameTest<Frame> {
protected:
    using FrameTest<Frame>::FrameTest;

    template <class... Args>
    Frame* NewFrame(Args&&... args) {
        Frame* frame = FrameTest<Frame>::NewFrame(std::forward<Args>(args)...);
        frame->SetDeviceManagerFactory([this] { return std::make_unique<FakeDevices>(script_); });
        return frame;
    }

    FakeDevices::Script script_;
};

}  // namespace lumarq::test
