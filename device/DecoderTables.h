// The decoders of each decoder set, by class identifier and the name the
// graph gives them. The manager hands each graph an MPEG-2 set and an H.264
// set before its build.
#pragma once

#include <windows.h>

struct DecoderEntry {
    CLSID clsid;
    const wchar_t* name;
};

// Video decoder of an MPEG-2 set; null for a set without one.
const DecoderEntry* VideoDecoderOfSet(int mpeg2Set);
// Audio decoder of an MPEG-2 set; null for a set without one.
const DecoderEntry* AudioDecoderOfSet(int mpeg2Set);
// H.264 set as the build stores it: 2, 5 or 6 (anything else becomes 2).
int NormalisedH264Set(int h264Set);
// The H.264 filters of a normalised set, in the order they are added;
// returns how many (1 or 2).
int H264DecodersOfSet(int h264Set, const DecoderEntry** first, const DecoderEntry** second);

// MPEG-2 sets whose audio decoder has a step after it is added.
inline constexpr int kAudioSetWithControl = 2;     // control interface kept, channel 0
inline constexpr int kAudioSetWithLanguage = 5;    // language interface, (1, 1)
inline constexpr int kSetWithoutH264 = 7;          // no H.264 decoder; audio creation may fail
