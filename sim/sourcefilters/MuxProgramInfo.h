// What a receiver learns about the multiplex it is tuned to from its tables:
// the programs (PAT and PMTs), their names (SDT actual) and their guide
// events (EIT actual), and the program query that a scan runs over them.
// Plain C++; the source filter serialises the calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/sourcefilters/PsiTables.h"

namespace sim {

constexpr uint16_t kSdtPidNumber = 0x0011;
constexpr uint16_t kEitPidNumber = 0x0012;

struct ProgramAudio {
    uint16_t pid = 0;
    std::string language;
};

// One service of the multiplex as a scan records it.
struct ServiceProgram {
    uint16_t serviceId = 0;
    uint16_t pmtPid = 0;
    uint16_t pcrPid = 0;
    uint16_t videoPid = 0;  // 0: a radio service
    std::vector<ProgramAudio> audio;
    bool conditionalAccess = false;  // CA descriptor in the PMT
    bool scrambled = false;          // flagged in the SDT
    std::string name;
    std::string provider;
};

class MuxProgramInfo {
public:
    // PAT, SDT and EIT, and the PMT PIDs the PAT names.
    std::vector<uint16_t> SectionPids() const;
    // Takes a section of one of those PIDs. A PAT of another transport
    // stream starts over.
    void OnSection(uint16_t pid, const uint8_t* section, std::size_t size);

    bool HasPat() const { return pat_.has_value(); }
    uint16_t TransportStreamId() const { return pat_ ? pat_->transportStreamId : 0; }
    // 0 when the PAT does not name the service (or has not come yet).
    uint16_t PmtPidOf(uint16_t serviceId) const;
    const Pmt* PmtOf(uint16_t serviceId) const;
    // The PAT, a PMT for each of its programs and every SDT section.
    bool Complete() const;
    // The PAT and a PMT for each of its programs.
    bool ProgramsComplete() const;
    // Programs of the PAT whose PMT came and that carry video or MPEG
    // audio, in PAT order, named from the SDT.
    std::vector<ServiceProgram> Programs() const;
    // Guide events of a service in start order.
    std::vector<EitEvent> EventsOf(uint16_t serviceId) const;

    void Clear();

private:
    void TakePat(const Pat& pat);
    void TakeSdt(const SdtSection& sdt);
    void TakeEit(const EitSection& eit);
    const SdtService* FindSdtService(uint16_t serviceId) const;

    std::optional<Pat> pat_;
    std::map<uint16_t, Pmt> pmts_;  // by program number
    uint8_t sdtVersion_ = 0;
    uint8_t sdtLastSection_ = 0;
    std::map<uint8_t, SdtSection> sdtSections_;
    std::map<uint16_t, std::map<uint16_t, EitEvent>> events_;  // by service, then event id
};

// A scan's question "which programs does this multiplex carry": running until
// the tables are complete, failed when they do not come in time or the scan
// aborts it.
class ProgramQuery {
public:
    using Clock = std::chrono::steady_clock;
    enum class Status { Running = 0, Done = 1, Failed = 2 };

    static constexpr std::chrono::milliseconds kTimeout{5000};

    void Start(Clock::time_point now);
    void Abort();
    // Done once the tables are complete, or at the time-out when only the
    // names are missing; the programs are kept from then on.
    Status Poll(const MuxProgramInfo& info, Clock::time_point now);
    const std::vector<ServiceProgram>& Results() const { return results_; }

private:
    bool started_ = false;
    bool aborted_ = false;
    std::optional<Status> final_;
    Clock::time_point startedAt_;
    std::vector<ServiceProgram> results_;
};

}  // namespace sim
