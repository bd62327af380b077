// The private request channel: a QVBDA_REQUEST arriving as the data of a
// kernel-streaming property call. The record is known by its length (40
// bytes from a 32-bit process, 64 from a 64-bit one, 8224 with the buffers
// inside from either) and by QVBDA_COMMAND_GUID at its head; anything else
// is the kernel-streaming library's business. The caller's memory is reached
// only through RequestCaller, which probes and guards every access, and each
// request touches no byte beyond the sizes it declares.
#pragma once

#include <cstdint>

#include "drivers/tuner/SatelliteFrontEnd.h"

namespace tuner {

constexpr uint32_t kPointerRequest32Size = 40;
constexpr uint32_t kPointerRequest64Size = 64;
constexpr uint32_t kInlineRequestSize = 8224;
constexpr uint32_t kInlineBufferSize = 4096;

// The process that sent the request, as the handler runs in its context.
class RequestCaller {
public:
    // Probes the range (for reading, or for reading and writing) and
    // copies it; false on a failed probe or a fault, with the destination
    // perhaps partly written.
    virtual bool Read(uint64_t address, void* to, uint32_t size) = 0;
    virtual bool Write(uint64_t address, const void* from, uint32_t size) = 0;
    // Probes only.
    virtual bool CanRead(uint64_t address, uint32_t size) = 0;
    virtual bool CanWrite(uint64_t address, uint32_t size) = 0;
    // An administrator or a kernel-mode caller: only they may change the
    // board's EEPROM or the driver's settings for good.
    virtual bool MayChangeDevice() = 0;

protected:
    ~RequestCaller() = default;
};

// The device's DriverData key, for the one value a request writes.
class DriverDataStore {
public:
    virtual bool WriteTsGenSimulator(uint32_t value) = 0;

protected:
    ~DriverDataStore() = default;
};

// The data buffer of one property call.
struct RequestCall {
    uint64_t data = 0;       // 0 when the call has none
    uint32_t length = 0;
    bool from32BitProcess = false;
};

enum class RequestOutcome { NotRecognised, Succeeded, Failed };

class PrivateRequestChannel {
public:
    PrivateRequestChannel(CDVBSDemod& frontEnd, DriverDataStore& driverData)
        : m_frontEnd(frontEnd), m_driverData(driverData) {}

    RequestOutcome Handle(const RequestCall& call, RequestCaller& caller);

private:
    struct Request;

    bool Run(const Request& request, RequestCaller& caller);
    bool SetLnbPower(const Request& request, RequestCaller& caller);
    bool SendDiseqc(const Request& request, RequestCaller& caller);
    bool GetDiseqc(const Request& request, RequestCaller& caller);
    bool GetDeviceInfo(const Request& request, RequestCaller& caller);
    bool GetDriverInfo(const Request& request, RequestCaller& caller);
    bool SetLnbData(const Request& request, RequestCaller& caller);
    bool GetLnbData(const Request& request, RequestCaller& caller);
    bool WriteEeprom(const Request& request, RequestCaller& caller);
    bool ReadEeprom(const Request& request, RequestCaller& caller);
    bool ResetMapping(const Request& request, RequestCaller& caller);
    bool SetMapping(const Request& request, RequestCaller& caller);
    bool GetMapping(const Request& request, RequestCaller& caller);
    bool EnableMapping(const Request& request, RequestCaller& caller);
    bool SetTsGenSimulator(const Request& request, RequestCaller& caller);

    CDVBSDemod& m_frontEnd;
    DriverDataStore& m_driverData;
};

}  // namespace tuner
