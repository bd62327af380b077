// The tuner core's outside input: a DiSEqC request record, the tuning values
// that property calls and requests hand over, and the demodulator's register
// answers, run through a send and a commit on a bus that answers reads from
// the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drivers/tuner/SatelliteFrontEnd.h"
#include "sim/bridge/VirtualTunerPlatform.h"

namespace {

constexpr size_t kRequestBytes = 16;
constexpr size_t kValueBytes = 26;

// Writes succeed; each read answers the next byte of the input, round.
class ScriptedPort : public tuner::I2cPort {
public:
    ScriptedPort(const uint8_t* answers, size_t count) : m_answers(answers), m_count(count) {}

    uint32_t Open(tuner::I2cControl* control) override {
        control->cookie = 1;
        return 0;
    }
    uint32_t Close(tuner::I2cControl*) override { return 0; }
    uint32_t Access(tuner::I2cControl* control) override {
        if (control->command == tuner::kI2cRead && m_count > 0)
            control->data = m_answers[m_next++ % m_count];
        return 0;
    }

private:
    const uint8_t* m_answers;
    size_t m_count;
    size_t m_next = 0;
};

uint32_t Word(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exact-size copy, so that a read past the request is seen.
    const size_t requestSize = size < kRequestBytes ? size : kRequestBytes;
    std::vector<uint8_t> request(data, data + requestSize);
    uint8_t values[kValueBytes] = {};
    if (size > kRequestBytes)
        std::memcpy(values, data + kRequestBytes, std::min(size - kRequestBytes, kValueBytes));
    const size_t answersAt = kRequestBytes + kValueBytes;
    std::vector<uint8_t> answers(size > answersAt ? data + answersAt : data, data + size);

    ScriptedPort port(answers.data(), answers.size());
    sim::StdLock busLock, valuesLock;
    sim::VirtualTunerPlatform platform;
    tuner::DriverDataValues driverData;
    driverData.lnbType = values[21];
    tuner::CDVBSDemod frontEnd(port, busLock, nullptr, platform, valuesLock, driverData);
    frontEnd.InitHardware();

    tuner::DiseqcRecord record;
    if (tuner::ParseDiseqcRecord(request.data(), static_cast<uint32_t>(request.size()), &record)) {
        if (record.length < 3 || record.length > 6)
            std::abort();
        frontEnd.SendDiseqcRecord(record);
    }

    frontEnd.SetFrequency(Word(values));
    frontEnd.SetSymbolRate(Word(values + 4));
    frontEnd.SetLnbLowOscillator(Word(values + 8));
    frontEnd.SetLnbHighOscillator(Word(values + 12));
    frontEnd.SetLnbSwitchFrequency(Word(values + 16));
    frontEnd.SetPolarity(values[20]);
    tuner::LnbData lnb;
    lnb.lnbPower = 1;
    lnb.diseqcPort = values[22];
    lnb.toneMode = values[23];
    lnb.burstSelector = values[24];
    lnb.lowMhz = lnb.highMhz = lnb.switchMhz = tuner::kUnset;
    frontEnd.SetLnbData(lnb);
    tuner::RaiseFirstLockFlag();  // the polarisation in this thread
    frontEnd.CommitChanges(values[25] & 1);
    if (frontEnd.LockStatus() > 1 || frontEnd.SignalQuality() > 100 || frontEnd.SignalStrength() > 98)
        std::abort();
    return 0;
}
