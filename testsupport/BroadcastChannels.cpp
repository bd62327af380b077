/*
 * Turns a simulated broadcast into channel records without a scan. A description text is parsed
 * first; then each service of each multiplex gets a zeroed record, into which the tuning of the
 * multiplex and the details of the service are written. The helpers set just the fields that
 * apply, so they rely on the record being zeroed before they run. Nothing is kept between calls.
 */
#include "testsupport/BroadcastChannels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "sim/broadcast/BroadcastParser.h"

namespace lumarq::test {

namespace {

// The lower and upper local oscillators of a universal LNB, MHz.
constexpr int32_t kUniversalLowBandMhz = 9750;
constexpr int32_t kUniversalHighBandMhz = 10600;
// The maker's modulation codes of the satellite records (20 QPSK, 23 8PSK).
constexpr int32_t kModulationQpsk = 20;
constexpr int32_t kModulation8Psk = 23;

// Fills a fixed text field. The rest of the field is zeroed and at most N - 1 bytes are copied, so
// the text always ends in a null and a longer one is cut: a field of 4 keeps 3 bytes.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The number of constellation points, or 0 for a modulation that is not one of these QAM sizes.
int32_t QamSize(sim::Modulation modulation) {
    switch (modulation) {
    case sim::Modulation::Qam16:
        return 16;
    case sim::Modulation::Qam32:
        return 32;
    case sim::Modulation::Qam64:
        return 64;
    case sim::Modulation::Qam128:
        return 128;
    case sim::Modulation::Qam256:
        return 256;
    default:
        return 0;
    }
}

// The meaning of the fields depends on the family. Frequency is in MHz for satellite and in kHz
// for the others; rate is a symbol rate for satellite and cable but a bandwidth for terrestrial.
// Fields a family does not set keep the zero from the caller.
void FillTuning(const sim::Mux& mux, ScanTuneBlock& tuning) {
    switch (mux.family) {
    case sim::DeliveryFamily::Satellite:
        tuning.lof1 = kUniversalLowBandMhz;
        tuning.lof2 = kUniversalHighBandMhz;
        // Whole MHz, with the remainder dropped: 11836500 kHz becomes 11836.
        tuning.frequency = static_cast<int32_t>(mux.frequencyKhz / 1000);
        tuning.rate = static_cast<int32_t>(mux.symbolRateKsps);
        // 0 vertical, 1 horizontal.
        tuning.modulation = mux.polarisation == sim::Polarisation::Vertical ? 0 : 1;
        // Any modulation other than 8PSK is recorded as QPSK.
        tuning.satModulation = mux.modulation == sim::Modulation::Psk8 ? kModulation8Psk : kModulationQpsk;
        break;
    case sim::DeliveryFamily::Cable:
        tuning.frequency = static_cast<int32_t>(mux.frequencyKhz);
        tuning.rate = static_cast<int32_t>(mux.symbolRateKsps);
        tuning.modulation = QamSize(mux.modulation);
        break;
    case sim::DeliveryFamily::Terrestrial:
        tuning.frequency = static_cast<int32_t>(mux.frequencyKhz);
        tuning.rate = static_cast<int32_t>(mux.bandwidthMhz);
        break;
    case sim::DeliveryFamily::Atsc:
        tuning.frequency = static_cast<int32_t>(mux.frequencyKhz);
        tuning.modulation = QamSize(mux.modulation);
        break;
    }
}

void FillService(const sim::Mux& mux, const sim::Service& service, ChannelRecord& record) {
    ServicePart1& part1 = record.service1;
    // A multiplex whose original network id is 0 is identified by its network id instead.
    part1.identity1 = mux.originalNetworkId ? mux.originalNetworkId : mux.networkId;
    part1.identity2 = mux.transportStreamId;
    part1.identity3 = service.serviceId;
    part1.videoPid = service.videoPid;
    // The record has five audio slots. Further tracks are left out, and unused slots get PID 0 and
    // an empty label.
    for (std::size_t i = 0; i < 5; ++i) {
        const bool present = i < service.audio.size();
        part1.audioPids[i] = present ? service.audio[i].pid : 0;
        CopyText(part1.audioLabels[i], present ? service.audio[i].language : std::string());
    }
    // An ECM PID alone is enough to mark the service as scrambled, even if its flag is not set.
    part1.scrambled = service.scrambled || service.ecmPid ? 1 : 0;
    CopyText(part1.programName, service.name);
    CopyText(part1.provider, service.provider);

    ServicePart2& part2 = record.service2;
    part2.videoPid = service.videoPid;
    // The first track of the service is its main audio; 0 means that it has none.
    part2.audioPid = service.audio.empty() ? 0 : service.audio.front().pid;
    CopyText(part2.nameCopy, service.name);
    part2.serviceId = service.serviceId;
    part2.pcrPid = service.pcrPid;
    part2.streamKind = service.IsRadio() ? 0 : 1;
    part2.conditionalAccess = part1.scrambled;
}

}  // namespace

uint32_t SourceTypeOf(sim::DeliveryFamily family) {
    switch (family) {
    case sim::DeliveryFamily::Satellite:
        return 1;
    case sim::DeliveryFamily::Cable:
        return 2;
    case sim::DeliveryFamily::Terrestrial:
        return 3;
    case sim::DeliveryFamily::Atsc:
        return 5;
    }
    // Reached just for a value outside the enumeration. With no default label above, a compiler
    // can warn when a new family is not handled.
    return 0;
}

std::vector<ChannelRecord> ChannelRecordsOf(const sim::Broadcast& broadcast, uint32_t deviceSlot,
                                            uint32_t tunerInput) {
    std::vector<ChannelRecord> records;
    for (const sim::Mux& mux : broadcast.muxes) {
        for (const sim::Service& service : mux.services) {
            ChannelRecord record;
            // Has to come before the two fill calls, which leave some fields alone. It also makes
            // the chain links null.
            std::memset(&record, 0, sizeof(record));
            record.sourceType = SourceTypeOf(mux.family);
            record.shown = 1;
            record.deviceSlot = deviceSlot;
            record.tunerInput = tunerInput;
            FillTuning(mux, record.tuning);
            FillService(mux, service, record);
            records.push_back(record);
        }
    }
    return records;
}

std::vector<ChannelRecord> ChannelRecordsOfDescription(const std::string& description, uint32_t deviceSlot,
                                                       uint32_t tunerInput) {
    const sim::ParseResult parsed = sim::ParseBroadcast(description);
    // ADD_FAILURE does not stop the test, so all the parse errors are reported and the caller
    // carries on with an empty list.
    for (const sim::ParseError& error : parsed.errors)
        ADD_FAILURE() << "broadcast description: " << error.ToString();
    if (!parsed.Ok())
        return {};
    return ChannelRecordsOf(parsed.broadcast, deviceSlot, tunerInput);
}

}  // namespace lumarq::test
