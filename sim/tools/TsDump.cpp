// sim_tsdump: writes some seconds of one multiplex of a broadcast
// description to a transport-stream file, as fast as it can.
//
//   sim_tsdump --list <description>
//   sim_tsdump <description> <frequency kHz> <seconds> <output.ts>
//              [--family satellite|cable|terrestrial|atsc]
//              [--polarisation horizontal|vertical] [--manifest <file>]
//
// --list prints every multiplex. --manifest writes what the dump should
// hold, one item a line, for checking it with other tools:
//   service <id> <pmt PID> <pcr PID> tv|radio <scrambled 0|1> <name>
//   stream <service id> <PID> video|audio|teletext|subtitle
//   picture <service id> <width> <height> <Y> <Cb> <Cr>   (the flat colour)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/broadcast/TransportStreamGenerator.h"

namespace {

// Handed to FindMux as the allowed distance from the frequency on the command line, so that a
// rounded value still finds its mux.
constexpr uint32_t kToleranceKhz = 1000;
constexpr std::size_t kPacketsPerWrite = 1024;

int Usage() {
    std::fprintf(stderr,
                 "usage: sim_tsdump --list <description>\n"
                 "       sim_tsdump <description> <frequency kHz> <seconds> <output.ts>\n"
                 "                  [--family satellite|cable|terrestrial|atsc]\n"
                 "                  [--polarisation horizontal|vertical] [--manifest <file>]\n");
    return 2;
}

// Prints each parse error, then hands over whatever was parsed, even on failure. Callers must
// therefore go by the return value and not by the contents of broadcast.
bool Load(const std::string& path, sim::Broadcast& broadcast) {
    sim::ParseResult result = sim::LoadBroadcastFile(path);
    for (const sim::ParseError& error : result.errors) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.ToString().c_str());
    }
    broadcast = std::move(result.broadcast);
    return result.Ok();
}

void List(const sim::Broadcast& broadcast) {
    for (const sim::Mux& mux : broadcast.muxes) {
        // The dash stands in for the polarisation of the other families, so that each line keeps
        // the same number of columns.
        std::printf("%s %u %s %s tsid=%u services=%u\n", sim::FamilyName(mux.family), mux.frequencyKhz,
                    mux.family == sim::DeliveryFamily::Satellite ? sim::PolarisationName(mux.polarisation) : "-",
                    sim::ModulationName(mux.modulation), mux.transportStreamId,
                    static_cast<unsigned>(mux.services.size()));
    }
}

// Writes the lines from the description alone, without looking at generated packets. That makes
// the manifest an independent statement of what the stream should hold.
bool WriteManifest(const std::string& path, const sim::Mux& mux) {
    std::ofstream out(path, std::ios::trunc);
    for (const sim::Service& service : mux.services) {
        out << "service " << service.serviceId << ' ' << service.pmtPid << ' ' << service.pcrPid << ' '
            << (service.IsRadio() ? "radio" : "tv") << ' ' << (service.scrambled ? 1 : 0) << ' ' << service.name
            << '\n';
        // Captures the current service by reference, so it is only valid within this pass of the
        // loop.
        auto stream = [&](uint16_t pid, const char* kind) {
            out << "stream " << service.serviceId << ' ' << pid << ' ' << kind << '\n';
        };
        // A PID of 0 marks a stream that the service doesn't have; teletext below follows the same
        // rule.
        if (service.videoPid != 0) {
            stream(service.videoPid, "video");
            const sim::VideoFormat format = sim::VideoFormatFor(mux.family);
            const sim::YCbCr colour = sim::ServiceColour(service.serviceId);
            // The int{} conversions make the colour values print as numbers; a byte-sized type
            // would go out as a character.
            out << "picture " << service.serviceId << ' ' << format.width << ' ' << format.height << ' '
                << int{colour.y} << ' ' << int{colour.cb} << ' ' << int{colour.cr} << '\n';
        }
        for (const sim::LanguagePid& audio : service.audio) {
            stream(audio.pid, "audio");
        }
        if (service.teletext.pid != 0) {
            stream(service.teletext.pid, "teletext");
        }
        for (const sim::LanguagePid& subtitle : service.subtitles) {
            stream(subtitle.pid, "subtitle");
        }
    }
    // Closing flushes the buffered lines first, so the state returned below also covers an error
    // that shows up only at the last write.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

// Checks the arguments, loads the description, picks the mux, writes the manifest and then the
// stream. The exit code is 2 for wrong usage, 1 when a later step fails and 0 on success.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "--list") {
        sim::Broadcast broadcast;
        if (!Load(args[1], broadcast)) {
            return 1;
        }
        List(broadcast);
        return 0;
    }
    if (args.size() < 4) {
        return Usage();
    }
    std::string family;
    std::string polarisation;
    std::string manifest;
    // Options follow the four fixed arguments in pairs of name and value. With five arguments, i
    // is 4 and i + 1 reaches the size, so a name without its value ends in the usage text.
    for (std::size_t i = 4; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            return Usage();
        }
        if (args[i] == "--family") {
            family = args[i + 1];
        } else if (args[i] == "--polarisation") {
            polarisation = args[i + 1];
        } else if (args[i] == "--manifest") {
            manifest = args[i + 1];
        } else {
            return Usage();
        }
    }
    char* end = nullptr;
    const unsigned long frequency = std::strtoul(args[1].c_str(), &end, 10);
    const double seconds = std::strtod(args[2].c_str(), nullptr);
    // The frequency must be a number to its last character: "11954x" leaves end on the x and is
    // refused. Text that isn't a number reads as 0 seconds, which the second test refuses.
    if (*end != '\0' || seconds <= 0) {
        return Usage();
    }

    sim::Broadcast broadcast;
    if (!Load(args[0], broadcast)) {
        return 1;
    }
    sim::Polarisation wanted = sim::Polarisation::Any;
    if (polarisation == "horizontal") {
        wanted = sim::Polarisation::Horizontal;
    } else if (polarisation == "vertical") {
        wanted = sim::Polarisation::Vertical;
    }
    const sim::Mux* mux = nullptr;
    // The search goes on after a hit, because the same frequency can exist in several families.
    // With a cable and a terrestrial mux both at 650000 kHz, the second hit stops the program
    // instead of leaving the choice to the order of this list.
    for (sim::DeliveryFamily candidate : {sim::DeliveryFamily::Satellite, sim::DeliveryFamily::Cable,
                                          sim::DeliveryFamily::Terrestrial, sim::DeliveryFamily::Atsc}) {
        if (!family.empty() && family != sim::FamilyName(candidate)) {
            continue;
        }
        const sim::Mux* found =
            broadcast.FindMux(candidate, static_cast<uint32_t>(frequency), kToleranceKhz, wanted);
        if (found && mux) {
            std::fprintf(stderr, "sim_tsdump: %lu kHz is a mux of more than one family; name one with --family\n",
                         frequency);
            return 1;
        }
        // Keeps an earlier hit when this family has none.
        mux = found ? found : mux;
    }
    if (!mux) {
        std::fprintf(stderr, "sim_tsdump: no mux at %lu kHz\n", frequency);
        return 1;
    }
    // The manifest comes before the output file is opened, so a failure here leaves an existing
    // dump untouched.
    if (!manifest.empty() && !WriteManifest(manifest, *mux)) {
        std::fprintf(stderr, "sim_tsdump: cannot write %s\n", manifest.c_str());
        return 1;
    }

    sim::TransportStreamGenerator generator(broadcast, *mux, sim::GeneratorOptions::StartingNow());
    // Bits wanted divided by bits per packet, with the fraction dropped: 10 seconds at 38000000
    // bit/s in 188-byte packets are 380000000 / 1504, so 252659 packets.
    const uint64_t total = static_cast<uint64_t>(seconds * static_cast<double>(generator.BitRate()) /
                                                 (sim::kTsPacketSize * 8));
    std::ofstream out(args[3], std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> buffer(kPacketsPerWrite * sim::kTsPacketSize);
    // The stream state is part of the condition, so a full disk ends the loop early. The last step
    // is shorter where needed: 2500 packets go out as 1024, 1024 and 452.
    for (uint64_t written = 0; out && written < total;) {
        const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(kPacketsPerWrite, total - written));
        generator.NextPackets(buffer.data(), count);
        out.write(reinterpret_cast<const char*>(buffer.data()),
                  static_cast<std::streamsize>(count * sim::kTsPacketSize));
        written += count;
    }
    out.close();
    // Tested after the close, so it covers the final flush as well as a file that couldn't be
    // opened, for which the loop above never ran.
    if (!out) {
        std::fprintf(stderr, "sim_tsdump: cannot write %s\n", args[3].c_str());
        return 1;
    }
    std::printf("%s %u kHz: %llu packets, %llu null, %llu late\n", sim::FamilyName(mux->family),
                mux->frequencyKhz, static_cast<unsigned long long>(generator.PacketsMade()),
                static_cast<unsigned long long>(generator.NullPackets()),
                static_cast<unsigned long long>(generator.LatePackets()));
    return 0;
}
