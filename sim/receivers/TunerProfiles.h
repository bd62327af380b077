// What sets the simulated network tuners apart: their names in the
// system device enumerator, the device identifier in their instance name
// (the device layer finds receivers by these), their receiver component,
// their demodulator and how they read a tune.
//
// The ATSC card is a hybrid: besides its tuner it registers a ClearQAM half
// under an id of the ClearQAM device table, on the same device (instance
// piece). That half tunes the same multiplexes at the channel centre and
// demodulates QAM.
//
// Instance names have the shape of a device path, "<bus>#<device>#<instance
// piece>#<identifier>", so that the device layer's split at '#' finds the
// instance piece. Friendly names carry none of the device layer's skip words.
#pragma once

#include <windows.h>

#include <cstdint>

#include "sim/broadcast/Broadcast.h"
#include "sim/receivers/ReceiverIds.h"

namespace sim {

struct TunerProfile {
    DeliveryFamily family;
    const CLSID* tunerClsid;
    const wchar_t* tunerName;
    const wchar_t* tunerInstance;
    const char* deviceId;  // in the tuner's instance name
    const CLSID* receiverClsid;
    const wchar_t* receiverName;
    const wchar_t* receiverInstance;
    const char* receiverId;  // in the receiver component's instance name
    const GUID* demodulatorNode;
    const wchar_t* antennaPinName;
    // Added to the tuned frequency to find the multiplex: the ATSC tuner is
    // tuned to the picture carrier, 1.75 MHz below the channel centre.
    uint32_t frequencyOffsetKhz;
    uint32_t toleranceKhz;
    bool lnbInfo;          // IBDA_LNBInfo on the tuner node
    bool privateRequests;  // answers the maker's private driver requests
    const char* modelName = "NQ4630";  // in the device information of the private requests
};

inline constexpr TunerProfile kTunerProfiles[] = {
    {DeliveryFamily::Satellite, &CLSID_SimSatelliteTuner, L"Sim 878 DVB-S Tuner",
     L"lumarqsim#bda_tuner#sim-dvbs-1#{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}",
     "{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", &CLSID_SimSatelliteReceiver, L"Sim 878 DVB-S Capture",
     L"lumarqsim#bda_capture#sim-dvbs-1#{7a8092b0-3686-4db4-afcc-079cdfd28f16}",
     "{7a8092b0-3686-4db4-afcc-079cdfd28f16}", &kNodeBdaQpskDemodulator, L"Input0", 0, 4000, true, true},
    {DeliveryFamily::Cable, &CLSID_SimCableTuner, L"Sim DVB-C Tuner",
     L"lumarqsim#bda_tuner#sim-dvbc-1#{4f735f4c-a505-47bd-9a5c-6c058d354a4a}",
     "{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", &CLSID_SimCableReceiver, L"Sim DVB-C Capture",
     L"lumarqsim#bda_capture#sim-dvbc-1#{5eecc694-008f-4b4a-be7f-1b1a55c13e9b}",
     "{5eecc694-008f-4b4a-be7f-1b1a55c13e9b}", &kNodeBdaQamDemodulator, L"Antenna In Pin", 0, 250, false,
     false},
    {DeliveryFamily::Terrestrial, &CLSID_SimTerrestrialTuner, L"Sim DVB-T Tuner",
     L"lumarqsim#bda_tuner#sim-dvbt-1#{36e5e5fb-5190-4eaf-af45-5da22515ca17}",
     "{36e5e5fb-5190-4eaf-af45-5da22515ca17}", &CLSID_SimTerrestrialReceiver, L"Sim DVB-T Capture",
     L"lumarqsim#bda_capture#sim-dvbt-1#{5ea9c066-1dfe-41c5-a2de-bf766e83c98e}",
     "{5ea9c066-1dfe-41c5-a2de-bf766e83c98e}", &kNodeBdaCofdmDemodulator, L"Antenna In Pin", 0, 250, false,
     false},
    {DeliveryFamily::Atsc, &CLSID_SimAtscTuner, L"Sim ATSC Tuner",
     L"lumarqsim#bda_tuner#sim-atsc-1#{3702dfc8-81ee-4363-816c-f74675a3245c}",
     "{3702dfc8-81ee-4363-816c-f74675a3245c}", &CLSID_SimAtscReceiver, L"Sim ATSC Capture",
     L"lumarqsim#bda_capture#sim-atsc-1#{90506484-843f-4da4-9515-b6fc4ba2e6a3}",
     "{90506484-843f-4da4-9515-b6fc4ba2e6a3}", &kNodeBda8VsbDemodulator, L"Antenna In Pin", 1750, 250,
     false, false},
    {DeliveryFamily::Atsc, &CLSID_SimClearQamTuner, L"Sim ATSC ClearQAM Tuner",
     L"lumarqsim#bda_tuner#sim-atsc-1#{e4265a96-40ca-48a8-a1c7-d10fc60978ad}",
     "{e4265a96-40ca-48a8-a1c7-d10fc60978ad}", &CLSID_SimClearQamReceiver, L"Sim ATSC ClearQAM Capture",
     L"lumarqsim#bda_capture#sim-atsc-1#{074649fe-2dd8-4c12-8a23-bd828badfffa}",
     "{074649fe-2dd8-4c12-8a23-bd828badfffa}", &kNodeBdaQamDemodulator, L"Antenna In Pin", 0, 250, false,
     false},
};

// A second satellite card of the maker, registered only on request (see
// SimReceivers.cpp), for tests that need two of them.
inline constexpr TunerProfile kSecondSatelliteProfile = {
    DeliveryFamily::Satellite, &CLSID_SimSecondSatelliteTuner, L"Sim 878 DVB-S Tuner 2",
    L"lumarqsim#bda_tuner#sim-dvbs-2#{0d1f4c6e-7b52-4a8e-9c31-5e2f8a7b6d40}",
    "{0d1f4c6e-7b52-4a8e-9c31-5e2f8a7b6d40}", &CLSID_SimSecondSatelliteReceiver, L"Sim 878 DVB-S Capture 2",
    L"lumarqsim#bda_capture#sim-dvbs-2#{6c2e9a14-3f70-4b8d-a5e2-91d7c04b3f58}",
    "{6c2e9a14-3f70-4b8d-a5e2-91d7c04b3f58}", &kNodeBdaQpskDemodulator, L"Input0", 0, 4000, true, true,
    "NQ4631"};

// The first profile of the family (for the ATSC card, its ATSC tuner).
inline const TunerProfile& ProfileOf(DeliveryFamily family) {
    for (const TunerProfile& profile : kTunerProfiles) {
        if (profile.family == family)
            return profile;
    }
    return kTunerProfiles[0];
}

}  // namespace sim
