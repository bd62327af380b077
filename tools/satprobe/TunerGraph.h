// The filter graph of the satellite test program: it lists the maker's BDA
// tuners (those whose friendly name holds "878" and whose driver answers the
// private property set), builds a graph around one of them (network
// provider, tuner, optional receiver, capture sink), finds its control nodes
// and its antenna pin, and sends the private driver requests through that
// pin. One object serves the whole program on one thread.
#pragma once

#include <windows.h>
#include <dshow.h>
#include <bdaiface.h>
#include <ks.h>
#include <ksproxy.h>

#include <cstdint>

#include "lumarq/ComRef.h"

// One entry of the probe's device table (208 bytes).
struct QvBdaDevice {
    uint32_t index;
    char name[200];
    uint32_t kind;  // demodulator kind: 1 satellite, 2 terrestrial, 3 cable, 4 ATSC
};
static_assert(sizeof(QvBdaDevice) == 208);

inline constexpr int kMaxQvBdaDevices = 10;
inline constexpr int kDeviceInfoSize = 240;

class CTunerGraph {
public:
    // Initialises COM (multithreaded apartment) and creates the graph, its
    // capture graph builder and media control; IsReady tells whether all of
    // them were made.
    CTunerGraph();
    ~CTunerGraph();
    CTunerGraph(const CTunerGraph&) = delete;
    CTunerGraph& operator=(const CTunerGraph&) = delete;

    bool IsReady() const { return m_ready; }
    bool IsBuilt() const { return m_built; }

    // Fills up to kMaxQvBdaDevices entries; the number found.
    int EnumQVBDADevs(QvBdaDevice* devices);
    // The tuner number (in the tuner category, as BuildGraph takes it) of a
    // device entry of the last listing; -1 for none. Entries count only the
    // maker's tuners, so entry j is not tuner j when others come first.
    int TunerNumberOf(int entry) const;
    // The demodulator kind of tuner n (0 when no known demodulator node),
    // -1 when there is no tuner n or its topology cannot be read. The name
    // (nameSize bytes) and the bound filter are given out when asked for.
    int FindTunerDevice(int n, char* name, size_t nameSize, IBaseFilter** filter);
    // 0 when built and running, 1 when a graph is already built, else the
    // error (the graph is then torn down).
    HRESULT BuildGraph(int n, char* name, size_t nameSize);
    // 0 once stopped; an error after 10 attempts.
    HRESULT StopGraph();
    // 0 when running; an error after stopping the graph again.
    HRESULT RunGraph();
    void TearDownGraph();
    // The result of a CHECK_INTERFACE request on a private channel of its own.
    HRESULT CheckQVBDAInterface(IBaseFilter* tuner);
    // Sends a private request through the tuner's antenna pin; false at once
    // without a private channel.
    bool SendDriverRequest(uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                           uint32_t* bytesReturned);
    // GET_DEVICE_INFO into the caller's kDeviceInfoSize bytes.
    bool QVBDA_IOCTL_GET_DEVICE_INFO_Fun(void* buffer);

    // What a test looks at.
    IGraphBuilder* Graph() const { return m_graph.get(); }

private:
    HRESULT FindDeviceByCategory(REFGUID category, int n, IBaseFilter** filter, char* name, size_t nameSize);
    HRESULT RegisterGraphInRot();
    void RevokeGraphFromRot();
    HRESULT ConnectDirect(IBaseFilter* upstream, IBaseFilter* downstream);
    HRESULT AssembleGraph(int n, char* name, size_t nameSize);
    void AddReceiver();
    bool GetControlNodes();
    void TakeSignalStatistics(IUnknown* node);
    void ReleaseControlNodes();
    HRESULT OpenPrivateChannel();
    void RemoveAllFilters();

    bool m_comInitialised = false;
    bool m_ready = false;
    bool m_built = false;
    ComRef<IRunningObjectTable> m_rot;
    DWORD m_rotCookie = 0;
    int m_tunerNumbers[kMaxQvBdaDevices] = {};
    int m_listedCount = 0;
    ComRef<IGraphBuilder> m_graph;
    ComRef<IMediaControl> m_control;
    ComRef<ICaptureGraphBuilder2> m_builder;

    ComRef<IBDA_SignalStatistics> m_signalStatistics;
    ComRef<IBDA_DeviceControl> m_deviceControl;
    ComRef<IBDA_FrequencyFilter> m_frequencyFilter;
    ComRef<IBDA_LNBInfo> m_lnbInfo;
    ComRef<IBDA_DigitalDemodulator> m_demodulator;

    ComRef<IBaseFilter> m_networkProvider;
    ComRef<IBaseFilter> m_tuner;
    ComRef<IBaseFilter> m_receiver;
    ComRef<IBaseFilter> m_captureSink;
    ComRef<IPin> m_antennaPin;
    ComRef<IKsPropertySet> m_privateChannel;
};
