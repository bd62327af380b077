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

constexpr DWORD kMerit = MERIT_DO_NOT_USE;

const AMOVIESETUP_MEDIATYPE kTransportTypes[] = {{&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_TRANSPORT}};
const AMOVIESETUP_PIN kSourcePins[] = {
    {L"Stream 1", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kTransportTypes},
};
const AMOVIESETUP_FILTER kSource = {&CLSID_DvbSource, L"DVB Source", kMerit, 1, kSourcePins};

const AMOVIESETUP_MEDIATYPE kStreamTypes[] = {{&MEDIATYPE_Stream, &GUID_NULL}};
const AMOVIESETUP_MEDIATYPE kMpeg2VideoTypes[] = {{&MEDIATYPE_Video, &MEDIASUBTYPE_MPEG2_VIDEO}};
const AMOVIESETUP_MEDIATYPE kMpegAudioTypes[] = {{&MEDIATYPE_Audio, &MEDIASUBTYPE_MPEG1AudioPayload}};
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

#define VIDEO_DECODER(clsid, name) {&clsid, name, kMerit, 2, kVideoDecoderPins}
#define AUDIO_DECODER(clsid, name) {&clsid, name, kMerit, 2, kAudioDecoderPins}

const AMOVIESETUP_FILTER kVideoDecoder = VIDEO_DECODER(sim::CLSID_SimVideoDecoder, L"Video Decoder");
const AMOVIESETUP_FILTER kHyperVideo = VIDEO_DECODER(sim::CLSID_SimHyperVideoFilter, L"HyperVideoFilter");
const AMOVIESETUP_FILTER kCyberlinkH264 =
    VIDEO_DECODER(sim::CLSID_SimCyberlinkH264Decoder, L"Cyberlink H.264 Deocder");
const AMOVIESETUP_FILTER kNewSoftH264 = VIDEO_DECODER(sim::CLSID_SimNewSoftH264Decoder, L"NewSoft H.264 Deocder");
const AMOVIESETUP_FILTER kNewSoftVideo = VIDEO_DECODER(sim::CLSID_SimNewSoftVideoDecoder, L"Video Decoder");
const AMOVIESETUP_FILTER kMainConceptH264 =
    VIDEO_DECODER(sim::CLSID_SimMainConceptH264Decoder, L"MainConcept H.264 Deocder");
const AMOVIESETUP_FILTER kAudioSet1 = AUDIO_DECODER(sim::CLSID_SimAudioDecoderSet1, L"Audio Decoder");
const AMOVIESETUP_FILTER kAudioSet2 = AUDIO_DECODER(sim::CLSID_SimAudioDecoderSet2, L"Audio Deocder");
const AMOVIESETUP_FILTER kAudioSet3 = AUDIO_DECODER(sim::CLSID_SimAudioDecoderSet3, L"Audio Decoder");
const AMOVIESETUP_FILTER kAudioSet4 = AUDIO_DECODER(sim::CLSID_SimAudioDecoderSet4, L"Audio Decoder");
const AMOVIESETUP_FILTER kAudioSet5 = AUDIO_DECODER(sim::CLSID_SimAudioDecoderSet5, L"Audio Decoder");
const AMOVIESETUP_FILTER kHyperAudio = AUDIO_DECODER(sim::CLSID_SimHyperAudioFilter, L"HyperAudioFilter");

}  // namespace

CFactoryTemplate g_Templates[] = {
    {L"DVB Source", &CLSID_DvbSource, CDvbSourceFilter::CreateInstance, &kSource},
    {L"DVB Splitter", &CLSID_DvbSplitter, CDvbSplitterFilter::CreateInstance, &kSplitter},
    {L"Video Decoder", &sim::CLSID_SimVideoDecoder, CSimVideoDecoder::CreateMpeg2, &kVideoDecoder},
    {L"HyperVideoFilter", &sim::CLSID_SimHyperVideoFilter, CSimVideoDecoder::CreateHyper, &kHyperVideo},
    {L"Cyberlink H.264 Deocder", &sim::CLSID_SimCyberlinkH264Decoder, CSimVideoDecoder::CreateCyberlinkH264,
     &kCyberlinkH264},
    {L"NewSoft H.264 Deocder", &sim::CLSID_SimNewSoftH264Decoder, CSimVideoDecoder::CreateNewSoftH264,
     &kNewSoftH264},
    {L"Video Decoder", &sim::CLSID_SimNewSoftVideoDecoder, CSimVideoDecoder::CreateNewSoftVideo, &kNewSoftVideo},
    {L"MainConcept H.264 Deocder", &sim::CLSID_SimMainConceptH264Decoder, CSimVideoDecoder::CreateMainConceptH264,
     &kMainConceptH264},
    {L"Audio Decoder", &sim::CLSID_SimAudioDecoderSet1, CSimAudioDecoder::CreateSet1, &kAudioSet1},
    {L"Audio Deocder", &sim::CLSID_SimAudioDecoderSet2, CSimAudioDecoder::CreateSet2, &kAudioSet2},
    {L"Audio Decoder", &sim::CLSID_SimAudioDecoderSet3, CSimAudioDecoder::CreateSet3, &kAudioSet3},
    {L"Audio Decoder", &sim::CLSID_SimAudioDecoderSet4, CSimAudioDecoder::CreateSet4, &kAudioSet4},
    {L"Audio Decoder", &sim::CLSID_SimAudioDecoderSet5, CSimAudioDecoder::CreateSet5, &kAudioSet5},
    {L"HyperAudioFilter", &sim::CLSID_SimHyperAudioFilter, CSimAudioDecoder::CreateHyper, &kHyperAudio},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
