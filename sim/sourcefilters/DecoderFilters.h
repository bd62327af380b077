// The decoder stand-ins of the decoder sets: a filter with an input pin
// "Input" and an output pin "Output" around FlatPictureDecoder (video to
// RGB32) or SilentAudioDecoder (MPEG audio to PCM), and the control
// interfaces some sets carry, which keep their values and log their calls
// (SimFilterIds.h). Samples pass on without times.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "dshow/Streams.h"
#include "lumarq/DecoderInterfaces.h"
#include "sim/sourcefilters/DecoderCores.h"
#include "sim/sourcefilters/SimFilterIds.h"

class CSimDecoderFilter;

class CDecoderInputPin : public CBaseInputPin {
public:
    CDecoderInputPin(CSimDecoderFilter* filter, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const CMediaType* type) override;
    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

private:
    CSimDecoderFilter* m_decoder;
};

class CDecoderOutputPin : public CBaseOutputPin {
public:
    CDecoderOutputPin(CSimDecoderFilter* filter, CCritSec* lock, HRESULT* phr);

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

private:
    CSimDecoderFilter* m_decoder;
};

class CSimDecoderFilter : public CBaseFilter, public ISimCallLog {
public:
    ~CSimDecoderFilter() override;

    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // ISimCallLog
    STDMETHODIMP GetCallLog(char* buffer, int size, int* length) override;
    STDMETHODIMP ClearCallLog() override;

    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;

    // For the pins.
    virtual HRESULT CheckInputType(const CMediaType* type) = 0;
    // The output type for the connected input; VFW_E_NOT_CONNECTED before.
    virtual HRESULT OutputType(CMediaType* type) = 0;
    virtual long OutputBufferSize() = 0;
    virtual long OutputBufferCount() = 0;
    virtual HRESULT Decode(IMediaSample* sample) = 0;
    virtual void ResetStream() = 0;

    CDecoderInputPin& Input() { return m_input; }
    CDecoderOutputPin& Output() { return m_output; }

protected:
    CSimDecoderFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* phr);

    // Adds "<tag> <values...>" to the call log.
    void LogCall(const char* tag, std::initializer_list<int> values);

    // Control values the picture interfaces keep.
    CCritSec m_controlLock;

    // The input pin's receive lock: samples, flushes and end of stream.
    CCritSec m_receiveLock;

private:
    CCritSec m_lock;
    CDecoderInputPin m_input;
    CDecoderOutputPin m_output;
    std::string m_callLog;

    friend class CDecoderInputPin;
};

// MPEG-2 video (or H.264) to RGB32 frames of the coded size, each one flat
// colour: the colour of the picture's first macroblock (MPEG-2), grey for
// H.264.
class CSimVideoDecoder : public CSimDecoderFilter,
                         public IH264PostDecoderControl,
                         public IDecoderPictureControl {
public:
    static CUnknown* CreateMpeg2(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateHyper(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateCyberlinkH264(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateNewSoftH264(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateNewSoftVideo(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateMainConceptH264(LPUNKNOWN outer, HRESULT* phr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT OutputType(CMediaType* type) override;
    long OutputBufferSize() override;
    long OutputBufferCount() override;
    HRESULT Decode(IMediaSample* sample) override;
    void ResetStream() override;

    // IH264PostDecoderControl (the filter of H.264 set 5 only)
    STDMETHODIMP_(int) Unused1() override;
    STDMETHODIMP_(int) Unused2() override;
    STDMETHODIMP_(int) Unused3() override;
    STDMETHODIMP_(int) Unused4() override;
    STDMETHODIMP_(int) Unused5() override;
    STDMETHODIMP_(int) Unused6() override;
    STDMETHODIMP_(int) Unused7() override;
    STDMETHODIMP_(int) Unused8() override;
    STDMETHODIMP_(int) Unused9() override;
    STDMETHODIMP_(int) Unused10() override;
    STDMETHODIMP_(int) Unused11() override;
    STDMETHODIMP_(int) Unused12() override;
    STDMETHODIMP_(int) Unused13() override;
    STDMETHODIMP_(int) SetMode(int value1, int value2, int value3) override;
    STDMETHODIMP GetPicture(HGLOBAL* picture) override;
    STDMETHODIMP FreePicture(HGLOBAL picture) override;

    // IDecoderPictureControl (the set-2 decoders only)
    STDMETHODIMP_(int) GetPictureLevels(int* brightness, int* hue, int* sharpness, int* contrast,
                                        int* saturation) override;
    STDMETHODIMP_(int) SetPictureLevels(int brightness, int hue, int sharpness, int contrast, int saturation,
                                        int mask) override;

private:
    enum class Coding { Mpeg2, H264 };
    // What the filter answers besides its pins.
    enum class Controls { None, PictureLevels, PostDecoder };
    CSimVideoDecoder(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, Coding coding, Controls controls,
                     HRESULT* phr);

    HRESULT DeliverFrame(uint32_t rgb);

    const Coding m_coding;
    const Controls m_controls;
    sim::FlatPictureDecoder m_pictures;
    int m_levels[5] = {};  // brightness, hue, sharpness, contrast, saturation
};

// MPEG audio to 16-bit PCM silence at the stream's rate and channels.
class CSimAudioDecoder : public CSimDecoderFilter,
                         public IAudioDecoderControl,
                         public IAudioDecoderLanguage,
                         public IKsPropertySet,
                         public IDecoderColourControl,
                         public IDecoderOutputSettings {
public:
    static CUnknown* CreateSet1(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateSet2(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateSet3(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateSet4(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateSet5(LPUNKNOWN outer, HRESULT* phr);
    static CUnknown* CreateHyper(LPUNKNOWN outer, HRESULT* phr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT OutputType(CMediaType* type) override;
    long OutputBufferSize() override;
    long OutputBufferCount() override;
    HRESULT Decode(IMediaSample* sample) override;
    void ResetStream() override;

    // IAudioDecoderControl (set 2) and IAudioDecoderLanguage (set 5)
    STDMETHODIMP_(int) Unused1() override;
    STDMETHODIMP_(int) Unused2() override;
    STDMETHODIMP_(int) Unused3() override;
    STDMETHODIMP_(int) Unused4() override;
    STDMETHODIMP_(int) SetSpdifMode(int mode) override;
    STDMETHODIMP_(int) Unused6() override;
    STDMETHODIMP_(int) Unused7() override;
    STDMETHODIMP_(int) Unused8() override;
    STDMETHODIMP_(int) Unused9() override;
    STDMETHODIMP_(int) Unused10() override;
    STDMETHODIMP_(int) Unused11() override;
    STDMETHODIMP_(int) Unused12() override;
    STDMETHODIMP_(int) Unused13() override;
    STDMETHODIMP_(int) SetChannel(int channel) override;
    STDMETHODIMP_(int) SetOutputMode(int value1, int value2) override;
    STDMETHODIMP_(int) SetLanguage(int language) override;

    // IKsPropertySet (set 4)
    STDMETHODIMP Set(REFGUID set, DWORD id, void* instance, DWORD instanceSize, void* data,
                     DWORD dataSize) override;
    STDMETHODIMP Get(REFGUID set, DWORD id, void* instance, DWORD instanceSize, void* data, DWORD dataSize,
                     DWORD* returned) override;
    STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

    // IDecoderColourControl and IDecoderOutputSettings (set 5)
    STDMETHODIMP_(int) GetColour(int* brightness, int* contrast, int* saturation) override;
    STDMETHODIMP_(int) SetColour(int brightness, int contrast, int saturation) override;
    STDMETHODIMP_(int) Unused5() override;
    STDMETHODIMP_(int) SetPicture(int brightness, int hue, int sharpness, int contrast) override;
    STDMETHODIMP_(int) GetPicture(int* brightness, int* hue, int* sharpness, int* contrast) override;
    STDMETHODIMP_(int) Unused14() override;
    STDMETHODIMP_(int) Unused15() override;
    STDMETHODIMP_(int) Unused16() override;
    STDMETHODIMP_(int) Unused17() override;
    STDMETHODIMP_(int) Unused18() override;
    STDMETHODIMP_(int) Unused19() override;
    STDMETHODIMP_(int) GetOutputSettings(DecoderOutputSettings* settings) override;
    STDMETHODIMP_(int) SetOutputSettings(const DecoderOutputSettings* settings) override;

private:
    // Spdif: set 2; PropertySet: set 4; Language: set 5 (also its picture
    // levels and output settings).
    enum class Controls { None, Spdif, PropertySet, Language };
    CSimAudioDecoder(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, Controls controls, HRESULT* phr);

    const Controls m_controls;
    sim::SilentAudioDecoder m_frames;
    int m_propertyLevels[4] = {};  // set 4: brightness, contrast, hue, saturation
    int m_colourLevels[3] = {};    // set 5: brightness, contrast, saturation
    int m_pictureLevels[4] = {};   // set 5: brightness, hue, sharpness, contrast
    DecoderOutputSettings m_outputSettings = {};
};
