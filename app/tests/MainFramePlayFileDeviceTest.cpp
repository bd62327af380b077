// The frame plays a recorded program stream on the simulated receivers'
// file-playback device: the stream is made in the test from a simulated
// broadcast, repacked as the receive filter records it.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "device/DeviceManager.h"
#include "lumarq/CommandIds.h"
#include "filters/receive/PesPacketSplitter.h"
#include "filters/receive/ProgramStreamWriter.h"
#include "filters/receive/tests/TsPesExtractor.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::RemoveViewerSettings;
using lumarq::test::WaitFor;

// Generates a short broadcast, turns it into two identical program stream files and plays them
// through a real frame and device manager. The data runs from transport packets through PES
// extraction and splitting into the writer, and the resulting path goes to PlayFile. The test then
// pumps messages so the progress timer can run, and sends the Last command twice to walk from the
// main file to part 2 and off the end. The settings and the frame's factory must be in place
// before LoadFrame.
constexpr int kGraphModeProgramStream = 3;

const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n";

class PlayFileDeviceTestApp : public CWinApp {
public:
    PlayFileDeviceTestApp() : CWinApp("Frame File Playback Tests") {}
};
PlayFileDeviceTestApp g_app;

// Seconds of the broadcast's video and audio as an MPEG-2 program stream.
bool WriteProgramStream(const std::string& path, int seconds) {
    const sim::ParseResult parsed = sim::ParseBroadcast(kDescription);
    if (!parsed.Ok())
        return false;
    sim::TransportStreamGenerator generator(parsed.broadcast, parsed.broadcast.muxes[0],
                                            sim::GeneratorOptions::StartingNow());
    // Whole packets per second are counted first and then multiplied, so the stream comes out
    // slightly shorter than asked, never longer.
    const std::size_t packets = static_cast<std::size_t>(generator.BitRate() / 8 / sim::kTsPacketSize) * seconds;
    std::vector<uint8_t> ts(packets * sim::kTsPacketSize);
    generator.NextPackets(ts.data(), packets);
    // These PIDs must match video and audio in kDescription; other elementary streams are not
    // asked for.
    rcvtest::TsPesExtractor extractor({0x101, 0x102});
    std::vector<uint8_t> pes;
    extractor.Feed(ts.data(), ts.size(), pes);
    extractor.Finish(pes);
    ProgramStreamWriter writer;
    PesPacketSplitter splitter;
    // Open and Close report success as 0, Feed and Flush as true. The chain stops at the first
    // failure, and Flush has to come before Close so that it can still write to the file.
    return writer.Open(path.c_str(), 0) == 0 && splitter.Feed(pes.data(), pes.size(), writer) &&
           splitter.Flush(writer) && writer.Close() == 0;
}

TEST(MainFramePlayFileDevice, AProgramStreamPlaysWithItsProgressTimerAndLastWalksItsParts) {
    // The test runner owns main, so MFC has to be initialised by hand before any window class or
    // frame is used.
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE);
    CMainFrame::RegisterFrameClass();
    RemoveViewerSettings();
    lumarq::test::ComInit com(COINIT_APARTMENTTHREADED);
    lumarq::test::SimReceiverSetup sim(kDescription, 0);
    lumarq::test::TempFolder folder("lumarq_filedevice_");
    g_strLanguageFile = "";
    const std::string path = folder.File("Terra One.mpg");
    const std::string part2 = folder.File("Terra One.-volume-02.mpg");
    ASSERT_TRUE(WriteProgramStream(path, 3));
    ASSERT_TRUE(CopyFileA(path.c_str(), part2.c_str(), TRUE));

    // Held by a plain pointer because an MFC frame window deletes itself when its window is
    // destroyed.
    auto* frame = new CMainFrame;
    frame->GetSettings().appPath = folder.Path().c_str();
    frame->SetDeviceManagerFactory([] { return std::make_unique<CDeviceManager>(); });
    g_app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    IFrameDeviceManager* devices = frame->GetDeviceManager();
    ASSERT_NE(nullptr, devices);
    const int device = devices->GetFilePlayDevice();
    ASSERT_GE(device, 0);

    ASSERT_EQ(TRUE, frame->PlayFile(path.c_str()));
    EXPECT_EQ(kStateFilePlay, frame->GetPlayState(FALSE, device));
    EXPECT_EQ(kGraphModeProgramStream, frame->GetGraphMode(FALSE, device));
    EXPECT_TRUE(frame->IsPlayedFileTv());
    const int seconds = frame->GetPlayedFileSeconds();
    // The length comes in whole seconds from a stream of just under three, so both 2 and 3 are
    // right.
    EXPECT_GE(seconds, 2);
    EXPECT_LE(seconds, 3);
    // One tick per percent: length x 10 ms each, so the slider moves within
    // a few of them.
    const DeviceSlotState& slot = frame->GetSlotState(device);
    EXPECT_EQ(1505u + static_cast<UINT>(device), slot.progressTimer);
    // Timer messages arrive only while this thread reads its queue, so the wait pumps it. At 3
    // seconds a tick comes every 30 ms, and position 3 is due after about 90 ms.
    EXPECT_TRUE(WaitFor([&] {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        return slot.sliderPos >= 3;
    }));

    // Last: the playing file stops and its part 2 plays; from there no part
    // 3 exists and the file device stops.
    SendMessageA(window, WM_COMMAND, ID_CMD_LAST, 0);
    EXPECT_EQ(part2, static_cast<const char*>(frame->GetPlayingFilePath()));
    EXPECT_EQ(2, frame->GetVolumeNumber());
    EXPECT_EQ(kStateFilePlay, frame->GetPlayState(FALSE, device));
    SendMessageA(window, WM_COMMAND, ID_CMD_LAST, 0);
    EXPECT_EQ(0, frame->GetVolumeNumber());
    EXPECT_EQ(kStateStopped, frame->GetPlayState(FALSE, device));

    // The frame and the slot reference are gone after this call, so the application's window
    // pointer is cleared next.
    DestroyWindow(window);
    g_app.m_pMainWnd = nullptr;
    RemoveViewerSettings();
}

}  // namespace
