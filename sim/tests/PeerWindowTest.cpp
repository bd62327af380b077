// The stand-in for other programs' windows: found by class and by title,
// logs what it receives, ends on the exit command or a close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/PeerWindowProcess.h"

namespace {

using lumarq::test::PeerMessage;
using lumarq::test::PeerWindowProcess;

// The tests start a helper process that owns a window of a given name, send or post messages to
// that window, and compare the log it leaves with what was sent. The window must be waited for
// before it is looked up or messaged, and the whole log is compared only after the process has
// ended.
constexpr UINT kKestrunMessage = 5025;
constexpr UINT kTeletextResetMessage = 0x7F2;
constexpr WPARAM kAppExitCommand = 57665;

TEST(PeerLog, WholeLinesAreReadAndAPartOneEndsTheList) {
    // Reading stops at the first line that is unfinished or malformed, and later good lines are
    // dropped too: the row with x keeps only the message before it. A fourth number also spoils a
    // line.
    const struct {
        const char* text;
        std::vector<PeerMessage> expected;
    } cases[] = {
        {"", {}},
        {"5025 0 0\r\n273 57665 0\r\n", {{5025, 0, 0}, {273, 57665, 0}}},
        {"2034 1 -1\r\n16 0", {{2034, 1, -1}}},
        {"5025 0 0\r\n273 x 0\r\n16 0 0\r\n", {{5025, 0, 0}}},
        {"5025 0 0 7\r\n", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(test.expected, lumarq::test::ParsePeerLog(test.text));
    }
}

class PeerWindowTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PeerWindowTest, FoundByClassAndTitleLogsWhatItGetsAndEndsOnExit) {
    const std::string name = GetParam();
    PeerWindowProcess peer(SIM_PEERWINDOW_EXE, name);
    ASSERT_TRUE(peer.Started());
    const HWND window = peer.WaitForWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(window, FindWindowA(name.c_str(), nullptr));
    EXPECT_EQ(window, FindWindowA(nullptr, name.c_str()));
    EXPECT_FALSE(IsWindowVisible(window));

    // Starting at 1 shows that the window's answer of zero was really written.
    DWORD_PTR result = 1;
    ASSERT_NE(0, SendMessageTimeoutA(window, kKestrunMessage, 0, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(0u, result);
    // SendMessage returns only after the window has handled the message, so the order in the log
    // is fixed.
    SendMessageA(window, kTeletextResetMessage, 3, -4);
    SendMessageA(window, WM_COMMAND, kAppExitCommand, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(peer.WaitForExit(&exitCode));
    EXPECT_EQ(0u, exitCode);
    // Three messages were sent but four are expected, because the exit command makes the window
    // close itself through WM_CLOSE.
    const std::vector<PeerMessage> expected = {
        {kKestrunMessage, 0, 0}, {kTeletextResetMessage, 3, -4}, {WM_COMMAND, kAppExitCommand, 0}, {WM_CLOSE, 0, 0}};
    EXPECT_EQ(expected, peer.Messages());
}

INSTANTIATE_TEST_SUITE_P(EveryPeer, PeerWindowTest,
                         ::testing::Values("KestrunClass", "FernlinkClass", "Brimtool", "Teletext Viewer"));

TEST(PeerWindow, PostedCommandAndSystemCloseEndItAndArriveInTheLog) {
    const struct {
        UINT message;
        WPARAM wParam;
    } closers[] = {{WM_COMMAND, kAppExitCommand}, {WM_SYSCOMMAND, SC_CLOSE}};
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.message);
        PeerWindowProcess peer(SIM_PEERWINDOW_EXE, "Brimtool");
        const HWND window = peer.WaitForWindow();
        ASSERT_NE(nullptr, window);
        // A posted message returns before it is handled, so the log has to be waited for instead
        // of read straight away.
        ASSERT_TRUE(PostMessageA(window, closer.message, closer.wParam, 0));
        EXPECT_TRUE(peer.WaitForMessage(closer.message, closer.wParam));
        EXPECT_TRUE(peer.WaitForExit());
        EXPECT_EQ(nullptr, FindWindowA("Brimtool", nullptr));
    }
}

TEST(PeerWindow, AnUnknownNameIsRefused) {
    PeerWindowProcess peer(SIM_PEERWINDOW_EXE, "SomeOtherClass");
    ASSERT_TRUE(peer.Started());
    // Starts at zero, so the 2 has to come from the process, which ends without creating a window.
    DWORD exitCode = 0;
    ASSERT_TRUE(peer.WaitForExit(&exitCode));
    EXPECT_EQ(2u, exitCode);
    EXPECT_EQ(nullptr, FindWindowA("SomeOtherClass", nullptr));
}

}  // namespace
