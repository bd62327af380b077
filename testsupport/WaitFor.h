// Waiting in tests for a condition itself, never for a guessed time. The
// limit is one only a hang reaches, so a slow, busy machine still passes.
#pragma once

#include <windows.h>

namespace lumarq::test {

// Generous enough for a machine with every core busy; reached only by a hang.
constexpr DWORD kHangLimitMs = 60000;

// Polls the condition until it holds or the limit passes; handles the
// messages sent to this thread meanwhile, so a worker that sends to a
// window of this thread is not blocked. True when the condition held.
template <typename Condition>
bool WaitFor(Condition condition, DWORD limitMs = kHangLimitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount() - start >= limitMs)
            return condition();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

}  // namespace lumarq::test
