/*
 * Creates filters through COM and implements a sink that counts delivered samples and can block
 * the thread delivering them. Receive records a sample and then waits in KeepWhileHeld for as long
 * as Hold has set the flag. LetGo clears the flag and wakes the thread; Stop and BeginFlush call
 * it before their base methods.
 */
#include "sim/sourcefilters/tests/FilterTestSupport.h"

#include <gtest/gtest.h>

namespace filtertest {

// A failed creation shows only as an empty reference, so callers test that. The calling thread
// must have initialised COM.
ComRef<IBaseFilter> CreateFilter(REFCLSID clsid) {
    ComRef<IBaseFilter> filter;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.putVoid());
    return filter;
}

CMediaType ConnectionType(IPin* pin) {
    CMediaType type;
    AM_MEDIA_TYPE connected = {};
    if (pin && SUCCEEDED(pin->ConnectionMediaType(&connected))) {
        // The assignment copies the format block too, so the connection's own copy is freed next.
        type = connected;
        FreeMediaType(connected);
    }
    return type;
}

CaptureSink::CaptureSink(const GUID& majorType, const GUID& subtype)
    : CBaseFilter(TEXT("Capture sink"), nullptr, &lock_, GUID_NULL),
      majorType_(majorType),
      subtype_(subtype),
      pin_(this, nullptr) {}

CaptureSink::~CaptureSink() = default;

CBasePin* CaptureSink::GetPin(int n) { return n == 0 ? &pin_ : nullptr; }

STDMETHODIMP CaptureSink::Stop() {
    // An upstream filter could not end its thread while that thread is blocked in this sink.
    LetGo();
    return CBaseFilter::Stop();
}

void CaptureSink::Hold() {
    std::lock_guard<std::mutex> lock(holdLock_);
    held_ = true;
}

void CaptureSink::LetGo() {
    {
        std::lock_guard<std::mutex> lock(holdLock_);
        held_ = false;
    }
    letGo_.notify_all();
}

bool CaptureSink::Keeping() const {
    std::lock_guard<std::mutex> lock(holdLock_);
    return keeping_;
}

void CaptureSink::KeepWhileHeld() {
    std::unique_lock<std::mutex> lock(holdLock_);
    // Without a hold this stores false and the wait returns at once.
    keeping_ = held_;
    letGo_.wait(lock, [this] { return !held_; });
    keeping_ = false;
}

CaptureSink::Pin::Pin(CaptureSink* sink, HRESULT* phr)
    : CBaseInputPin(TEXT("Capture sink input"), sink, &sink->lock_, phr, L"In"), sink_(sink) {}

HRESULT CaptureSink::Pin::CheckMediaType(const CMediaType* type) {
    const bool subtype = sink_->subtype_ == GUID_NULL || *type->Subtype() == sink_->subtype_;
    return *type->Type() == sink_->majorType_ && subtype ? S_OK : S_FALSE;
}

STDMETHODIMP CaptureSink::Pin::Receive(IMediaSample* sample) {
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    BYTE* data = nullptr;
    // The first byte becomes the lowest: 47 01 00 10 gives 0x10000147. A shorter sample is counted
    // but leaves the word unchanged.
    if (SUCCEEDED(sample->GetPointer(&data)) && sample->GetActualDataLength() >= 4)
        sink_->lastWord_ = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24);
    // Counted after the word is stored and before the wait, so a test that sees the new count can
    // read the matching word while the sample is held.
    ++sink_->samples_;
    sink_->KeepWhileHeld();
    return S_OK;
}

STDMETHODIMP CaptureSink::Pin::BeginFlush() {
    sink_->LetGo();
    return CBaseInputPin::BeginFlush();
}

}  // namespace filtertest
