// The private requests that the satellite tuner's driver serves on its
// antenna input pin. A request arrives as the property data of a
// kernel-streaming property set call: a QVBDA_REQUEST of this process's
// pointer form, or the QVBDA_REQUEST_INLINE record with its buffers inside.
// The driver knows it by its length and QVBDA_COMMAND_GUID; whatever else
// arrives is not its business and the property call fails as an unknown set.
//
// Served: device and driver information, LNB power, LNB data, DiSEqC, the
// presence test and the codes that succeed without effect. The Common
// Interface, device-active and PID codes fail, as every code does that the
// driver does not know.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

#include "lumarq/DriverRequest.h"

namespace sim {

class SatelliteRequests {
public:
    enum class Outcome { NotRecognised, Succeeded, Failed };

    // modelName: what the device information names the board (at most 31
    // characters).
    explicit SatelliteRequests(const char* modelName = "NQ4630");

    // data and size: the property data of the call.
    Outcome Handle(void* data, uint32_t size);
    // The low and high oscillators of the last LNB data (MHz), 0 until set.
    std::pair<int, int> LnbOscillators() const;

private:
    struct Buffers {
        const uint8_t* in;  // null when none
        uint32_t inSize;
        uint8_t* out;  // null when none
        uint32_t outSize;
        uint32_t* returned;  // null when none
    };

    bool Run(uint32_t code, const Buffers& buffers);
    bool SetLnbPower(const Buffers& buffers);
    bool SendDiseqc(const Buffers& buffers);
    bool GetDiseqc(const Buffers& buffers);
    bool GetDeviceInfo(const Buffers& buffers) const;
    bool GetDriverInfo(const Buffers& buffers) const;
    bool SetLnbData(const Buffers& buffers);
    bool GetLnbData(const Buffers& buffers) const;

    char modelName_[32] = {};
    mutable std::mutex mutex_;
    // The front end's LNB values, zero until set; byte 0 is the LNB power
    // request.
    QVBDA_LNB_DATA lnb_{};
    QVBDA_DISEQC_DATA lastDiseqc_{};
};

}  // namespace sim
