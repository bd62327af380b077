// The frame's answers to the end of a played file, a trick-play boundary and
// a finished render, as the calls they make on a frame that logs them.
#include "app/DeviceEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace device_events;
using Log = std::vector<std::string>;

// ------------------------------------------------------------ end of a file

struct EndFacts {
    bool playList = false;
    int state = 5;          // of the device as the event arrives
    int stateAfter = 5;     // after the end-of-file step
    // Outweighs pipOrPop: with both set, slot 2 is expected to go on with the next volume instead
    // of having its graph stopped.
    bool allStopped = false;
    bool pipOrPop = false;
    int active = 0;
};

// Plays the frame while HandlePlaybackEnd runs. Actions add a line to the log, whereas questions
// are answered from the facts and leave no trace, so a test pins the order and arguments of the
// actions but not how often something is asked. The device state is the one answer that changes
// during a run: it turns from state to stateAfter once EndListFileOnGraph or PlayAdjacentVolume
// has been called.
class EndFrame : public PlaybackEndHost {
public:
    explicit EndFrame(EndFacts facts) : m_facts(facts) {}
    Log log;

    void SetPlayReady() override { log.push_back("ready"); }
    void StopSubtitles(int d) override { log.push_back("subtitles off " + std::to_string(d)); }
    void PlayCurrentFileAgain() override { log.push_back("play again"); }
    bool IsPlayListMode() override { return m_facts.playList; }
    // The slot number is ignored. The row where 5 becomes 2 depends on the switch: a handler that
    // kept the state read before the end-of-file step would log "list 1" there instead of "next
    // list file".
    int DeviceState(int) override { return m_ended ? m_facts.stateAfter : m_facts.state; }
    void MovePlayListPosition(int step) override { log.push_back("list " + std::to_string(step)); }
    bool AllDevicesStopped() override { return m_facts.allStopped; }
    bool IsPipOrPopLayout() override { return m_facts.pipOrPop; }
    int ActiveSlot() override { return m_facts.active; }
    void StopDeviceGraph(int d) override { log.push_back("stop graph " + std::to_string(d)); }
    void PlayNextListFile() override { log.push_back("next list file"); }
    void ResetPlaybackSlider() override { log.push_back("slider 0"); }
    void KillProgressTimer(int d) override { log.push_back("kill progress " + std::to_string(d)); }
    void EndListFileOnGraph(int d) override {
        m_ended = true;
        log.push_back("end on graph " + std::to_string(d));
    }
    // Sets m_ended as well, but the rows that reach it have equal states before and after (5 and
    // 5, or 11 and 11), so the switch shows only in the play-list rows.
    void PlayAdjacentVolume(bool forward) override {
        m_ended = true;
        log.push_back(forward ? "next volume" : "previous volume");
    }
    void RepaintFrame() override { log.push_back("repaint"); }
    void BlankTimeShiftDigits() override { log.push_back("blank digits"); }
    void RefreshPanel() override { log.push_back("refresh"); }

private:
    EndFacts m_facts;
    bool m_ended = false;
};

// One row of the table. The expected log is compared as a whole, so an extra, missing or reordered
// call fails the row.
struct EndCase {
    const char* name;
    int device;
    int reason;
    EndFacts facts;
    Log expected;
};

// Turns play-list mode on and sets the state on both sides of the end-of-file step; ListFacts(11,
// 2) is a device found in fast backward that is stopped once the file has ended.
EndFacts ListFacts(int state, int stateAfter) {
    EndFacts facts;
    facts.playList = true;
    facts.state = state;
    facts.stateAfter = stateAfter;
    return facts;
}

// Changes its own copy and hands it back, so it can wrap another builder, as in
// AllStopped(PipFacts(false)).
EndFacts AllStopped(EndFacts facts) {
    facts.allStopped = true;
    return facts;
}

// Leaves active at 0, which makes device 2 in the rows a slot other than the active one.
EndFacts PipFacts(bool playList) {
    EndFacts facts;
    facts.pipOrPop = true;
    facts.playList = playList;
    return facts;
}

// Device 0 is the active slot in these rows, and only its logs hold "slider 0" and "blank digits".
// In the backward play-list row, state 11 first gives "list -1"; the end on the graph then turns
// the state to 2, and the stopped device leads to "next list file". EndFacts{false, 11, 11} fills
// playList, state and stateAfter in the order of their declaration, so moving those fields changes
// the row's meaning.
TEST(DeviceEvents, EndOfAPlayedFile) {
    const EndCase cases[] = {
        {"reason 11 plays the file again", 0, 11, EndFacts{}, {"ready", "subtitles off 0", "play again"}},
        {"active slot goes on with the next volume", 0, 1, EndFacts{},
         {"ready", "subtitles off 0", "slider 0", "kill progress 0", "next volume", "repaint", "blank digits",
          "refresh"}},
        {"fast backward goes to the previous volume", 0, 1, EndFacts{false, 11, 11},
         {"ready", "subtitles off 0", "slider 0", "kill progress 0", "previous volume", "repaint", "blank digits",
          "refresh"}},
        {"another slot in one window", 2, 1, EndFacts{},
         {"ready", "subtitles off 2", "kill progress 2", "next volume", "repaint", "refresh"}},
        {"another slot in PIP stops its graph", 2, 1, PipFacts(false), {"ready", "subtitles off 2", "stop graph 2"}},
        {"another slot in PIP of a play list", 2, 1, PipFacts(true),
         {"ready", "subtitles off 2", "stop graph 2", "next list file"}},
        {"PIP with every device stopped", 2, 1, AllStopped(PipFacts(false)),
         {"ready", "subtitles off 2", "kill progress 2", "next volume", "repaint", "refresh"}},
        {"play list: stopped goes to the next file", 0, 1, ListFacts(5, 2),
         {"ready", "subtitles off 0", "slider 0", "kill progress 0", "end on graph 0", "repaint", "blank digits",
          "next list file", "refresh"}},
        {"play list: not stopped moves on", 0, 1, ListFacts(5, 5),
         {"ready", "subtitles off 0", "slider 0", "kill progress 0", "end on graph 0", "repaint", "blank digits",
          "list 1", "refresh"}},
        {"play list backward steps back first", 0, 1, ListFacts(11, 2),
         {"ready", "subtitles off 0", "list -1", "slider 0", "kill progress 0", "end on graph 0", "repaint",
          "blank digits", "next list file", "refresh"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new frame, because the log and m_ended would otherwise carry over from
        // the row before.
        EndFrame frame(c.facts);
        HandlePlaybackEnd(c.device, c.reason, frame);
        EXPECT_EQ(frame.log, c.expected);
    }
}

// ------------------------------------------------------------ trick boundary

class TrickFrame : public TrickBoundaryHost {
public:
    TrickFrame(int bufferPercent, bool stepMark) : m_bufferPercent(bufferPercent), m_stepMark(stepMark) {}
    Log log;

    void SuspendTeletextSubtitles() override { log.push_back("suspend teletext subtitles"); }
    // Only device 100 has a slot number unlike its own, so the log shows whether the handler
    // translated the device before moving the slider.
    int SlotOfDevice(int device) override { return device == 100 ? 3 : device; }
    int BufferPercent(int) override { return m_bufferPercent; }
    // The expected seconds treat this as minutes: 30 * 60 = 1800 s for a full buffer, so 60
    // percent gives 1080 s and 150 percent gives 2700 s.
    int MaxTimeShiftSpan() override { return 30; }
    void SetSlotPosition(int slot, int sliderPos, int playSeconds) override {
        log.push_back("slot " + std::to_string(slot) + " at " + std::to_string(sliderPos) + ", " +
                      std::to_string(playSeconds) + " s");
    }
    void PassClosedCaptionSetting() override { log.push_back("closed captions"); }
    // Reads and clears the mark in one step, so a second call in the same run would get false.
    bool TakeSubtitleStepMark() override { return std::exchange(m_stepMark, false); }
    void StepSubtitles() override { log.push_back("step subtitles"); }
    void SetTrickBoundaryFlag(bool set) override { log.push_back(set ? "flag 1" : "flag 0"); }
    void RefreshPanel() override { log.push_back("refresh"); }
    void PlaceVideoWindows() override { log.push_back("place"); }
    void SetDisplayRefresh() override { log.push_back("display refresh"); }

private:
    int m_bufferPercent;
    bool m_stepMark;
};

// State 9 puts the slider at 0 and state 8 at the buffer's fill, capped at 100. Past a full buffer
// the start lies where the surplus ends: 150 percent is 50 over, and half of 1800 s gives 900 s.
// The end still counts the full 150 percent, 2700 s, although its slider stops at 100. The
// subtitle step is expected only where the mark is set and a boundary was reached; states 0 and 3
// leave the mark unused.
TEST(DeviceEvents, TrickBoundary) {
    // These four calls close each row of the table, so a row lists only what its state adds before
    // them.
    const Log kRefreshTail = {"flag 1", "refresh", "place", "display refresh"};
    struct Case {
        const char* name;
        int state;
        int device;
        int bufferPercent;
        bool stepMark;
        Log expected;
    };
    const Case cases[] = {
        {"start reached", 9, 1, 60, false, {"slot 1 at 0, 0 s", "closed captions"}},
        {"start reached past a full buffer", 9, 1, 150, false, {"slot 1 at 0, 900 s", "closed captions"}},
        {"end reached", 8, 2, 60, false, {"slot 2 at 60, 1080 s", "closed captions"}},
        {"end reached past a full buffer", 8, 2, 150, true,
         {"slot 2 at 100, 2700 s", "closed captions", "step subtitles"}},
        {"state 0 suspends teletext subtitles", 0, 1, 60, true, {"suspend teletext subtitles"}},
        {"other states only refresh", 3, 1, 60, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrickFrame frame(c.bufferPercent, c.stepMark);
        HandleTrickBoundary(c.state, c.device, frame);
        // The row is const, so the tail is joined to a copy of its log.
        Log expected = c.expected;
        expected.insert(expected.end(), kRefreshTail.begin(), kRefreshTail.end());
        EXPECT_EQ(frame.log, expected);
    }
    // The last-started device clears the flag.
    TrickFrame frame(60, false);
    // Slot 3 in the log proves that 100 was translated. The position is the same as for device 2
    // at 60 percent; what differs is "flag 0" in place of "flag 1".
    HandleTrickBoundary(8, 100, frame);
    EXPECT_EQ(frame.log, (Log{"slot 3 at 60, 1080 s", "closed captions", "flag 0", "refresh", "place",
                              "display refresh"}));
}

// ------------------------------------------------------------ render complete

struct RenderFacts {
    // Without a device manager the handler must do nothing, not even note the device, so that row
    // expects an empty log.
    bool deviceManager = true;
    int active = 0;
    bool maximised = false;
    bool minimised = false;
    bool panelInFullScreen = false;
    VideoLayout layout = VideoLayout::Pip;
    bool videoWindow = true;
    // The rows use 2 for a 4:3 source and 3 for 16:9.
    int aspect = 2;
    bool analogOrFm = false;
};

// Plays the frame while HandleRenderComplete runs: actions and window moves are logged, questions
// answered from fixed facts. Moves are logged with their full rectangle, so the fitted width is
// checked along with the choice of window.
class RenderFrame : public RenderCompleteHost {
public:
    explicit RenderFrame(RenderFacts facts) : m_facts(facts) {}
    Log log;

    bool HasDeviceManager() override { return m_facts.deviceManager; }
    void NoteRenderDevice(int d) override { log.push_back("device " + std::to_string(d)); }
    int ActiveSlot() override { return m_facts.active; }
    bool IsFrameMaximised() override { return m_facts.maximised; }
    bool IsFrameMinimised() override { return m_facts.minimised; }
    bool ShowsPanelInFullScreen() override { return m_facts.panelInFullScreen; }
    void ShowPanel() override { log.push_back("show panel"); }
    void HideVideo() override { log.push_back("hide video"); }
    void ApplySourceAspect() override { log.push_back("aspect"); }
    void RestartInfoTextTimer() override { log.push_back("timer 303"); }
    void RefreshPanel() override { log.push_back("refresh"); }
    VideoLayout Layout() override { return m_facts.layout; }
    bool HasVideoWindow(int) override { return m_facts.videoWindow; }
    // The two layouts get different rectangles, so a move shows which layout was asked for.
    // Neither has the width of a 4:3 or 16:9 picture at its height, so passing one through
    // unchanged would fail the rows.
    VideoRect WindowRectOf(int, VideoLayout layout) override {
        return layout == VideoLayout::Pip ? VideoRect{10, 20, 500, 200} : VideoRect{300, 0, 310, 90};
    }
    int SourceAspect(int) override { return m_facts.aspect; }
    bool IsAnalogOrFm(int) override { return m_facts.analogOrFm; }
    void MoveVideoWindow(int, const VideoRect& r) override { log.push_back("move video " + Text(r)); }
    void MoveSubPlayWindow(int, const VideoRect& r) override { log.push_back("move sub-play " + Text(r)); }
    void RestartGuideRefreshTimer() override { log.push_back("timer 304"); }

private:
    static std::string Text(const VideoRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    RenderFacts m_facts;
};

// Starts from the default facts and lets the row change what it is about. A plain function pointer
// is enough because the rows' lambdas capture nothing.
RenderFacts Render(void (*change)(RenderFacts&)) {
    RenderFacts facts;
    change(facts);
    return facts;
}

// Left, top and bottom of the window stay, and the right edge follows from height and aspect. The
// PIP window is 200 - 20 = 180 high: 4:3 gives a width of 240 and a right edge of 250, 16:9 gives
// 320 and 330. The POP window is 90 high, so 4:3 gives 120 and a right edge of 420. An analog or
// FM input is fitted as 4:3 even with aspect 3. While minimised the move is left out, but timer
// 304 is still restarted.
TEST(DeviceEvents, RenderComplete) {
    struct Case {
        const char* name;
        bool hideVideo;
        int device;
        RenderFacts facts;
        Log expected;
    };
    const Case cases[] = {
        {"no device manager", false, 0, Render([](RenderFacts& f) { f.deviceManager = false; }), {}},
        {"active slot", false, 0, RenderFacts{}, {"device 0", "aspect", "timer 303", "refresh"}},
        {"active slot hides the video", true, 0, RenderFacts{}, {"device 0", "hide video"}},
        {"active slot full screen shows the panel", false, 0,
         Render([](RenderFacts& f) { f.maximised = true, f.panelInFullScreen = true; }),
         {"device 0", "show panel", "aspect", "timer 303", "refresh"}},
        {"maximised without the panel setting", true, 0, Render([](RenderFacts& f) { f.maximised = true; }),
         {"device 0", "hide video"}},
        {"PIP device 4:3", false, 1, RenderFacts{}, {"device 1", "move video 10,20-250,200", "timer 304"}},
        {"PIP device 16:9", false, 1, Render([](RenderFacts& f) { f.aspect = 3; }),
         {"device 1", "move video 10,20-330,200", "timer 304"}},
        {"PIP analog input stays 4:3", false, 1, Render([](RenderFacts& f) { f.aspect = 3, f.analogOrFm = true; }),
         {"device 1", "move video 10,20-250,200", "timer 304"}},
        {"POP device", false, 1, Render([](RenderFacts& f) { f.layout = VideoLayout::Pop; }),
         {"device 1", "move sub-play 300,0-420,90", "timer 304"}},
        {"PIP device while minimised", false, 1, Render([](RenderFacts& f) { f.minimised = true; }),
         {"device 1", "timer 304"}},
        {"device without a video window", false, 1, Render([](RenderFacts& f) { f.videoWindow = false; }),
         {"device 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFrame frame(c.facts);
        // Hiding the video ends the active slot's run early: those rows expect no aspect, timer or
        // refresh after "hide video".
        HandleRenderComplete(c.hideVideo, c.device, frame);
        EXPECT_EQ(frame.log, c.expected);
    }
}

}  // namespace
