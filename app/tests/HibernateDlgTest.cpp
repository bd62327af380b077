// The hibernate countdown dialog on the viewer's template, driven by sent
// timer ticks: 180, 179 after one, WM_APP_HIBERNATE to the main window after
// 180; Cancel and a missing main window post nothing.
#include "app/HibernateDlg.h"

#include <gtest/gtest.h>

#include <string>

#include "lumarq/WindowMessages.h"

namespace {

// The CWinApp constructor registers the object as the application, which AfxWinInit relies on; at
// namespace scope that is done before main runs.
CWinApp g_app("Hibernate Tests");

std::string ControlText(const CDialog& dialog, int id) {
    char text[32] = {};
    ::GetDlgItemTextA(dialog.GetSafeHwnd(), id, text, sizeof(text));
    return text;
}

class HibernateDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static makes AfxWinInit run once for the process; later tests only check its stored
        // result.
        static bool initialized = AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
        ASSERT_TRUE(initialized);
        ASSERT_TRUE(m_frame.Attach(::CreateWindowA("STATIC", "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                                   nullptr, nullptr)));
        g_app.m_pMainWnd = &m_frame;
    }
    void TearDown() override {
        // The main window pointer goes first, so it never names a destroyed window. Detach leaves
        // m_frame without a handle, so its destructor has nothing left to destroy.
        g_app.m_pMainWnd = nullptr;
        ::DestroyWindow(m_frame.Detach());
    }

    // SendMessage returns after the handler has run, so 180 ticks take no real time. The modeless
    // tests run no message loop, so ticks of a real timer are not dispatched and cannot disturb
    // the count.
    void Tick(CDialog& dialog) { dialog.SendMessage(WM_TIMER, CHibernateDlg::kCountdownTimer, 0); }
    // Takes the message out of the queue, so a second call is true only if another one was posted.
    // The filter leaves other windows' messages alone.
    bool TakeHibernate() {
        MSG msg;
        return ::PeekMessageA(&msg, m_frame.GetSafeHwnd(), WM_APP_HIBERNATE, WM_APP_HIBERNATE, PM_REMOVE) != 0;
    }

    CWnd m_frame;
};

TEST_F(HibernateDlgTest, CountsDownAndAsksTheFrameToHibernate) {
    CHibernateDlg dialog;
    ASSERT_TRUE(dialog.Create(CHibernateDlg::IDD, nullptr));
    EXPECT_EQ(ControlText(dialog, CHibernateDlg::kCountControl), "180");
    Tick(dialog);
    EXPECT_EQ(ControlText(dialog, CHibernateDlg::kCountControl), "179");
    // Another timer's tick counts nothing.
    dialog.SendMessage(WM_TIMER, CHibernateDlg::kCountdownTimer + 1, 0);
    EXPECT_EQ(ControlText(dialog, CHibernateDlg::kCountControl), "179");
    // One tick was counted above and this loop adds 178, which makes 179 and leaves 1.
    for (int tick = 2; tick < 180; ++tick) {
        Tick(dialog);
    }
    EXPECT_EQ(ControlText(dialog, CHibernateDlg::kCountControl), "1");
    EXPECT_FALSE(TakeHibernate());
    Tick(dialog);
    EXPECT_EQ(ControlText(dialog, CHibernateDlg::kCountControl), "0");
    EXPECT_TRUE(TakeHibernate());
    // The timer is gone: a late tick posts nothing more.
    Tick(dialog);
    EXPECT_FALSE(TakeHibernate());
    dialog.DestroyWindow();
}

TEST_F(HibernateDlgTest, CancelPostsNothing) {
    CHibernateDlg dialog;
    ASSERT_TRUE(dialog.Create(CHibernateDlg::IDD, nullptr));
    Tick(dialog);
    // Cancel ends the countdown but leaves the modeless window in place, so its text can still be
    // read: the tick after it does not change 179.
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    Tick(dialog);
    EXPECT_EQ(ControlText(dialog, CHibernateDlg::kCountControl), "179");
    EXPECT_FALSE(TakeHibernate());
    dialog.DestroyWindow();
}

TEST_F(HibernateDlgTest, WithoutMainWindowEndsAtOnce) {
    g_app.m_pMainWnd = nullptr;
    CHibernateDlg dialog;
    // DoModal would hold the test in its own message loop if the dialog did not end itself. The
    // message is still looked for at m_frame, whose window exists although it is no longer the
    // main one.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(TakeHibernate());
}

}  // namespace
