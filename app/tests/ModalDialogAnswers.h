// Answers the modal dialogs a command of the frame runs on this thread, in
// the order the test expects them: once a visible dialog holding the next
// answer's marker control shows, the answer's button is pressed in it.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

namespace lumarq::test {

struct DialogAnswer {
    int markerControl;   // a control only that dialog holds, anywhere inside it
    UINT button;         // the command posted to the dialog; 0 posts none
    // Sees the dialog before the button is pressed.
    std::function<void(HWND)> seen = nullptr;
};

class ModalDialogAnswers {
public:
    explicit ModalDialogAnswers(std::vector<DialogAnswer> answers) : answers_(std::move(answers)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, Tick);
    }
    ~ModalDialogAnswers() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    ModalDialogAnswers(const ModalDialogAnswers&) = delete;
    ModalDialogAnswers& operator=(const ModalDialogAnswers&) = delete;

    // The answers given so far.
    size_t Given() const { return given_; }

private:
    struct Search {
        int control;
        const std::vector<HWND>* skipped;
        HWND found;
    };
    struct ChildSearch {
        int control;
        bool found;
    };
    static BOOL CALLBACK MatchChild(HWND window, LPARAM context) {
        auto* search = reinterpret_cast<ChildSearch*>(context);
        if (GetDlgCtrlID(window) != search->control)
            return TRUE;
        search->found = true;
        return FALSE;
    }
    // The control anywhere inside the dialog (a sheet's controls stand in
    // its pages).
    static bool FindChild(HWND dialog, int control) {
        ChildSearch search{control, false};
        EnumChildWindows(dialog, MatchChild, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    static BOOL CALLBACK FindDialog(HWND window, LPARAM context) {
        auto* search = reinterpret_cast<Search*>(context);
        char className[16] = {};
        GetClassNameA(window, className, sizeof className);
        if (!IsWindowVisible(window) || lstrcmpA(className, "#32770") != 0)
            return TRUE;
        for (HWND answered : *search->skipped) {
            if (answered == window)
                return TRUE;
        }
        if (!FindChild(window, search->control))
            return TRUE;
        search->found = window;
        return FALSE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalDialogAnswers* self = current_;
        if (self == nullptr || self->given_ >= self->answers_.size())
            return;
        const DialogAnswer& answer = self->answers_[self->given_];
        Search search{answer.markerControl, &self->answered_, nullptr};
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr)
            return;
        self->answered_.push_back(search.found);
        ++self->given_;
        if (answer.seen)
            answer.seen(search.found);
        if (answer.button == 0)
            return;
        PostMessageA(search.found, WM_COMMAND, MAKEWPARAM(answer.button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(search.found, static_cast<int>(answer.button))));
    }

    static inline ModalDialogAnswers* current_ = nullptr;
    std::vector<DialogAnswer> answers_;
    std::vector<HWND> answered_;
    size_t given_ = 0;
    UINT_PTR timer_ = 0;
};

}  // namespace lumarq::test
