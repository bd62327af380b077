/*
 * Turns register reads and writes into single-byte accesses on an I2cPort. Write and Read repeat
 * TryWrite and TryRead until one whole transaction succeeds or the tries run out. A try takes the
 * lock, opens the bus to get a cookie, passes that cookie along with its bytes and closes again,
 * so the lock is not held from one try to the next.
 */
#include "drivers/tuner/BridgeBus.h"

namespace tuner {

namespace {

// Access flags the bridge takes with each byte.
constexpr uint32_t kFlagsAddress = 0x11;
constexpr uint32_t kFlagsByte = 0x10;
constexpr uint32_t kFlagsLastByte = 0x12;
constexpr uint32_t kFlagsReadAddress = 0x01;
constexpr uint32_t kFlagsRead = 0x04;

}  // namespace

bool BridgeBus::Open(I2cControl* control) {
    *control = I2cControl{};
    control->clockRate = kI2cClockRate;
    // The later accesses depend on the cookie, so a zero cookie counts as a failed open even when
    // answer and status are both zero.
    return m_port.Open(control) == 0 && control->status == 0 && control->cookie != 0;
}

void BridgeBus::Close(const I2cControl& open) {
    I2cControl control = open;
    m_port.Close(&control);  // its answer does not change the outcome
}

bool BridgeBus::Send(const I2cControl& open, uint8_t byte, uint32_t flags) {
    I2cControl control = {};
    control.command = kI2cWrite;
    control.cookie = open.cookie;
    control.data = byte;
    control.flags = flags;
    control.clockRate = kI2cClockRate;
    return m_port.Access(&control) == 0;
}

bool BridgeBus::TryWrite(uint8_t address, uint8_t reg, const uint8_t* data, uint32_t count) {
    LockHolder hold(m_lock);
    I2cControl open;
    if (!Open(&open))
        return false;
    bool ok = Send(open, address, kFlagsAddress);
    // Send stands before "&& ok", so the remaining bytes still go out after a failure. With two
    // data bytes the flags run 0x11, 0x10, 0x10, 0x12; with none, the register byte itself carries
    // 0x12.
    ok = Send(open, reg, count == 0 ? kFlagsLastByte : kFlagsByte) && ok;
    for (uint32_t i = 0; i < count; ++i)
        ok = Send(open, data[i], i + 1 == count ? kFlagsLastByte : kFlagsByte) && ok;
    Close(open);
    return ok;
}

bool BridgeBus::TryRead(uint8_t address, uint8_t reg, uint8_t* data, uint32_t count) {
    LockHolder hold(m_lock);
    I2cControl open;
    if (!Open(&open))
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        // The register is addressed anew for each byte: reg 0x0E with count 2 reads 0x0E, then
        // 0x0F. Setting the low bit of the address turns it into the I2C read address.
        ok = Send(open, address, kFlagsReadAddress) && ok;
        ok = Send(open, static_cast<uint8_t>(reg + i), kFlagsLastByte) && ok;
        ok = Send(open, static_cast<uint8_t>(address | 1), kFlagsByte) && ok;
        I2cControl control = {};
        control.command = kI2cRead;
        control.cookie = open.cookie;
        control.flags = kFlagsRead;
        control.clockRate = kI2cClockRate;
        // A failed access leaves data[i] as it was, while other bytes may already be stored when
        // the result is false.
        if (m_port.Access(&control) == 0)
            data[i] = control.data;
        else
            ok = false;
    }
    Close(open);
    return ok;
}

bool BridgeBus::Write(uint8_t address, uint8_t reg, const uint8_t* data, uint32_t count) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (TryWrite(address, reg, data, count))
            return true;
    }
    return false;
}

bool BridgeBus::Read(uint8_t address, uint8_t reg, uint8_t* data, uint32_t count) {
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (TryRead(address, reg, data, count))
            return true;
    }
    return false;
}

}  // namespace tuner
