// The simulated BDA network tuner: one filter class for the four delivery
// families, told apart by their profile (TunerProfiles.h).
//
// It starts with its antenna input pin only. The Network Provider, while it
// connects to that pin, asks through IBDA_Topology for the transport output
// pin ("MPEG2 Transport") and the topology; after that the control nodes are
// there: node 0 the RF tuner (frequency filter, signal statistics, and LNB
// information on the satellite tuner), node 1 the family's demodulator
// (digital demodulator, signal statistics). Values set on the nodes wait for
// the change transaction of IBDA_DeviceControl; the commit tunes. A tune
// close enough to a multiplex of the broadcast description, whose bandwidth,
// symbol rate, modulation and (satellite) LNB fit it, brings the signal at
// once and the lock after the configured delay (LockModel.h); while the
// graph runs and the tuner is locked, the output pin delivers that
// multiplex's transport stream in real time.
//
// The antenna pin carries IKsPropertySet; on the satellite tuner it serves
// the maker's private driver requests (SatelliteRequests.h).
#pragma once

#include <bdaiface.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "dshow/Streams.h"
#include "sim/broadcast/Broadcast.h"
#include "sim/broadcast/RealTimePacer.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/receivers/LockModel.h"
#include "sim/receivers/ReceiverConfig.h"
#include "sim/receivers/SatelliteRequests.h"
#include "sim/receivers/TunerProfiles.h"

class CSimTunerFilter;

// What the control nodes set, in BDA terms.
struct TuningValues {
    ULONG autotune = 0;
    ULONG frequency = 0;
    ULONG frequencyMultiplier = 1000;
    Polarisation polarity = BDA_POLARISATION_NOT_SET;
    ULONG range = static_cast<ULONG>(BDA_RANGE_NOT_SET);
    ULONG bandwidth = static_cast<ULONG>(BDA_CHAN_BANDWITH_NOT_SET);
    ULONG lofLow = static_cast<ULONG>(-1);
    ULONG lofHigh = static_cast<ULONG>(-1);
    ULONG switchFrequency = static_cast<ULONG>(-1);
    ModulationType modulation = BDA_MOD_NOT_SET;
    FECMethod innerFecMethod = BDA_FEC_METHOD_NOT_SET;
    BinaryConvolutionCodeRate innerFecRate = BDA_BCC_RATE_NOT_SET;
    FECMethod outerFecMethod = BDA_FEC_METHOD_NOT_SET;
    BinaryConvolutionCodeRate outerFecRate = BDA_BCC_RATE_NOT_SET;
    ULONG symbolRate = static_cast<ULONG>(-1);
    SpectralInversion spectralInversion = BDA_SPECTRAL_INVERSION_NOT_SET;
};

class CSimAntennaPin : public CBaseInputPin, public IKsPropertySet {
public:
    // requests: null when the driver serves no private request.
    CSimAntennaPin(CSimTunerFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name,
                   sim::SatelliteRequests* requests);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;

    // IKsPropertySet
    STDMETHODIMP Set(REFGUID set, DWORD id, LPVOID instance, DWORD instanceSize, LPVOID data,
                     DWORD dataSize) override;
    STDMETHODIMP Get(REFGUID set, DWORD id, LPVOID instance, DWORD instanceSize, LPVOID data, DWORD dataSize,
                     DWORD* returned) override;
    STDMETHODIMP QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

private:
    sim::SatelliteRequests* m_requests;
};

class CSimTransportPin : public CSourceStream {
public:
    CSimTransportPin(CSimTunerFilter* filter, HRESULT* phr);

    using CSourceStream::GetMediaType;
    // MPEG-2 transport stream.
    HRESULT GetMediaType(CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

protected:
    HRESULT FillBuffer(IMediaSample* sample) override;
    // Waits for a lock while the graph runs, then delivers in real time.
    HRESULT DoBufferProcessingLoop() override;

private:
    // A generator for the multiplex locked now; false while there is none.
    bool FollowTune();

    CSimTunerFilter* m_tuner;
    std::unique_ptr<sim::TransportStreamGenerator> m_generator;
    std::unique_ptr<sim::RealTimePacer> m_pacer;
    uint64_t m_tune = 0;
    bool m_discontinuity = false;
};

// Signal figures of a node; the owner supplies IUnknown.
class CSimSignalStatistics : public IBDA_SignalStatistics {
public:
    explicit CSimSignalStatistics(CSimTunerFilter* tuner) : m_tuner(tuner) {}
    virtual ~CSimSignalStatistics() = default;

    // The figures are the receiver's to report, not the caller's to set.
    STDMETHODIMP put_SignalStrength(LONG) override { return E_PROP_ID_UNSUPPORTED; }
    STDMETHODIMP get_SignalStrength(LONG* strength) override;
    STDMETHODIMP put_SignalQuality(LONG) override { return E_PROP_ID_UNSUPPORTED; }
    STDMETHODIMP get_SignalQuality(LONG* quality) override;
    STDMETHODIMP put_SignalPresent(BOOLEAN) override { return E_PROP_ID_UNSUPPORTED; }
    STDMETHODIMP get_SignalPresent(BOOLEAN* present) override;
    STDMETHODIMP put_SignalLocked(BOOLEAN) override { return E_PROP_ID_UNSUPPORTED; }
    STDMETHODIMP get_SignalLocked(BOOLEAN* locked) override;
    STDMETHODIMP put_SampleTime(LONG milliseconds) override;
    STDMETHODIMP get_SampleTime(LONG* milliseconds) override;

protected:
    CSimTunerFilter* m_tuner;

private:
    std::atomic<LONG> m_sampleTime{0};
};

// Node 0. Lives inside the filter: its reference count is the filter's.
class CSimTunerNode : public CUnknown, public IBDA_FrequencyFilter, public IBDA_LNBInfo, public CSimSignalStatistics {
public:
    explicit CSimTunerNode(CSimTunerFilter* tuner);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
    STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

    // IBDA_FrequencyFilter
    STDMETHODIMP put_Autotune(ULONG transponder) override;
    STDMETHODIMP get_Autotune(ULONG* transponder) override;
    STDMETHODIMP put_Frequency(ULONG frequency) override;
    STDMETHODIMP get_Frequency(ULONG* frequency) override;
    STDMETHODIMP put_Polarity(Polarisation polarity) override;
    STDMETHODIMP get_Polarity(Polarisation* polarity) override;
    STDMETHODIMP put_Range(ULONG range) override;
    STDMETHODIMP get_Range(ULONG* range) override;
    STDMETHODIMP put_Bandwidth(ULONG bandwidth) override;
    STDMETHODIMP get_Bandwidth(ULONG* bandwidth) override;
    STDMETHODIMP put_FrequencyMultiplier(ULONG multiplier) override;
    STDMETHODIMP get_FrequencyMultiplier(ULONG* multiplier) override;

    // IBDA_LNBInfo (satellite tuner only)
    STDMETHODIMP put_LocalOscilatorFrequencyLowBand(ULONG frequency) override;
    STDMETHODIMP get_LocalOscilatorFrequencyLowBand(ULONG* frequency) override;
    STDMETHODIMP put_LocalOscilatorFrequencyHighBand(ULONG frequency) override;
    STDMETHODIMP get_LocalOscilatorFrequencyHighBand(ULONG* frequency) override;
    STDMETHODIMP put_HighLowSwitchFrequency(ULONG frequency) override;
    STDMETHODIMP get_HighLowSwitchFrequency(ULONG* frequency) override;
};

// Node 1.
class CSimDemodulatorNode : public CUnknown, public IBDA_DigitalDemodulator, public CSimSignalStatistics {
public:
    explicit CSimDemodulatorNode(CSimTunerFilter* tuner);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
    STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

    STDMETHODIMP put_ModulationType(ModulationType* modulation) override;
    STDMETHODIMP get_ModulationType(ModulationType* modulation) override;
    STDMETHODIMP put_InnerFECMethod(FECMethod* method) override;
    STDMETHODIMP get_InnerFECMethod(FECMethod* method) override;
    STDMETHODIMP put_InnerFECRate(BinaryConvolutionCodeRate* rate) override;
    STDMETHODIMP get_InnerFECRate(BinaryConvolutionCodeRate* rate) override;
    STDMETHODIMP put_OuterFECMethod(FECMethod* method) override;
    STDMETHODIMP get_OuterFECMethod(FECMethod* method) override;
    STDMETHODIMP put_OuterFECRate(BinaryConvolutionCodeRate* rate) override;
    STDMETHODIMP get_OuterFECRate(BinaryConvolutionCodeRate* rate) override;
    STDMETHODIMP put_SymbolRate(ULONG* symbolRate) override;
    STDMETHODIMP get_SymbolRate(ULONG* symbolRate) override;
    STDMETHODIMP put_SpectralInversion(SpectralInversion* inversion) override;
    STDMETHODIMP get_SpectralInversion(SpectralInversion* inversion) override;
};

class CSimTunerFilter : public CSource, public IBDA_Topology, public IBDA_DeviceControl {
public:
    // The factory entry of a family's tuner.
    static CUnknown* CreateInstance(const sim::TunerProfile& profile, LPUNKNOWN outer, HRESULT* phr);
    ~CSimTunerFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    // A live source: it delivers only while running.
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP GetState(DWORD timeoutMs, FILTER_STATE* state) override;

    // IBDA_Topology
    STDMETHODIMP GetNodeTypes(ULONG* count, ULONG max, ULONG types[]) override;
    STDMETHODIMP GetNodeDescriptors(ULONG* count, ULONG max, BDANODE_DESCRIPTOR descriptors[]) override;
    STDMETHODIMP GetNodeInterfaces(ULONG nodeType, ULONG* count, ULONG max, GUID interfaces[]) override;
    STDMETHODIMP GetPinTypes(ULONG* count, ULONG max, ULONG types[]) override;
    STDMETHODIMP GetTemplateConnections(ULONG* count, ULONG max, BDA_TEMPLATE_CONNECTION connections[]) override;
    STDMETHODIMP CreatePin(ULONG pinType, ULONG* pinId) override;
    STDMETHODIMP DeletePin(ULONG pinId) override;
    STDMETHODIMP SetMediaType(ULONG pinId, AM_MEDIA_TYPE* type) override;
    STDMETHODIMP SetMedium(ULONG pinId, REGPINMEDIUM* medium) override;
    STDMETHODIMP CreateTopology(ULONG inputPinId, ULONG outputPinId) override;
    STDMETHODIMP GetControlNode(ULONG inputPinId, ULONG outputPinId, ULONG nodeType, IUnknown** node) override;

    // IBDA_DeviceControl
    STDMETHODIMP StartChanges() override;
    STDMETHODIMP CheckChanges() override;
    STDMETHODIMP CommitChanges() override;
    STDMETHODIMP GetChangeState(ULONG* state) override;

    // For the control nodes: values set wait for the commit; the committed
    // ones are reported.
    template <typename Change>
    void ChangePending(Change change) {
        std::lock_guard<std::mutex> lock(m_tuneMutex);
        change(m_pending);
        m_changesPending = true;
    }
    TuningValues Current();
    sim::SignalStatus Signal();
    const sim::TunerProfile& Profile() const { return m_profile; }
    // Whether the tuner node offers IBDA_LNBInfo (profile and configuration).
    bool HasLnbInfo() const { return m_lnbInfo; }

    // For the output pin: the multiplex locked now and the tune it came
    // from; null while unlocked.
    const sim::Mux* LockedMux(uint64_t* tune);
    // Delivers a sample of that tune unless a commit came since; a commit
    // waits for a delivery in progress, so that nothing of the tune before
    // follows a commit. False when the sample is of an old tune.
    template <typename Deliver>
    bool DeliverForTune(uint64_t tune, Deliver deliver) {
        std::lock_guard<std::mutex> delivery(m_deliveryMutex);
        {
            std::lock_guard<std::mutex> lock(m_tuneMutex);
            if (m_lock.Tunes() != tune)
                return false;
        }
        deliver();
        return true;
    }
    bool IsRunning() const { return m_running; }
    const sim::Broadcast& Broadcast() const { return *m_broadcast; }
    int64_t GuideBaseUtc() const { return m_guideBaseUtc; }

private:
    CSimTunerFilter(const sim::TunerProfile& profile, const sim::ReceiverConfig& config, LPUNKNOWN outer,
                    HRESULT* phr);
    // Under m_tuneMutex: what the committed values ask of the multiplex.
    sim::TuneShape ShapeOfTune() const;

    const sim::TunerProfile& m_profile;
    std::shared_ptr<const sim::Broadcast> m_broadcast;
    int64_t m_guideBaseUtc;

    // Taken before m_tuneMutex when both are.
    std::mutex m_deliveryMutex;
    std::mutex m_tuneMutex;
    sim::LockModel m_lock;
    TuningValues m_pending;
    TuningValues m_current;
    bool m_changesPending = false;
    bool m_topologyCreated = false;
    // Read by the output pin's thread.
    std::atomic<bool> m_running{false};

    const bool m_lnbInfo;
    std::unique_ptr<sim::SatelliteRequests> m_requests;
    CSimAntennaPin m_antenna;
    CSimTransportPin* m_transport = nullptr;  // in the base's stream list once made
    CSimTunerNode m_tunerNode;
    CSimDemodulatorNode m_demodulatorNode;
};
