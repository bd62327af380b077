// A filter that offers a byte stream to the downstream filter as an
// asynchronous reader (IAsyncReader on its output pin).
//
// Use: derive from CPullSourceFilter, hold the stream (an IByteStream) as a
// member and hand its address to the base constructor (the base only keeps
// the pointer), then set the media type that the output pin offers:
//
//   class CMyFilter : public CPullSourceFilter {
//   public:
//       CMyFilter(LPUNKNOWN outer, HRESULT* phr)
//           : CPullSourceFilter(TEXT("My filter"), outer, CLSID_MyFilter, &m_stream, L"Output", phr) {
//           SetOutputType(myType);
//       }
//   private:
//       CMyStream m_stream;
//   };
//
// The downstream filter calls Request/WaitForNext or SyncRead on the output
// pin; the engine's worker thread completes each request by SetPointer and
// Read on the stream under the stream's Lock. Override the hooks below where
// the filter offers other types, more pins or another length; the filter lock
// is FilterLock(), the engine RequestIo() (flushes from an input side go
// there). The engine belongs to this base and so outlives the derived
// class's stream: a derived destructor calls RequestIo()->BeginFlush() first,
// which waits for a read in progress and refuses new ones.
#pragma once

#include <dshow.h>

#include "dshow/Filter.h"
#include "dshow/MediaType.h"
#include "filters/pullsource/ByteStream.h"
#include "filters/pullsource/PullOutputPin.h"
#include "filters/pullsource/RequestIo.h"

class CPullSourceFilter : public CBaseFilter {
public:
    CPullSourceFilter(LPCTSTR objectName, LPUNKNOWN outer, REFCLSID clsid, IByteStream* stream,
                      LPCWSTR outputPinName, HRESULT* phr);
    ~CPullSourceFilter() override;

    // One pin: the output pin at index 0.
    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    // The output pin's type check: S_OK when major type and subtype are
    // those of OutputType, else S_FALSE.
    virtual HRESULT CheckOutputType(const CMediaType* type);
    // The output pin's preferred types: OutputType at position 0.
    virtual HRESULT GetOutputType(int position, CMediaType* type);
    // The output pin's type enumerator: the one over GetOutputType.
    virtual HRESULT EnumOutputTypes(IEnumMediaTypes** types);
    // IAsyncReader::Length of the output pin: the stream's Size.
    virtual HRESULT GetLength(LONGLONG* total, LONGLONG* available);

    void SetOutputType(const CMediaType& type) { m_outputType = type; }
    const CMediaType& OutputType() const { return m_outputType; }

    CPullOutputPin* OutputPin() { return &m_outputPin; }
    CRequestIo* RequestIo() { return &m_io; }
    CCritSec* FilterLock() { return &m_filterLock; }

protected:
    CCritSec m_filterLock;
    CRequestIo m_io;
    CPullOutputPin m_outputPin;
    CMediaType m_outputType;
};
