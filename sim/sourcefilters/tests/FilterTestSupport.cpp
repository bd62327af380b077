#include "sim/sourcefilters/tests/FilterTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sim/receivers/ReceiverConfig.h"

namespace filtertest {

namespace {

std::wstring ProgramKey() {
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring text(path, length);
    return sim::ProgramConfigKey(sim::kReceiverConfigKey, text.substr(text.find_last_of(L"\\/") + 1));
}

}  // namespace

TestBroadcast::TestBroadcast(DWORD lockDelayMs) {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"sim_filters_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    const std::wstring file = folder_ + L"\\test.broadcast";
    std::ofstream(file.c_str(), std::ios::binary) << kTestDescription;
    const std::wstring key = ProgramKey();
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), sim::kBroadcastFileValue, REG_SZ,
                                             file.c_str(), static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t))));
    EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), sim::kLockDelayValue, REG_DWORD,
                                             &lockDelayMs, sizeof(lockDelayMs)));
}

TestBroadcast::~TestBroadcast() {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, ProgramKey().c_str());
    DeleteFileW((folder_ + L"\\test.broadcast").c_str());
    RemoveDirectoryW(folder_.c_str());
}

ComRef<IBaseFilter> CreateFilter(REFCLSID clsid) {
    ComRef<IBaseFilter> filter;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.putVoid());
    return filter;
}

ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

CMediaType ConnectionType(IPin* pin) {
    CMediaType type;
    AM_MEDIA_TYPE connected = {};
    if (pin && SUCCEEDED(pin->ConnectionMediaType(&connected))) {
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
    if (SUCCEEDED(sample->GetPointer(&data)) && sample->GetActualDataLength() >= 4)
        sink_->lastWord_ = static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24);
    ++sink_->samples_;
    sink_->KeepWhileHeld();
    return S_OK;
}

STDMETHODIMP CaptureSink::Pin::BeginFlush() {
    sink_->LetGo();
    return CBaseInputPin::BeginFlush();
}

}  // namespace filtertest
