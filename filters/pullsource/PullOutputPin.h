// The output pin of a pull source: an IAsyncReader over the filter's request
// engine. The downstream filter must query IAsyncReader while it connects.
#pragma once

#include <dshow.h>

#include "dshow/Pin.h"
#include "filters/pullsource/RequestIo.h"

class CPullSourceFilter;

class CPullOutputPin : public CBasePin, public IAsyncReader {
public:
    CPullOutputPin(CPullSourceFilter* filter, CCritSec* lock, CRequestIo* io, LPCWSTR pinName, HRESULT* phr);
    ~CPullOutputPin() override;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return CBasePin::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return CBasePin::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CBasePin::Release(); }
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // Media types are the filter's (CPullSourceFilter hooks).
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    // The types of the pin itself, as CBasePin enumerates them.
    HRESULT EnumOwnMediaTypes(IEnumMediaTypes** types) { return CBasePin::EnumMediaTypes(types); }

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;

    // An output pin receives no stream notifications.
    STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }

    // IAsyncReader
    STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                  IMemAllocator** actual) override;
    STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR user) override;
    STDMETHODIMP WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* user) override;
    STDMETHODIMP SyncReadAligned(IMediaSample* sample) override;
    STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override;
    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

private:
    // Byte position and length of a sample (its times are bytes x UNITS),
    // its stop cut to the end of the stream.
    HRESULT ConvertSampleToRange(IMediaSample* sample, LONGLONG* position, LONG* length, BYTE** buffer);
    BOOL FitsAlignment(LONG alignment);

    CPullSourceFilter* m_pullFilter;
    CRequestIo* m_io;
    volatile BOOL m_queriedForAsyncReader = FALSE;
};
