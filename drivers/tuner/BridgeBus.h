// Register reads and writes on the bridge's I2C bus: each transaction opens
// the bus, sends one byte per access and closes it, under the device's bus
// lock, and is tried up to 16 times.
#pragma once

#include <cstdint>

#include "drivers/tuner/TunerSeams.h"

namespace tuner {

class BridgeBus {
public:
    static constexpr int kTries = 16;

    BridgeBus(I2cPort& port, Lock& lock) : m_port(port), m_lock(lock) {}

    // count data bytes to registers reg, reg + 1, ... of the device at address.
    bool Write(uint8_t address, uint8_t reg, const uint8_t* data, uint32_t count);
    bool Read(uint8_t address, uint8_t reg, uint8_t* data, uint32_t count);

private:
    bool Open(I2cControl* control);
    void Close(const I2cControl& open);
    bool Send(const I2cControl& open, uint8_t byte, uint32_t flags);
    bool TryWrite(uint8_t address, uint8_t reg, const uint8_t* data, uint32_t count);
    bool TryRead(uint8_t address, uint8_t reg, uint8_t* data, uint32_t count);

    I2cPort& m_port;
    Lock& m_lock;
};

}  // namespace tuner
