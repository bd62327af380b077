// The module's COM server: "DVB Source", "DVB Splitter" and the decoders of
// the decoder sets, all among the DirectShow filters under their class
// identifiers. The device layer creates each by class identifier; the graph
// never picks one by itself.
#include "dshow/Streams.h"
#include "sim/sourcefilters/DecoderFilters.h"
#include "sim/sourcefilters/DvbSourceFilter.h"
#include "sim/sourcefilters/DvbSplitterFilter.h"
#include "sim/sourcefilters/SimFilterIds.h"

namespace {

// Each setup record below takes its merit from here; a higher value would let graph building try
// these filters when it renders a stream.
constexpr DWORD kMerit = MERIT_DO_NOT_USE;

// The setup records only point at these type and pin tables, so the tables need static storage.
const AMOVIESETUP_MEDIATYPE kTransportTypes[] = {{&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_TRANSPORT}};
// The four flags say, in order, whether the pin is rendered, is an output, may be absent and may
// exist more than once. The number before the type table is that table's length.
const AMOVIESETUP_PIN kSourcePins[] = {
    {L"Stream 1", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kTransportTypes},
};
const AMOVIESETUP_FILTER kSource = {&CLSID_DvbSource, L"DVB Source", kMerit, 1, kSourcePins};

// The null subtype stands for any subtype, since the splitter finds the container from the bytes.
const AMOVIESETUP_MEDIATYPE kStreamTypes[] = {{&MEDIATYPE_Stream, &GUID_NULL}};
const AMOVIESETUP_MEDIATYPE kMpeg2VideoTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_MPEG2_VIDEO}};
const AMOVIESETUP_MEDIATYPE kMpegAudioTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1AudioPayload}};
// Video and Audio may be absent, because each exists only when the connected stream carries such
// data.
const AMOVIESETUP_PIN kSplitterPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kStreamTypes},
    {L"Video", FALSE, TRUE, TRUE, FALSE, &CLSID_NULL, nullptr, 1, kMpeg2VideoTypes},
    {L"Audio", FALSE, TRUE, TRUE, FALSE, &CLSID_NULL, nullptr, 1, kMpegAudioTypes},
};
const AMOVIESETUP_FILTER kSplitter = {&CLSID_DvbSplitter, L"DVB Splitter", kMerit, 3, kSplitterPins};

const AMOVIESETUP_MEDIATYPE kRgb32Types[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_RGB32}};
const AMOVIESETUP_MEDIATYPE kPcmTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM}};
const AMOVIESETUP_PIN kVideoDecoderPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kMpeg2VideoTypes},
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kRgb32Types},
};
const AMOVIESETUP_PIN kAudioDecoderPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kMpegAudioTypes},
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kPcmTypes},
};

// The 2 is the length of the pin table and must change with it. The macros take the identifier's
// address, so they need a named CLSID object, not a temporary value.
#define VIDEO_DECODER(clsid, name) {&clsid, name, kMerit, 2, kVideoDecoderPins}
#define AUDIO_DECODER(clsid, name) {&clsid, name, kMerit, 2, kAudioDecoderPins}

// Two video decoders and several audio decoders share a display name; only the class identifier
// tells them apart, so code that looks a filter up by name may find another one.
const AMOVIESETUP_FILTER kVideoDecoder = VIDEO_DECODER(CLSID_VideoDecoderSet2, L"Video Decoder");
const AMOVIESETUP_FILTER kHyperVideo = VIDEO_DECODER(CLSID_VideoDecoderSet7, L"HyperVideoFilter");
const AMOVIESETUP_FILTER kCyberlinkH264 =
    VIDEO_DECODER(CLSID_H264DecoderSet2, L"Cyberlink H.264 Deocder");
const AMOVIESETUP_FILTER kNewSoftH264 = VIDEO_DECODER(CLSID_H264DecoderSet5, L"NewSoft H.264 Deocder");
const AMOVIESETUP_FILTER kNewSoftVideo = VIDEO_DECODER(CLSID_H264PostDecoderSet5, L"Video Decoder");
const AMOVIESETUP_FILTER kMainConceptH264 =
    VIDEO_DECODER(CLSID_H264DecoderSet6, L"MainConcept H.264 Deocder");
const AMOVIESETUP_FILTER kAudioSet1 = AUDIO_DECODER(CLSID_AudioDecoderSet1, L"Audio Decoder");
const AMOVIESETUP_FILTER kAudioSet2 = AUDIO_DECODER(CLSID_AudioDecoderSet2, L"Audio Deocder");
const AMOVIESETUP_FILTER kAudioSet3 = AUDIO_DECODER(CLSID_AudioDecoderSet3, L"Audio Decoder");
const AMOVIESETUP_FILTER kAudioSet4 = AUDIO_DECODER(CLSID_AudioDecoderSet4, L"Audio Decoder");
const AMOVIESETUP_FILTER kAudioSet5 = AUDIO_DECODER(CLSID_AudioDecoderSet5, L"Audio Decoder");
const AMOVIESETUP_FILTER kHyperAudio = AUDIO_DECODER(CLSID_AudioDecoderSet7, L"HyperAudioFilter");

}  // namespace

// The class factory matches a requested class identifier against this table and calls the entry's
// create function; registration walks the same table and takes pins and merit from the setup
// record. A new filter therefore needs both a setup record and an entry here, with the same class
// identifier in each. A wrong pairing would compile, but register one filter's pins under
// another's entry.
CFactoryTemplate g_Templates[] = {
    {L"DVB Source", &CLSID_DvbSource, CDvbSourceFilter::CreateInstance, &kSource},
    {L"DVB Splitter", &CLSID_DvbSplitter, CDvbSplitterFilter::CreateInstance, &kSplitter},
    {L"Video Decoder", &CLSID_VideoDecoderSet2, CSimVideoDecoder::CreateMpeg2, &kVideoDecoder},
    {L"HyperVideoFilter", &CLSID_VideoDecoderSet7, CSimVideoDecoder::CreateHyper, &kHyperVideo},
    {L"Cyberlink H.264 Deocder", &CLSID_H264DecoderSet2, CSimVideoDecoder::CreateCyberlinkH264,
     &kCyberlinkH264},
    {L"NewSoft H.264 Deocder", &CLSID_H264DecoderSet5, CSimVideoDecoder::CreateNewSoftH264,
     &kNewSoftH264},
    {L"Video Decoder", &CLSID_H264PostDecoderSet5, CSimVideoDecoder::CreateNewSoftVideo, &kNewSoftVideo},
    {L"MainConcept H.264 Deocder", &CLSID_H264DecoderSet6, CSimVideoDecoder::CreateMainConceptH264,
     &kMainConceptH264},
    {L"Audio Decoder", &CLSID_AudioDecoderSet1, CSimAudioDecoder::CreateSet1, &kAudioSet1},
    {L"Audio Deocder", &CLSID_AudioDecoderSet2, CSimAudioDecoder::CreateSet2, &kAudioSet2},
    {L"Audio Decoder", &CLSID_AudioDecoderSet3, CSimAudioDecoder::CreateSet3, &kAudioSet3},
    {L"Audio Decoder", &CLSID_AudioDecoderSet4, CSimAudioDecoder::CreateSet4, &kAudioSet4},
    {L"Audio Decoder", &CLSID_AudioDecoderSet5, CSimAudioDecoder::CreateSet5, &kAudioSet5},
    {L"HyperAudioFilter", &CLSID_AudioDecoderSet7, CSimAudioDecoder::CreateHyper, &kHyperAudio},
};
// The DirectShow server code finds the table and its length by these two global names, so both
// stay outside the unnamed namespace.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
