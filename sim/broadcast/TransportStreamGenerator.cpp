/*
 * Produces a multiplex as a run of TS packets, slot by slot. The constructor fills a list of
 * packet sources: section sources that repeat the tables at their intervals, then elementary
 * sources that draw PES packets from the makers defined here. NextPackets gives each slot to the
 * source that is due earliest, or to a null packet. Time is derived from the count of packets sent
 * and the bit rate, so the PCRs, EIT, TDT and teletext clock all follow one timeline.
 * EstimateMuxLoad separately works out the bit rate a mux would need.
 */
#include "sim/broadcast/TransportStreamGenerator.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "sim/broadcast/DvbSubtitle.h"
#include "sim/broadcast/MpegAudio.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/broadcast/MuxSources.h"
#include "sim/broadcast/Pes.h"
#include "sim/broadcast/Sections.h"
#include "sim/broadcast/Teletext.h"

namespace sim {

namespace {

constexpr uint64_t kTicksPerMs = kClock27MHz / 1000;
constexpr uint64_t kLateTicks = 40 * kTicksPerMs;
constexpr uint64_t kTeletextPeriodTicks = 40 * kTicksPerMs;
constexpr uint64_t kSubtitlePeriodTicks = 1000 * kTicksPerMs;
// Each further stream starts 5 ms after the one before, so that their PES packets don't all fall
// due in the same slot.
constexpr uint64_t kStreamPhaseStepTicks = 5 * kTicksPerMs;

// Byte of a packet whose arrival a PCR stamps: the last of the PCR base.
constexpr uint64_t kPcrByteInPacket = 10;

// The mux family's picture format with the service's display aspect.
VideoFormat WithAspect(VideoFormat format, const Service& service) {
    format.aspectCode = service.aspectCode;
    return format;
}

class VideoPesMaker : public PesMaker {
public:
    VideoPesMaker(const VideoFormat& format, const YCbCr& colour) : frames_(format, colour) {}
    uint64_t PeriodTicks() const override { return frames_.Format().frameTicks27MHz; }
    Bytes MakePes(uint64_t index, uint64_t pts, uint64_t) override {
        return MakePesPacket(kStreamIdVideo, pts, frames_.MakeFrame(index));
    }

private:
    Mpeg2FrameMaker frames_;
};

class AudioPesMaker : public PesMaker {
public:
    AudioPesMaker() : frame_(MakeSilentLayer2Frame()) {}
    uint64_t PeriodTicks() const override { return kAudioFrameTicks27MHz; }
    Bytes MakePes(uint64_t, uint64_t pts, uint64_t) override {
        return MakePesPacket(kStreamIdAudio, pts, frame_);
    }

private:
    Bytes frame_;
};

class TeletextPesMaker : public PesMaker {
public:
    using UtcClock = std::function<int64_t(uint64_t ticks)>;
    // Keeps a reference to the service, which therefore has to outlive the maker and stay at its
    // address. The clock turns mux time into UTC; page text and running events follow that time,
    // not the PTS.
    TeletextPesMaker(const Service& service, int64_t guideBaseUtc, UtcClock clock)
        : service_(service), guideBaseUtc_(guideBaseUtc), clock_(std::move(clock)) {}
    uint64_t PeriodTicks() const override { return kTeletextPeriodTicks; }
    Bytes MakePes(uint64_t index, uint64_t pts, uint64_t muxTime) override {
        const int64_t utc = clock_(muxTime);
        const EventTimes events = FindPresentFollowing(service_, guideBaseUtc_, utc);
        // The second remainder keeps the result in 0 to 86399 for times before 1970 too: utc = -1
        // gives 86399, shown as 23:59:59.
        const int64_t secondOfDay = ((utc % 86400) + 86400) % 86400;
        char clockText[16];
        std::snprintf(clockText, sizeof(clockText), "%02d:%02d:%02d", static_cast<int>(secondOfDay / 3600),
                      static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
        const TeletextPageText page = MakeServicePage(service_, clockText, events.present, events.following);
        return MakePesPacket(kStreamIdPrivate1, pts, MakeTeletextCyclePayload(page, index), kTeletextHeaderDataLength);
    }

private:
    const Service& service_;
    int64_t guideBaseUtc_;
    UtcClock clock_;
};

class SubtitlePesMaker : public PesMaker {
public:
    uint64_t PeriodTicks() const override { return kSubtitlePeriodTicks; }
    // The cast makes the number passed on wrap from 255 to 0.
    Bytes MakePes(uint64_t index, uint64_t pts, uint64_t) override {
        return MakePesPacket(kStreamIdPrivate1, pts, MakeEmptySubtitleDisplaySet(static_cast<uint8_t>(index)));
    }
};

// Rounds up twice: a started TS packet counts as a whole one, and so does a fraction of a packet
// per second. With 184-byte payloads, a PES of 185 bytes every 40 ms takes 2 packets and gives 50
// per second. The period must not be zero.
uint64_t PacketsPerSecond(const Bytes& pes, uint64_t periodTicks) {
    const uint64_t packets = (pes.size() + kTsPayloadSize - 1) / kTsPayloadSize;
    return (packets * kClock27MHz + periodTicks - 1) / periodTicks;
}

}  // namespace

// Gives each table its version: a table whose content changed since it was
// last sent gets the next version number.
class TransportStreamGenerator::VersionTracker {
public:
    // Expects sections built with a constant version, as they are compared with the previous ones
    // before the real version is stamped in; a builder given a changing version would look like
    // new content each time. The first call for a key keeps version 0, and 31 is followed by 0.
    // Each table needs a key of its own, or two tables would take turns at counting as changed.
    std::vector<Section> Apply(int key, std::vector<Section> sections) {
        Entry& entry = entries_[key];
        if (entry.seen && sections != entry.unversioned) {
            entry.version = (entry.version + 1) & 0x1F;
        }
        entry.seen = true;
        entry.unversioned = sections;
        for (Section& section : sections) {
            SetSectionVersion(section, entry.version);
        }
        return sections;
    }

private:
    struct Entry {
        bool seen = false;
        uint8_t version = 0;
        std::vector<Section> unversioned;
    };
    std::map<int, Entry> entries_;
};

GeneratorOptions GeneratorOptions::StartingNow() {
    GeneratorOptions options;
    options.startUtc = static_cast<int64_t>(std::time(nullptr));
    options.guideBaseUtc = options.startUtc;
    return options;
}

// Returns bits per second. Video, audio and teletext are measured by building sample PES packets
// with the makers the generator uses, so a change to their content carries over; the tables are
// rough allowances. Divisions come after the multiplications to lose less, and the added ones
// cover what truncation drops, such as 1000 / interval being 0 for intervals above a second.
uint64_t EstimateMuxLoad(const Mux& mux) {
    const uint64_t bitsPerPacket = kTsPacketSize * 8;
    // PAT, NIT, SDT and TDT, with room for a few sections each.
    uint64_t packetsPerSecond = 1000 / kPatIntervalMs + 4 * 1000 / kNitIntervalMs +
                                4 * 1000 / kSdtIntervalMs + 1000 / kTdtIntervalMs + 1;
    const VideoFormat format = VideoFormatFor(mux.family);
    for (const Service& service : mux.services) {
        packetsPerSecond += 1000 / kPmtIntervalMs;
        packetsPerSecond += 2 * 1000 / kEitPresentFollowingIntervalMs;
        packetsPerSecond += (2 * service.events.size() + 1) * 1000 / kEitScheduleIntervalMs + 1;
        // Charged per service, although services that share a PCR PID get a single source for it.
        packetsPerSecond += kClock27MHz / kPcrIntervalTicks + 1;
        if (service.videoPid != 0) {
            VideoPesMaker video(WithAspect(format, service), ServiceColour(service.serviceId));
            packetsPerSecond += PacketsPerSecond(video.MakePes(0, 0, 0), video.PeriodTicks());
        }
        AudioPesMaker audio;
        packetsPerSecond += service.audio.size() * PacketsPerSecond(audio.MakePes(0, 0, 0), audio.PeriodTicks());
        if (service.teletext.pid != 0) {
            Bytes page;
            // Tries one full round of the extra pages and keeps the largest payload. Empty page
            // text will do, since rows are padded to full width. Page 150 decides: five packets
            // every 40 ms, or 125 per second.
            for (uint64_t index = 0; index < 4; ++index) {
                const Bytes payload = MakeTeletextCyclePayload(TeletextPageText(), index);
                page = payload.size() > page.size() ? payload : page;
            }
            packetsPerSecond += PacketsPerSecond(
                MakePesPacket(kStreamIdPrivate1, 0, page, kTeletextHeaderDataLength), kTeletextPeriodTicks);
        }
        // One packet per second for each subtitle PID, matching the period of SubtitlePesMaker.
        packetsPerSecond += service.subtitles.size();
    }
    return packetsPerSecond * bitsPerPacket;
}

// The network and its muxes have to be stored before AddTableSources, which builds the NIT from
// them; without a network there is no NIT. Tables are added before streams on purpose of order:
// NextPackets lets the earlier source win when two are due at the same tick.
TransportStreamGenerator::TransportStreamGenerator(const Broadcast& broadcast, const Mux& mux,
                                                   const GeneratorOptions& options)
    : mux_(mux), options_(options), bitRate_(MuxBitRate(mux)), versions_(new VersionTracker) {
    if (const Network* network = broadcast.FindNetwork(mux.networkId)) {
        network_ = *network;
        hasNetwork_ = true;
        for (const Mux* member : broadcast.MuxesOfNetwork(mux.networkId)) {
            networkMuxes_.push_back(*member);
        }
    }
    AddTableSources();
    AddStreamSources();
}

// Defaulted here because VersionTracker is a complete type in this place, which a smart pointer
// needs to delete it.
TransportStreamGenerator::~TransportStreamGenerator() = default;

// Whole seconds and the remainder are converted apart, since bits times 27 million would overflow
// 64 bits beyond about 683 billion bits, less than five hours at 40 Mbit/s. The result is still
// the exact quotient rounded down, so no error builds up over time. The bit rate must not be zero.
uint64_t TransportStreamGenerator::TicksAtByte(uint64_t byteIndex) const {
    const uint64_t bits = byteIndex * 8;
    return bits / bitRate_ * kClock27MHz + bits % bitRate_ * kClock27MHz / bitRate_;
}

int64_t TransportStreamGenerator::UtcAtTicks(uint64_t ticks) const {
    return options_.startUtc + static_cast<int64_t>(ticks / kClock27MHz);
}

int64_t TransportStreamGenerator::ClockUtc() const {
    return UtcAtTicks(ClockTicks());
}

// PAT, PMT, NIT and SDT are built once, with version 0, and their lambdas hold copies. EIT and TDT
// are rebuilt from the current mux time whenever their lambda runs; those lambdas capture this, so
// the generator must not move while its sources exist.
void TransportStreamGenerator::AddTableSources() {
    const Section pat = BuildPat(mux_, 0);
    auto patSource = std::make_unique<SectionSource>(kPatPid);
    patSource->AddTable(kPatIntervalMs * kTicksPerMs, [pat](uint64_t) { return std::vector<Section>{pat}; });
    sources_.push_back(std::move(patSource));

    for (const Service& service : mux_.services) {
        const Section pmt = BuildPmt(service, 0);
        auto pmtSource = std::make_unique<SectionSource>(service.pmtPid);
        pmtSource->AddTable(kPmtIntervalMs * kTicksPerMs, [pmt](uint64_t) { return std::vector<Section>{pmt}; });
        sources_.push_back(std::move(pmtSource));
    }

    if (hasNetwork_) {
        std::vector<const Mux*> members;
        for (const Mux& member : networkMuxes_) {
            members.push_back(&member);
        }
        const std::vector<Section> nit = BuildNit(network_, members, 0);
        auto nitSource = std::make_unique<SectionSource>(kNitPid);
        nitSource->AddTable(kNitIntervalMs * kTicksPerMs, [nit](uint64_t) { return nit; });
        sources_.push_back(std::move(nitSource));
    }

    const std::vector<Section> sdt = BuildSdt(mux_, 0);
    auto sdtSource = std::make_unique<SectionSource>(kSdtPid);
    sdtSource->AddTable(kSdtIntervalMs * kTicksPerMs, [sdt](uint64_t) { return sdt; });
    sources_.push_back(std::move(sdtSource));

    // Both EIT tables go through one source because they share a PID, where packets need a single
    // run of continuity counters.
    auto eitSource = std::make_unique<SectionSource>(kEitPid);
    eitSource->AddTable(kEitPresentFollowingIntervalMs * kTicksPerMs, [this](uint64_t now) {
        std::vector<Section> sections;
        const int64_t utc = UtcAtTicks(now);
        for (std::size_t i = 0; i < mux_.services.size(); ++i) {
            const Service& service = mux_.services[i];
            const EventTimes events = FindPresentFollowing(service, options_.guideBaseUtc, utc);
            // Built with version 0 so that Apply sees content changes alone. Keys are even for
            // present/following and odd for the schedule: the service at index 1 uses 2 and 3.
            for (Section& section : versions_->Apply(
                     static_cast<int>(2 * i),
                     BuildEitPresentFollowing(mux_, service, events, options_.guideBaseUtc, 0))) {
                sections.push_back(std::move(section));
            }
        }
        return sections;
    });
    eitSource->AddTable(kEitScheduleIntervalMs * kTicksPerMs, [this](uint64_t now) {
        std::vector<Section> sections;
        const int64_t utc = UtcAtTicks(now);
        for (std::size_t i = 0; i < mux_.services.size(); ++i) {
            const Service& service = mux_.services[i];
            for (Section& section : versions_->Apply(
                     static_cast<int>(2 * i + 1),
                     BuildEitSchedule(mux_, service, options_.guideBaseUtc, utc, 0))) {
                sections.push_back(std::move(section));
            }
        }
        return sections;
    });
    sources_.push_back(std::move(eitSource));

    auto tdtSource = std::make_unique<SectionSource>(kTdtPid);
    tdtSource->AddTable(kTdtIntervalMs * kTicksPerMs,
                        [this](uint64_t now) { return std::vector<Section>{BuildTdt(UtcAtTicks(now))}; });
    sources_.push_back(std::move(tdtSource));
}

void TransportStreamGenerator::AddStreamSources() {
    // Collected before any stream is added, because add looks up here whether its PID has to carry
    // a PCR.
    std::set<uint16_t> pcrPids;
    for (const Service& service : mux_.services) {
        pcrPids.insert(service.pcrPid);
    }
    std::set<uint16_t> streamPids;
    uint64_t phase = 0;
    auto add = [&](uint16_t pid, std::unique_ptr<PesMaker> maker, bool scrambled) {
        streamPids.insert(pid);
        // Read before maker is moved into the source. The phase keeps growing across services and
        // wraps at the stream's own period: a teletext stream added ninth has 40 ms of phase and,
        // with a 40 ms period, starts at 0.
        const uint64_t period = maker->PeriodTicks();
        sources_.push_back(std::make_unique<ElementarySource>(pid, std::move(maker), pcrPids.count(pid) > 0,
                                                              scrambled, phase % period));
        phase += kStreamPhaseStepTicks;
    };

    const VideoFormat format = VideoFormatFor(mux_.family);
    for (const Service& service : mux_.services) {
        if (service.videoPid != 0) {
            add(service.videoPid,
                std::make_unique<VideoPesMaker>(WithAspect(format, service), ServiceColour(service.serviceId)),
                service.scrambled);
        }
        for (const LanguagePid& audio : service.audio) {
            add(audio.pid, std::make_unique<AudioPesMaker>(), service.scrambled);
        }
        if (service.teletext.pid != 0) {
            auto clock = [this](uint64_t ticks) { return UtcAtTicks(ticks); };
            add(service.teletext.pid,
                std::make_unique<TeletextPesMaker>(service, options_.guideBaseUtc, clock), service.scrambled);
        }
        for (const LanguagePid& subtitle : service.subtitles) {
            add(subtitle.pid, std::make_unique<SubtitlePesMaker>(), service.scrambled);
        }
    }
    // A PCR PID without a stream of its own gets a source with no PES maker, which is left
    // unscrambled. The set makes sure that services sharing such a PID get one source, not
    // several.
    for (uint16_t pid : pcrPids) {
        if (streamPids.count(pid) == 0) {
            sources_.push_back(std::make_unique<ElementarySource>(pid, nullptr, true, false, 0));
        }
    }
}

// The buffer must hold count whole packets. packets_ runs on between calls, so two calls for 10
// packets cover the same slots as one for 20.
void TransportStreamGenerator::NextPackets(uint8_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++packets_) {
        uint8_t* packet = out + i * kTsPacketSize;
        SlotTime slot;
        slot.start = TicksAtByte(packets_ * kTsPacketSize);
        slot.pcr = TicksAtByte(packets_ * kTsPacketSize + kPcrByteInPacket);

        PacketSource* chosen = nullptr;
        uint64_t chosenDue = kNever;
        for (const std::unique_ptr<PacketSource>& source : sources_) {
            const uint64_t due = source->NextDue();
            // Strictly less, so the first source in the list wins a tie and one that reports
            // kNever is not chosen.
            if (due < chosenDue) {
                chosenDue = due;
                chosen = source.get();
            }
        }
        // Nothing is due yet, so the slot is padded to hold the bit rate. The continue still
        // advances packets_, and with it the clock.
        if (!chosen || chosenDue > slot.start) {
            WriteNullPacket(packet);
            ++nullPackets_;
            continue;
        }
        // Late packets are counted but still sent. For one due at 100 ms, a slot starting at 140
        // ms is in time and a tick later is not.
        if (slot.start > chosenDue + kLateTicks) {
            ++latePackets_;
        }
        chosen->Write(packet, slot);
    }
}

}  // namespace sim
