// Application object, frame from a resource, command routing, update
// handlers, private and registered messages, pre-translation and the
// message loop.
#include "UiTestSupport.h"

namespace {
// The one application object, built before the tests run. Its counters carry over from test to
// test, so tests compare with an earlier value or clear them first.
TestApp g_app;
// The handler is a plain function without an object, so it finds the live recorder through this
// pointer. There is room for one recorder at a time.
MessageBoxRecorder* g_recorder = nullptr;
const UINT WM_APP_TEST = WM_APP + 5;
}  // namespace

// ---------------------------------------------------------------- shared support

TestApp& TheApp() {
    // A function-local static runs the framework's start-up once, on the first call, and later
    // calls only return the object. Tests that need the framework but not the object call this for
    // that effect.
    static bool initialized = AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
    (void)initialized;
    return g_app;
}

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
    ON_COMMAND(ID_APP_COMMAND, OnAppCommand)
END_MESSAGE_MAP()

int TestFrame::deletedCount = 0;
// Windows assigns this number at run time, the same for everyone who registers the name, so it is
// held in a variable and needs its own kind of map entry.
UINT TestFrame::registeredMessage = ::RegisterWindowMessageA("FwUiTestRegistered");

// The ranges of a single identifier are there because a range handler is told which command
// arrived, which a plain command handler is not. The checked command shares the frame command's
// handler, so both raise the same counter.
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_FRAME_COMMAND, OnFrameCommand)
    ON_COMMAND(ID_DISABLED_COMMAND, OnDisabledCommand)
    ON_COMMAND(ID_CHECKED_COMMAND, OnFrameCommand)
    ON_COMMAND_RANGE(ID_RANGE_FIRST, ID_RANGE_LAST, OnRange)
    ON_COMMAND_RANGE(ID_LOW_FRAME_COMMAND, ID_LOW_FRAME_COMMAND, OnOtherCommand)
    ON_COMMAND_RANGE(ID_SYSTEM_RANGE_COMMAND, ID_SYSTEM_RANGE_COMMAND, OnOtherCommand)
    ON_UPDATE_COMMAND_UI(ID_DISABLED_COMMAND, OnUpdateDisabled)
    ON_UPDATE_COMMAND_UI(ID_CHECKED_COMMAND, OnUpdateChecked)
    ON_MESSAGE(WM_APP_TEST, OnAppMessage)
    ON_REGISTERED_MESSAGE(TestFrame::registeredMessage, OnRegistered)
END_MESSAGE_MAP()

TestFrame* LoadTestFrame() {
    TestApp& app = TheApp();
    // The frame belongs to its window: it deletes itself once the window is destroyed. Callers
    // therefore destroy the window and never delete the pointer.
    auto* frame = new TestFrame;
    app.m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_TEST_FRAME))
        return nullptr;
    return frame;
}

// Installing the handler returns the one before it, which the destructor puts back, so boxes are
// answered by the recorder only during its lifetime.
MessageBoxRecorder::MessageBoxRecorder() : previous_(fw::SetMessageBoxHandler(Answer)) { g_recorder = this; }

MessageBoxRecorder::~MessageBoxRecorder() {
    fw::SetMessageBoxHandler(previous_);
    g_recorder = nullptr;
}

// Answers every box with OK at once, whatever buttons it offers, so a test never stops at a modal
// box.
int MessageBoxRecorder::Answer(HWND, const char* text, const char*, UINT) {
    if (g_recorder != nullptr)
        g_recorder->texts.emplace_back(text);
    return IDOK;
}

void DrainMessages() {
    MSG msg;
    // Looks first without removing, so that a WM_QUIT stays in the queue for TakeQuitMessage or a
    // message loop to find. Any other message is then removed and dispatched.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
        ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

bool TakeQuitMessage() {
    MSG msg;
    // The filter lets only WM_QUIT through, so other waiting messages stay where they are.
    return ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// ---------------------------------------------------------------- tests

namespace {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = LoadTestFrame();
        ASSERT_NE(frame, nullptr);
    }
    // The window is destroyed only if the test has not done so already. The idle callback must go
    // too, because it may hold a pointer to this fixture, which is deleted after the test.
    void TearDown() override {
        if (CWnd* main = TheApp().m_pMainWnd)
            main->DestroyWindow();
        DrainMessages();
        TakeQuitMessage();
        TheApp().onIdle = nullptr;
    }

    UINT MenuState(UINT id) const {
        // Reads the state from the first pop-up of the menu bar, by command and not by position.
        return ::GetMenuState(::GetSubMenu(::GetMenu(frame->m_hWnd), 0), id, MF_BYCOMMAND);
    }

    TestFrame* frame = nullptr;
};

// A child window that notes the messages offered to it before dispatch.
class RecordingChild : public CWnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        offered.push_back(msg->message);
        // FALSE means the message was not used up, so the walk goes on to the parent, where the
        // accelerators are tried.
        return FALSE;
    }
    std::vector<UINT> offered;
};

TEST_F(FrameTest, LoadsTitleMenuAndAcceleratorsFromOneResource) {
    EXPECT_EQ(frame->created, 1);
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Test Frame");
    ASSERT_NE(frame->m_hMenuDefault, nullptr);
    EXPECT_EQ(::GetMenuItemCount(::GetSubMenu(frame->m_hMenuDefault, 0)), 7);
    EXPECT_NE(frame->m_hAccelTable, nullptr);
    EXPECT_EQ(AfxGetMainWnd(), frame);
    EXPECT_EQ(CWnd::FromHandlePermanent(frame->m_hWnd), frame);
}

TEST_F(FrameTest, CommandsReachTheFrameThenTheApplication) {
    // Measured as a difference, since the shared application object may have counted commands in
    // earlier tests.
    const int appBefore = TheApp().appCommands;
    frame->SendMessage(WM_COMMAND, ID_FRAME_COMMAND);
    frame->SendMessage(WM_COMMAND, ID_APP_COMMAND);
    frame->SendMessage(WM_COMMAND, ID_RANGE_FIRST + 3);
    frame->SendMessage(WM_COMMAND, ID_UNHANDLED_COMMAND);
    EXPECT_EQ(frame->frameCommands, 1);
    EXPECT_EQ(TheApp().appCommands, appBefore + 1);
    EXPECT_EQ(frame->rangeCommands, std::vector<UINT>{ID_RANGE_FIRST + 3});
}

TEST_F(FrameTest, UpdateHandlersSetTheMenuBeforeItOpens) {
    // The states are set while this message is handled, before the pop-up would be shown, so they
    // can be read as soon as SendMessage returns.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(::GetSubMenu(::GetMenu(frame->m_hWnd), 0)), 0);
    EXPECT_FALSE(MenuState(ID_FRAME_COMMAND) & MF_GRAYED);
    EXPECT_FALSE(MenuState(ID_APP_COMMAND) & MF_GRAYED) << "the application's handler counts";
    EXPECT_TRUE(MenuState(ID_UNHANDLED_COMMAND) & MF_GRAYED) << "no handler anywhere";
    EXPECT_TRUE(MenuState(ID_DISABLED_COMMAND) & MF_GRAYED);
    EXPECT_TRUE(MenuState(ID_CHECKED_COMMAND) & MF_CHECKED);
    EXPECT_FALSE(MenuState(ID_CHECKED_COMMAND) & MF_GRAYED);
}

TEST_F(FrameTest, AcceleratorsTranslateThroughTheParentsAndSkipDisabledCommands) {
    RecordingChild child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 20, 20), frame, 5));
    // The message is built by hand and aimed at the child, so the frame's accelerator table is
    // reached only if translation climbs to the parent.
    MSG key{};
    key.hwnd = child.m_hWnd;
    key.message = WM_KEYDOWN;
    key.wParam = VK_F5;
    EXPECT_TRUE(TheApp().PreTranslateMessage(&key));
    EXPECT_EQ(child.offered, std::vector<UINT>{WM_KEYDOWN}) << "the child is asked first";
    EXPECT_EQ(frame->frameCommands, 1);

    key.wParam = VK_F6;
    TheApp().PreTranslateMessage(&key);
    EXPECT_EQ(frame->disabledCommands, 0) << "its update handler disables the command";

    key.wParam = VK_F7;
    const int appBefore = TheApp().appCommands;
    TheApp().PreTranslateMessage(&key);
    EXPECT_EQ(TheApp().appCommands, appBefore + 1);
}

TEST_F(FrameTest, PrivateAndRegisteredMessagesDispatch) {
    EXPECT_EQ(frame->SendMessage(WM_APP_TEST, 3, 4), 17);
    EXPECT_EQ(frame->SendMessage(TestFrame::registeredMessage, 5, 6), 23);
    // A posted message waits in the queue until it is drained, unlike the two sent above. It is
    // therefore the second entry in appMessages, after the pair 3 and 4.
    frame->PostMessage(WM_APP_TEST, 7, 8);
    DrainMessages();
    ASSERT_EQ(frame->appMessages.size(), 2u);
    EXPECT_EQ(frame->appMessages[1], std::make_pair(WPARAM(7), LPARAM(8)));
    ASSERT_EQ(frame->registeredMessages.size(), 1u);
    EXPECT_EQ(frame->registeredMessages[0], std::make_pair(WPARAM(5), LPARAM(6)));
}

TEST_F(FrameTest, DestroyingTheMainWindowDeletesItAndEndsTheLoop) {
    const int deletedBefore = TestFrame::deletedCount;
    // Copied beforehand, because the frame object no longer exists after the close.
    HWND hwnd = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(TestFrame::deletedCount, deletedBefore + 1);
    EXPECT_EQ(TheApp().m_pMainWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_TRUE(TakeQuitMessage());
}

TEST_F(FrameTest, RunIdlesThenEndsWhenExitClosesTheMainWindow) {
    TestApp& app = TheApp();
    app.idleCounts.clear();
    // A temporary wrapper is shared by repeated lookups of the same handle, and lasts until idle
    // processing clears it.
    CWnd* temporary = CWnd::FromHandle(::GetDesktopWindow());
    EXPECT_EQ(CWnd::FromHandle(::GetDesktopWindow()), temporary) << "one wrapper until idle time";
    // Exit is posted from the second idle call, so the loop must have gone idle with counts 0 and
    // 1 before the command closes the frame and ends Run.
    app.onIdle = [this](LONG count) {
        if (count == 1)
            frame->PostMessage(WM_COMMAND, ID_APP_EXIT);
    };
    const int deletedBefore = TestFrame::deletedCount;
    app.Run();
    EXPECT_EQ(TestFrame::deletedCount, deletedBefore + 1);
    ASSERT_GE(app.idleCounts.size(), 2u);
    EXPECT_EQ(app.idleCounts[0], 0);
    EXPECT_EQ(app.idleCounts[1], 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

}  // namespace
