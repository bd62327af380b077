// The program record of every channel list, list file, scan result and play
// request. The list files hold it byte for byte, so its layout is a file
// format: the assertions below pin every offset. Records live on the heap one
// by one (new ChannelRecord / delete) and chain through their next field.
#pragma once

#include <cstddef>
#include <cstdint>

// The 64-byte tuning block of a transponder: built by the scan set-up, copied
// into every record found on that transponder (record offsets 96-159).
struct ScanTuneBlock {
    int32_t step;           // scan parameter carried from the scan set-up; not used for tuning
    int32_t lnbType;        // satellite: 0, 1 or 2 as found by the scan
    int32_t lof1;           // satellite: first local-oscillator frequency, MHz
    int32_t lof2;           // satellite: second local-oscillator frequency, MHz; 0 = none
    int32_t frequency;      // satellite MHz; terrestrial and cable kHz; analog: channel frequency value
    int32_t rate;           // symbol rate (satellite, cable), bandwidth MHz (terrestrial), video standard (analog)
    int32_t modulation;     // polarisation (satellite: 0 vertical) or constellation (cable: QAM size)
    int32_t tone22k;        // satellite: 22 kHz tone byte of the LNB set-up
    int32_t simpleA;        // satellite: > 0 selects tone burst position A
    int32_t simpleB;        // satellite: > 0 selects tone burst position B when A is not > 0
    int32_t switchPort;     // satellite: DiSEqC port byte of the LNB set-up
    int32_t power;          // satellite: LNB power / input selector
    int32_t satModulation;  // satellite: modulation code handed to the tuner
    uint8_t rest[12];       // carried unchanged
};

struct ChannelRecord;

// Service part 1 (record offsets 160-767), filled by the source filter during
// a scan; bytes without a name here are the filter's and are carried unchanged.
struct ServicePart1 {
    uint8_t filterData1[8];
    int32_t identity1;          // FM lists: frequency in Hz
    int32_t identity2;
    int32_t identity3;
    int32_t videoPid;           // 0 = radio service
    int32_t audioPids[5];
    char audioLabels[5][8];     // one label per audio PID
    uint8_t filterData2[4];
    uint32_t inputCode;         // analog: tuner channel (< 998); 998 S-Video, 999 Composite; 0 digital
    uint8_t scrambled;          // non-zero = pay service
    char programName[256];      // may carry leading blanks and a three-digit channel number
    char provider[256];
    uint8_t padding[3];
};

// Service part 2 (record offsets 772-983), filled by the source filter.
struct ServicePart2 {
    int32_t videoPid;           // compared with the playing program's before a restart
    int32_t audioPid;
    char nameCopy[60];          // copy of the program name ("S-VIDEO", "Composite" for A/V inputs)
    int32_t serviceId;          // program number handed to the source filter
    uint8_t filterData1[8];
    int32_t pcrPid;             // first PID handed to the source filter and the driver's PID filter
    uint8_t filterData2[4];
    int32_t streamKind;         // >= 1 TV, < 1 radio
    uint8_t filterData3[4];
    uint8_t conditionalAccess;  // non-zero = encrypted
    uint8_t padding[3];
    uint32_t serviceValue;
    uint8_t filterData4[108];
};

struct ChannelRecord {
    char label[10];             // short text; copied by UpdateChannel
    char secondName[50];        // alternative name of the program-list page
    uint32_t sourceType;        // 1 satellite, 2 cable, 3 terrestrial, 4 analog or A/V input, 5 ClearQAM
    uint32_t channelNumber;     // 998 S-Video, 999 Composite; key of UpdateChannel
    uint32_t shown;             // list check box; 1 in scan results
    uint32_t parentalLock;      // non-zero = locked
    uint32_t deviceSlot;        // device that found the program
    uint32_t tunerInput;        // 0-based tuner instance of that device
    uint8_t reserved[12];
    ScanTuneBlock tuning;
    ServicePart1 service1;
    ServicePart1* part1Link;    // scan only: next record's service part 1; zero on disk
    ServicePart2 service2;
    ServicePart2* part2Link;    // scan only: next record's service part 2; zero on disk
    ChannelRecord* next;        // next record of the chain; zero on disk
};

inline constexpr std::size_t kChannelRecordSize = 992;
inline constexpr std::size_t kScanTuneBlockSize = 64;

// The viewer and the filters share the records in memory, all of them 32-bit:
// there the layout below is pinned whole. The native test build (64-bit)
// only reads and writes list files, field by field; its wider pointer fields
// move the offsets from part1Link on.
#if !defined(LUMARQ_NATIVE)
static_assert(sizeof(void*) == 4, "ChannelRecord is the 32-bit viewer's in-memory record");
#endif

static_assert(sizeof(ScanTuneBlock) == kScanTuneBlockSize);
static_assert(offsetof(ScanTuneBlock, lnbType) == 4);
static_assert(offsetof(ScanTuneBlock, lof1) == 8);
static_assert(offsetof(ScanTuneBlock, lof2) == 12);
static_assert(offsetof(ScanTuneBlock, frequency) == 16);
static_assert(offsetof(ScanTuneBlock, rate) == 20);
static_assert(offsetof(ScanTuneBlock, modulation) == 24);
static_assert(offsetof(ScanTuneBlock, tone22k) == 28);
static_assert(offsetof(ScanTuneBlock, simpleA) == 32);
static_assert(offsetof(ScanTuneBlock, simpleB) == 36);
static_assert(offsetof(ScanTuneBlock, switchPort) == 40);
static_assert(offsetof(ScanTuneBlock, power) == 44);
static_assert(offsetof(ScanTuneBlock, satModulation) == 48);
static_assert(offsetof(ScanTuneBlock, rest) == 52);

static_assert(sizeof(ServicePart1) == 608);
static_assert(sizeof(ServicePart2) == 212);

static_assert(offsetof(ChannelRecord, label) == 0);
static_assert(offsetof(ChannelRecord, secondName) == 10);
static_assert(offsetof(ChannelRecord, sourceType) == 60);
static_assert(offsetof(ChannelRecord, channelNumber) == 64);
static_assert(offsetof(ChannelRecord, shown) == 68);
static_assert(offsetof(ChannelRecord, parentalLock) == 72);
static_assert(offsetof(ChannelRecord, deviceSlot) == 76);
static_assert(offsetof(ChannelRecord, tunerInput) == 80);
static_assert(offsetof(ChannelRecord, reserved) == 84);
static_assert(offsetof(ChannelRecord, tuning) == 96);
static_assert(offsetof(ChannelRecord, tuning.frequency) == 112);
static_assert(offsetof(ChannelRecord, tuning.rate) == 116);
static_assert(offsetof(ChannelRecord, tuning.modulation) == 120);
static_assert(offsetof(ChannelRecord, tuning.tone22k) == 124);
static_assert(offsetof(ChannelRecord, tuning.simpleA) == 128);
static_assert(offsetof(ChannelRecord, tuning.simpleB) == 132);
static_assert(offsetof(ChannelRecord, tuning.switchPort) == 136);
static_assert(offsetof(ChannelRecord, tuning.power) == 140);
static_assert(offsetof(ChannelRecord, tuning.satModulation) == 144);
static_assert(offsetof(ChannelRecord, tuning.rest) == 148);
static_assert(offsetof(ChannelRecord, service1) == 160);
static_assert(offsetof(ChannelRecord, service1.identity1) == 168);
static_assert(offsetof(ChannelRecord, service1.identity2) == 172);
static_assert(offsetof(ChannelRecord, service1.identity3) == 176);
static_assert(offsetof(ChannelRecord, service1.videoPid) == 180);
static_assert(offsetof(ChannelRecord, service1.audioPids) == 184);
static_assert(offsetof(ChannelRecord, service1.audioLabels) == 204);
static_assert(offsetof(ChannelRecord, service1.filterData2) == 244);
static_assert(offsetof(ChannelRecord, service1.inputCode) == 248);
static_assert(offsetof(ChannelRecord, service1.scrambled) == 252);
static_assert(offsetof(ChannelRecord, service1.programName) == 253);
static_assert(offsetof(ChannelRecord, service1.provider) == 509);
static_assert(offsetof(ChannelRecord, service1.padding) == 765);
static_assert(offsetof(ChannelRecord, part1Link) == 768);
#if !defined(LUMARQ_NATIVE)
static_assert(sizeof(ChannelRecord) == kChannelRecordSize);
static_assert(offsetof(ChannelRecord, service2) == 772);
static_assert(offsetof(ChannelRecord, service2.audioPid) == 776);
static_assert(offsetof(ChannelRecord, service2.nameCopy) == 780);
static_assert(offsetof(ChannelRecord, service2.serviceId) == 840);
static_assert(offsetof(ChannelRecord, service2.filterData1) == 844);
static_assert(offsetof(ChannelRecord, service2.pcrPid) == 852);
static_assert(offsetof(ChannelRecord, service2.filterData2) == 856);
static_assert(offsetof(ChannelRecord, service2.streamKind) == 860);
static_assert(offsetof(ChannelRecord, service2.filterData3) == 864);
static_assert(offsetof(ChannelRecord, service2.conditionalAccess) == 868);
static_assert(offsetof(ChannelRecord, service2.padding) == 869);
static_assert(offsetof(ChannelRecord, service2.serviceValue) == 872);
static_assert(offsetof(ChannelRecord, service2.filterData4) == 876);
static_assert(offsetof(ChannelRecord, part2Link) == 984);
static_assert(offsetof(ChannelRecord, next) == 988);
#endif
