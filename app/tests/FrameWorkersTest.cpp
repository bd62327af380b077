// The frame's workers end when asked, also one that is sending to the
// thread that waits for it; none is ended by force (the test program's
// main fails on a forced end).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

#include "app/FrameWorkers.h"
#include "testsupport/WaitFor.h"

namespace {

constexpr DWORD kStopWaitMs = lumarq::test::kHangLimitMs;

struct Shared {
    FrameWorkers* workers = nullptr;
    HWND window = nullptr;
    std::atomic<int> started{0};
    std::atomic<int> stopped{0};
    std::atomic<int> answered{0};
};

// Waits in steps, as a scheduled recording waits for playback to settle.
DWORD WINAPI WaitingWorker(LPVOID param) {
    auto* shared = static_cast<Shared*>(param);
    ++shared->started;
    while (!shared->workers->WaitForStop(100)) {
    }
    ++shared->stopped;
    return 0;
}

// Once asked to stop, sends to a window of the waiting thread before it ends.
DWORD WINAPI SendingWorker(LPVOID param) {
    auto* shared = static_cast<Shared*>(param);
    ++shared->started;
    while (!shared->workers->WaitForStop(100)) {
    }
    if (SendMessageA(shared->window, WM_APP, 0, 0) == 7)
        ++shared->answered;
    ++shared->stopped;
    return 0;
}

LRESULT CALLBACK AnswerSeven(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_APP ? 7 : DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST(FrameWorkers, EveryWorkerStopsWhenAskedAndWaitsNoLonger) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = AnswerSeven;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "FrameWorkersTestWindow";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowA("FrameWorkersTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);

    FrameWorkers workers;
    Shared shared;
    shared.workers = &workers;
    shared.window = window;
    ASSERT_TRUE(workers.Start(WaitingWorker, &shared));
    ASSERT_TRUE(workers.Start(SendingWorker, &shared));
    ASSERT_TRUE(workers.Start(WaitingWorker, &shared));
    ASSERT_TRUE(lumarq::test::WaitFor([&] { return shared.started == 3; }));
    EXPECT_EQ(3, workers.RunningCount());
    EXPECT_FALSE(workers.WaitForStop(0));

    workers.StopAll(kStopWaitMs);
    EXPECT_EQ(3, shared.stopped.load());
    EXPECT_EQ(1, shared.answered.load()) << "the wait handled the worker's message";
    EXPECT_EQ(0, workers.RunningCount());
    EXPECT_TRUE(workers.WaitForStop(0)) << "a late worker sees the stop at once";
    DestroyWindow(window);
}
