/*
 * Maps decoder set numbers to constant pairs of class identifier and filter name. The MPEG-2
 * lookups answer null for a set without an entry, while the H.264 lookup first normalises its
 * number and so always finds one. The pointers handed out refer to static entries: they stay valid
 * and must not be freed.
 */
#include "device/DecoderTables.h"

#include "lumarq/DecoderInterfaces.h"

namespace {

const DecoderEntry kVideoSet2 = {CLSID_VideoDecoderSet2, L"Video Decoder"};
const DecoderEntry kVideoSet7 = {CLSID_VideoDecoderSet7, L"HyperVideoFilter"};

const DecoderEntry kAudioSet1 = {CLSID_AudioDecoderSet1, L"Audio Decoder"};
// The name is the one the splitter looks for.
const DecoderEntry kAudioSet2 = {CLSID_AudioDecoderSet2, L"Audio Deocder"};
const DecoderEntry kAudioSet3 = {CLSID_AudioDecoderSet3, L"Audio Decoder"};
const DecoderEntry kAudioSet4 = {CLSID_AudioDecoderSet4, L"Audio Decoder"};
const DecoderEntry kAudioSet5 = {CLSID_AudioDecoderSet5, L"Audio Decoder"};
const DecoderEntry kAudioSet7 = {CLSID_AudioDecoderSet7, L"HyperAudioFilter"};

const DecoderEntry kH264Set2 = {CLSID_H264DecoderSet2, L"Cyberlink H.264 Deocder"};
const DecoderEntry kH264Set5 = {CLSID_H264DecoderSet5, L"NewSoft H.264 Deocder"};
const DecoderEntry kH264Set5Post = {CLSID_H264PostDecoderSet5, L"Video Decoder"};
const DecoderEntry kH264Set6 = {CLSID_H264DecoderSet6, L"MainConcept H.264 Deocder"};

}  // namespace

// Only sets 2 and 7 have an entry, so a set can have an audio decoder and still give null here;
// set 1 is one.
const DecoderEntry* VideoDecoderOfSet(int mpeg2Set) {
    switch (mpeg2Set) {
    case 2:
        return &kVideoSet2;
    case 7:
        return &kVideoSet7;
    default:
        return nullptr;
    }
}

const DecoderEntry* AudioDecoderOfSet(int mpeg2Set) {
    switch (mpeg2Set) {
    case 1:
        return &kAudioSet1;
    case 2:
        return &kAudioSet2;
    case 3:
        return &kAudioSet3;
    case 4:
        return &kAudioSet4;
    case 5:
        return &kAudioSet5;
    case 7:
        return &kAudioSet7;
    default:
        return nullptr;
    }
}

// Set 3, for example, becomes 2.
int NormalisedH264Set(int h264Set) { return h264Set == 2 || h264Set == 5 || h264Set == 6 ? h264Set : 2; }

// Both out-pointers must be valid, since second is written even when just one filter is used.
int H264DecodersOfSet(int h264Set, const DecoderEntry** first, const DecoderEntry** second) {
    *second = nullptr;
    switch (NormalisedH264Set(h264Set)) {
    case 5:
        *first = &kH264Set5;
        *second = &kH264Set5Post;
        return 2;
    case 6:
        *first = &kH264Set6;
        return 1;
    // After normalising, only set 2 arrives here.
    default:
        *first = &kH264Set2;
        return 1;
    }
}
