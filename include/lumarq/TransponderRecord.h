// The unit of every scan list and of the satellite database: fifteen
// little-endian 32-bit words, linked through the last one. Every writer
// clears the whole record before it fills the named words.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lumarq/ChannelRecord.h"

struct TransponderRecord {
    int32_t frequency;      // kHz (cable, ClearQAM, terrestrial) or MHz (satellite); range scans: the end
    int32_t rate;           // symbol rate in ksps (0 = automatic) or terrestrial bandwidth in MHz
    int32_t modulation;     // QAM size (0 = automatic) or satellite polarisation (non-zero = horizontal)
    int32_t reserved1;      // 1 in satellite records added through the transponder dialog, else 0
    int32_t reserved2;
    int32_t satModulation;  // 20 QPSK, 22 32APSK, 23 8PSK, 24 16APSK; 0 elsewhere
    int32_t reserved3[8];
    TransponderRecord* next;
};

// The tuning request of a scan is the tuning block that every found record
// keeps (ChannelRecord offsets 96-159).
using ScanParamBlock = ScanTuneBlock;

// The viewer's records are 32-bit and pinned whole; the native test build
// (64-bit) reads and writes the stores field by field, and its wider link
// word grows the record there.
#if !defined(LUMARQ_NATIVE)
static_assert(sizeof(void*) == 4, "TransponderRecord is the 32-bit viewer's record");
static_assert(sizeof(TransponderRecord) == 60);
#endif
static_assert(offsetof(TransponderRecord, rate) == 4);
static_assert(offsetof(TransponderRecord, modulation) == 8);
static_assert(offsetof(TransponderRecord, reserved1) == 12);
static_assert(offsetof(TransponderRecord, reserved2) == 16);
static_assert(offsetof(TransponderRecord, satModulation) == 20);
static_assert(offsetof(TransponderRecord, reserved3) == 24);
static_assert(offsetof(TransponderRecord, next) == 56);

// The stored size of a record: fifteen words, the link word written 0.
inline constexpr std::size_t kTransponderRecordSize = 60;
