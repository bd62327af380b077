// The packet sources the mux scheduler interleaves: one per PID. A section
// source repeats its tables at their intervals; an elementary-stream source
// spreads each access unit's PES over the unit's period and, on the PCR PID,
// puts a PCR in an adaptation field at least every kPcrIntervalTicks (in a
// packet of its own when no payload is due). Times are 27 MHz ticks of the
// mux clock, counted from the first packet.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "sim/broadcast/BitWriter.h"
#include "sim/broadcast/Sections.h"

namespace sim {

constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kPcrIntervalTicks = 27000000 / 1000 * 35;  // 35 ms
// A PCR rides along with payload once this much has passed since the last.
constexpr uint64_t kPcrPiggybackTicks = 27000000 / 1000 * 20;

// Times of the packet being written.
struct SlotTime {
    uint64_t start = 0;  // its first byte
    uint64_t pcr = 0;    // the byte that ends a PCR's base field
};

class PacketSource {
public:
    virtual ~PacketSource() = default;
    // When this source's next packet is due; kNever when it has none.
    virtual uint64_t NextDue() const = 0;
    virtual void Write(uint8_t* packet, const SlotTime& slot) = 0;
};

class SectionSource : public PacketSource {
public:
    using TableBuilder = std::function<std::vector<Section>(uint64_t now)>;

    explicit SectionSource(uint16_t pid) : pid_(pid) {}
    // A table sent every interval, first at time 0.
    void AddTable(uint64_t intervalTicks, TableBuilder builder);

    uint64_t NextDue() const override;
    void Write(uint8_t* packet, const SlotTime& slot) override;

private:
    struct Table {
        uint64_t interval;
        uint64_t next;
        TableBuilder build;
    };
    void QueueDueTables(uint64_t now);

    uint16_t pid_;
    uint8_t continuity_ = 0;
    std::vector<Table> tables_;
    std::deque<Section> pending_;
    std::size_t offset_ = 0;  // bytes of the front section already sent
    uint64_t pendingDue_ = 0;
};

// Makes the PES packets of one elementary stream.
class PesMaker {
public:
    virtual ~PesMaker() = default;
    virtual uint64_t PeriodTicks() const = 0;
    // Access unit `index`, presented at pts (90 kHz); muxTime is when it
    // starts going out.
    virtual Bytes MakePes(uint64_t index, uint64_t pts, uint64_t muxTime) = 0;
};

class ElementarySource : public PacketSource {
public:
    // maker may be null for a PID that carries only the PCR. phase shifts
    // the units' start times so that the streams of a mux do not all start
    // together.
    ElementarySource(uint16_t pid, std::unique_ptr<PesMaker> maker, bool carriesPcr, bool scrambled,
                     uint64_t phaseTicks);

    uint64_t NextDue() const override;
    void Write(uint8_t* packet, const SlotTime& slot) override;

    // How long after a unit's last byte is due it is presented.
    static constexpr uint64_t kPresentationDelayTicks = 27000000 / 10;

private:
    uint64_t PayloadDue() const;
    void MakeNextUnit();

    uint16_t pid_;
    std::unique_ptr<PesMaker> maker_;
    bool carriesPcr_;
    bool scrambled_;
    uint64_t phase_;
    uint8_t continuity_ = 0;

    uint64_t unitIndex_ = 0;  // of the next unit to make
    Bytes pes_;               // the unit going out
    std::size_t offset_ = 0;
    uint64_t unitStart_ = 0;

    bool pcrSent_ = false;
    uint64_t lastPcr_ = 0;
};

}  // namespace sim
