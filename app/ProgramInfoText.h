// The lines of the channel information text that the frame shows on the OSD,
// built from plain values: the information text of the timer and the program
// information of the Program Name command use the same lines and the same
// composition, so both read alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/EpgTime.h"
#include "lumarq/EpgEvent.h"

// The non-zero audio PIDs in slot order, the first in brackets:
// "APid[256],258"; "(AC3)" goes before the bracket when an AC3 track is
// listed: "APid[256(AC3)],258". Empty when all five are zero.
std::string FormatAudioPidLine(const int32_t (&audioPids)[5], bool ac3Listed);

// Subtitle lines: the selected entry first (in brackets while subtitles are
// shown), the others after commas in list order. Empty without entries; a
// selection outside the list counts as the first entry.
std::string FormatDvbSubtitleLine(const std::vector<std::string>& languages, int selected, bool shown);

struct TeletextSubtitleEntry {
    int page = 0;  // shown in hex, "888-eng"
    std::string language;
};
std::string FormatTeletextSubtitleLine(const std::vector<TeletextSubtitleEntry>& entries, int selected, bool shown);

// The running event (the first flagged event on air at now) and the next
// flagged event after it, as "20:00-20:30 News\n20:30-21:15 Film", or the
// running one alone. Without a running event: noEpgText, or
// "No EPG information..." when that is empty. Events are read up to count;
// null events or a count of 0 or less have no running event.
std::string FormatEventLines(const EpgEvent* events, int count, const EpgZoneValues& zone, CTime now,
                             const std::string& noEpgText);

struct InfoTextLines {
    std::string name;      // the program's name
    std::string events;    // FormatEventLines
    std::string audio;     // FormatAudioPidLine
    std::string title;     // the program's title text
    std::string subtitle;  // a subtitle line, or the caption state text
};

enum class InfoTextForm {
    Full,      // every line that is not empty: name, events, audio, title, subtitle
    NameOnly,  // "ShowProgramInfo" off, or several video windows shown
    Minimised, // the event lines alone, on one line
};

std::string ComposeInfoText(const InfoTextLines& lines, InfoTextForm form);

// TV audio modes of an analog tuner: 17 MONO, 34 STEREO, 18 SAP-A, 33 SAP-B,
// 64 SAP-C; the bits of the available modes 0x01, 0x02, 0x10, 0x20, 0x40.
// "Audio: STEREO" for a mode, empty for an unknown one.
std::string TvAudioModeText(int mode);
// The program name, and with more than one mode available "\r\nAudio: "
// and each available mode, the current one in brackets: "MONO, [STEREO]".
std::string AnalogProgramNameText(const std::string& name, int availableModes, int currentMode);
