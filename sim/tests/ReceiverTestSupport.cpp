/*
 * Enumerates devices, binds tuners, receivers and the dump, tunes them through their BDA nodes and
 * collects the packets that reach the dump. A multiplex from TestMuxes goes into Tune, the lock is
 * read through TunerStatistics and IsLocked, and the packets come from the ring that the dump's
 * stream number opens. The table repeats the description text below it, so both must be changed
 * together. COM must be initialised by the caller, and most helpers answer a failure with an empty
 * result and leave the judgement to the test.
 */
#include "sim/tests/ReceiverTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>

#include "sim/receivers/ReceiverIds.h"
#include "sim/receivers/TsDumpRing.h"
#include "testsupport/WaitFor.h"

namespace simtest {

// Two multiplexes for each family, so that a test can retune within one. Each entry ends with a
// line break, and frequencies are in kHz here even for satellite. PMT PIDs repeat between
// multiplexes, so it takes the transport stream or service id to tell them apart.
const char* const kReceiverTestDescription =
    "network id=1 name=\"Test Sat\" position=19.2E\n"
    "mux family=satellite frequency=11494000 symbolrate=22000 polarisation=horizontal modulation=qpsk "
    "network=1 tsid=101\n"
    "service id=1011 name=\"Sat H One\" pmt=0x100 video=0x101 audio=0x102\n"
    "service id=1012 name=\"Sat H Radio\" pmt=0x110 audio=0x112\n"
    "mux family=satellite frequency=11566000 symbolrate=22000 polarisation=vertical modulation=8psk "
    "network=1 tsid=102\n"
    "service id=1021 name=\"Sat V One\" pmt=0x120 video=0x121 audio=0x122\n"
    "network id=2 name=\"Test Cable\"\n"
    "mux family=cable frequency=402000 symbolrate=6900 modulation=qam64 network=2 tsid=201\n"
    "service id=2011 name=\"Cable One\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=cable frequency=410000 symbolrate=6900 modulation=qam256 network=2 tsid=202\n"
    "service id=2021 name=\"Cable Two\" pmt=0x200 video=0x201 audio=0x202\n"
    "network id=3 name=\"Test Terra\"\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=301\n"
    "service id=3011 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n"
    "service id=3012 name=\"Terra Two\" pmt=0x110 video=0x111 audio=0x112\n"
    "mux family=terrestrial frequency=530000 bandwidth=8 modulation=qam16 network=3 tsid=302\n"
    "service id=3021 name=\"Terra Three\" pmt=0x100 audio=0x102\n"
    "network id=4 name=\"Test ATSC\"\n"
    "mux family=atsc frequency=575000 modulation=8vsb network=4 tsid=401\n"
    "service id=1 name=\"TEST-DT\" pmt=0x30 video=0x31 audio=0x34\n"
    "mux family=atsc frequency=213000 modulation=qam256 network=4 tsid=402\n"
    "service id=2 name=\"TEST-QAM\" pmt=0x40 video=0x41 audio=0x44\n";

namespace {

// Type 0 is the tuner node and type 1 the demodulator. The result is empty if the topology or the
// node is missing, as it is before a Network Provider connects.
ComRef<IUnknown> ControlNode(IBaseFilter* tuner, ULONG nodeType) {
    ComRef<IUnknown> node;
    ComRef<IBDA_Topology> topology;
    if (SUCCEEDED(tuner->QueryInterface(IID_IBDA_Topology, topology.putVoid())))
        topology->GetControlNode(0, 1, nodeType, node.put());
    return node;
}

}  // namespace

std::vector<Device> ListDevices(REFGUID category) {
    std::vector<Device> devices;
    ComRef<ICreateDevEnum> enumerator;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                enumerator.putVoid())))
        return devices;
    ComRef<IEnumMoniker> monikers;
    // An empty category answers S_FALSE, which is a success code but brings no enumerator; hence
    // the comparison with S_OK and not FAILED.
    if (enumerator->CreateClassEnumerator(category, monikers.put(), 0) != S_OK)
        return devices;
    for (;;) {
        // New for each round, so put() receives into an empty reference and no name is carried
        // over from the device before.
        Device device;
        if (monikers->Next(1, device.moniker.put(), nullptr) != S_OK)
            break;
        LPOLESTR name = nullptr;
        if (SUCCEEDED(device.moniker->GetDisplayName(nullptr, nullptr, &name))) {
            // The name is copied first, because the buffer belongs to the caller and has to be
            // freed with CoTaskMemFree.
            device.displayName = name;
            CoTaskMemFree(name);
        }
        ComRef<IPropertyBag> bag;
        if (SUCCEEDED(device.moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid()))) {
            VARIANT value;
            VariantInit(&value);
            // The string member may be read only when the type says BSTR. VariantInit above makes
            // the VariantClear below valid even if Read fails. A device without a readable name is
            // still listed, with an empty one.
            if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR)
                device.friendlyName = value.bstrVal;
            VariantClear(&value);
        }
        devices.push_back(device);
    }
    return devices;
}

// The result is empty both when no device matches and when the matching one refuses to bind, which
// is how a test sees an absent card. Only the first match is tried.
ComRef<IBaseFilter> BindDevice(REFGUID category, const std::string& id) {
    ComRef<IBaseFilter> filter;
    for (const Device& device : ListDevices(category)) {
        if (Lower(device.displayName).find(Wide(id)) != std::wstring::npos) {
            device.moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.putVoid());
            break;
        }
    }
    return filter;
}

ComRef<IBaseFilter> BindTuner(const sim::TunerProfile& profile) {
    return BindDevice(kCategoryBdaNetworkTuner, profile.deviceId);
}

ComRef<IBaseFilter> BindReceiver(const sim::TunerProfile& profile) {
    return BindDevice(kCategoryBdaReceiverComponent, profile.receiverId);
}

ComRef<IBaseFilter> CreateDump() {
    ComRef<IBaseFilter> dump;
    CoCreateInstance(CLSID_DvbTsDump, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, dump.putVoid());
    return dump;
}

std::wstring Lower(const std::wstring& text) {
    std::wstring lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower;
}

// Widens character by character, which is right only for ASCII text such as the identifiers.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::vector<ComRef<IPin>> Pins(IBaseFilter* filter) {
    std::vector<ComRef<IPin>> pins;
    ComRef<IEnumPins> enumerator;
    if (FAILED(filter->EnumPins(enumerator.put())))
        return pins;
    for (;;) {
        ComRef<IPin> pin;
        if (enumerator->Next(1, pin.put(), nullptr) != S_OK)
            break;
        pins.push_back(pin);
    }
    return pins;
}

ComRef<IPin> FindPin(IBaseFilter* filter, const std::wstring& name) {
    for (const ComRef<IPin>& pin : Pins(filter)) {
        PIN_INFO info = {};
        pin->QueryPinInfo(&info);
        // QueryPinInfo hands out a counted reference to the filter. Without this release each
        // search would keep the filter alive for good.
        if (info.pFilter)
            info.pFilter->Release();
        if (name == info.achName)
            return pin;
    }
    return ComRef<IPin>();
}

// Satellite frequencies are in MHz here, the others in kHz, as Tune expects them. The cable rows
// have 64 or 256 where satellite has its polarisation; Tune treats any value above 0 as
// horizontal.
const std::vector<TestMux>& TestMuxes() {
    static const std::vector<TestMux> muxes = {
        {sim::DeliveryFamily::Satellite, 11494, 22000, 1, 101, {1011, 1012}, {0x100, 0x110}},
        {sim::DeliveryFamily::Satellite, 11566, 22000, 0, 102, {1021}, {0x120}},
        {sim::DeliveryFamily::Cable, 402000, 6900, 64, 201, {2011}, {0x100}},
        {sim::DeliveryFamily::Cable, 410000, 6900, 256, 202, {2021}, {0x200}},
        {sim::DeliveryFamily::Terrestrial, 522000, 8, 0, 301, {3011, 3012}, {0x100, 0x110}},
        {sim::DeliveryFamily::Terrestrial, 530000, 8, 0, 302, {3021}, {0x100}},
        {sim::DeliveryFamily::Atsc, 575000, 6, 0, 401, {1}, {0x30}},
        {sim::DeliveryFamily::Atsc, 213000, 6, 0, 402, {2}, {0x40}},
    };
    return muxes;
}

// The index counts down only on rows of the wanted family: for cable and 1, the row at 402000
// lowers it to 0 and the row at 410000 is returned. An index beyond the family's rows gives the
// first row of the table.
const TestMux& MuxOf(sim::DeliveryFamily family, int index) {
    for (const TestMux& mux : TestMuxes()) {
        if (mux.family == family && index-- == 0)
            return mux;
    }
    return TestMuxes().front();
}

// The settings are made between StartChanges and CommitChanges and take effect together with the
// commit. Both nodes are fetched before that, so a tuner without them is refused before a change
// is begun.
HRESULT Tune(IBaseFilter* tuner, const sim::TunerProfile& profile, uint32_t frequency, int32_t rate,
             int32_t polarisation) {
    ComRef<IBDA_DeviceControl> control;
    HRESULT hr = tuner->QueryInterface(IID_IBDA_DeviceControl, control.putVoid());
    if (FAILED(hr))
        return hr;
    ComRef<IBDA_FrequencyFilter> frequencyFilter =
        ControlNode(tuner, 0).As<IBDA_FrequencyFilter>(IID_IBDA_FrequencyFilter);
    ComRef<IBDA_DigitalDemodulator> demodulator =
        ControlNode(tuner, 1).As<IBDA_DigitalDemodulator>(IID_IBDA_DigitalDemodulator);
    if (!frequencyFilter || !demodulator)
        return E_FAIL;

    // The device layer's fixed-offset receivers are tuned 1.75 MHz low and
    // get neither bandwidth nor symbol rate; satellite frequencies are MHz.
    const bool fixedOffset = std::string(profile.deviceId) == "{3702dfc8-81ee-4363-816c-f74675a3245c}";
    const bool satellite = profile.family == sim::DeliveryFamily::Satellite;
    control->StartChanges();
    // With this multiplier frequencies are given in kHz, so 11494 MHz for satellite is passed as
    // 11494000.
    frequencyFilter->put_FrequencyMultiplier(1000);
    ULONG value = frequency;
    if (fixedOffset) {
        // 522000 kHz, for example, is sent as 520250.
        value = frequency - 1750;
    } else {
        // All bits set stands for "not set": a satellite signal is described by its symbol rate,
        // not by a bandwidth.
        frequencyFilter->put_Bandwidth(satellite ? static_cast<ULONG>(-1) : static_cast<ULONG>(rate));
        if (satellite)
            value = frequency * 1000;
    }
    frequencyFilter->put_Frequency(value);
    // A satellite signal reaches the tuner through a universal LNB (kHz).
    if (satellite) {
        if (ComRef<IBDA_LNBInfo> lnb = ControlNode(tuner, 0).As<IBDA_LNBInfo>(IID_IBDA_LNBInfo)) {
            // 11494 MHz lies below the switch at 11700, so the low oscillator applies: 11494 -
            // 9750 leaves 1744 MHz at the tuner.
            lnb->put_LocalOscilatorFrequencyLowBand(9750000);
            lnb->put_LocalOscilatorFrequencyHighBand(10600000);
            lnb->put_HighLowSwitchFrequency(11700000);
        }
    }
    frequencyFilter->put_Polarity(polarisation <= 0 ? BDA_POLARISATION_LINEAR_V : BDA_POLARISATION_LINEAR_H);
    frequencyFilter->put_Range(static_cast<ULONG>(-1));
    // The demodulator takes pointers, so even the "not set" values need variables of their own.
    FECMethod noMethod = BDA_FEC_METHOD_NOT_SET;
    BinaryConvolutionCodeRate noRate = BDA_BCC_RATE_NOT_SET;
    ModulationType noModulation = BDA_MOD_NOT_SET;
    SpectralInversion noInversion = BDA_SPECTRAL_INVERSION_NOT_SET;
    demodulator->put_InnerFECMethod(&noMethod);
    demodulator->put_InnerFECRate(&noRate);
    demodulator->put_ModulationType(&noModulation);
    demodulator->put_OuterFECMethod(&noMethod);
    demodulator->put_OuterFECRate(&noRate);
    demodulator->put_SpectralInversion(&noInversion);
    if (!fixedOffset) {
        ULONG symbolRate = static_cast<ULONG>(rate);
        demodulator->put_SymbolRate(&symbolRate);
    }
    // Settings that fail the check are not committed, and the caller gets the error.
    hr = control->CheckChanges();
    if (FAILED(hr))
        return hr;
    return control->CommitChanges();
}

ComRef<IBDA_SignalStatistics> TunerStatistics(IBaseFilter* tuner) {
    return ControlNode(tuner, 0).As<IBDA_SignalStatistics>(IID_IBDA_SignalStatistics);
}

// A failed query counts as not locked, so a polling caller simply goes on waiting.
bool IsLocked(IBDA_SignalStatistics* statistics) {
    BOOLEAN locked = FALSE;
    return SUCCEEDED(statistics->get_SignalLocked(&locked)) && locked;
}

namespace {

// Reads the dump's stream while `more` says so.
template <typename More>
std::vector<uint8_t> ReadWhile(int streamNumber, DWORD limitMs, More more) {
    std::vector<uint8_t> stream;
    sim::TsDumpRingReader reader;
    // If the ring cannot be opened, the result is empty at once, without waiting for the limit.
    if (!reader.Open(streamNumber))
        return stream;
    std::vector<uint8_t> buffer(188 * 512);
    // Each poll appends what the ring has, possibly nothing, and then asks `more`. Waiting ends
    // when `more` says no or the limit runs out; what was collected is returned either way.
    lumarq::test::WaitFor(
        [&] {
            const std::size_t got = reader.Read(buffer.data(), buffer.size());
            stream.insert(stream.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
            return !more(stream);
        },
        limitMs);
    return stream;
}

}  // namespace

std::vector<uint8_t> ReadPackets(int streamNumber, std::size_t count) {
    std::vector<uint8_t> stream = ReadWhile(streamNumber, lumarq::test::kHangLimitMs,
                                            [&](const std::vector<uint8_t>& read) { return read.size() < count * 188; });
    // The last read may bring more than was asked for, so the surplus is cut off. After a timeout
    // the shorter stream is returned and not padded.
    stream.resize(std::min(stream.size(), count * 188));
    return stream;
}

std::vector<uint8_t> PacketsWithin(int streamNumber, DWORD windowMs) {
    // The condition never ends the wait, so the whole window is used even after packets have
    // arrived. An empty result thus covers the full time once the ring is open.
    return ReadWhile(streamNumber, windowMs, [](const std::vector<uint8_t>&) { return true; });
}

}  // namespace simtest
