// The video window and the sub-play window on a fake frame: the idle
// screens drawn (pictures written to the build tree), Escape eaten, two-key
// commands by a test's tick count, the maximise aspect rule and closing by
// hiding once the device stops.
#include "app/ViewerWindows.h"

#include <fstream>
#include <map>

#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "skin/SkinFolder.h"
#include "skin/tests/SkinTestSupport.h"
#include "testsupport/WaitFor.h"

namespace {

// Turns the build's Unix path into one for Wine, whose drive Z: stands for the root by default:
// /a/b becomes Z:\a\b.
std::string WindowsPath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

// Answers the windows' questions from plain fields that a test sets, and records what they ask for
// in stops and aspectModes. Both windows see the same frame, so one change to a field reaches them
// together.
class FakeVideoFrame : public FakeFrame, public IVideoFrame {
public:
    HWND GetFrameWindow() const override { return m_hWnd; }
    int GetActiveVideoIndex() const override { return active; }
    BOOL IsDeviceRemoved() const override { return removed; }
    BOOL IsMultiWindowLayout() const override { return FALSE; }
    BOOL IsSeparateWindowLayout() const override { return FALSE; }
    BOOL IsGuideWindowOpen() const override { return FALSE; }
    BOOL IsActiveOrIdleVideoWindow(int device) const override { return device == active; }
    int GetVideoGraphMode(int) const override { return 1; }
    // at() throws for a device without an entry, so a window asking about the wrong slot fails the
    // test instead of reading a made-up state.
    int GetVideoDeviceState(int device) const override { return states.at(device); }
    // Without pictures an idle window has to fall back to its text screens, which the drawing test
    // looks for.
    HBITMAP GetIdlePicture(int) const override { return nullptr; }
    BOOL ActivateVideoWindow(int) override { return FALSE; }
    void RememberPipPositions() override {}
    void StopDevicePlay(int device) override {
        // Counted before the outcome is known, so a stop that changes nothing still shows up as
        // asked for.
        ++stops;
        if (stopWorks)
            states[device] = 2;
    }
    // FALSE plays the user's No to the question about a running recording.
    BOOL ConfirmStopDeviceRecording(int) override { return keepsRecording ? FALSE : TRUE; }
    int GetSourceAspect(int) override { return sourceAspect; }
    BOOL HasDeviceManager() const override { return hasDevices; }
    int GetDeviceAspectCode(int) override { return sourceAspect; }
    int GetPlayingSourceType(int) override { return 1; }
    void SetVideoPosition(const RECT&, int) override {}
    // Keeps the modes in the order of the calls, so a test can check the whole sequence.
    void SetAspectRatioMode(int mode, int) override { aspectModes.push_back(mode); }
    int GetAspectSetting() const override { return aspectSetting; }
    // Differs from mode 2, so a test can tell the setting's value from the aspect rule's own.
    int GetFullScreenRatio() const override { return 7; }

    int active = 0;
    BOOL removed = FALSE;
    BOOL hasDevices = TRUE;
    // Both devices start as running; state 2 is the stopped one.
    std::map<int, int> states{{0, 1}, {1, 1}};
    int stops = 0;
    bool stopWorks = true;
    bool keepsRecording = false;
    // Code 3, a 16:9 source; it answers both the source aspect and the device's aspect code.
    int sourceAspect = 3;
    int aspectSetting = 2;
    std::vector<int> aspectModes;
};

// The time stands still until a test moves it, so the pairing limit can be tested to the
// millisecond.
class FakeTicks : public ITickSource {
public:
    DWORD Now() const override { return now; }
    DWORD now = 5000;
};

// Copies the client area as it is on the screen now, so the window must be visible and painted
// before the call.
SkinPixels Capture(HWND window) {
    RECT r;
    ::GetClientRect(window, &r);
    HDC dc = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(dc);
    // Made from the window's context because a new memory context holds a one-pixel monochrome
    // bitmap, and a bitmap made to match that would lose the colours.
    HBITMAP shot = ::CreateCompatibleBitmap(dc, r.right, r.bottom);
    HGDIOBJ old = ::SelectObject(memory, shot);
    ::BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(window, dc);
    // Read after the bitmap has left the memory context and before it is deleted, since the handle
    // is of no use afterwards.
    SkinPixels pixels = ReadSkinPixels(shot);
    ::DeleteObject(shot);
    return pixels;
}

// The whole window as drawn, frame and caption included.
SkinPixels CaptureWindow(HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    // The window context starts at the window's outer corner and covers the frame and caption,
    // which the client context leaves out. That is why the size comes from the window rectangle.
    HDC dc = ::GetWindowDC(window);
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP shot = ::CreateCompatibleBitmap(dc, r.right - r.left, r.bottom - r.top);
    HGDIOBJ old = ::SelectObject(memory, shot);
    ::BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, dc, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(window, dc);
    SkinPixels pixels = ReadSkinPixels(shot);
    ::DeleteObject(shot);
    return pixels;
}

// Only exact matches count, so the smoothed edges of letters drop out; limits for text must be set
// low for that reason.
size_t CountColour(const SkinPixels& pixels, COLORREF colour) {
    size_t count = 0;
    for (uint32_t c : pixels.colours)
        count += c == colour;
    return count;
}

class VideoWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CMainFrame::RegisterFrameClass());
        frame_.SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    // The flag is global and would otherwise carry over into the next test's painting.
    void TearDown() override { g_bPlayRequested = 0; }

    // Builds the message without posting it: the tests hand it straight to PreTranslateMessage and
    // so need no message loop or keyboard focus.
    MSG Key(HWND window, UINT message, WPARAM key) {
        MSG msg{};
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = key;
        return msg;
    }

    FakeVideoFrame frame_;
};

TEST_F(VideoWindowsTest, IdleScreensAreDrawn) {
    CVideoWnd video(&frame_, 1);
    ASSERT_TRUE(video.CreateFor(&frame_));
    video.SetWindowPos(nullptr, 0, 0, 480, 360, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Device 1 is stopped and not the active slot, which is 0, so the prompt flag leads to the
    // prompt screen.
    frame_.states[1] = 2;
    video.SetPrompt(TRUE);
    video.SetShowFrame(FALSE);
    struct Screen {
        const char* name;
        BOOL removed;
        COLORREF text;
    } const screens[] = {
        {"video_prompt", FALSE, RGB(250, 250, 250)},
        {"video_check_device", TRUE, RGB(0, 250, 0)},
    };
    for (const Screen& screen : screens) {
        // The removed flag overrules the prompt, so the same window shows the second screen
        // without further changes.
        frame_.removed = screen.removed;
        video.Invalidate(TRUE);
        // Paints at once; Invalidate alone would leave the old picture in place until messages are
        // pumped.
        video.UpdateWindow();
        const SkinPixels pixels = Capture(video.m_hWnd);
        ASSERT_EQ(480, pixels.width) << screen.name;
        // Over 50 pixels in the text's colour show that text was drawn, and a black majority shows
        // that the background was filled.
        EXPECT_GT(CountColour(pixels, screen.text), 50u) << screen.name;
        EXPECT_GT(CountColour(pixels, RGB(0, 0, 0)), pixels.colours.size() / 2) << screen.name;
        // The picture is for looking at and is not compared with anything.
        std::ofstream(WindowsPath(LUMARQ_SCREENSHOT_DIR) + "\\" + screen.name + ".bmp", std::ios::binary)
            << BmpBytes(pixels);
    }
    video.DestroyWindow();
}

TEST_F(VideoWindowsTest, SubPlayWindowKeys) {
    FakeTicks ticks;
    CSubPlayDlg dialog(&frame_, 1, &ticks);
    ASSERT_TRUE(dialog.CreateFor(&frame_));
    dialog.ShowWindow(SW_SHOW);
    MSG escape = Key(dialog.m_hWnd, WM_KEYDOWN, VK_ESCAPE);
    // The key has to be consumed here, because a dialog's default handling turns Escape into a
    // cancel.
    EXPECT_TRUE(dialog.PreTranslateMessage(&escape));
    EXPECT_TRUE(::IsWindowVisible(dialog.m_hWnd)) << "Escape does not close it";

    struct Step {
        WPARAM key;
        DWORD tick;
        UINT command;  // sent to the frame, 0 none
    } const steps[] = {
        {VK_CONTROL, 5990, 0}, {'R', 6010, 33142},  // across a second boundary
        {VK_SHIFT, 7000, 0},   {VK_F3, 7010, 0},    // F3 is no R
        {VK_CONTROL, 8000, 0}, {'N', 9001, 0},      // too slow
    };
    // The dialog remembers its first key across the steps, so their order matters. Ctrl at 5990
    // and R at 6010 are 20 ms apart and pair; N comes 1001 ms after its Ctrl and does not.
    for (const Step& step : steps) {
        ticks.now = step.tick;
        // Cleared before each step, so the comparison sees only what this key sent.
        frame_.commands.clear();
        MSG down = Key(dialog.m_hWnd, WM_KEYDOWN, step.key);
        const BOOL consumed = dialog.PreTranslateMessage(&down);
        EXPECT_EQ(step.command == 0 ? std::vector<UINT>{} : std::vector<UINT>{step.command}, frame_.commands)
            << step.key;
        // Whether a key that sends no command is consumed is left open.
        if (step.command != 0) {
            EXPECT_TRUE(consumed) << step.key;
        }
    }
    dialog.DestroyWindow();
}

// The sub-play window draws its border in its slot's colour over the
// system frame; the picture is written to the build tree.
TEST_F(VideoWindowsTest, SubPlayWindowBorderIsDrawn) {
    frame_.states[1] = 2;
    CVideoWnd video(&frame_, 1);
    ASSERT_TRUE(video.CreateFor(&frame_));
    CSubPlayDlg dialog(&frame_, 1);
    ASSERT_TRUE(dialog.CreateFor(&frame_));
    // The video window becomes a child of the dialog before the dialog is told about it and sized,
    // so that its client area can be filled below.
    video.SetParent(&dialog);
    dialog.SetVideoWindow(&video, 1);
    dialog.SetWindowPos(&CWnd::wndTop, 60, 60, 360, 280, SWP_SHOWWINDOW);
    RECT client;
    dialog.GetClientRect(&client);
    video.SetWindowPos(nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    // RDW_FRAME together with RDW_INVALIDATE asks for the non-client area too, where the border
    // lies; RDW_UPDATENOW paints before the call returns.
    dialog.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    const SkinPixels pixels = CaptureWindow(dialog.m_hWnd);
    ASSERT_EQ(360, pixels.width);
    // The left edge's frame, from top to bottom.
    size_t border = 0;
    // Looks at the first pixel of each row, index y * width, and counts those in slot 1's colour.
    // Asking for more than half the height leaves room for other colours at the ends.
    for (int y = 0; y < pixels.height; ++y)
        border += pixels.colours[static_cast<size_t>(y) * pixels.width] == SubPlayBorderColour(1);
    EXPECT_GT(border, static_cast<size_t>(pixels.height) / 2);
    std::ofstream(WindowsPath(LUMARQ_SCREENSHOT_DIR) + "\\subplay_border.bmp", std::ios::binary) << BmpBytes(pixels);
    dialog.DestroyWindow();
    video.DestroyWindow();
}

TEST_F(VideoWindowsTest, MaximisingAppliesTheAspectRule) {
    CSubPlayDlg dialog(&frame_, 1);
    ASSERT_TRUE(dialog.CreateFor(&frame_));
    dialog.ShowWindow(SW_SHOW);
    // "Aspect Radio" 2 with a 16:9 source: mode 2; 1 takes "FullScreen Ratio".
    dialog.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // SendMessage returns only after the command was handled, so the state can be checked at once.
    ASSERT_TRUE(dialog.IsZoomed());
    dialog.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_FALSE(dialog.IsZoomed());
    frame_.aspectSetting = 1;
    dialog.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // Restoring applies the mode as well, which gives the second 2. With the setting changed to 1,
    // the 16:9 source no longer matches and the ratio setting 7 is used.
    EXPECT_EQ((std::vector<int>{2, 2, 7}), frame_.aspectModes) << "maximised, restored, maximised";
    dialog.DestroyWindow();
}

TEST_F(VideoWindowsTest, SystemCommandsWithoutDevicesStillWork) {
    // Without a device manager the aspect rule has nothing to work on: the window must still
    // maximise, and no mode may be set.
    frame_.hasDevices = FALSE;
    CSubPlayDlg dialog(&frame_, 1);
    ASSERT_TRUE(dialog.CreateFor(&frame_));
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(dialog.IsZoomed());
    EXPECT_TRUE(frame_.aspectModes.empty());
    dialog.DestroyWindow();
}

TEST_F(VideoWindowsTest, ClosingHidesOnceTheDeviceStops) {
    CSubPlayDlg dialog(&frame_, 1);
    ASSERT_TRUE(dialog.CreateFor(&frame_));
    // The expected stops tell the two refusals apart: after a No the device is never asked to
    // stop, while a stop without effect is asked for once.
    struct Case {
        const char* name;
        bool keepsRecording;
        bool stopWorks;
        int stops;
        bool hidden;
    } const cases[] = {
        {"No to the recording question keeps it", true, true, 0, false},
        {"a stop that changes nothing keeps it", false, false, 1, false},
        {"a stopped device hides it", false, true, 1, true},
    };
    for (const Case& c : cases) {
        // One dialog serves all cases, so the device must run again and the records be emptied
        // before each; hiding comes last in the table.
        frame_.states[1] = 1;
        frame_.stops = 0;
        frame_.keepsRecording = c.keepsRecording;
        frame_.stopWorks = c.stopWorks;
        frame_.messages.clear();
        dialog.ShowWindow(SW_SHOW);
        dialog.SendMessage(WM_CLOSE);
        EXPECT_EQ(c.stops, frame_.stops) << c.name;
        EXPECT_EQ(!c.hidden, ::IsWindowVisible(dialog.m_hWnd) != FALSE) << c.name;
        if (c.hidden) {
            // The layout message may arrive after WM_CLOSE has returned, so the test waits for it.
            ASSERT_TRUE(lumarq::test::WaitFor([&] { return CountMessages(frame_, CSubPlayDlg::kLayoutWindowsMessage) > 0; }))
                << c.name;
            // The message carries 1, the number this dialog was made with, and must be the first
            // one the frame received.
            EXPECT_EQ(1u, frame_.messages.front().wParam);
        } else {
            // Handles whatever is still queued first; otherwise a layout message on its way would
            // go unnoticed and the count of 0 would prove nothing.
            PumpMessages();
            EXPECT_EQ(0u, CountMessages(frame_, CSubPlayDlg::kLayoutWindowsMessage)) << c.name;
        }
    }
    dialog.DestroyWindow();
}

}  // namespace
