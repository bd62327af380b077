// The tuner driver's private request channel: a record of the form the
// first byte chooses (40 bytes from a 32-bit process, 64 from a 64-bit one,
// the 8224-byte inline record, or a length taken from the input), sent by a
// caller whose memory is the rest of the input; the record is at its start
// and names its buffers there (or anywhere else). The second byte's low bit
// makes the caller privileged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "drivers/tuner/PrivateRequests.h"
#include "drivers/tuner/tests/ArenaCaller.h"
#include "sim/bridge/BridgeModel.h"
#include "sim/bridge/VirtualTunerPlatform.h"

namespace {

constexpr uint32_t kArenaSize = 16 * 1024;
constexpr uint8_t kMac[6] = {0x00, 0x14, 0xF1, 0x01, 0x02, 0x03};

class Store : public tuner::DriverDataStore {
public:
    bool WriteTsGenSimulator(uint32_t) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t form = data[0] & 3;
    tunertest::ArenaCaller caller(kArenaSize);
    caller.privileged = (data[1] & 1) != 0;
    const size_t memory = size - 2 < kArenaSize - 16 ? size - 2 : kArenaSize - 16;
    const uint64_t record = caller.Put(std::vector<uint8_t>(data + 2, data + 2 + memory));

    tuner::RequestCall call;
    call.data = record;
    call.from32BitProcess = form == 0;
    call.length = form == 0 ? tuner::kPointerRequest32Size
                  : form == 1 ? tuner::kPointerRequest64Size
                  : form == 2 ? tuner::kInlineRequestSize
                              : data[1];

    static const sim::Broadcast broadcast;
    sim::BridgeModel bridge(broadcast, sim::DishSetup{}, kMac);
    sim::VirtualTunerPlatform platform;
    sim::StdLock busLock, valuesLock;
    tuner::CDVBSDemod frontEnd(bridge, busLock, &bridge, platform, valuesLock, tuner::DriverDataValues{});
    frontEnd.InitHardware();
    Store store;
    tuner::PrivateRequestChannel channel(frontEnd, store);
    const tuner::RequestOutcome outcome = channel.Handle(call, caller);
    // A record of a length the channel does not take is never run.
    const bool ownLength = call.length == tuner::kInlineRequestSize ||
                           (call.length == tuner::kPointerRequest32Size && call.from32BitProcess) ||
                           (call.length == tuner::kPointerRequest64Size && !call.from32BitProcess);
    if (!ownLength && outcome != tuner::RequestOutcome::NotRecognised)
        std::abort();
    return 0;
}
