// A simulated broadcast: networks, their multiplexes by delivery system and
// frequency, the services of each multiplex and their guide events. Made by
// the description parser (BroadcastParser.h); read by the transport-stream
// generator and by the simulated receivers, which look a multiplex up by the
// frequency they were tuned to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class DeliveryFamily { Satellite, Cable, Terrestrial, Atsc };

enum class Polarisation { Any, Horizontal, Vertical };

enum class Modulation { Qpsk, Psk8, Qam16, Qam32, Qam64, Qam128, Qam256, Vsb8 };

const char* FamilyName(DeliveryFamily family);
const char* PolarisationName(Polarisation polarisation);
const char* ModulationName(Modulation modulation);

// An elementary stream's PID with its ISO 639 language code.
struct LanguagePid {
    uint16_t pid = 0;  // 0: the stream is absent
    std::string language = "eng";
};

struct GuideEvent {
    uint16_t eventId = 0;
    int64_t startOffsetSeconds = 0;  // from the generator's guide base time
    uint32_t durationSeconds = 0;
    std::string title;
    std::string text;
    int line = 0;  // line of the description that declared it
};

struct Service {
    uint16_t serviceId = 0;
    std::string name;
    std::string provider;
    uint16_t pmtPid = 0;
    uint16_t pcrPid = 0;
    uint16_t videoPid = 0;  // 0: a radio service
    std::vector<LanguagePid> audio;
    LanguagePid teletext;
    std::vector<LanguagePid> subtitles;
    bool scrambled = false;
    uint16_t ecmPid = 0;  // 0: no CA descriptor in the PMT
    uint8_t aspectCode = 2;  // MPEG-2 aspect_ratio_information: 2 4:3, 3 16:9
    std::vector<GuideEvent> events;  // in time order, not overlapping
    int line = 0;  // line of the description that declared it

    bool IsRadio() const { return videoPid == 0; }
};

struct Mux {
    DeliveryFamily family = DeliveryFamily::Satellite;
    uint32_t frequencyKhz = 0;
    uint32_t symbolRateKsps = 0;  // satellite and cable
    uint32_t bandwidthMhz = 0;    // terrestrial
    Polarisation polarisation = Polarisation::Any;  // satellite
    Modulation modulation = Modulation::Qpsk;
    uint16_t networkId = 0;
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    std::vector<Service> services;
    int line = 0;
};

struct Network {
    uint16_t networkId = 0;
    std::string name;
    // Orbital position of a satellite network in tenths of a degree.
    uint16_t orbitalPositionTenths = 0;
    bool east = true;
    int line = 0;
};

struct Broadcast {
    std::vector<Network> networks;
    std::vector<Mux> muxes;

    // The multiplex of the family nearest to the frequency, within the
    // tolerance; satellite multiplexes must also match a polarisation other
    // than Any. Null when none is that near.
    const Mux* FindMux(DeliveryFamily family, uint32_t frequencyKhz, uint32_t toleranceKhz,
                       Polarisation polarisation = Polarisation::Any) const;
    const Network* FindNetwork(uint16_t networkId) const;
    // The multiplexes of one network, in description order.
    std::vector<const Mux*> MuxesOfNetwork(uint16_t networkId) const;
};

// The useful bit rate of a multiplex, from its delivery parameters with the
// code rates these simulated networks use: satellite QPSK 3/4 and 8PSK 2/3,
// terrestrial 8k mode with code rate 2/3 and guard interval 1/4, cable and
// ClearQAM as their standards fix them, 8VSB at its fixed rate.
uint64_t MuxBitRate(const Mux& mux);

}  // namespace sim
