// The stand-ins for the outside filters of a digital playback graph, in one
// COM server, simfilters.dll (registered in the build's Wine prefix by
// scripts/register-sims.sh and the CTest fixture sim_register). Every class
// is registered among the DirectShow filters with merit MERIT_DO_NOT_USE:
// the device layer creates each by class identifier, a graph that renders
// only uses those already added. Methods count from 1 after IUnknown.
//
// "DVB Source" {7CDF271B-B889-4CFB-9F61-9D5E7C180894} (CLSID_DvbSource)
//   Pin "Stream 1": output, MEDIATYPE_Stream / MEDIASUBTYPE_MPEG2_TRANSPORT,
//   an IAsyncReader over a live stream: positions are not kept, every read
//   takes the next bytes, waiting up to 500 ms for them (else VFW_E_TIMEOUT);
//   BeginFlush ends waiting reads; Length reports 0xD600000000. A start of
//   the graph from the stopped state drops what was held. The stream comes
//   from the "DVB TS Dump" it is linked to (CA data method 2), else from its
//   own tuning, and carries the service chosen by main method 4 only: the
//   PAT, its PMT, video, audio and PCR packets. A video or audio PID below
//   0x10 passes everything; all zero stops it.
//   Interfaces (lumarq/SourceFilterInterfaces.h):
//   - IDvbSourceControl: 1 LNB kept (a satellite lock needs one of its
//     oscillators 950..2150 MHz away from the frequency); 3 tune: own tuning
//     waits for the lock (lock delay of the simulated receivers' settings)
//     and answers non-zero when locked, 0 otherwise and always when linked;
//     4 PIDs; 5/6/7 program query over PAT, PMTs and SDT (poll status 0
//     running, 1 done, 2 failed, aborted or no tables within 5 s; FillRecords
//     writes the programs along the records' part links and answers how
//     many); 8 signal: 1, with locked/strength/quality (own tuning: the lock
//     model; linked: locked while the dump's stream arrives); 9/10 recording
//     writes what "Stream 1" carries to the file (0, or E_FAIL); 11/12 EIT
//     events of the service chosen by method 4, in start order, flag 1,
//     start text in UTC; 13 forgets the programme data; 15 0 (no teletext
//     pages are written).
//   - IDvbSourceCAData: 1 model code; 2 the dump's stream number (0, or -1
//     when it cannot be opened; 0 unlinks); 3/4 -1 with length 0; 5 0.
//   - IDvbSourceSwitch: linked: one front end whose type code is the model
//     code (none without a model code 1..40); own tuning: front ends 31
//     (satellite), 32 (cable), 36 (terrestrial), front end 1 current; a tune
//     tries the current front end's family first. 1 selector: 0.
//   - IDvbSourcePower, IDvbSourceToneBurst: 0.
//   - IDvbSourceAux: 1 subtitle info from the service's PMT, 0 (kind 1: 44
//     bytes, int32 count of teletext subtitle pages, then 8-byte entries
//     {language[3], type, magazine, page}; kind 2: 84 bytes, five 16-byte
//     entries {language[3], type, composition page u16 at 4, PID u16 at 6,
//     ancillary page u16 at 8} and the int32 count at 80; other kinds -1);
//     2 0; 3 aborts a running program query; 4 refused (-1); 5 0; 6 status 1
//     (failed); 7 0.
//   - IDvbSourceAudio: 1 switches the audio PID of the stream.
//   - IDvbSourceCI: no module: 1 gives 0, 0; the others -1.
//   - IDvbSourcePositioner: -1 (no positioner).
//   - IDvbSourceSubtitle: 5 answers 0 (its failure: subtitles are not drawn).
//   - IDvbSourceTeletext: no pages: 5 answers 1 (not there); 1, 4, 6 answer
//     0; the others -1.
//   - The four further interfaces the device layer asks for are not there.
//
// "DVB Splitter" {93274581-5423-11D4-901A-5254AB1F8709} (CLSID_DvbSplitter)
//   Pin "Input": pulls through the upstream IAsyncReader (the time-shift
//   filter's "Stream Out", the receive filter's "Output" or the source);
//   takes MEDIATYPE_Stream of any subtype: the bytes decide (transport or
//   MPEG-2 program stream). While it connects it reads until it knows the
//   streams (at most 3 s; without any it refuses the connection), then makes
//   its output pins: "Video" (MEDIATYPE_Video / MEDIASUBTYPE_MPEG2_VIDEO,
//   FORMAT_MPEG2Video) when there is video, "Audio" (MEDIATYPE_Audio /
//   MEDIASUBTYPE_MPEG1AudioPayload, FORMAT_WaveFormatEx) when there is MPEG
//   audio; disconnected, it drops them. Of a transport stream it takes the
//   first program of the PAT whose PMT arrives, its video and first audio
//   stream. Each output delivers from a thread of its own; samples carry no
//   times.
//   Interfaces (lumarq/SplitterInterfaces.h): ITsVideoOutput (1: off drops
//   video), ITsSplitterControl (3 audio type 0; 4 aspect code of the
//   sequence header; 5 progressive flag; -1 while unknown; 1 and 6 answer
//   0), ITsSplitterPreview (1 0, the callback is never called; 3 -1; 4 0; 5
//   -1; 6 kind 2 filled from the PMT, 0; 7 output switch: nothing delivered
//   while 0), ITsTrickControl (1 0; 2 flag 0); for tests,
//   ISimSplitterCallLog (SplitterCallLog.h): the calls it got, in order.
//
// Decoders: input pin "Input", output pin "Output" (offered once the input
// is connected).
//   MPEG-2 video (MEDIASUBTYPE_MPEG2_VIDEO) -> RGB32 (FORMAT_VideoInfo) of
//   the coded size, each picture one flat colour, that of its first
//   macroblock:
//     {DD1C057A-FE99-477C-835F-3A89EF577C7F} "Video Decoder" (set 2)
//     {276933B3-6A5A-47E5-A771-8E42223127A4} "HyperVideoFilter" (set 7)
//   H.264 (subtype 'H264') -> RGB32 grey:
//     {7F65F370-1A3D-4175-B2EC-EA640421A78F} "Cyberlink H.264 Deocder" (set 2)
//     {B16D8CF7-82CB-4AEB-A390-B5D95AE0FF84} "NewSoft H.264 Deocder" (set 5)
//     {21CAED0D-0F77-4B06-9D80-E6EC4CA79C1F} "Video Decoder" (set 5), with
//       IH264PostDecoderControl {D8E60C96-4DD5-4DB6-BB87-FA5298569134}
//     {535FD577-2F68-4FDC-934D-CEB0642D0D33} "MainConcept H.264 Deocder" (set 6)
//   MPEG audio (MPEG1AudioPayload, MPEG1Payload, MPEG2_AUDIO) -> 16-bit PCM
//   silence at the stream's rate and channels:
//     {7E2E0DC1-31FD-11D2-9C21-00104B3801F6} "Audio Decoder" (set 1)
//     {BB9DFB08-373E-49C6-88F8-C6538589F8D9} "Audio Deocder" (set 2), with
//       IAudioDecoderControl {66AA0EC6-...} (5 and 14 answer 0)
//     {E32C3B01-C81B-4D01-8AD4-2B93F7FA544C} "Audio Decoder" (set 3)
//     {3C78B8E2-6C4D-11D1-ADE2-0000F8754B88} "Audio Decoder" (set 4)
//     {51653990-57B3-11CF-8EB1-02608C9BABA2} "Audio Decoder" (set 5), with
//       IAudioDecoderLanguage {AB77522D-F3AE-4BD7-BF5C-CC4B8D29FB09}
//     {EEC0BA4A-8D31-429B-AD1D-4A6CE1EC9DF7} "HyperAudioFilter" (set 7)
//   Methods of these control interfaces answer 0 (unused slots -1).
//   Picture controls keep what they are given (levels start at 0, output
//   settings at 0):
//     IDecoderPictureControl {509C4001-...} 10/12 on the set-2 video decoder
//       and the set-2 H.264 decoder; 12 takes the values its mask names;
//     IKsPropertySet on the set-4 audio decoder, set {3C78B8E2-...-4B43}:
//       id 3 get/set 16 bytes; id 4 get: 4 bytes, a handle (GlobalFree)
//       holding a bitmap file of kSimDecoderPicture;
//     IDecoderColourControl {D27AFE1D-...} 1/2/9/10 and IDecoderOutputSettings
//       {E1893DE6-...} 20/21 on the set-5 audio decoder;
//     IH264PostDecoderControl 15 on set 5's "Video Decoder": a handle holding
//       a packed DIB of kSimDecoderPicture, 16 frees it.
//   Every decoder answers ISimCallLog: one line per call of those methods.
#pragma once

#include "lumarq/DecoderInterfaces.h"
#include "lumarq/SourceFilterInterfaces.h"
#include "lumarq/SplitterInterfaces.h"

// The picture the set-4 and set-5 decoders hand out: 24-bit, one colour.
struct SimDecoderPicture {
    int width;
    int height;
    COLORREF colour;
};
inline constexpr SimDecoderPicture kSimDecoderPicture = {64, 48, RGB(0x40, 0x80, 0xC0)};

// What a decoder stand-in was asked, for tests: one line per call,
// "<first 8 digits of the interface>.<method> <arguments>", e.g.
// "509C4001.12 0 10 0 0 0 31". GetCallLog copies the lines (terminated,
// cut to the buffer) and gives the full length; ClearCallLog forgets them.
MIDL_INTERFACE("23ABB320-EED3-42F3-88A6-33D8C267E238")
ISimCallLog : public IUnknown {
    STDMETHOD(GetCallLog)(char* buffer, int size, int* length) PURE;
    STDMETHOD(ClearCallLog)() PURE;
};
__CRT_UUID_DECL(ISimCallLog, 0x23ABB320, 0xEED3, 0x42F3, 0x88, 0xA6, 0x33, 0xD8, 0xC2, 0x67, 0xE2, 0x38)
