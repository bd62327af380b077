// Running the recording dialogs modally under test: a script runs once the
// dialog's modal loop is up, message boxes are answered and kept, and the
// main window is a test frame of the test's choosing.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "framework/Ui.h"

namespace rectest {

// The one application object of a test program.
inline CWinApp g_app("Recording Dialog Tests");

constexpr UINT kRunScript = WM_APP + 0x3A1;

// The dialog runs the script from its own queue, so that EndDialog ends the
// real modal loop.
template <class Dialog>
class Scripted : public Dialog {
public:
    using Dialog::Dialog;
    std::function<void(Scripted&)> script;

    BOOL OnInitDialog() override {
        const BOOL result = Dialog::OnInitDialog();
        ::PostMessageA(this->m_hWnd, kRunScript, 0, 0);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRunScript) {
            if (script)
                script(*this);
            return 0;
        }
        return Dialog::WindowProc(message, wParam, lParam);
    }
};

// Answers message boxes from a list (IDOK when it runs out) and keeps the
// texts shown.
class MessageBoxes {
public:
    explicit MessageBoxes(std::deque<int> answers = {}) : answers_(std::move(answers)) {
        current_ = this;
        previous_ = fw::SetMessageBoxHandler(Answer);
    }
    ~MessageBoxes() {
        fw::SetMessageBoxHandler(previous_);
        current_ = nullptr;
    }
    void Answer(std::deque<int> answers) { answers_ = std::move(answers); }
    std::vector<std::string> texts;

private:
    static int Answer(HWND, const char* text, const char*, UINT) {
        current_->texts.emplace_back(text);
        if (current_->answers_.empty())
            return IDOK;
        const int answer = current_->answers_.front();
        current_->answers_.pop_front();
        return answer;
    }
    static inline MessageBoxes* current_ = nullptr;
    std::deque<int> answers_;
    fw::MessageBoxHandler previous_;
};

inline HWND Item(CWnd& dialog, int id) { return ::GetDlgItem(dialog.GetSafeHwnd(), id); }

inline std::string Text(CWnd& dialog, int id) {
    char text[512] = {};
    ::GetWindowTextA(Item(dialog, id), text, sizeof text);
    return text;
}

inline bool Checked(CWnd& dialog, int id) { return ::SendMessageA(Item(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
inline bool Enabled(CWnd& dialog, int id) { return ::IsWindowEnabled(Item(dialog, id)) != FALSE; }
inline bool Visible(CWnd& dialog, int id) { return (::GetWindowLongA(Item(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }

inline void Command(CWnd& dialog, int id, int code = BN_CLICKED) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(Item(dialog, id)));
}

// Checks a radio button (the others of its group clear) and reports the click.
inline void ChooseRadio(CWnd& dialog, int first, int last, int id) {
    ::CheckRadioButton(dialog.GetSafeHwnd(), first, last, id);
    Command(dialog, id);
}

inline void SetCheck(CWnd& dialog, int id, bool on) {
    ::SendMessageA(Item(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    Command(dialog, id);
}

inline void SetText(CWnd& dialog, int id, const char* text) { ::SetWindowTextA(Item(dialog, id), text); }

// The texts the viewer ships; the build gives a path of the host, and Wine's
// drive Z: is its root.
inline void UseEnglishTexts() {
    std::string path = "Z:";
    for (const char* c = LUMARQ_ENGLISH_LANGUAGE_FILE; *c != '\0'; ++c)
        path += *c == '/' ? '\\' : *c;
    g_strLanguageFile = path.c_str();
}

inline std::string English(const char* key) {
    return static_cast<const char*>(GetLangString(g_strLanguageFile, key));
}

// A test frame window, made the application's main window while it lives.
template <class Frame>
class MainWindow {
public:
    MainWindow() {
        static bool initialized =
            AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW) != FALSE;
        EXPECT_TRUE(initialized);
        EXPECT_TRUE(frame.Attach(
            ::CreateWindowA("STATIC", "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)));
        AfxGetApp()->m_pMainWnd = &frame;
        UseEnglishTexts();
    }
    ~MainWindow() {
        AfxGetApp()->m_pMainWnd = nullptr;
        g_strLanguageFile = "";
        ::DestroyWindow(frame.Detach());
    }
    Frame frame;
};

}  // namespace rectest
