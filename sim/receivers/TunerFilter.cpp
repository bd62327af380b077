/*
 * Builds a simulated BDA tuner as a DirectShow source filter with an antenna input pin, a
 * transport stream output pin and two control nodes. The graph creates the transport pin, then the
 * topology, and after that can fetch the nodes, whose setters change the pending tuning values.
 * CommitChanges makes those values current and hands them to the lock model. The transport pin's
 * thread polls that model through LockedMux, builds a generator for the locked multiplex and
 * delivers its packets at real-time pace. m_tuneMutex guards the tuning values and the lock model;
 * a commit also holds m_deliveryMutex.
 */
#include "sim/receivers/TunerFilter.h"

#include <bdamedia.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <string>
#include <utility>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TsPacket.h"
#include "sim/receivers/ReceiverIds.h"

namespace {

// Pin types and pin ids have the same numbers here but are different things: CreatePin takes a
// type and returns an id, the template connections speak of types, and CreateTopology and
// GetControlNode take ids.
constexpr ULONG kAntennaPinType = 0;
constexpr ULONG kTransportPinType = 1;
constexpr ULONG kAntennaPinId = 0;
constexpr ULONG kTransportPinId = 1;
constexpr ULONG kTunerNodeType = 0;
constexpr ULONG kDemodulatorNodeType = 1;
// In a template connection: a pin of the filter rather than of a node.
constexpr ULONG kFilterPin = static_cast<ULONG>(-1);

// One sample is one frame of the satellite card's driver: 312 packets.
constexpr std::size_t kPacketsPerSample = 312;
// With 188-byte packets this is 312 * 188 = 58656 bytes.
constexpr long kSampleBytes = static_cast<long>(kPacketsPerSample * sim::kTsPacketSize);
constexpr long kSampleCount = 8;
// How often an unlocked or paused tuner looks again.
constexpr DWORD kIdleWaitMs = 10;

// What the property call of a request that the driver refused reports.
const HRESULT kRequestFailed = HRESULT_FROM_WIN32(ERROR_GEN_FAILURE);

// The common answer of the topology's list methods. The full count is stored before the size
// check, so a caller can ask with max 0, get ERROR_MORE_DATA and the count, and call again with
// enough room. A list that does not fit is not copied in part, and a null array matters only once
// max is large enough.
template <typename T>
HRESULT CopyList(const T* items, ULONG itemCount, ULONG* count, ULONG max, T out[]) {
    if (!count)
        return E_POINTER;
    *count = itemCount;
    if (max < itemCount)
        return HRESULT_FROM_WIN32(ERROR_MORE_DATA);
    if (!out)
        return E_POINTER;
    std::copy(items, items + itemCount, out);
    return S_OK;
}

// The field is chosen by a pointer to member, so one template serves the setters of both nodes.
// The value goes to the pending set and reaches the lock model at CommitChanges.
template <typename T>
HRESULT Put(CSimTunerFilter* tuner, T TuningValues::*field, T value) {
    tuner->ChangePending([field, value](TuningValues& values) { values.*field = value; });
    return S_OK;
}

// For the demodulator's setters, which get their value through a pointer.
template <typename T>
HRESULT PutFrom(CSimTunerFilter* tuner, T TuningValues::*field, const T* value) {
    if (!value)
        return E_POINTER;
    return Put(tuner, field, *value);
}

// Reads the committed values, so a value that was put but not yet committed does not show here.
// Current() returns a copy made under the lock, and the field is taken from that copy.
template <typename T>
HRESULT Get(CSimTunerFilter* tuner, T TuningValues::*field, T* value) {
    if (!value)
        return E_POINTER;
    *value = tuner->Current().*field;
    return S_OK;
}

template <typename T>
HRESULT Report(T* out, T value) {
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

std::wstring ModuleDirectory() {
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(ModuleInstance(), path, MAX_PATH);
    // A length of MAX_PATH means that the path was cut off, so it is treated like a failure.
    if (length == 0 || length == MAX_PATH)
        return std::wstring();
    std::wstring text(path, length);
    // Keeps the trailing separator so that a file name can be appended: C:\sim\tuner.ax gives
    // C:\sim\. Without a separator, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_of(L"\\/") + 1);
}

std::wstring ProgramName() {
    WCHAR path[MAX_PATH];
    // A null module asks for the program's own executable, not for the module that holds this
    // code.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return std::wstring();
    std::wstring text(path, length);
    // Without a separator, npos + 1 wraps to 0 and the whole text is the name.
    return text.substr(text.find_last_of(L"\\/") + 1);
}

sim::ReceiverConfig ReadConfig() {
    return sim::ReadReceiverConfig(HKEY_LOCAL_MACHINE, sim::kReceiverConfigKey, ProgramName(),
                                   ModuleDirectory() + sim::kDefaultBroadcastFileName);
}

std::string Narrow(const std::wstring& text) {
    // Length -1 makes the call count the terminator too: two plain letters give size 3. So size 1
    // is an empty text and 0 a failure, and both return an empty string below.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    // Drops the terminator that the conversion wrote into the string, which would otherwise count
    // as a character when texts are joined.
    narrow.resize(static_cast<std::size_t>(size - 1));
    return narrow;
}

// A description that cannot be used leaves the tuner without multiplexes:
// it never locks.
std::shared_ptr<const sim::Broadcast> LoadBroadcast(const std::wstring& path) {
    const std::string file = Narrow(path);
    sim::ParseResult result = sim::LoadBroadcastFile(file);
    // front() relies on a failed result carrying at least one error.
    if (!result.Ok()) {
        const std::string text =
            "LumarqSim: broadcast description " + file + " not used: " + result.errors.front().ToString() + "\n";
        OutputDebugStringA(text.c_str());
        return std::make_shared<const sim::Broadcast>();
    }
    return std::make_shared<const sim::Broadcast>(std::move(result.broadcast));
}

// Gives the tuned frequency in kHz, or 0 when none is set or the result does not fit. The
// multiplier is in Hz and counts as 1000 when it is not set, so a bare frequency is taken as kHz.
// 11954 with multiplier 1000000 and 11954000 with no multiplier both give 11954000 before the
// offset is added.
uint32_t TunedKhz(const TuningValues& values, uint32_t offsetKhz) {
    if (values.frequency == 0 || values.frequency == static_cast<ULONG>(BDA_FREQUENCY_NOT_SET))
        return 0;
    ULONG multiplier = values.frequencyMultiplier;
    if (multiplier == 0 || multiplier == static_cast<ULONG>(BDA_FREQUENCY_MULTIPLIER_NOT_SET))
        multiplier = 1000;
    // The product needs 64 bits: 11954000 * 1000 is already above the 32-bit limit of 4294967295.
    const uint64_t khz = uint64_t{values.frequency} * multiplier / 1000 + offsetKhz;
    return khz > UINT32_MAX ? 0 : static_cast<uint32_t>(khz);
}

// The tuner's modulation value as the multiplexes name it. Satellite tuners
// take the maker's codes (20 QPSK, 23 8PSK), the others BDA's.
void TakeModulation(ModulationType type, sim::DeliveryFamily family, sim::TuneShape& shape) {
    // Not set is different from unknown: here the shape stays as it is, while a value without a
    // counterpart below raises unknownModulation.
    if (type == BDA_MOD_NOT_SET || type == BDA_MOD_NOT_DEFINED)
        return;
    // The family must be looked at before the value, because the two code sets clash: 23 means
    // 8PSK here but is BDA_MOD_8VSB in BDA's own list.
    if (family == sim::DeliveryFamily::Satellite) {
        if (type == 20)
            shape.modulation = sim::Modulation::Qpsk;
        else if (type == 23)
            shape.modulation = sim::Modulation::Psk8;
        else
            shape.unknownModulation = true;
        return;
    }
    switch (type) {
    case BDA_MOD_16QAM:
        shape.modulation = sim::Modulation::Qam16;
        break;
    case BDA_MOD_32QAM:
        shape.modulation = sim::Modulation::Qam32;
        break;
    case BDA_MOD_64QAM:
        shape.modulation = sim::Modulation::Qam64;
        break;
    case BDA_MOD_128QAM:
        shape.modulation = sim::Modulation::Qam128;
        break;
    case BDA_MOD_256QAM:
        shape.modulation = sim::Modulation::Qam256;
        break;
    case BDA_MOD_8VSB:
        shape.modulation = sim::Modulation::Vsb8;
        break;
    case BDA_MOD_QPSK:
        shape.modulation = sim::Modulation::Qpsk;
        break;
    default:
        shape.unknownModulation = true;
        break;
    }
}

// BDA marks a value that is not set with -1, the tune shape with 0: 27500 stays 27500, and
// 0xFFFFFFFF becomes 0.
uint32_t SetValue(ULONG value) { return value == static_cast<ULONG>(-1) ? 0 : static_cast<uint32_t>(value); }

// Circular left shares a case with horizontal and circular right with vertical. Whatever else
// comes in, a polarisation that is not set included, becomes Any.
sim::Polarisation TunedPolarisation(Polarisation polarity) {
    switch (polarity) {
    case BDA_POLARISATION_LINEAR_H:
    case BDA_POLARISATION_CIRCULAR_L:
        return sim::Polarisation::Horizontal;
    case BDA_POLARISATION_LINEAR_V:
    case BDA_POLARISATION_CIRCULAR_R:
        return sim::Polarisation::Vertical;
    default:
        return sim::Polarisation::Any;
    }
}

}  // namespace

// ---------------------------------------------------------------- antenna pin

CSimAntennaPin::CSimAntennaPin(CSimTunerFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name,
                               sim::SatelliteRequests* requests)
    : CBaseInputPin(TEXT("Antenna input"), filter, lock, phr, name), m_requests(requests) {}

// The property set has to be offered on the pin itself, since CBaseInputPin does not know this
// interface.
STDMETHODIMP CSimAntennaPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IKsPropertySet)
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

// Compares the major type alone; subtype and format do not matter for the connection.
HRESULT CSimAntennaPin::CheckMediaType(const CMediaType* type) {
    return *type->Type() == KSDATAFORMAT_TYPE_BDA_ANTENNA ? S_OK : S_FALSE;
}

// Offers one type, at position 0. Higher positions end the enumeration with a success code, and a
// negative one is an error.
HRESULT CSimAntennaPin::GetMediaType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    type->InitMediaType();
    type->SetType(&KSDATAFORMAT_TYPE_BDA_ANTENNA);
    type->SetSubtype(&MEDIASUBTYPE_None);
    type->SetFormatType(&FORMAT_None);
    return S_OK;
}

STDMETHODIMP CSimAntennaPin::Set(REFGUID, DWORD, LPVOID, DWORD, LPVOID data, DWORD dataSize) {
    // The driver looks at the data alone, not at the set or the id.
    if (!m_requests)
        return E_PROP_SET_UNSUPPORTED;
    // Failed means that the request was understood but refused. An outcome other than the two
    // named ones gets the same answer as a tuner without private requests, so a caller cannot tell
    // these two apart.
    switch (m_requests->Handle(data, dataSize)) {
    case sim::SatelliteRequests::Outcome::Succeeded:
        return S_OK;
    case sim::SatelliteRequests::Outcome::Failed:
        return kRequestFailed;
    default:
        return E_PROP_SET_UNSUPPORTED;
    }
}

STDMETHODIMP CSimAntennaPin::Get(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD, DWORD*) {
    return E_PROP_SET_UNSUPPORTED;
}

STDMETHODIMP CSimAntennaPin::QuerySupported(REFGUID, DWORD, DWORD*) { return E_PROP_SET_UNSUPPORTED; }

// ---------------------------------------------------------------- transport pin

CSimTransportPin::CSimTransportPin(CSimTunerFilter* filter, HRESULT* phr)
    : CSourceStream(TEXT("Transport output"), phr, filter, L"MPEG2 Transport"), m_tuner(filter) {}

HRESULT CSimTransportPin::GetMediaType(CMediaType* type) {
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Stream);
    type->SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
    type->SetFormatType(&FORMAT_None);
    return S_OK;
}

// Takes the larger of the downstream wish and the tuner's own figures for each property, so a
// downstream filter can ask for more but not for less. The alignment is raised to at least 1, as 0
// is no usable alignment.
HRESULT CSimTransportPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    ALLOCATOR_PROPERTIES wanted = *request;
    wanted.cBuffers = std::max(wanted.cBuffers, kSampleCount);
    wanted.cbBuffer = std::max(wanted.cbBuffer, kSampleBytes);
    wanted.cbAlign = std::max(wanted.cbAlign, 1L);
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr))
        return hr;
    // The allocator may grant less than was asked. One packet is enough to go on, because
    // FillBuffer fits its packet count to the sample's real size.
    return actual.cbBuffer < static_cast<long>(sim::kTsPacketSize) ? E_FAIL : S_OK;
}

// Brings the generator in line with the tuner before each sample and tells whether there is a
// stream to send. Not running or not locked drops the generator, so the stream starts afresh
// afterwards. When it returns true, m_generator and m_pacer are set, which FillBuffer and the
// processing loop rely on.
bool CSimTransportPin::FollowTune() {
    if (!m_tuner->IsRunning()) {
        m_generator.reset();
        return false;
    }
    uint64_t tune = 0;
    // One call gives both the multiplex and the tune number, so that the two belong together even
    // if a commit comes in between.
    const sim::Mux* mux = m_tuner->LockedMux(&tune);
    if (!mux) {
        m_generator.reset();
        return false;
    }
    // The tune number decides, not the multiplex: a changed number starts a new stream even if the
    // same multiplex is locked again.
    if (!m_generator || tune != m_tune) {
        sim::GeneratorOptions options = sim::GeneratorOptions::StartingNow();
        // Replaces the base time of StartingNow with the filter's own, so the programme guide
        // keeps one base over retunes.
        options.guideBaseUtc = m_tuner->GuideBaseUtc();
        m_generator = std::make_unique<sim::TransportStreamGenerator>(m_tuner->Broadcast(), *mux, options);
        // Made anew together with the generator, because the loop feeds it that generator's packet
        // count.
        m_pacer = std::make_unique<sim::RealTimePacer>(m_generator->BitRate());
        m_tune = tune;
        m_discontinuity = true;
    }
    return true;
}

// Needs a generator, so FollowTune must have returned true before.
HRESULT CSimTransportPin::FillBuffer(IMediaSample* sample) {
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    // Whole packets only: a sample of 1000 bytes takes 5 packets of 188, and 940 becomes its data
    // length.
    const std::size_t packets =
        std::min(kPacketsPerSample, static_cast<std::size_t>(sample->GetSize()) / sim::kTsPacketSize);
    if (packets == 0)
        return E_UNEXPECTED;
    m_generator->NextPackets(data, packets);
    sample->SetActualDataLength(static_cast<long>(packets * sim::kTsPacketSize));
    sample->SetSyncPoint(TRUE);
    // Marks the first sample of a new stream. The flag is cleared even though the sample may still
    // be dropped as stale; the new tune number then makes FollowTune set it again.
    sample->SetDiscontinuity(m_discontinuity);
    m_discontinuity = false;
    return S_OK;
}

// Runs on the pin's own thread. A pending thread command ends the loop, and CheckRequest looks for
// one without waiting or removing it, so the thread's command handling still finds it. The tune is
// checked anew for each sample, so a retune needs no signal to this thread.
HRESULT CSimTransportPin::DoBufferProcessingLoop() {
    while (!CheckRequest(nullptr)) {
        if (!FollowTune()) {
            // Keeps the thread from spinning while there is no signal, and still notices a command
            // or a lock within about 10 ms.
            Sleep(kIdleWaitMs);
            continue;
        }
        IMediaSample* sample = nullptr;
        if (FAILED(GetDeliveryBuffer(&sample, nullptr, nullptr, 0))) {
            // Decommitted: a stop command is on its way.
            Sleep(1);
            continue;
        }
        HRESULT hr = FillBuffer(sample);
        if (hr == S_OK) {
            // The count already includes the packets of this sample, so the wait comes after the
            // filling and before the delivery.
            m_pacer->WaitUntilDue(m_generator->PacketsMade());
            // A retune while the sample waited makes it stale: dropped.
            m_tuner->DeliverForTune(m_tune, [&] { hr = Deliver(sample); });
        }
        // Releases the reference that GetDeliveryBuffer gave, whether the sample was delivered,
        // dropped or not filled. For a dropped sample the lambda did not run, so hr is still S_OK
        // and the loop goes on.
        sample->Release();
        // Downstream refused (flushing or stopped): wait for the next command.
        if (hr != S_OK)
            return S_OK;
    }
    return S_OK;
}

// ---------------------------------------------------------------- control nodes

STDMETHODIMP CSimSignalStatistics::get_SignalStrength(LONG* strength) {
    // The four signal getters each ask the lock model anew, so values read one after another may
    // lie on both sides of a retune or a lock.
    return Report(strength, static_cast<LONG>(m_tuner->Signal().strength));
}

STDMETHODIMP CSimSignalStatistics::get_SignalQuality(LONG* quality) {
    return Report(quality, static_cast<LONG>(m_tuner->Signal().quality));
}

STDMETHODIMP CSimSignalStatistics::get_SignalPresent(BOOLEAN* present) {
    return Report(present, static_cast<BOOLEAN>(m_tuner->Signal().present));
}

STDMETHODIMP CSimSignalStatistics::get_SignalLocked(BOOLEAN* locked) {
    return Report(locked, static_cast<BOOLEAN>(m_tuner->Signal().locked));
}

// Stored for get_SampleTime; the signal getters work out their answer at the time of the call and
// do not use it.
STDMETHODIMP CSimSignalStatistics::put_SampleTime(LONG milliseconds) {
    m_sampleTime = milliseconds;
    return S_OK;
}

STDMETHODIMP CSimSignalStatistics::get_SampleTime(LONG* milliseconds) {
    return Report(milliseconds, m_sampleTime.load());
}

CSimTunerNode::CSimTunerNode(CSimTunerFilter* tuner)
    : CUnknown(TEXT("Tuner node"), nullptr), CSimSignalStatistics(tuner) {}

// The LNB interface is refused when the tuner has none. This must agree with the list that
// GetNodeInterfaces gives for the tuner node.
STDMETHODIMP CSimTunerNode::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IBDA_FrequencyFilter)
        return GetInterface(static_cast<IBDA_FrequencyFilter*>(this), ppv);
    if (riid == IID_IBDA_SignalStatistics)
        return GetInterface(static_cast<IBDA_SignalStatistics*>(this), ppv);
    if (riid == IID_IBDA_LNBInfo && m_tuner->HasLnbInfo())
        return GetInterface(static_cast<IBDA_LNBInfo*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// The node is a member of the filter and not an object of its own on the heap. Its references
// therefore count on the filter's owner: a held node keeps the filter alive, and the node's own
// count cannot fall to 0 and delete it.
STDMETHODIMP_(ULONG) CSimTunerNode::NonDelegatingAddRef() { return m_tuner->GetOwner()->AddRef(); }

// Must go to the same owner as NonDelegatingAddRef, or the filter's count would drift.
STDMETHODIMP_(ULONG) CSimTunerNode::NonDelegatingRelease() { return m_tuner->GetOwner()->Release(); }

STDMETHODIMP CSimTunerNode::put_Autotune(ULONG transponder) {
    return Put(m_tuner, &TuningValues::autotune, transponder);
}
STDMETHODIMP CSimTunerNode::get_Autotune(ULONG* transponder) {
    return Get(m_tuner, &TuningValues::autotune, transponder);
}
STDMETHODIMP CSimTunerNode::put_Frequency(ULONG frequency) {
    // A tuner refuses a frequency it cannot receive; 0 stands for those here.
    if (frequency == 0)
        return E_INVALIDARG;
    return Put(m_tuner, &TuningValues::frequency, frequency);
}
STDMETHODIMP CSimTunerNode::get_Frequency(ULONG* frequency) {
    return Get(m_tuner, &TuningValues::frequency, frequency);
}
STDMETHODIMP CSimTunerNode::put_Polarity(Polarisation polarity) {
    return Put(m_tuner, &TuningValues::polarity, polarity);
}
STDMETHODIMP CSimTunerNode::get_Polarity(Polarisation* polarity) {
    return Get(m_tuner, &TuningValues::polarity, polarity);
}
STDMETHODIMP CSimTunerNode::put_Range(ULONG range) { return Put(m_tuner, &TuningValues::range, range); }
STDMETHODIMP CSimTunerNode::get_Range(ULONG* range) { return Get(m_tuner, &TuningValues::range, range); }
STDMETHODIMP CSimTunerNode::put_Bandwidth(ULONG bandwidth) {
    return Put(m_tuner, &TuningValues::bandwidth, bandwidth);
}
STDMETHODIMP CSimTunerNode::get_Bandwidth(ULONG* bandwidth) {
    return Get(m_tuner, &TuningValues::bandwidth, bandwidth);
}
// A multiplier of 0 or "not set" is accepted here; TunedKhz replaces it with 1000 at the commit.
STDMETHODIMP CSimTunerNode::put_FrequencyMultiplier(ULONG multiplier) {
    return Put(m_tuner, &TuningValues::frequencyMultiplier, multiplier);
}
STDMETHODIMP CSimTunerNode::get_FrequencyMultiplier(ULONG* multiplier) {
    return Get(m_tuner, &TuningValues::frequencyMultiplier, multiplier);
}
STDMETHODIMP CSimTunerNode::put_LocalOscilatorFrequencyLowBand(ULONG frequency) {
    return Put(m_tuner, &TuningValues::lofLow, frequency);
}
STDMETHODIMP CSimTunerNode::get_LocalOscilatorFrequencyLowBand(ULONG* frequency) {
    return Get(m_tuner, &TuningValues::lofLow, frequency);
}
STDMETHODIMP CSimTunerNode::put_LocalOscilatorFrequencyHighBand(ULONG frequency) {
    return Put(m_tuner, &TuningValues::lofHigh, frequency);
}
STDMETHODIMP CSimTunerNode::get_LocalOscilatorFrequencyHighBand(ULONG* frequency) {
    return Get(m_tuner, &TuningValues::lofHigh, frequency);
}
STDMETHODIMP CSimTunerNode::put_HighLowSwitchFrequency(ULONG frequency) {
    return Put(m_tuner, &TuningValues::switchFrequency, frequency);
}
STDMETHODIMP CSimTunerNode::get_HighLowSwitchFrequency(ULONG* frequency) {
    return Get(m_tuner, &TuningValues::switchFrequency, frequency);
}

CSimDemodulatorNode::CSimDemodulatorNode(CSimTunerFilter* tuner)
    : CUnknown(TEXT("Demodulator node"), nullptr), CSimSignalStatistics(tuner) {}

STDMETHODIMP CSimDemodulatorNode::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IBDA_DigitalDemodulator)
        return GetInterface(static_cast<IBDA_DigitalDemodulator*>(this), ppv);
    if (riid == IID_IBDA_SignalStatistics)
        return GetInterface(static_cast<IBDA_SignalStatistics*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Counts on the filter's owner for the same reason as in the tuner node.
STDMETHODIMP_(ULONG) CSimDemodulatorNode::NonDelegatingAddRef() { return m_tuner->GetOwner()->AddRef(); }

STDMETHODIMP_(ULONG) CSimDemodulatorNode::NonDelegatingRelease() { return m_tuner->GetOwner()->Release(); }

STDMETHODIMP CSimDemodulatorNode::put_ModulationType(ModulationType* modulation) {
    return PutFrom(m_tuner, &TuningValues::modulation, modulation);
}
STDMETHODIMP CSimDemodulatorNode::get_ModulationType(ModulationType* modulation) {
    return Get(m_tuner, &TuningValues::modulation, modulation);
}
STDMETHODIMP CSimDemodulatorNode::put_InnerFECMethod(FECMethod* method) {
    return PutFrom(m_tuner, &TuningValues::innerFecMethod, method);
}
STDMETHODIMP CSimDemodulatorNode::get_InnerFECMethod(FECMethod* method) {
    return Get(m_tuner, &TuningValues::innerFecMethod, method);
}
STDMETHODIMP CSimDemodulatorNode::put_InnerFECRate(BinaryConvolutionCodeRate* rate) {
    return PutFrom(m_tuner, &TuningValues::innerFecRate, rate);
}
STDMETHODIMP CSimDemodulatorNode::get_InnerFECRate(BinaryConvolutionCodeRate* rate) {
    return Get(m_tuner, &TuningValues::innerFecRate, rate);
}
STDMETHODIMP CSimDemodulatorNode::put_OuterFECMethod(FECMethod* method) {
    return PutFrom(m_tuner, &TuningValues::outerFecMethod, method);
}
STDMETHODIMP CSimDemodulatorNode::get_OuterFECMethod(FECMethod* method) {
    return Get(m_tuner, &TuningValues::outerFecMethod, method);
}
STDMETHODIMP CSimDemodulatorNode::put_OuterFECRate(BinaryConvolutionCodeRate* rate) {
    return PutFrom(m_tuner, &TuningValues::outerFecRate, rate);
}
STDMETHODIMP CSimDemodulatorNode::get_OuterFECRate(BinaryConvolutionCodeRate* rate) {
    return Get(m_tuner, &TuningValues::outerFecRate, rate);
}
STDMETHODIMP CSimDemodulatorNode::put_SymbolRate(ULONG* symbolRate) {
    return PutFrom(m_tuner, &TuningValues::symbolRate, symbolRate);
}
STDMETHODIMP CSimDemodulatorNode::get_SymbolRate(ULONG* symbolRate) {
    return Get(m_tuner, &TuningValues::symbolRate, symbolRate);
}
STDMETHODIMP CSimDemodulatorNode::put_SpectralInversion(SpectralInversion* inversion) {
    return PutFrom(m_tuner, &TuningValues::spectralInversion, inversion);
}
STDMETHODIMP CSimDemodulatorNode::get_SpectralInversion(SpectralInversion* inversion) {
    return Get(m_tuner, &TuningValues::spectralInversion, inversion);
}

// ---------------------------------------------------------------- filter

CUnknown* CSimTunerFilter::CreateInstance(const sim::TunerProfile& profile, LPUNKNOWN outer, HRESULT* phr) {
    try {
        // Read for each new filter, so a changed configuration takes effect with the next instance
        // and leaves existing ones as they are.
        const sim::ReceiverConfig config = ReadConfig();
        // A receiver that the configuration does not name as present looks like unplugged
        // hardware: the creation fails before a filter exists.
        if (!config.present) {
            *phr = HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
            return nullptr;
        }
        // The constructor reports its errors through phr, so a non-null result alone does not mean
        // success.
        return new CSimTunerFilter(profile, config, outer, phr);
    } catch (const std::bad_alloc&) {
        *phr = E_OUTOFMEMORY;
        return nullptr;
    }
}

// A configured tolerance of 0 means that the profile's value applies. LNB information and private
// requests need the consent of both the profile and the configuration; without the latter
// m_requests stays null, which the antenna pin and ShapeOfTune check for. Members are initialised
// in the order of their declaration, so m_broadcast must be declared before m_lock and m_requests
// before m_antenna, which take them over here.
CSimTunerFilter::CSimTunerFilter(const sim::TunerProfile& profile, const sim::ReceiverConfig& config,
                                 LPUNKNOWN outer, HRESULT* phr)
    : CSource(TEXT("Sim tuner"), outer, *profile.tunerClsid, phr),
      m_profile(profile),
      m_broadcast(LoadBroadcast(config.broadcastFile)),
      m_guideBaseUtc(sim::GeneratorOptions::StartingNow().guideBaseUtc),
      m_lock(m_broadcast, profile.family, config.toleranceKhz != 0 ? config.toleranceKhz : profile.toleranceKhz,
             std::chrono::milliseconds(config.lockDelayMs),
             config.signalStrength, config.signalQuality),
      m_lnbInfo(profile.lnbInfo && config.satelliteLnbInfo),
      m_requests(profile.privateRequests && config.satellitePrivateRequests
                     ? std::make_unique<sim::SatelliteRequests>(profile.modelName)
                     : nullptr),
      m_antenna(this, &m_cStateLock, phr, profile.antennaPinName, m_requests.get()),
      m_tunerNode(this),
      m_demodulatorNode(this) {}

// Deleting the pin also takes it off the pin list of CSource, so the base destructor does not
// delete it a second time. Without a created pin the pointer is null and the delete does nothing.
CSimTunerFilter::~CSimTunerFilter() {
    // The output pin's thread reads this filter's members: it ends first.
    delete m_transport;
}

STDMETHODIMP CSimTunerFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IBDA_Topology)
        return GetInterface(static_cast<IBDA_Topology*>(this), ppv);
    if (riid == IID_IBDA_DeviceControl)
        return GetInterface(static_cast<IBDA_DeviceControl*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

// The antenna pin is a member and not on CSource's list, which holds source streams. The count is
// 1 until CreatePin has made the transport pin, then 2.
int CSimTunerFilter::GetPinCount() { return 1 + CSource::GetPinCount(); }

// The antenna pin is number 0 and shifts CSource's pins up by one, so GetPin(1) asks the base for
// its pin 0. Must agree with GetPinCount.
CBasePin* CSimTunerFilter::GetPin(int n) { return n == 0 ? &m_antenna : CSource::GetPin(n - 1); }

STDMETHODIMP CSimTunerFilter::Run(REFERENCE_TIME start) {
    HRESULT hr = CSource::Run(start);
    // Set after the base call, because the base calls Pause itself when the filter was stopped,
    // and Pause clears the flag.
    m_running = SUCCEEDED(hr);
    return hr;
}

STDMETHODIMP CSimTunerFilter::Pause() {
    // Cleared before the base call, so that the pin's thread finds no stream to send as early as
    // possible.
    m_running = false;
    return CSource::Pause();
}

STDMETHODIMP CSimTunerFilter::Stop() {
    m_running = false;
    return CSource::Stop();
}

// A live source sends nothing while paused. VFW_S_CANT_CUE tells the graph not to wait for a first
// sample that would not come before Run.
STDMETHODIMP CSimTunerFilter::GetState(DWORD timeoutMs, FILTER_STATE* state) {
    HRESULT hr = CSource::GetState(timeoutMs, state);
    if (hr == S_OK && *state == State_Paused)
        return VFW_S_CANT_CUE;
    return hr;
}

STDMETHODIMP CSimTunerFilter::GetNodeTypes(ULONG* count, ULONG max, ULONG types[]) {
    static const ULONG kTypes[] = {kTunerNodeType, kDemodulatorNodeType};
    return CopyList(kTypes, 2, count, max, types);
}

STDMETHODIMP CSimTunerFilter::GetNodeDescriptors(ULONG* count, ULONG max, BDANODE_DESCRIPTOR descriptors[]) {
    // Not static, unlike the other lists: the demodulator's node differs from one profile to the
    // next.
    const BDANODE_DESCRIPTOR nodes[] = {
        {kTunerNodeType, kNodeBdaRfTuner, GUID_NULL},
        {kDemodulatorNodeType, *m_profile.demodulatorNode, GUID_NULL},
    };
    return CopyList(nodes, 2, count, max, descriptors);
}

STDMETHODIMP CSimTunerFilter::GetNodeInterfaces(ULONG nodeType, ULONG* count, ULONG max, GUID interfaces[]) {
    if (nodeType == kTunerNodeType) {
        const GUID tuner[] = {IID_IBDA_FrequencyFilter, IID_IBDA_SignalStatistics, IID_IBDA_LNBInfo};
        // The LNB interface stands last, so that a count of 2 leaves it out.
        return CopyList(tuner, m_lnbInfo ? 3 : 2, count, max, interfaces);
    }
    if (nodeType == kDemodulatorNodeType) {
        const GUID demodulator[] = {IID_IBDA_DigitalDemodulator, IID_IBDA_SignalStatistics};
        return CopyList(demodulator, 2, count, max, interfaces);
    }
    return E_INVALIDARG;
}

STDMETHODIMP CSimTunerFilter::GetPinTypes(ULONG* count, ULONG max, ULONG types[]) {
    static const ULONG kTypes[] = {kAntennaPinType, kTransportPinType};
    return CopyList(kTypes, 2, count, max, types);
}

STDMETHODIMP CSimTunerFilter::GetTemplateConnections(ULONG* count, ULONG max, BDA_TEMPLATE_CONNECTION connections[]) {
    // Read as a chain: antenna pin to tuner node, tuner node to demodulator node, demodulator node
    // to transport pin. Within a node, pin type 0 is the incoming side and 1 the outgoing one.
    static const BDA_TEMPLATE_CONNECTION kConnections[] = {
        {kFilterPin, kAntennaPinType, kTunerNodeType, 0},
        {kTunerNodeType, 1, kDemodulatorNodeType, 0},
        {kDemodulatorNodeType, 1, kFilterPin, kTransportPinType},
    };
    return CopyList(kConnections, 3, count, max, connections);
}

// The transport pin is the one pin that can be made, and once. An unknown type is an error of the
// argument, while a second request for a known one reports that it already exists. pinId is
// written on success alone.
STDMETHODIMP CSimTunerFilter::CreatePin(ULONG pinType, ULONG* pinId) {
    if (!pinId)
        return E_POINTER;
    if (pinType != kAntennaPinType && pinType != kTransportPinType)
        return E_INVALIDARG;
    CAutoLock lock(&m_cStateLock);
    // One of each: the antenna pin is there from the start.
    if (pinType == kAntennaPinType || m_transport)
        return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
    HRESULT hr = S_OK;
    // The base constructor of the pin enters it in the filter's pin list, so GetPin finds it
    // without a further step. m_transport is kept besides to tell that the pin exists and to
    // delete it first in the destructor.
    auto* pin = new (std::nothrow) CSimTransportPin(this, &hr);
    if (!pin)
        return E_OUTOFMEMORY;
    if (FAILED(hr)) {
        // Deleting the pin also undoes its entry in the filter's pin list.
        delete pin;
        return hr;
    }
    m_transport = pin;
    *pinId = kTransportPinId;
    return S_OK;
}

// The pins and their types are fixed by the tuner.
STDMETHODIMP CSimTunerFilter::DeletePin(ULONG) { return E_NOTIMPL; }
STDMETHODIMP CSimTunerFilter::SetMediaType(ULONG, AM_MEDIA_TYPE*) { return E_NOTIMPL; }
STDMETHODIMP CSimTunerFilter::SetMedium(ULONG, REGPINMEDIUM*) { return E_NOTIMPL; }

// The one possible topology joins the antenna pin to the transport pin, so the latter must have
// been created before. Calling it again succeeds and changes nothing.
STDMETHODIMP CSimTunerFilter::CreateTopology(ULONG inputPinId, ULONG outputPinId) {
    CAutoLock lock(&m_cStateLock);
    if (inputPinId != kAntennaPinId || outputPinId != kTransportPinId || !m_transport)
        return E_INVALIDARG;
    m_topologyCreated = true;
    return S_OK;
}

// Works after CreateTopology has succeeded; before that, or for other pins, the answer is
// ERROR_NOT_FOUND. The caller gets the node's own IUnknown, not the filter's, and asks it for the
// control interfaces. The reference it holds counts on the filter, so it must be released like any
// other.
STDMETHODIMP CSimTunerFilter::GetControlNode(ULONG inputPinId, ULONG outputPinId, ULONG nodeType,
                                             IUnknown** node) {
    if (!node)
        return E_POINTER;
    *node = nullptr;
    CAutoLock lock(&m_cStateLock);
    if (!m_topologyCreated || inputPinId != kAntennaPinId || outputPinId != kTransportPinId)
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    if (nodeType == kTunerNodeType)
        return m_tunerNode.NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(node));
    if (nodeType == kDemodulatorNodeType)
        return m_demodulatorNode.NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(node));
    return E_INVALIDARG;
}

// Starts from the committed values: what was put but not committed is dropped, and fields that are
// not put again keep their current value at the next commit.
STDMETHODIMP CSimTunerFilter::StartChanges() {
    std::lock_guard<std::mutex> lock(m_tuneMutex);
    m_pending = m_current;
    m_changesPending = false;
    return S_OK;
}

// Has no checks across several values; a setter refuses a bad value at once, as put_Frequency does
// with 0.
STDMETHODIMP CSimTunerFilter::CheckChanges() { return S_OK; }

// m_deliveryMutex is taken before m_tuneMutex, and code that needs both must keep this order or
// risk a deadlock. While the commit waits for the first, it does not hold the second, so signal
// and value queries go on. The lock model is tuned on every commit, even when no value has
// changed.
STDMETHODIMP CSimTunerFilter::CommitChanges() {
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    std::lock_guard<std::mutex> lock(m_tuneMutex);
    m_current = m_pending;
    m_changesPending = false;
    m_lock.Tune(TunedKhz(m_current, m_profile.frequencyOffsetKhz), TunedPolarisation(m_current.polarity),
                sim::LockModel::Clock::now(), ShapeOfTune());
    return S_OK;
}

STDMETHODIMP CSimTunerFilter::GetChangeState(ULONG* state) {
    if (!state)
        return E_POINTER;
    // The flag is cleared by both StartChanges and CommitChanges, so it tells of puts since the
    // later of the two.
    std::lock_guard<std::mutex> lock(m_tuneMutex);
    *state = m_changesPending ? BDA_CHANGES_PENDING : BDA_CHANGES_COMPLETE;
    return S_OK;
}

// Reads m_current without locking, so the caller must hold m_tuneMutex, as CommitChanges does.
// Taking it here again would hang, as std::mutex is not recursive.
sim::TuneShape CSimTunerFilter::ShapeOfTune() const {
    sim::TuneShape shape;
    shape.bandwidthMhz = SetValue(m_current.bandwidth);
    shape.symbolRateKsps = SetValue(m_current.symbolRate);
    TakeModulation(m_current.modulation, m_profile.family, shape);
    // One oscillator that was set is enough to use the node's pair: 9750000 and 10600000 kHz give
    // 9750 and 10600 MHz, and a missing one becomes 0. With neither source the pair is 0 and 0.
    // Other delivery families leave the field at its default.
    if (m_profile.family == sim::DeliveryFamily::Satellite) {
        // The LNB information node's oscillators (kHz) when they were set,
        // else those of the private LNB data.
        if (m_current.lofLow != static_cast<ULONG>(-1) || m_current.lofHigh != static_cast<ULONG>(-1))
            shape.lnbOscillatorsMhz = {static_cast<int>(SetValue(m_current.lofLow) / 1000),
                                       static_cast<int>(SetValue(m_current.lofHigh) / 1000)};
        else if (m_requests)
            shape.lnbOscillatorsMhz = m_requests->LnbOscillators();
        else
            shape.lnbOscillatorsMhz = std::make_pair(0, 0);
    }
    return shape;
}

// Returns a copy, so that callers work on one consistent set without holding the lock.
TuningValues CSimTunerFilter::Current() {
    std::lock_guard<std::mutex> lock(m_tuneMutex);
    return m_current;
}

// The state depends on the time passed to the model, so the same tune can give different answers
// as time goes on.
sim::SignalStatus CSimTunerFilter::Signal() {
    std::lock_guard<std::mutex> lock(m_tuneMutex);
    return m_lock.Status(sim::LockModel::Clock::now());
}

// The tune number is read under the same lock as the multiplex, so no commit can come between
// them. It is stored even when the result is null because nothing is locked.
const sim::Mux* CSimTunerFilter::LockedMux(uint64_t* tune) {
    std::lock_guard<std::mutex> lock(m_tuneMutex);
    *tune = m_lock.Tunes();
    return m_lock.LockedMux(sim::LockModel::Clock::now());
}
