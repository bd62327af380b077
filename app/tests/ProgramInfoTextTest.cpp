// The lines of the channel information text and their composition.
#include "app/ProgramInfoText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// PIDs of 0 are left out and the rest printed in decimal, so 0x100 and 0x102 give 256 and 258. The
// brackets go to the first PID present, not to the first slot: with only the fifth filled, 68 gets
// them. The AC3 mark belongs to the bracketed PID, and without any PID the line stays empty.
TEST(ProgramInfoText, AudioLine) {
    const struct {
        int32_t pids[5];
        bool ac3;
        const char* line;
    } cases[] = {
        {{0x100, 0, 0x102, 0, 0}, false, "APid[256],258"},
        {{0x100, 0, 0x102, 0, 0}, true, "APid[256(AC3)],258"},
        {{0, 0, 0, 0, 0x44}, false, "APid[68]"},
        {{1, 2, 3, 4, 5}, false, "APid[1],2,3,4,5"},
        {{0, 0, 0, 0, 0}, true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line, FormatAudioPidLine(c.pids, c.ac3));
    }
}

// With the flag on, the chosen entry is bracketed and moved to the front while the others keep
// their order. Index 7 lies past the three entries and falls back to the first. Teletext pages
// print their hex digits, so 0x888 reads 888.
TEST(ProgramInfoText, SubtitleLines) {
    const std::vector<std::string> dvb{"eng", "deu", "fra"};
    EXPECT_EQ("Sub's : [deu],eng,fra", FormatDvbSubtitleLine(dvb, 1, true));
    EXPECT_EQ("Sub's : eng,deu,fra", FormatDvbSubtitleLine(dvb, 0, false));
    EXPECT_EQ("Sub's : [eng],deu,fra", FormatDvbSubtitleLine(dvb, 7, true));
    EXPECT_EQ("", FormatDvbSubtitleLine({}, 0, true));
    const std::vector<TeletextSubtitleEntry> ttx{{0x888, "eng"}, {0x777, "nld"}};
    EXPECT_EQ("Sub's : [777-nld],888-eng", FormatTeletextSubtitleLine(ttx, 1, true));
    EXPECT_EQ("Sub's : 888-eng,777-nld", FormatTeletextSubtitleLine(ttx, -1, false));
    EXPECT_EQ("", FormatTeletextSubtitleLine({}, 0, false));
}

EpgEvent Event(const char* start, const char* duration, const char* title, uint8_t flag) {
    EpgEvent event;
    std::memset(&event, 0, sizeof event);
    std::strcpy(event.startText, start);
    std::strcpy(event.durationText, duration);
    std::strcpy(event.title, title);
    event.flag = flag;
    return event;
}

// An event runs from its start up to but not including its end: News still shows at 20:29:59,
// while at 20:30:00 the running event is unflagged and the fallback text comes back. That event is
// also skipped in the search for the next one, so Film follows News.
TEST(ProgramInfoText, EventLinesShowTheRunningAndTheNextFlaggedEvent) {
    const EpgZoneValues local{1, 0, 0, 0, 0, 0};
    const std::vector<EpgEvent> events{
        Event("08,05,12 19:00:00", "01:00:00", "Earlier", 1),
        Event("08,05,12 20:00:00", "00:30:00", "Unflagged", 0),
        Event("08,05,12 20:00:00", "00:30:00", "News", 1),
        Event("08,05,12 20:30:00", "00:45:00", "Not shown", 0),
        Event("08,05,12 21:15:00", "01:00:00", "Film", 1),
    };
    const auto lines = [&](int hour, int minute, int second, int count) {
        return FormatEventLines(events.data(), count, local, CTime(2008, 5, 12, hour, minute, second, -1), "none");
    };
    EXPECT_EQ("20:00-20:30 News\n21:15-22:15 Film", lines(20, 0, 0, 5));
    EXPECT_EQ("20:00-20:30 News\n21:15-22:15 Film", lines(20, 29, 59, 5));
    EXPECT_EQ("20:00-20:30 News", lines(20, 10, 0, 3));
    EXPECT_EQ("none", lines(20, 30, 0, 5));
    // The pointer is still valid here, so this line and the next test the count alone: zero and
    // negative both mean no events.
    EXPECT_EQ("none", lines(20, 10, 0, 0));
    EXPECT_EQ("none", lines(20, 10, 0, -4));
    EXPECT_EQ("No EPG information...",
              FormatEventLines(nullptr, 5, local, CTime(2008, 5, 12, 20, 10, 0, -1), ""));
}

// The title fills its 256 bytes with no ending zero. A read that ran on past the field would make
// the line longer than 256 letters T.
TEST(ProgramInfoText, EventTextsWithoutTerminatorsStayInsideTheirFields) {
    EpgEvent event = Event("08,05,12 20:00:00", "00:30:00", "", 1);
    std::memset(event.title, 'T', sizeof event.title);
    std::memset(event.description, 'D', sizeof event.description);
    const std::string lines = FormatEventLines(&event, 1, {1, 0, 0, 0, 0, 0}, CTime(2008, 5, 12, 20, 0, 0, -1), "");
    EXPECT_EQ("20:00-20:30 " + std::string(256, 'T'), lines);
}

// Full joins the non-empty parts with line breaks, so missing ones leave no blank line. Minimised
// keeps just the events and turns their line break into a blank.
TEST(ProgramInfoText, Composition) {
    const InfoTextLines all{"BBC", "20:00-20:30 News\n21:15-22:15 Film", "APid[256]", "Title", "Sub's : [eng]"};
    EXPECT_EQ("BBC\n20:00-20:30 News\n21:15-22:15 Film\nAPid[256]\nTitle\nSub's : [eng]",
              ComposeInfoText(all, InfoTextForm::Full));
    EXPECT_EQ("BBC", ComposeInfoText(all, InfoTextForm::NameOnly));
    EXPECT_EQ("20:00-20:30 News 21:15-22:15 Film", ComposeInfoText(all, InfoTextForm::Minimised));
    EXPECT_EQ("BBC\nNo EPG information...", ComposeInfoText({"BBC", "No EPG information...", "", "", ""}, InfoTextForm::Full));
}

// The second argument is a bit set of the modes to list, the third picks the one in brackets. A
// single bit, 0x02, adds no audio line; 0x52 has three bits set and lists three names.
TEST(ProgramInfoText, AnalogAudioModes) {
    EXPECT_EQ("Audio: MONO", TvAudioModeText(17));
    EXPECT_EQ("Audio: SAP-C", TvAudioModeText(64));
    EXPECT_EQ("", TvAudioModeText(5));
    EXPECT_EQ("ARD", AnalogProgramNameText("ARD", 0x02, 34));
    EXPECT_EQ("ARD\r\nAudio: MONO, [STEREO]", AnalogProgramNameText("ARD", 0x03, 34));
    EXPECT_EQ("ARD\r\nAudio: STEREO, [SAP-A], SAP-C", AnalogProgramNameText("ARD", 0x52, 18));
}

}  // namespace
