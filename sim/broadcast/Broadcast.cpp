/*
 * Answers lookups over a broadcast description and works out multiplex bit rates. The lookups scan
 * the vectors in order and return pointers into them, so results hold only while those vectors
 * stay unchanged. MuxBitRate needs no lookup: it takes one multiplex and chooses its formula by
 * delivery family.
 */
#include "sim/broadcast/Broadcast.h"

namespace sim {

const char* FamilyName(DeliveryFamily family) {
    switch (family) {
    case DeliveryFamily::Satellite: return "satellite";
    case DeliveryFamily::Cable: return "cable";
    case DeliveryFamily::Terrestrial: return "terrestrial";
    case DeliveryFamily::Atsc: return "atsc";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

const char* PolarisationName(Polarisation polarisation) {
    switch (polarisation) {
    case Polarisation::Any: return "any";
    case Polarisation::Horizontal: return "horizontal";
    case Polarisation::Vertical: return "vertical";
    }
    return "";
}

const char* ModulationName(Modulation modulation) {
    switch (modulation) {
    case Modulation::Qpsk: return "qpsk";
    case Modulation::Psk8: return "8psk";
    case Modulation::Qam16: return "qam16";
    case Modulation::Qam32: return "qam32";
    case Modulation::Qam64: return "qam64";
    case Modulation::Qam128: return "qam128";
    case Modulation::Qam256: return "qam256";
    case Modulation::Vsb8: return "8vsb";
    }
    return "";
}

const Mux* Broadcast::FindMux(DeliveryFamily family, uint32_t frequencyKhz, uint32_t toleranceKhz,
                              Polarisation polarisation) const {
    const Mux* nearest = nullptr;
    uint32_t nearestDistance = 0;
    for (const Mux& mux : muxes) {
        if (mux.family != family) {
            continue;
        }
        // Any in the request accepts every polarisation, but a multiplex marked Any does not match
        // a request for a specific one.
        if (family == DeliveryFamily::Satellite && polarisation != Polarisation::Any &&
            mux.polarisation != polarisation) {
            continue;
        }
        // The smaller is taken from the larger because an unsigned difference would wrap below
        // zero.
        uint32_t distance = mux.frequencyKhz > frequencyKhz ? mux.frequencyKhz - frequencyKhz
                                                            : frequencyKhz - mux.frequencyKhz;
        // The tolerance is inclusive, and of two equally near multiplexes the first in the list
        // wins.
        if (distance <= toleranceKhz && (!nearest || distance < nearestDistance)) {
            nearest = &mux;
            nearestDistance = distance;
        }
    }
    return nearest;
}

const Network* Broadcast::FindNetwork(uint16_t networkId) const {
    for (const Network& network : networks) {
        if (network.networkId == networkId) {
            return &network;
        }
    }
    return nullptr;
}

// An unknown network gives an empty list.
std::vector<const Mux*> Broadcast::MuxesOfNetwork(uint16_t networkId) const {
    std::vector<const Mux*> found;
    for (const Mux& mux : muxes) {
        if (mux.networkId == networkId) {
            found.push_back(&mux);
        }
    }
    return found;
}

namespace {

uint64_t BitsPerSymbol(Modulation modulation) {
    switch (modulation) {
    case Modulation::Qpsk: return 2;
    case Modulation::Psk8: return 3;
    case Modulation::Qam16: return 4;
    case Modulation::Qam32: return 5;
    case Modulation::Qam64: return 6;
    case Modulation::Qam128: return 7;
    case Modulation::Qam256: return 8;
    case Modulation::Vsb8: return 3;
    }
    return 0;
}

}  // namespace

uint64_t MuxBitRate(const Mux& mux) {
    const uint64_t bits = BitsPerSymbol(mux.modulation);
    switch (mux.family) {
    case DeliveryFamily::Satellite: {
        // Reed-Solomon 188/204 after the inner code.
        const uint64_t symbols = uint64_t{mux.symbolRateKsps} * 1000;
        const uint64_t codeNumerator = mux.modulation == Modulation::Psk8 ? 2 : 3;
        const uint64_t codeDenominator = mux.modulation == Modulation::Psk8 ? 3 : 4;
        // Multiplying first and dividing once loses less than one bit per second. QPSK at 27500
        // ksps gives 55000000 * 3 * 188 / (4 * 204) = 38014705.
        return symbols * bits * codeNumerator * 188 / (codeDenominator * 204);
    }
    case DeliveryFamily::Cable:
        return uint64_t{mux.symbolRateKsps} * 1000 * bits * 188 / 204;
    // The 1120 in the divisor is 896 us plus the 224 us guard, and a narrower channel scales the
    // rate by its width over 8. QAM64 at 8 MHz gives 19905882.
    case DeliveryFamily::Terrestrial:
        // 6048 data carriers per symbol, code rate 2/3, RS 188/204; the useful
        // symbol lasts 896 us at 8 MHz, plus a quarter as guard interval.
        return 6048 * bits * 2 * 188 * uint64_t{mux.bandwidthMhz} * 1000000 / (3 * 204 * 8 * 1120);
    case DeliveryFamily::Atsc:
        if (mux.modulation == Modulation::Vsb8) {
            return 19392658;
        }
        // Any modulation other than 8VSB and QAM64 gets the higher rate.
        return mux.modulation == Modulation::Qam64 ? 26970350 : 38810700;
    }
    return 0;
}

}  // namespace sim
