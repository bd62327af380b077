/*
 * Builds the channel information as plain strings: the formatters each turn one kind of data into
 * text, and ComposeInfoText joins finished lines in the form asked for. The audio and subtitle
 * formatters return an empty string when they have nothing to show, and the full form relies on
 * that to leave out a line without a gap. Event times are parsed with the zone values before they
 * are compared or printed. Nothing is kept between calls.
 */
#include "app/ProgramInfoText.h"

#include <cstdio>
#include <cstring>

namespace {

// Text fields of a delivered event need not end in a NUL.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::string Format(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string EventLine(const EpgEvent& event, const EpgZoneValues& zone) {
    const CTime start = ParseEpgTime(FieldText(event.startText, sizeof event.startText).c_str(), zone);
    // The end is start plus duration, so an event that starts at 23:30 and lasts an hour prints as
    // "23:30-00:30 ".
    const CTime end = start + CTimeSpan(ParseEpgDuration(FieldText(event.durationText, sizeof event.durationText).c_str()));
    char times[32];
    std::snprintf(times, sizeof times, "%02d:%02d-%02d:%02d ", start.GetHour(), start.GetMinute(), end.GetHour(),
                  end.GetMinute());
    return times + FieldText(event.title, sizeof event.title);
}

int ClampSelection(int selected, std::size_t count) {
    // The sign is tested before the cast, because a negative int would turn into a huge unsigned
    // value. An empty list also gives 0, so callers must return before they index with it.
    return selected < 0 || static_cast<std::size_t>(selected) >= count ? 0 : selected;
}

}  // namespace

std::string FormatAudioPidLine(const int32_t (&audioPids)[5], bool ac3Listed) {
    std::string line;
    for (int32_t pid : audioPids) {
        if (pid == 0) {
            continue;
        }
        // An empty line marks the first non-zero PID, whatever its slot: {0, 256, 0, 258, 0} gives
        // "APid[256],258".
        if (line.empty()) {
            line = "APid[" + std::to_string(pid) + (ac3Listed ? "(AC3)]" : "]");
        } else {
            line += "," + std::to_string(pid);
        }
    }
    return line;
}

std::string FormatDvbSubtitleLine(const std::vector<std::string>& languages, int selected, bool shown) {
    if (languages.empty()) {
        return {};
    }
    const int first = ClampSelection(selected, languages.size());
    std::string line = "Sub's : " + (shown ? "[" + languages[first] + "]" : languages[first]);
    // With eng, deu, fra and selection 1 shown, the line becomes "Sub's : [deu],eng,fra"; the loop
    // skips the entry already placed in front.
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (static_cast<int>(i) != first) {
            line += "," + languages[i];
        }
    }
    return line;
}

std::string FormatTeletextSubtitleLine(const std::vector<TeletextSubtitleEntry>& entries, int selected, bool shown) {
    if (entries.empty()) {
        return {};
    }
    // A page held as 0x888 (2184 in decimal) prints as "888-".
    const auto text = [](const TeletextSubtitleEntry& entry) { return Format("%x-", entry.page) + entry.language; };
    const int first = ClampSelection(selected, entries.size());
    std::string line = "Sub's : " + (shown ? "[" + text(entries[first]) + "]" : text(entries[first]));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (static_cast<int>(i) != first) {
            line += "," + text(entries[i]);
        }
    }
    return line;
}

std::string FormatEventLines(const EpgEvent* events, int count, const EpgZoneValues& zone, CTime now,
                             const std::string& noEpgText) {
    int running = -1;
    // Null events skip the loop, so running stays -1 and the return below comes before events is
    // indexed.
    for (int i = 0; events && i < count; ++i) {
        const EpgEvent& event = events[i];
        if (event.flag == 1 &&
            IsEventNow(FieldText(event.startText, sizeof event.startText).c_str(),
                       FieldText(event.durationText, sizeof event.durationText).c_str(), zone, now)) {
            running = i;
            break;
        }
    }
    if (running < 0) {
        return noEpgText.empty() ? "No EPG information..." : noEpgText;
    }
    std::string lines = EventLine(events[running], zone);
    // The next event is the next flagged one in array order; its time is not compared, so the
    // array has to be sorted by start.
    for (int i = running + 1; i < count; ++i) {
        if (events[i].flag == 1) {
            lines += "\n" + EventLine(events[i], zone);
            break;
        }
    }
    return lines;
}

std::string ComposeInfoText(const InfoTextLines& lines, InfoTextForm form) {
    if (form == InfoTextForm::NameOnly) {
        return lines.name;
    }
    if (form == InfoTextForm::Minimised) {
        std::string oneLine = lines.events;
        for (char& c : oneLine) {
            if (c == '\n') {
                c = ' ';
            }
        }
        return oneLine;
    }
    std::string text;
    for (const std::string* line : {&lines.name, &lines.events, &lines.audio, &lines.title, &lines.subtitle}) {
        if (line->empty()) {
            continue;
        }
        // The break goes in front of a line only when text precedes it, so an empty name leaves no
        // blank line at the top.
        if (!text.empty()) {
            text += "\n";
        }
        text += *line;
    }
    return text;
}

namespace {

struct TvAudioMode {
    int bit;
    int mode;
    const char* name;
};

// Availability is tested with bit and the current mode with mode; the two differ, as STEREO has
// 0x02 and 34. The table order is also the order in which modes are printed.
constexpr TvAudioMode kTvAudioModes[] = {
    {0x01, 17, "MONO"}, {0x02, 34, "STEREO"}, {0x10, 18, "SAP-A"}, {0x20, 33, "SAP-B"}, {0x40, 64, "SAP-C"},
};

}  // namespace

std::string TvAudioModeText(int mode) {
    for (const TvAudioMode& known : kTvAudioModes) {
        if (known.mode == mode) {
            return std::string("Audio: ") + known.name;
        }
    }
    return {};
}

std::string AnalogProgramNameText(const std::string& name, int availableModes, int currentMode) {
    int available = 0;
    for (const TvAudioMode& known : kTvAudioModes) {
        available += (availableModes & known.bit) ? 1 : 0;
    }
    // Bits outside the table are not counted, so 0x02 | 0x80 is still one mode and the name stands
    // alone.
    if (available < 2) {
        return name;
    }
    std::string text = name + "\r\nAudio: ";
    bool first = true;
    for (const TvAudioMode& known : kTvAudioModes) {
        if (!(availableModes & known.bit)) {
            continue;
        }
        if (!first) {
            text += ", ";
        }
        first = false;
        text += known.mode == currentMode ? std::string("[") + known.name + "]" : known.name;
    }
    return text;
}
