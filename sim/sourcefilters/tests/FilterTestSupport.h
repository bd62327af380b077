// What the tests of the registered filter stand-ins share: filters made by
// class identifier and a sink that records what arrives.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <cstdint>
#include <string>

#include <condition_variable>
#include <mutex>

#include "dshow/Streams.h"
#include "sim/sourcefilters/tests/TestDescription.h"
#include "sim/tests/ReceiverTestSupport.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/WaitFor.h"

namespace filtertest {

using lumarq::test::RefCount;
using lumarq::test::WaitFor;

using lumarq::test::SimReceiverSetup;

ComRef<IBaseFilter> CreateFilter(REFCLSID clsid);
// The media type a pin is connected with.
CMediaType ConnectionType(IPin* pin);

// A renderer stand-in: takes samples of one major type (and subtype, unless
// GUID_NULL) on its pin "In", counts them and keeps the first four bytes of
// the last one. Held, it keeps the next sample (counted) and the thread that
// delivered it until it lets go, so that a test knows which sample is on its
// way; a stop or a flush lets go.
class CaptureSink : public CBaseFilter {
public:
    explicit CaptureSink(const GUID& majorType, const GUID& subtype = GUID_NULL);
    ~CaptureSink() override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    STDMETHODIMP Stop() override;

    long Samples() const { return samples_; }
    uint32_t LastWord() const { return lastWord_; }

    void Hold();
    void LetGo();
    // A sample is kept now.
    bool Keeping() const;

private:
    class Pin : public CBaseInputPin {
    public:
        Pin(CaptureSink* sink, HRESULT* phr);
        HRESULT CheckMediaType(const CMediaType* type) override;
        STDMETHODIMP Receive(IMediaSample* sample) override;
        STDMETHODIMP BeginFlush() override;

    private:
        CaptureSink* sink_;
    };

    void KeepWhileHeld();

    CCritSec lock_;
    GUID majorType_;
    GUID subtype_;
    Pin pin_;
    std::atomic<long> samples_{0};
    std::atomic<uint32_t> lastWord_{0};
    mutable std::mutex holdLock_;
    std::condition_variable letGo_;
    bool held_ = false;
    bool keeping_ = false;
};

}  // namespace filtertest
