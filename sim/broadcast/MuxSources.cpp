/*
 * Turns tables and access units into transport packets, one packet per Write call. The caller asks
 * NextDue for a time and then calls Write with the times of the slot it chose. SectionSource
 * builds tables only when its queue has run empty, then sends the queued sections piece by piece.
 * ElementarySource makes a PES packet when the previous one is used up and the next is due. Both
 * keep their place in the current data and their continuity counter between calls.
 */
#include "sim/broadcast/MuxSources.h"

#include <algorithm>

#include "sim/broadcast/TsPacket.h"

namespace sim {

void SectionSource::AddTable(uint64_t intervalTicks, TableBuilder builder) {
    tables_.push_back(Table{intervalTicks, 0, std::move(builder)});
}

// While sections are queued, their original due time is kept, so a table that needs several
// packets stays as urgent as it was at its first one.
uint64_t SectionSource::NextDue() const {
    if (!pending_.empty()) {
        return pendingDue_;
    }
    uint64_t due = kNever;
    for (const Table& table : tables_) {
        due = std::min(due, table.next);
    }
    return due;
}

void SectionSource::QueueDueTables(uint64_t now) {
    pendingDue_ = kNever;
    for (Table& table : tables_) {
        if (table.next > now) {
            continue;
        }
        pendingDue_ = std::min(pendingDue_, table.next);
        for (Section& section : table.build(now)) {
            pending_.push_back(std::move(section));
        }
        table.next += table.interval;
        // A source that was served late skips the missed repeats instead of sending them in a
        // burst.
        if (table.next <= now) {
            table.next = now + table.interval;
        }
    }
}

void SectionSource::Write(uint8_t* packet, const SlotTime& slot) {
    if (pending_.empty()) {
        QueueDueTables(slot.start);
    }
    if (pending_.empty()) {
        // The due tables had no section this time (a service without events).
        WriteNullPacket(packet);
        return;
    }
    TsPacketFields fields;
    fields.pid = pid_;
    fields.continuityCounter = continuity_;
    continuity_ = (continuity_ + 1) & 0x0F;

    // Each section starts a packet of its own; the rest of its last packet
    // is stuffing.
    uint8_t payload[kTsPayloadSize];
    std::size_t used = 0;
    const Section& section = pending_.front();
    if (offset_ == 0) {
        fields.payloadUnitStart = true;
        payload[used++] = 0;  // pointer field
    }
    // The pointer field takes a byte of the first packet, so a 200-byte section sends 183 bytes
    // there and 17 in the next.
    const std::size_t take = std::min(kTsPayloadSize - used, section.size() - offset_);
    std::copy(section.begin() + static_cast<std::ptrdiff_t>(offset_),
              section.begin() + static_cast<std::ptrdiff_t>(offset_ + take), payload + used);
    used += take;
    offset_ += take;
    if (offset_ == section.size()) {
        pending_.pop_front();
        offset_ = 0;
    }
    std::fill(payload + used, payload + kTsPayloadSize, 0xFF);
    WriteTsPacket(packet, fields, payload, kTsPayloadSize);
}

ElementarySource::ElementarySource(uint16_t pid, std::unique_ptr<PesMaker> maker, bool carriesPcr,
                                   bool scrambled, uint64_t phaseTicks)
    : pid_(pid), maker_(std::move(maker)), carriesPcr_(carriesPcr), scrambled_(scrambled),
      phase_(phaseTicks) {}

uint64_t ElementarySource::PayloadDue() const {
    if (!maker_) {
        return kNever;
    }
    // Halfway through a 1000-byte unit with a period of 1080000 ticks, the next packet is due
    // 540000 ticks after the unit's start.
    if (offset_ < pes_.size()) {
        // The unit's bytes are spread evenly over its period.
        return unitStart_ + maker_->PeriodTicks() * offset_ / pes_.size();
    }
    // Computed from the index, not from the last write, so late packets do not shift later units.
    return phase_ + unitIndex_ * maker_->PeriodTicks();
}

uint64_t ElementarySource::NextDue() const {
    const uint64_t payloadDue = PayloadDue();
    if (!carriesPcr_) {
        return payloadDue;
    }
    // Before the first PCR the due time is 0, which makes a PCR the first thing this PID sends.
    const uint64_t pcrDue = pcrSent_ ? lastPcr_ + kPcrIntervalTicks : 0;
    return std::min(payloadDue, pcrDue);
}

void ElementarySource::MakeNextUnit() {
    const uint64_t period = maker_->PeriodTicks();
    unitStart_ = phase_ + unitIndex_ * period;
    const uint64_t presentation = unitStart_ + period + kPresentationDelayTicks;
    // Dividing by 300 turns 27 MHz ticks into 90 kHz: unit 0 with phase 0 and period 1080000 is
    // presented at 3780000 ticks, PTS 12600.
    pes_ = maker_->MakePes(unitIndex_, presentation / 300, unitStart_);
    offset_ = 0;
    ++unitIndex_;
}

void ElementarySource::Write(uint8_t* packet, const SlotTime& slot) {
    const bool payloadDue = PayloadDue() <= slot.start;
    if (payloadDue && offset_ >= pes_.size()) {
        MakeNextUnit();
    }
    TsPacketFields fields;
    fields.pid = pid_;
    fields.scrambled = scrambled_;
    // With no payload due, the packet exists only for its PCR, so the 20 ms piggyback threshold
    // does not apply.
    fields.hasPcr = carriesPcr_ && (!pcrSent_ || slot.pcr >= lastPcr_ + kPcrPiggybackTicks || !payloadDue);
    if (fields.hasPcr) {
        fields.pcr27MHz = slot.pcr;
        lastPcr_ = slot.pcr;
        pcrSent_ = true;
    }
    if (!payloadDue) {
        // Adaptation only: the counter stays at the last payload packet's value.
        fields.continuityCounter = (continuity_ + 15) & 0x0F;
        WriteTsPacket(packet, fields, nullptr, 0);
        return;
    }
    fields.payloadUnitStart = offset_ == 0;
    fields.continuityCounter = continuity_;
    continuity_ = (continuity_ + 1) & 0x0F;
    const std::size_t room = fields.hasPcr ? kTsPayloadSizeWithPcr : kTsPayloadSize;
    const std::size_t take = std::min(room, pes_.size() - offset_);
    WriteTsPacket(packet, fields, pes_.data() + offset_, take);
    offset_ += take;
}

}  // namespace sim
