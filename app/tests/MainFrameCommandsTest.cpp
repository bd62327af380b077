// The frame's commands around the program on air, in this process on
// scripted devices: volume and mute, subtitles, the information text with
// the guide's events, the remote's raw input, receiver removal and return,
// the capture folder in the browser, and the services pages call.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/SubtitleInfo.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScanDialogAnswers.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "framework/Window.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "recordings/RecordTask.h"
#include "sim/remote/FakeRawInput.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::Jan5;
using lumarq::test::WaitFor;

// Under HKEY_CURRENT_USER this key holds the user's own command for opening http links, which
// Windows prefers to the machine's. Tests that set it delete the whole "http" branch when they are
// done.
constexpr const char* kBrowserKey = "Software\\Classes\\http\\shell\\open\\command";
// WM_DEVICECHANGE: the set of devices changed.
constexpr WPARAM kDevNodesChanged = 7;

// The frame runs inside a CWinApp, and the framework expects one such object to exist before
// windows are made; g_app below is that object for the whole test program.
class CommandsTestApp : public CWinApp {
public:
    CommandsTestApp() : CWinApp("Frame Commands Tests") {}
};
CommandsTestApp g_app;

// A guide event as the receiver's source filter delivers it.
EpgEvent Event(const char* start, const char* duration, const char* title) {
    // Zeroed first, so that fields not set here hold no stray bytes. The texts are copied without
    // a length check and must fit the record's arrays.
    EpgEvent event{};
    std::strcpy(event.startText, start);
    std::strcpy(event.durationText, duration);
    std::strcpy(event.title, title);
    event.flag = 1;
    return event;
}

// Writes entry n in the byte layout the device reports: three letters of language, the page at
// byte 4 and the pid at bytes 6 and 7, low byte first, so 0x502 is stored as 02 05. The count
// becomes n + 1, so entries have to be put in rising order from 0.
void PutDvbSubtitle(uint8_t (&block)[kDvbSubtitleBlockSize], int n, const char* language, int page, int pid) {
    uint8_t* entry = block + n * kDvbSubtitleEntrySize;
    std::memcpy(entry, language, 3);
    entry[4] = static_cast<uint8_t>(page);
    entry[6] = static_cast<uint8_t>(pid);
    entry[7] = static_cast<uint8_t>(pid >> 8);
    block[kDvbSubtitleCountOffset] = static_cast<uint8_t>(n + 1);
}

// Commands that reach the frame, seen before the frame handles them.
std::vector<UINT> g_commands;
// The hook notes commands for this window alone, so it is set after the frame is created and
// before the hook is installed.
HWND g_commandWindow = nullptr;

// Windows calls this hook for sent messages before the window procedure runs, so a command is
// noted ahead of those that its handler sends in turn. The low word of wParam is the command's id.
LRESULT CALLBACK NoteCommands(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->hwnd == g_commandWindow && message->message == WM_COMMAND)
        g_commands.push_back(LOWORD(message->wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class MainFrameCommandsTest : public lumarq::test::ScriptedFrameTest<> {
protected:
    // The language lines given here include the text "Sound off", which the mute test expects to
    // see on the display.
    MainFrameCommandsTest() : ScriptedFrameTest("lumarq_commands_", "String197=\r\n32892=Sound off\r\n") {}

    // The frame on the scripted devices at 20:10 on 5 January 2026.
    void CreateFrame() {
        // The clock is set before the frame loads, so that loading already sees the fixed time and
        // the guide and schedule tests do not depend on when they run.
        NewFrame()->SetClock(std::make_unique<FakeFrameClock>(Jan5(20, 10, 0)));
        ASSERT_TRUE(LoadFrame());
        // With this timer stopped, its messages cannot mix with those of a test that pumps the
        // queue.
        KillTimer(frameWindow_, kTimerSecond);
    }
    // Sent, not posted: the handler has run to its end when this returns, so a test can check the
    // result on the next line.
    void Command(UINT id) { SendMessageA(frameWindow_, WM_COMMAND, id, 0); }
    CString MainOsdText() { return frame_->GetOsd(CMainFrame::kOsdMainText).Text(); }
    // Runs the posted messages through the frame's translation, as the
    // program's message loop does.
    void PumpPosted() {
        // Stops as soon as the queue is empty, so messages posted later need another call. A
        // message that PreTranslateMessage takes is not dispatched as well.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!frame_->PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
    }
};

TEST_F(MainFrameCommandsTest, ThreeVolumeIncreasesSaveEighteen) {
    CreateFrame();
    ASSERT_EQ(15, frame_->GetVolumeLevel());
    for (int i = 0; i < 3; ++i)
        Command(ID_CMD_VOLUME_INCREASE);
    EXPECT_STREQ("Volume  18||||||||||||||||||.......|", MainOsdText());
    SendMessageA(frameWindow_, WM_CLOSE, 0, 0);
    ASSERT_FALSE(IsWindow(frameWindow_));
    RegistrySettings saved;
    // A fresh settings object read back from the registry: the value is there only if closing the
    // frame wrote it, whatever the frame held in memory.
    saved.Load();
    EXPECT_EQ(18u, saved.volume);
}

TEST_F(MainFrameCommandsTest, MuteShowsItsDisplayAndUnmuteRemovesIt) {
    CreateFrame();
    Command(ID_CMD_MUTE);
    ASSERT_TRUE(frame_->IsMuted());
    CSkOSD* display = frame_->GetMuteOsd();
    ASSERT_NE(nullptr, display);
    // The handle is kept because the display object is gone after the second press; the handle can
    // still be asked whether its window exists.
    const HWND window = display->GetSafeHwnd();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_STREQ("Sound off", display->Text());
    const std::vector<int> mute{2, 1, 0, -1};
    // Searched for rather than compared as a whole, since creating the frame and muting may record
    // other audio operations too. The second number is 1 for mute and 0 for unmute.
    EXPECT_NE(script_.audioOperations.end(),
              std::find(script_.audioOperations.begin(), script_.audioOperations.end(), mute));

    // Emptied so that the operation found below must come from the second press.
    script_.audioOperations.clear();
    Command(ID_CMD_MUTE);
    EXPECT_FALSE(frame_->IsMuted());
    EXPECT_EQ(nullptr, frame_->GetMuteOsd());
    EXPECT_FALSE(IsWindow(window));
    const std::vector<int> unmute{2, 0, 0, -1};
    EXPECT_NE(script_.audioOperations.end(),
              std::find(script_.audioOperations.begin(), script_.audioOperations.end(), unmute));
}

// The input lines are set on the mixer of "AVAudioInput" (none counts as the
// first card); an FM program's line on the mixer of "FM Audio Card ID" follows
// the new mute flag.
TEST_F(MainFrameCommandsTest, MuteSetsTheInputLinesButNoneForLine100) {
    using Calls = std::vector<std::vector<int>>;
    using Mixers = std::vector<int>;
    const struct {
        DWORD avSelect, analogType;
        uint32_t channel;
        uint32_t sourceType;
        Calls mute, unmute;
        Mixers opened;
    } cases[] = {
        {4, 2, 7, 0, {{4, 1, 4, -1}, {4, 1, 2, -1}}, {{4, 0, 2, -1}}, {3}},
        {4, 2, 998, 0, {{4, 1, 4, -1}, {4, 1, 2, -1}}, {{4, 0, 4, -1}}, {3}},
        {100, 2, 999, 0, {{4, 1, 2, -1}}, {}, {3}},
        {4, 100, 7, 0, {}, {}, {}},
        {4, 100, 7, 10, {{4, 1, 6, -1}}, {{4, 0, 6, -1}}, {0}},
    };
    CreateFrame();
    frame_->GetSettings().avAudioInput = 3;
    frame_->GetSettings().fmAudioCardId = 999;
    frame_->GetSettings().fmAudioSelect = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        frame_->GetSettings().avAudioSelect = c.avSelect;
        frame_->GetSettings().anaAudioInputType = c.analogType;
        frame_->GetCurrentProgram()->channelNumber = c.channel;
        frame_->GetCurrentProgram()->sourceType = c.sourceType;
        // Both lists are emptied before the mute, and the calls again before the unmute, so each
        // comparison covers one press.
        script_.mixerCommands.clear();
        script_.mixersOpened.clear();
        Command(ID_CMD_MUTE);
        EXPECT_EQ(c.mute, script_.mixerCommands);
        EXPECT_EQ(c.opened, script_.mixersOpened);
        script_.mixerCommands.clear();
        // The second press also returns the frame to unmuted, which the next case relies on for
        // its first press to be a mute.
        Command(ID_CMD_MUTE);
        EXPECT_EQ(c.unmute, script_.mixerCommands);
    }
}

TEST_F(MainFrameCommandsTest, ProgramNameShowsTheInformationAfterTheSourceReadItAgain) {
    script_.events = {Event("126,01,05  20:00:00", "00:30:00", "News")};
    CreateFrame();
    frame_->GetSettings().showProgramInfo = 1;
    frame_->GetSettings().epgTimeZone = 1;
    std::strcpy(frame_->GetCurrentProgram()->service1.programName, "One");
    Command(ID_DSP_PROGRAM_NAME);
    EXPECT_EQ(0, script_.programInfoRefreshes) << "stopped: nothing";

    // Live playback is what lets the command through. It then asks the source to read the program
    // information again and shows nothing yet; the text follows from the timer.
    script_.states[0] = kStateLive;
    Command(ID_DSP_PROGRAM_NAME);
    EXPECT_EQ(1, script_.programInfoRefreshes);
    // Sent by hand in place of waiting for the timer to expire.
    SendMessageA(frameWindow_, WM_TIMER, kTimerProgramName, 0);
    EXPECT_STREQ("One\n20:00-20:30 News", frame_->GetOsd(CMainFrame::kOsdBanner).Text());
    // KillTimer returns FALSE when the timer does not exist, so the handler must have removed it
    // itself.
    EXPECT_FALSE(KillTimer(frameWindow_, kTimerProgramName)) << "shown once";
}

// The selection sent to the device is the page in the upper word and the pid in the lower: page 1
// with pid 0x501 gives 0x10501, and 0 switches subtitles off. Four presses cover the three states
// and the step back to the first.
TEST_F(MainFrameCommandsTest, SubTitleCyclesFirstSecondOffFirst) {
    PutDvbSubtitle(script_.dvbSubtitles, 0, "eng", 1, 0x501);
    PutDvbSubtitle(script_.dvbSubtitles, 1, "deu", 2, 0x502);
    script_.states[0] = kStateLive;
    CreateFrame();
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        Command(ID_CMD_SUBTITLE);
        shown.push_back(static_cast<const char*>(MainOsdText()));
    }
    EXPECT_EQ((std::vector<std::string>{"Sub's : eng", "Sub's : deu", "Sub's:Off", "Sub's : eng"}), shown);
    EXPECT_EQ((std::vector<int>{0x10501, 0x20502, 0, 0x10501}), script_.dvbSelections);
}

// With closed captions in the stream, SubTitle switches them on and off,
// and the device follows each press.
TEST_F(MainFrameCommandsTest, SubTitleSwitchesClosedCaptionsOnTheDevice) {
    script_.captionData = 1;
    script_.states[0] = kStateLive;
    CreateFrame();
    // Creating the frame may already have set the caption state; clearing leaves just the two
    // presses to compare.
    script_.captionStates.clear();
    Command(ID_CMD_SUBTITLE);
    Command(ID_CMD_SUBTITLE);
    EXPECT_EQ((std::vector<int>{1, 0}), script_.captionStates);
}

TEST_F(MainFrameCommandsTest, InformationTextShowsTheGuidesCurrentAndNextEvents) {
    // Texts as the simulated receivers deliver them: year from 1900.
    script_.events = {Event("126,01,05  19:30:00", "00:30:00", "Earlier"),
                      Event("126,01,05  20:00:00", "00:30:00", "News"),
                      Event("126,01,05  20:30:00", "00:45:00", "Film"),
                      Event("126,01,05  21:15:00", "01:00:00", "Late")};
    PutDvbSubtitle(script_.dvbSubtitles, 0, "eng", 1, 0x501);
    CreateFrame();
    frame_->GetSettings().showProgramInfo = 1;
    frame_->GetSettings().epgTimeZone = 1;   // the texts are local times
    ChannelRecord* program = frame_->GetCurrentProgram();
    std::strcpy(program->service1.programName, "One");
    // Shown in decimal, 0x100 as 256 and 0x102 as 258, with the first in brackets. Index 1 is not
    // set here and takes no place in the text.
    program->service1.audioPids[0] = 0x100;
    program->service1.audioPids[2] = 0x102;

    // Building the text keeps it in the frame and puts it on the main display at once;
    // ShowProgramInfo later puts the same text on the banner.
    frame_->BuildInfoText();
    EXPECT_STREQ("One\n20:00-20:30 News\n20:30-21:15 Film\nAPid[256],258\nSub's : eng", frame_->GetInfoText());
    EXPECT_STREQ(frame_->GetInfoText(), MainOsdText());
    frame_->ShowProgramInfo();
    EXPECT_STREQ(frame_->GetInfoText(), frame_->GetOsd(CMainFrame::kOsdBanner).Text());

    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder_.File("RecordEpgFile.txt").c_str()))
        << "stopped: the guide store keeps nothing";
    // The guide is saved while the source is live. The file then holds one entry under the
    // program's name and channel number with all four events, not just the two on display.
    script_.states[0] = kStateLive;
    program->channelNumber = 7;
    frame_->BuildInfoText();
    EpgRecordStore saved;
    ASSERT_TRUE(saved.LoadEpgRecordFile(folder_.File("RecordEpgFile.txt")));
    ASSERT_EQ(1u, saved.Entries().size());
    EXPECT_EQ("One", saved.Entries()[0].name);
    EXPECT_EQ(7, saved.Entries()[0].channelNumber);
    EXPECT_EQ(4u, saved.Entries()[0].events.size());

    // With no events one fixed line takes the place of the event lines, while the name, audio and
    // subtitle lines stay.
    script_.events.clear();
    frame_->BuildInfoText();
    EXPECT_STREQ("One\nNo EPG information...\nAPid[256],258\nSub's : eng", frame_->GetInfoText());
}

TEST_F(MainFrameCommandsTest, RemoteCaptureReachesTheCaptureCommandAndOtherRecordsNothing) {
    CreateFrame();
    // The reader has to be replaced before any WM_INPUT is sent: the 0x1234 passed as the input
    // handle below means nothing to Windows.
    frame_->SetRawInputReader(sim::FakeRawInput::Read);
    g_commandWindow = frameWindow_;
    const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, NoteCommands, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    const struct {
        const char* what;
        std::vector<uint8_t> report;
        DWORD type;
        UINT readShortBy;
        bool capture;
    } cases[] = {
        {"Capture", sim::kRemoteReportCapture, RIM_TYPEHID, 0, true},
        {"Capture read short", sim::kRemoteReportCapture, RIM_TYPEHID, 1, false},
        {"Capture as a keyboard record", sim::kRemoteReportCapture, RIM_TYPEKEYBOARD, 0, false},
        {"DVD menu", sim::kRemoteReportDvdMenu, RIM_TYPEHID, 0, false},
        {"digit 5", sim::RemoteReportDigit(5), RIM_TYPEHID, 0, false},
        {"one-byte report", {0x10}, RIM_TYPEHID, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_commands.clear();
        sim::FakeRawInput::Queue(c.report, c.type, c.readShortBy);
        SendMessageA(frameWindow_, WM_INPUT, RIM_INPUT, 0x1234);
        // Each input is read exactly once, even when it is then ignored.
        EXPECT_EQ(1, sim::FakeRawInput::Reads());
        // The command does not arrive within the WM_INPUT call itself, so the queue is run before
        // the noted commands are counted.
        PumpPosted();
        // Counts the capture command alone, so that other keys are free to cause commands of their
        // own.
        const bool captured = std::count(g_commands.begin(), g_commands.end(), ID_CMD_CAPTURE) == 1;
        EXPECT_EQ(c.capture, captured);
    }
    // Background input is not the frame's.
    g_commands.clear();
    // RIM_INPUTSINK marks input that came while another program was in front. The queued report is
    // a valid capture, so zero reads show that the frame turned it away before looking at it.
    sim::FakeRawInput::Queue(sim::kRemoteReportCapture);
    SendMessageA(frameWindow_, WM_INPUT, RIM_INPUTSINK, 0x1234);
    PumpPosted();
    EXPECT_EQ(0, sim::FakeRawInput::Reads());
    EXPECT_TRUE(g_commands.empty());
    // The hook belongs to the thread, which the other tests share, so it must not outlive this
    // test.
    UnhookWindowsHookEx(hook);
}

TEST_F(MainFrameCommandsTest, RemovalStopsAndClosesOnceAndTheReturnRebuilds) {
    CreateFrame();
    script_.states[0] = kStateLive;
    script_.states[2] = kStateRecording;
    // Loading the frame calls this too, so the return is measured as one more than the count at
    // this point.
    const int initshows = script_.initshowCalls;
    script_.receiverPresent = false;
    SendMessageA(frameWindow_, WM_DEVICECHANGE, kDevNodesChanged, 0);
    // Windows sends this notice without saying which device changed, and may send it repeatedly.
    // The frame has to look for the receiver itself and act just on the change from present to
    // absent.
    SendMessageA(frameWindow_, WM_DEVICECHANGE, kDevNodesChanged, 0);
    // Slot 2 was the one recording, so its recording alone is stopped; slot 0, which was live, is
    // not in the list.
    EXPECT_EQ(std::vector<int>{2}, script_.recordingsStopped);
    EXPECT_FALSE(frame_->IsDeviceMonitorPolling());
    EXPECT_TRUE(frame_->IsDeviceRemoved());
    // Three stops of a device that does not stop, then the removal's own.
    EXPECT_EQ(4, script_.stopDeviceCalls);
    EXPECT_EQ(1, script_.stopGraphCalls);
    EXPECT_EQ(1, script_.closeDevicesCalls) << "a removal is handled once";

    // Cleared by hand so that a non-null callback afterwards proves it was registered again and
    // not left from before the removal.
    std::fill(std::begin(script_.callbacks), std::end(script_.callbacks), nullptr);
    script_.receiverPresent = true;
    SendMessageA(frameWindow_, WM_DEVICECHANGE, kDevNodesChanged, 0);
    EXPECT_EQ(initshows + 1, script_.initshowCalls);
    EXPECT_TRUE(frame_->IsDeviceMonitorPolling());
    EXPECT_FALSE(frame_->IsDeviceRemoved());
    for (int slot = 0; slot < kSlotCount; ++slot) {
        EXPECT_NE(nullptr, script_.callbacks[slot]) << slot;
        EXPECT_NE(nullptr, g_hSubtitleEvents[slot]) << slot;
    }
    // Each slot's subtitle event is its own.
    script_.callbacks[0](1);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_hSubtitleEvents[0], 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(g_hSubtitleEvents[1], 0));
    ResetEvent(g_hSubtitleEvents[0]);
    // Present again without a removal: nothing is rebuilt.
    SendMessageA(frameWindow_, WM_DEVICECHANGE, kDevNodesChanged, 0);
    // The count stays at one rebuild, because the rebuild hangs on the removed flag and not on the
    // receiver being present.
    EXPECT_EQ(initshows + 1, script_.initshowCalls);
}

TEST_F(MainFrameCommandsTest, HyperLinkCaptureGivesTheBrowserTheFolderAsOneArgument) {
    std::string browser = "";
    // The build passes the path with forward slashes; the command line gets it in the Windows
    // form.
    for (const char* c = SIM_BROWSER_EXE; *c != '\0'; ++c)
        browser += *c == '/' ? '\\' : *c;
    // The quotes around %1 keep a text with spaces in one argument, and those around the program
    // do the same for its path.
    const std::string command = "\"" + browser + "\" -osint -url \"%1\"";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, kBrowserKey, nullptr, REG_SZ, command.c_str(),
                                             static_cast<DWORD>(command.size() + 1)));
    const std::string log = folder_.File("browser.txt");
    SetEnvironmentVariableA("SIM_BROWSER_LOG", log.c_str());
    // The space would split an unquoted argument. The trailing backslash is the other trap:
    // directly before a closing quote it would escape that quote under the usual Windows argument
    // rules, so the check below also covers the end of the path.
    const std::string capture = folder_.File("My Captures\\");
    CreateFrame();
    frame_->GetSettings().capturePath = capture.c_str();

    Command(ID_CMD_HYPERLINK_CAPTURE);
    std::string arguments;
    // The browser is a separate process and writes its log at its own pace, so the file is read
    // again until it has content.
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream file(log, std::ios::binary);
        arguments.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return !arguments.empty();
    }));
    EXPECT_EQ(capture + "\n", arguments);
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesA(capture.c_str()) & FILE_ATTRIBUTE_DIRECTORY)
        << "the folder is made first";
    // KillTimer returns TRUE for a timer that exists, so this both checks that the command armed
    // it and removes it.
    EXPECT_TRUE(KillTimer(frameWindow_, kTimerHyperLinkCapture));
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\http");
    SetEnvironmentVariableA("SIM_BROWSER_LOG", nullptr);
}

// The stand-in browser as the http "open" command; its log file.
std::string InstallStandInBrowser(const lumarq::test::TempFolder& folder) {
    std::string browser = "";
    for (const char* c = SIM_BROWSER_EXE; *c != '\0'; ++c)
        browser += *c == '/' ? '\\' : *c;
    const std::string command = "\"" + browser + "\" -osint -url \"%1\"";
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, kBrowserKey, nullptr, REG_SZ, command.c_str(),
                                             static_cast<DWORD>(command.size() + 1)));
    const std::string log = folder.File("browser.txt");
    SetEnvironmentVariableA("SIM_BROWSER_LOG", log.c_str());
    return log;
}

TEST_F(MainFrameCommandsTest, LinksOfTheReceiversKindOpenAsOneBrowserArgument) {
    script_.kinds = 2;
    const std::string linkKey = std::string(kSettingsKey) + "\\Standard -S Web";
    const DWORD count = 25;
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_LOCAL_MACHINE, linkKey.c_str(), "WebCount", REG_DWORD, &count,
                                             sizeof count));
    // Eleven links are written although ten are expected, so the limit is seen to come from the
    // program and not from a missing value. The third holds a space and quotes, the characters
    // that could break it into several arguments.
    for (int n = 1; n <= 11; ++n) {
        const std::string text = n == 3 ? "http://lists.example/a b?x=\"1\"" : "http://lists.example/" + std::to_string(n);
        RegSetKeyValueA(HKEY_LOCAL_MACHINE, linkKey.c_str(), ("Web" + std::to_string(n)).c_str(), REG_SZ,
                        text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    const std::string log = InstallStandInBrowser(folder_);
    CreateFrame();
    ASSERT_EQ(10, frame_->ReadLinks()) << "WebCount 25 gives ten links";
    EXPECT_STREQ("http://lists.example/10", frame_->GetLinkText(9));

    // Command ids count from 0 and the registry values from 1, so first + 2 opens "Web3".
    Command(ID_LINK_FIRST + 2);
    std::string arguments;
    EXPECT_TRUE(WaitFor([&] {
        std::ifstream file(log, std::ios::binary);
        arguments.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return !arguments.empty();
    }));
    EXPECT_EQ("http://lists.example/a b?x=\"1\"\n", arguments);
    EXPECT_FALSE(frame_->IsDownloadRunning()) << "a link is no download";
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\http");
    SetEnvironmentVariableA("SIM_BROWSER_LOG", nullptr);
}

TEST_F(MainFrameCommandsTest, UpdateEntryAfterTheLinksReplacesTheListFileFromTheListServer) {
    lumarq::test::LocalHttpServer server;
    ASSERT_NE(0, server.Port());
    std::ifstream shipped(std::string(LUMARQ_STORES_DIR) + "/Cable.dlt", std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(body.empty());
    server.Serve("/files/utilities/cable.dlt", {200, "OK", body});
    // The temporary stream closes at the end of the statement, so no handle is left on the old
    // file when the download replaces it.
    std::ofstream(folder_.File("Cable.dlt"), std::ios::binary) << "old";
    CreateFrame();  // on the scripted cable receiver
    frame_->GetSettings().listServer = server.BaseUrl().c_str();
    ASSERT_EQ(0, frame_->ReadLinks()) << "no link key: the update entry is the first id";

    Command(ID_LINK_FIRST + 0);
    // The command may return while the transfer is still going, so the file is compared once the
    // frame reports that it has ended.
    EXPECT_TRUE(WaitFor([&] { return !frame_->IsDownloadRunning(); }));
    std::ifstream replaced(folder_.File("Cable.dlt"), std::ios::binary);
    EXPECT_EQ(body, std::string((std::istreambuf_iterator<char>(replaced)), std::istreambuf_iterator<char>()));
    EXPECT_EQ(std::vector<std::string>{"/files/utilities/cable.dlt"}, server.Requests());
}

namespace {

// Reads without line-ending translation, so comparisons are byte for byte; a missing file gives an
// empty string.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

constexpr const char* kOldList = "the satellite list as it was";
constexpr const char* kOldTable = "the country table as it was";

}  // namespace

// The user closes the wait dialog while the list comes in: the transfer
// stops and the old file stays as it was, with no box.
TEST_F(MainFrameCommandsTest, ClosingTheWaitDialogDuringTheDownloadKeepsTheOldListFile) {
    // Written before the frame is created, so the texts are in place when it loads its language.
    WriteLanguageFile("String15=Downloading\r\nString100=List update\r\n");
    script_.kinds = 8;
    lumarq::test::LocalHttpServer server;
    ASSERT_NE(0, server.Port());
    const std::string body = FileBytes(std::string(LUMARQ_STORES_DIR) + "/QVDB_NEW.txt");
    // The server holds back what follows the first eight blocks, so a body no longer than 4096
    // bytes would leave nothing to hold and no moment to cancel in.
    ASSERT_GT(body.size(), 8u * 512u);
    // Manual reset and not signalled: the server waits until the user thread sets it, and it stays
    // set from then on.
    const HANDLE rest = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    lumarq::test::HttpResponse held{200, "OK", body};
    held.holdEvent = rest;
    held.heldAfter = 8 * 512;  // blocks 0 to 7: the dots of block 5 show
    server.Serve("/files/QVDB_NEW.txt", held);
    std::ofstream(folder_.File("QVDB_NEW.txt"), std::ios::binary) << kOldTable;
    CreateFrame();
    frame_->GetSettings().listServer = server.BaseUrl().c_str();
    ASSERT_EQ(0, frame_->ReadLinks());
    lumarq::test::MessageBoxAnswers boxes({});

    // The user's close comes while the server holds the rest of the file.
    bool closedMidway = false;
    // The user acts on a second thread, so that the dialog can be found and closed while this
    // thread is inside Command or the wait after it.
    std::thread user([&] {
        const DWORD ui = GetWindowThreadProcessId(frameWindow_, nullptr);
        HWND dialog = nullptr;
        // The wait dialog: the visible window with the download text.
        closedMidway = WaitFor([&] {
            // 0xFFFF is the usual id of a static text control. Waiting for "Downloading." with its
            // dot shows that the transfer has begun, not merely that the dialog is open.
            dialog = lumarq::test::FindDialogWith(ui, 0xFFFF);
            return dialog != nullptr && lumarq::test::ItemText(dialog, 0xFFFF) == "Downloading.";
        });
        // Posted, so that this thread does not block on the window's own thread.
        if (dialog != nullptr)
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        // The dialog must be gone before the rest of the file is released; otherwise the download
        // could finish normally and the test would prove nothing about cancelling.
        closedMidway = closedMidway && WaitFor([&] { return !IsWindow(dialog); });
        // Set even when the dialog was not found, so the server is not left waiting and the test
        // can end with a failure instead of hanging.
        SetEvent(rest);
    });
    Command(ID_LINK_FIRST + 0);
    EXPECT_TRUE(WaitFor([&] { return !frame_->IsDownloadRunning(); }));
    // The thread still uses the event and closedMidway, so it is joined before the one is closed
    // and the other is read.
    user.join();
    CloseHandle(rest);
    EXPECT_TRUE(closedMidway) << "the dialog showed progress and closed before the rest came";
    EXPECT_EQ(kOldTable, FileBytes(folder_.File("QVDB_NEW.txt")));
    EXPECT_TRUE(boxes.texts.empty()) << "a cancel is no error";
    EXPECT_EQ(std::vector<std::string>{"/files/QVDB_NEW.txt"}, server.Requests());
}

// No server, or an answer the satellite database does not read: the old
// file stays as it was and the error shows in a box captioned "String100".
TEST_F(MainFrameCommandsTest, FailedOrRefusedDownloadKeepsTheOldListFileAndSaysWhy) {
    WriteLanguageFile("String15=Downloading\r\nString100=List update\r\n");
    script_.kinds = 1;
    lumarq::test::LocalHttpServer server;
    ASSERT_NE(0, server.Port());
    server.Serve("/files/satellite.dlt", {200, "OK", "<html>moved</html>"});
    std::string gone;
    {
        // Destroyed at the end of this block, which leaves an address that was valid but where
        // nothing answers.
        lumarq::test::LocalHttpServer closed;
        ASSERT_NE(0, closed.Port());
        gone = closed.BaseUrl();
    }
    CreateFrame();
    ASSERT_EQ(0, frame_->ReadLinks());
    const struct {
        const char* what;
        std::string server;
    } cases[] = {{"no server", gone}, {"not a satellite database", server.BaseUrl()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder_.File("satellite.dlt"), std::ios::binary | std::ios::trunc) << kOldList;
        frame_->GetSettings().listServer = c.server.c_str();
        // Created inside the loop, so each case counts its own boxes and must show exactly one.
        lumarq::test::MessageBoxAnswers boxes({});
        Command(ID_LINK_FIRST + 0);
        EXPECT_TRUE(WaitFor([&] { return !frame_->IsDownloadRunning(); }));
        EXPECT_EQ(kOldList, FileBytes(folder_.File("satellite.dlt")));
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_FALSE(boxes.texts[0].empty()) << "the error's text";
        EXPECT_EQ(std::vector<std::string>{"List update"}, boxes.captions);
    }
    // One request for two cases: the first aimed at the closed server, and the second was not
    // tried again after its refusal.
    EXPECT_EQ(std::vector<std::string>{"/files/satellite.dlt"}, server.Requests());
}

// Places are counted after the virtual drive has been dropped, so place 1 is "DVD-RW B" and place
// 2 is already outside the list. The final count follows the changed names, so the list is read
// again and not kept.
TEST_F(MainFrameCommandsTest, BurnerListLeavesOutTheVirtualDrive) {
    script_.burnerNames = {"DVD-RW A", "VIRTUAL DRIVE", "DVD-RW B"};
    CreateFrame();
    EXPECT_EQ(2, frame_->GetDvdBurnDeviceCount());
    char name[256] = {};
    ASSERT_EQ(S_OK, frame_->GetDvdBurnDeviceName(1, name));
    EXPECT_STREQ("DVD-RW B", name);
    EXPECT_EQ(E_FAIL, frame_->GetDvdBurnDeviceName(2, name));
    script_.burnerNames = {"DVD-RW A"};
    EXPECT_EQ(1, frame_->GetDvdBurnDeviceCount());
}

// A drive is chosen by its place in the list the pages show, which leaves
// out the virtual drive; a place outside the list chooses none.
TEST_F(MainFrameCommandsTest, BurnerIsChosenByItsPlaceInTheListWithoutTheVirtualDrive) {
    script_.burnerNames = {"DVD-RW A", "Virtual Drive", "DVD-RW B"};
    CreateFrame();
    const struct {
        int place;
        HRESULT result;
        std::vector<int> chosen;
    } cases[] = {{0, S_OK, {0}}, {1, S_OK, {2}}, {2, E_FAIL, {}}, {-1, E_FAIL, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        script_.burnDevicesChosen.clear();
        EXPECT_EQ(c.result, frame_->SetDvdBurnDevice(c.place));
        EXPECT_EQ(c.chosen, script_.burnDevicesChosen);
    }
}

// The end of a disc recording: the disc is being closed, and the device's
// burn-stop worker stops the burn, its start's result the answer. The
// muxer's reset says whether only analog receivers are used; the disc and
// the drive's state come from the device.
TEST_F(MainFrameCommandsTest, BurnServicesReachTheCurrentDevicesBurner) {
    CreateFrame();
    EXPECT_FALSE(frame_->IsDiscClosing());
    // Both a success and a failure are tried, so a fixed answer could not pass.
    for (const HRESULT result : {HRESULT{0}, E_FAIL}) {
        script_.burnStopResult = result;
        EXPECT_EQ(result, frame_->StartDvdBurn());
    }
    EXPECT_EQ(2, script_.burnStopWorkers);
    EXPECT_TRUE(frame_->IsDiscClosing());
    EXPECT_TRUE(frame_->IsRecordingToDisc());

    for (const BOOL analogOnly : {FALSE, TRUE}) {
        script_.analogOnly = analogOnly;
        EXPECT_EQ(analogOnly, frame_->ResetDvdMuxer());
    }
    EXPECT_EQ(2, script_.muxerResets);
    script_.discStatus = 5;
    script_.burnDeviceEnabled = 1;
    EXPECT_EQ(5, frame_->GetDvdDiscStatus());
    EXPECT_EQ(1, frame_->IsDvdBurnDeviceEnabled());
}

// Without receivers the burner services answer as for no burner.
TEST_F(MainFrameCommandsTest, BurnServicesWithoutADeviceManager) {
    // This frame is constructed but not loaded, so it has no device manager and each service has
    // to check for that before using it.
    CMainFrame frame;
    ASSERT_EQ(nullptr, frame.GetDeviceManager());
    EXPECT_EQ(1, frame.StartDvdBurn());
    EXPECT_FALSE(frame.ResetDvdMuxer());
    EXPECT_EQ(0, frame.GetDvdDiscStatus());
    EXPECT_EQ(0, frame.IsDvdBurnDeviceEnabled());
    EXPECT_EQ(E_FAIL, frame.SetDvdBurnDevice(0));
    EXPECT_EQ(0, frame.GetDeviceInstanceNumber(1));
}

TEST_F(MainFrameCommandsTest, ClearTeletextFoldersDeletesOnlyDatFilesRightInTheFolder) {
    const std::string data = folder_.File("Teletext\\TeleText\\Data");
    // Makes the missing parent folders as well, which a plain CreateDirectory would not do.
    ASSERT_EQ(0, SHCreateDirectoryExA(nullptr, (data + "\\Sub").c_str(), nullptr));
    // Each name probes one limit of the match. "200.DAT" shows that case does not matter, and
    // "Sub\\300.dat" that subfolders are not entered. "keep.data" matters because a Windows search
    // for *.dat can also find longer extensions through a file's short name, so the extension has
    // to be compared exactly.
    for (const char* name : {"100.dat", "200.DAT", "keep.data", "keep.txt", "Sub\\300.dat"})
        std::ofstream(data + "\\" + name) << "x";
    CreateFrame();
    frame_->ClearTeletextFolders(FALSE);
    for (const auto& [name, kept] : std::vector<std::pair<const char*, bool>>{
             {"100.dat", false}, {"200.DAT", false}, {"keep.data", true}, {"keep.txt", true}, {"Sub\\300.dat", true}}) {
        EXPECT_EQ(kept, GetFileAttributesA((data + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES) << name;
    }
}

TEST_F(MainFrameCommandsTest, RecordTaskIsDueSoonByTheWholeTimeLeft) {
    CreateFrame();
    const struct {
        int hour, minute, second;
        BOOL due;
    } cases[] = {
        {20, 14, 59, TRUE},    // 4:59 left
        {20, 15, 0, FALSE},    // 5:00 left
        {21, 13, 0, FALSE},    // 1:03:00 left: the hours count
        {20, 9, 0, FALSE},     // started already
    };
    for (const auto& c : cases) {
        frame_->GetRecordTaskList()->RemoveAll();
        auto* task = new CRecordTask;
        task->SetStartTime(CTime(Jan5(c.hour, c.minute, c.second)));
        task->SetEndTime(CTime(Jan5(23, 0, 0)));
        frame_->GetRecordTaskList()->Add(task);
        EXPECT_EQ(c.due, frame_->IsRecordTaskDueSoon()) << c.hour << ":" << c.minute << ":" << c.second;
    }
    frame_->GetRecordTaskList()->RemoveAll();
}

TEST_F(MainFrameCommandsTest, HibernateAsksAboutATaskDueSoonAndHibernatesOnYes) {
    std::ofstream(folder_.File("English.txt"), std::ios::binary)
        << "String77=Hibernate now?\r\nString103=A recording starts at\r\nString104=Hibernate anyway?\r\n";
    const struct {
        int hour, minute, second;
        int answer;
        const char* question;
        bool hibernates;
    } cases[] = {
        {20, 14, 59, IDYES, "A recording starts at 20:14:59 \nHibernate anyway?", true},
        {21, 13, 0, IDYES, "Hibernate now?", true},
        {20, 14, 59, IDNO, "A recording starts at 20:14:59 \nHibernate anyway?", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question);
        // A frame that closed for hibernation saved its schedule: each case
        // starts from an empty one.
        DeleteFileA(folder_.File("Schedule.sch").c_str());
        CreateFrame();
        // Atomic, because the action may run on another thread than the one that polls the count.
        std::atomic<int> hibernations{0};
        // Stands in for the real action before the command is sent; without it a Yes would put the
        // PC to sleep during the tests.
        frame_->SetHibernateAction([&] { ++hibernations; });
        auto* task = new CRecordTask;
        task->SetStartTime(CTime(Jan5(c.hour, c.minute, c.second)));
        task->SetEndTime(CTime(Jan5(23, 0, 0)));
        frame_->GetRecordTaskList()->Add(task);
        {
            lumarq::test::MessageBoxAnswers answers({c.answer});
            Command(ID_CMD_HIBERNATE);
            ASSERT_EQ(1u, answers.texts.size());
            EXPECT_EQ(c.question, answers.texts[0]);
        }
        if (c.hibernates) {
            // The close request ends the program while the PC goes to sleep.
            EXPECT_TRUE(WaitFor([&] { return hibernations == 1 && !IsWindow(frameWindow_); }));
        } else {
            EXPECT_TRUE(IsWindow(frameWindow_));
            // After a No the frame lives on, so the test destroys it to let the next case create
            // its own.
            DestroyWindow(frameWindow_);
            EXPECT_EQ(0, hibernations);
        }
        // The application object outlives the frame, so its pointer to the main window is cleared
        // before the next frame is made.
        g_app.m_pMainWnd = nullptr;
        MSG quit;
        // Ending a frame can leave a WM_QUIT in the thread's queue. It is removed so that it does
        // not end a message loop in the next case.
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
}

TEST_F(MainFrameCommandsTest, CommandsThatForwardToOtherCommands) {
    CreateFrame();
    g_commandWindow = frameWindow_;
    const HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, NoteCommands, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    constexpr UINT L = ID_CMD_LEFT_SPEAKER, R = ID_CMD_RIGHT_SPEAKER, S = ID_CMD_LEFT_RIGHT_SPEAKER_CTRL;
    const struct {
        UINT command;
        std::vector<UINT> forwarded;
    } cases[] = {
        {ID_KEY_PAGE_UP, {ID_CMD_CHANNEL_UP}},
        {ID_KEY_PAGE_DOWN, {ID_CMD_CHANNEL_DOWN}},
        // The speaker key's cycle: both left, both right, normal, again.
        {S, {R, R}},
        {S, {R, L, L}},
        {S, {L}},
        {S, {R, R}},
    };
    for (const auto& c : cases) {
        g_commands.clear();
        Command(c.command);
        // Must hold before the next line, which skips the first noted entry: that one is the
        // command the test itself sent.
        ASSERT_FALSE(g_commands.empty());
        EXPECT_EQ(c.forwarded, std::vector<UINT>(g_commands.begin() + 1, g_commands.end())) << c.command;
    }
    UnhookWindowsHookEx(hook);
}

TEST_F(MainFrameCommandsTest, DoubleClickTogglesFullScreen) {
    CreateFrame();
    // Shown at normal size first, so the first double click has to maximise. The second arrives as
    // a click on the caption, a different message, and must undo it.
    ShowWindow(frameWindow_, SW_SHOWNORMAL);
    SendMessageA(frameWindow_, WM_LBUTTONDBLCLK, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(IsZoomed(frameWindow_));
    SendMessageA(frameWindow_, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_FALSE(IsZoomed(frameWindow_));
}

TEST_F(MainFrameCommandsTest, BurnStagesCountToFiveAndTheEndTakesTheLastValue) {
    CreateFrame();
    // Repeated stages count once, so 1, 1, 2, 3, 3, 4, 5 make five, and stages 6 to 8 add nothing.
    // Each message carries ten times its stage as the value; the last is 80, which the finish
    // message then passes to the device.
    for (const int stage : {1, 1, 2, 3, 3, 4, 5, 6, 7, 8})
        SendMessageA(frameWindow_, WM_APP_DVD_BURN_PROGRESS, static_cast<WPARAM>(stage), stage * 10);
    EXPECT_EQ(5, frame_->GetBurnStageCount());
    EXPECT_TRUE(frame_->IsBurnFinalising());
    SendMessageA(frameWindow_, WM_APP_BURN_FINISHED, 0, 0);
    EXPECT_EQ(std::vector<int>{80}, script_.burnEnds);
    {
        lumarq::test::MessageBoxAnswers answers({IDOK});
        // A wParam of 0 brings no box and 1 brings one, so the two messages are checked in this
        // order against one running count.
        SendMessageA(frameWindow_, WM_APP_DVD_FINALIZED, 0, 0);
        EXPECT_TRUE(answers.texts.empty());
        SendMessageA(frameWindow_, WM_APP_DVD_FINALIZED, 1, 0);
        EXPECT_EQ(1u, answers.texts.size());
    }
    EXPECT_TRUE(frame_->IsBurnFinished());
}

// Asks the frame's update handler of a command whether it is enabled.
class EnableProbe : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    // Neither TRUE nor FALSE, so a handler that leaves Enable uncalled fails the comparison in
    // both directions.
    BOOL enabled = -1;
};

TEST_F(MainFrameCommandsTest, CommandsAreEnabledByPlayStateAndSource) {
    CreateFrame();
    const struct {
        UINT command;
        int state;
        int captionData;
        bool subtitles;
        int panelView;
        BOOL enabled;
    } cases[] = {
        {ID_CMD_CHANNEL_UP, kStateLive, 0, false, 0, TRUE},
        {ID_CMD_CHANNEL_DOWN, kStateRecording, 0, false, 0, FALSE},
        {ID_CMD_CHANNEL_DOWN, 11, 0, false, 0, FALSE},
        {ID_CMD_CHANNEL_UP, kStateScanning, 0, false, 0, TRUE},
        {ID_CMD_LAST_CHANNEL, kStateLive, 0, false, 0, FALSE},   // five devices
        {ID_CMD_SUBTITLE, kStateLive, 0, true, 0, TRUE},
        {ID_CMD_SUBTITLE, kStateLive, 0, true, 4, FALSE},          // analog view
        {ID_CMD_SUBTITLE, kStateStopped, 0, true, 0, FALSE},
        {ID_CMD_SUBTITLE, kStateFilePlay, 1, false, 0, TRUE},      // captions
        {ID_CMD_SUBTITLE, kStateLive, 0, false, 0, FALSE},
        {ID_CMD_EPG, kStateStopped, 0, false, 4, TRUE},
        {ID_CMD_EPG, kStateLive, 0, false, 4, FALSE},
        {ID_CMD_EPG, kStateLive, 0, false, 1, TRUE},
        {ID_CMD_FM, kStateLive, 0, false, 0, FALSE},               // no analog kinds
    };
    for (const auto& c : cases) {
        // The frame is shared by all rows, so each input is set anew. Zeroing the subtitle block
        // also resets its count, which removes an entry left by an earlier row.
        script_.states[0] = c.state;
        script_.captionData = c.captionData;
        std::memset(script_.dvbSubtitles, 0, sizeof script_.dvbSubtitles);
        if (c.subtitles)
            PutDvbSubtitle(script_.dvbSubtitles, 0, "eng", 1, 0x501);
        frame_->SetPanelViewState(c.panelView);
        EnableProbe probe;
        probe.m_nID = c.command;
        // Returns TRUE when the frame has an update handler for this id. The FALSE argument keeps
        // the framework from disabling a command that has none.
        EXPECT_TRUE(probe.DoUpdate(frame_, FALSE)) << c.command;
        EXPECT_EQ(c.enabled, probe.enabled) << c.command << " in state " << c.state;
    }
}

TEST_F(MainFrameCommandsTest, GraphEventTenArmsTheWarningTimer) {
    CreateFrame();
    SendMessageA(frameWindow_, WM_APP_GRAPH_EVENT, 0, 0);
    // KillTimer serves as the probe: FALSE here means that an event code of 0 armed nothing.
    EXPECT_FALSE(KillTimer(frameWindow_, kTimerOsdWarning));
    // The message is handled later, when the queue is pumped, so the text it points to must still
    // exist then; a string literal does. The event code travels in lParam.
    PostMessageA(frameWindow_, WM_APP_GRAPH_EVENT, reinterpret_cast<WPARAM>("nq31a"), 10);
    PumpPosted();
    EXPECT_TRUE(KillTimer(frameWindow_, kTimerOsdWarning));
}

// The asynchronous stop request stops playback on the window's own thread:
// the device is stopped when the message returns.
TEST_F(MainFrameCommandsTest, AsynchronousStopRequestStopsOnTheWindowThread) {
    // Makes the scripted device really leave its state when told to stop, so that the state can be
    // checked afterwards.
    script_.stopsDevices = true;
    script_.states[0] = kStateLive;
    CreateFrame();
    SendMessageA(frameWindow_, WM_APP_STOP_PLAY_ASYNC, 0, 0);
    EXPECT_EQ(kStateStopped, script_.states[0]);
}

// A clicked column becomes the "Sort Order"; the same column again turns
// the order round, another starts ascending. A negative column names no
// column and changes nothing.
TEST_F(MainFrameCommandsTest, SortColumnTogglesOnTheSameColumnAndIgnoresANegativeOne) {
    CreateFrame();
    const struct {
        int column;
        int sortColumn;
        BOOL ascending;
    } clicks[] = {{2, 2, TRUE}, {2, 2, FALSE}, {-1, 2, FALSE}, {-7, 2, FALSE}, {2, 2, TRUE}, {0, 0, TRUE}, {-1, 0, TRUE}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.column);
        // A negative column becomes a very large unsigned WPARAM on the way, so the frame has to
        // turn it back into a signed number before testing its sign.
        SendMessageA(frameWindow_, WM_APP_SORT_COLUMN, static_cast<WPARAM>(c.column), 0);
        EXPECT_EQ(c.sortColumn, frame_->GetSortColumn());
        EXPECT_EQ(c.ascending, frame_->IsSortAscending());
        // The setting follows the column at once, on each click, and not just when the frame
        // closes.
        EXPECT_EQ(static_cast<DWORD>(c.sortColumn), frame_->GetSettings().sortOrder);
    }
}

}  // namespace
