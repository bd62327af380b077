// The private request channel to a tuner's driver: one QVBDA_REQUEST per
// request, set as property 0 of QVBDA_PROPSET on the tuner's antenna input
// pin, and the decisions the viewer takes from the device information.
// CDeviceGraph's request methods forward here with the pin of their tuner.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <cstdint>

#include "lumarq/DriverRequest.h"

// Sizes of the replies and blocks the requests carry.
inline constexpr DWORD kCIStatusReplySize = 48;
inline constexpr DWORD kCIAppInfoReplySize = 76;
inline constexpr DWORD kCIMenuBlockSize = 1684;

class CDriverRequestTunnel {
public:
    // antennaPin: the property set of the tuner's antenna input pin; null
    // fails every request.
    explicit CDriverRequestTunnel(IKsPropertySet* antennaPin) : m_pin(antennaPin) {}

    // Builds the record and sets it: 1 when the driver took it (any
    // non-negative result), 0 when it failed or there is no pin.
    int SendDriverRequest(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                          DWORD* bytesReturned) const;

    // One request each; 1 or 0 as above. A buffer smaller than its request
    // needs fails without a request.
    int QueryDeviceInfo(void* buffer, DWORD size) const;
    int QueryDriverInfo(void* buffer, DWORD size) const;
    int SendLnbPower(int on) const;
    int QueryCIState(void* buffer, DWORD size) const;
    int QueryCIAppInfo(void* buffer, DWORD size) const;
    int SendCIInit() const;
    int SendClearCIEvent(HANDLE event) const;
    int QueryCIMenu(void* buffer, DWORD size) const;
    // The filled menu block goes to the driver and comes back through the
    // output buffer.
    int SendCIMenuBlock(void* buffer, DWORD size) const;
    int SendCICloseMenu() const;
    // Sends the low 8 bits of length bytes of data.
    int SendCIData(const void* data, int length) const;
    int SendSetCIEvent(HANDLE event) const;
    int SendLnbData(const void* data, DWORD size) const;
    int QueryLnbData(void* buffer, DWORD size) const;
    int SendDiseqcCommand(const void* data, DWORD size) const;
    int SendByteOption(const void* data, DWORD size) const;
    int SendWordOption(const void* data, DWORD size) const;
    // Sends 1 for any non-zero value.
    int SetDeviceActive(int on) const;

private:
    int SendInput(DWORD code, const void* data, DWORD size, DWORD needed) const;
    int SendOutput(DWORD code, void* buffer, DWORD size, DWORD needed) const;

    IKsPropertySet* m_pin;
};

// What the device information decides about a tuner.
struct TunerModelDecision {
    bool knownFrontEnd;  // false: only the board variant is taken
    int32_t model;       // model code and kind bit of a known front end
    int32_t kind;
    bool keepModel;      // false: the current model leaves the model list
    int boardVariantUsed;
};

TunerModelDecision DecideTunerModel(const QvDeviceInfo& info);

// Removes entry `index` of a 0-terminated list of 16 model codes; the
// following entries move up one place.
void RemoveModelListEntry(int32_t (&models)[16], int index);
