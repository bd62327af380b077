// sim_ttxpages: writes the teletext pages of one multiplex of a broadcast
// description into a folder as page files, for some seconds of the stream,
// as fast as it can and without a filter graph.
//
//   sim_ttxpages <description> <frequency kHz> <seconds> <folder>
//                [--family satellite|cable|terrestrial|atsc]
//                [--polarisation horizontal|vertical] [--service <id>]
//
// Without --service the first service of the mux that has teletext is taken.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/teletext/PageFileWriter.h"
#include "sim/teletext/TeletextPageCollector.h"

namespace {

// How far the mux may lie from the frequency asked for when FindMux compares them.
constexpr uint32_t kToleranceKhz = 1000;
constexpr std::size_t kPacketsPerStep = 1024;

int Usage() {
    std::fprintf(stderr,
                 "usage: sim_ttxpages <description> <frequency kHz> <seconds> <folder>\n"
                 "                    [--family satellite|cable|terrestrial|atsc]\n"
                 "                    [--polarisation horizontal|vertical] [--service <id>]\n");
    return 2;
}

}  // namespace

// Picks one mux and one teletext service, then generates the stream in memory and passes it packet
// by packet to the collector, whose callback writes the page files. No transport-stream file is
// made on the way.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 4)
        return Usage();
    std::string family;
    std::string polarisation;
    // A negative value means that no service was asked for, and the search below then accepts any
    // id.
    long serviceId = -1;
    for (std::size_t i = 4; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return Usage();
        if (args[i] == "--family") {
            family = args[i + 1];
        } else if (args[i] == "--polarisation") {
            polarisation = args[i + 1];
        } else if (args[i] == "--service") {
            // Base 0 accepts decimal and hexadecimal ids: "0x1F" is 31. A leading zero means
            // octal, so "010" is 8.
            serviceId = std::strtol(args[i + 1].c_str(), nullptr, 0);
        } else {
            return Usage();
        }
    }
    char* end = nullptr;
    const unsigned long frequency = std::strtoul(args[1].c_str(), &end, 10);
    const double seconds = std::strtod(args[2].c_str(), nullptr);
    // Characters after the frequency's digits are refused, as is a duration that reads as zero or
    // less.
    if (*end != '\0' || seconds <= 0)
        return Usage();

    sim::ParseResult parsed = sim::LoadBroadcastFile(args[0]);
    for (const sim::ParseError& error : parsed.errors) {
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.ToString().c_str());
    }
    if (!parsed.Ok())
        return 1;
    const sim::Polarisation wanted = polarisation == "horizontal" ? sim::Polarisation::Horizontal
                                     : polarisation == "vertical" ? sim::Polarisation::Vertical
                                                                  : sim::Polarisation::Any;
    const sim::Mux* mux = nullptr;
    // Each family is tried even after a hit, so that a frequency found in two of them is reported
    // as ambiguous rather than settled by the order of the list.
    for (sim::DeliveryFamily candidate : {sim::DeliveryFamily::Satellite, sim::DeliveryFamily::Cable,
                                          sim::DeliveryFamily::Terrestrial, sim::DeliveryFamily::Atsc}) {
        if (!family.empty() && family != sim::FamilyName(candidate))
            continue;
        const sim::Mux* found =
            parsed.broadcast.FindMux(candidate, static_cast<uint32_t>(frequency), kToleranceKhz, wanted);
        if (found && mux) {
            std::fprintf(stderr, "sim_ttxpages: %lu kHz is a mux of more than one family; name one with --family\n",
                         frequency);
            return 1;
        }
        mux = found ? found : mux;
    }
    if (!mux) {
        std::fprintf(stderr, "sim_ttxpages: no mux at %lu kHz\n", frequency);
        return 1;
    }
    const sim::Service* service = nullptr;
    for (const sim::Service& candidate : mux->services) {
        // The first match stays, since later candidates fail on !service. A service without
        // teletext (PID 0) is passed over even when --service names it, and the message below then
        // covers both cases.
        if (!service && candidate.teletext.pid != 0 && (serviceId < 0 || candidate.serviceId == serviceId))
            service = &candidate;
    }
    if (!service) {
        std::fprintf(stderr, "sim_ttxpages: the mux has no such service with teletext\n");
        return 1;
    }

    // The callback holds the writer by reference, so the writer is declared before the collector
    // and outlives it.
    sim::CPageFileWriter writer(args[3]);
    sim::CTeletextPageCollector collector(service->teletext.pid,
                                          [&](const sim::CompletedPage& page) { writer.Write(page); });
    sim::TransportStreamGenerator generator(parsed.broadcast, *mux, sim::GeneratorOptions::StartingNow());
    // Whole packets only: 2 seconds at 1504000 bit/s in 188-byte packets are 3008000 / 1504, so
    // 2000 packets.
    const uint64_t total =
        static_cast<uint64_t>(seconds * static_cast<double>(generator.BitRate()) / (sim::kTsPacketSize * 8));
    std::vector<uint8_t> buffer(kPacketsPerStep * sim::kTsPacketSize);
    for (uint64_t made = 0; made < total;) {
        const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(kPacketsPerStep, total - made));
        generator.NextPackets(buffer.data(), count);
        // Runs to count and not to the end of the buffer: after a short last step the rest still
        // holds packets of the step before, which would otherwise be collected twice.
        for (std::size_t k = 0; k < count; ++k) {
            collector.AddPacket(buffer.data() + k * sim::kTsPacketSize);
        }
        made += count;
    }
    std::printf("service %u teletext PID %u: %llu pages, %llu files written, %llu failed\n",
                static_cast<unsigned>(service->serviceId), static_cast<unsigned>(service->teletext.pid),
                static_cast<unsigned long long>(collector.Counts().pages),
                static_cast<unsigned long long>(writer.FilesWritten()),
                static_cast<unsigned long long>(writer.WriteFailures()));
    // Success needs at least one file and no failed write, so a duration too short to complete a
    // page gives exit code 1.
    return writer.WriteFailures() == 0 && writer.FilesWritten() > 0 ? 0 : 1;
}
