// What the tests of the registered receivers share: COM references, the
// system device enumerator, a broadcast description and configuration of
// the test program's own, a tune done the way the device layer does it, and
// reading what arrives at the dump.
#pragma once

#include <windows.h>
#include <bdaiface.h>
#include <dshow.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lumarq/ComRef.h"
#include "testsupport/Com.h"
#include "sim/receivers/TunerProfiles.h"

namespace simtest {

using lumarq::test::ComInit;

struct Device {
    std::wstring displayName;
    std::wstring friendlyName;
    ComRef<IMoniker> moniker;
};

// Every device of a category, as the system device enumerator lists it.
std::vector<Device> ListDevices(REFGUID category);
// The first device of the category whose lower-cased display name contains
// the id, bound to its filter.
ComRef<IBaseFilter> BindDevice(REFGUID category, const std::string& id);
ComRef<IBaseFilter> BindTuner(const sim::TunerProfile& profile);
ComRef<IBaseFilter> BindReceiver(const sim::TunerProfile& profile);
ComRef<IBaseFilter> CreateDump();

std::wstring Lower(const std::wstring& text);
std::wstring Wide(const std::string& text);
// The pin of that name, or null.
ComRef<IPin> FindPin(IBaseFilter* filter, const std::wstring& name);
std::vector<ComRef<IPin>> Pins(IBaseFilter* filter);

// The description every receiver test uses: two multiplexes per family.
struct TestMux {
    sim::DeliveryFamily family;
    uint32_t frequency;     // as a channel record holds it: kHz, satellite in MHz
    int32_t rate;           // symbol rate, or bandwidth for terrestrial
    int32_t polarisation;   // the channel record's value: above 0 horizontal
    uint16_t transportStreamId;
    std::vector<uint16_t> serviceIds;
    std::vector<uint16_t> pmtPids;
};
const std::vector<TestMux>& TestMuxes();
// The first and second multiplex of a family.
const TestMux& MuxOf(sim::DeliveryFamily family, int index = 0);

// The description every receiver test uses (see TestMuxes), for
// lumarq::test::SimReceiverSetup.
extern const char* const kReceiverTestDescription;

// The tune transaction of the device layer: start changes, the values
// through the tuner and demodulator nodes, check, commit.
HRESULT Tune(IBaseFilter* tuner, const sim::TunerProfile& profile, uint32_t frequency, int32_t rate,
             int32_t polarisation);
// Signal statistics of the tuner node.
ComRef<IBDA_SignalStatistics> TunerStatistics(IBaseFilter* tuner);
bool IsLocked(IBDA_SignalStatistics* statistics);

// Reads whole packets from the dump's stream, from now on, until `count`
// have come; fewer only when a hang kept them away.
std::vector<uint8_t> ReadPackets(int streamNumber, std::size_t count);
// What the dump's stream brings from now on while the window lasts: for
// the checks that nothing comes.
std::vector<uint8_t> PacketsWithin(int streamNumber, DWORD windowMs);

}  // namespace simtest
