/*
 * Collects the tables of one multiplex as their sections arrive and answers questions from what is
 * held. The PAT is the root: until one is held, SDT, EIT and PMT sections are dropped, and later
 * ones must match its transport stream id or its program list. OnSection sorts sections by PID
 * into the stores, which the const lookups read. ProgramQuery polls those stores against a time
 * limit and keeps its first final answer until it is started again.
 */
#include "sim/sourcefilters/MuxProgramInfo.h"

#include <algorithm>

namespace sim {

namespace {

constexpr uint16_t kPatPidNumber = 0x0000;

}  // namespace

// The list grows when a PAT is taken and changes with its version, so a caller has to ask again
// after feeding sections. Program number 0 is left out because its PID carries the network table,
// not a PMT.
std::vector<uint16_t> MuxProgramInfo::SectionPids() const {
    std::vector<uint16_t> pids = {kPatPidNumber, kSdtPidNumber, kEitPidNumber};
    if (pat_) {
        for (const PatProgram& program : pat_->programs) {
            if (program.programNumber != 0)
                pids.push_back(program.pid);
        }
    }
    return pids;
}

void MuxProgramInfo::OnSection(uint16_t pid, const uint8_t* section, std::size_t size) {
    if (size == 0)
        return;
    if (pid == kPatPidNumber) {
        Pat pat;
        if (ParsePat(section, size, pat))
            TakePat(pat);
        return;
    }
    if (pid == kSdtPidNumber) {
        SdtSection sdt;
        // The id check keeps out sections still arriving from a previously tuned multiplex.
        if (pat_ && ParseSdt(section, size, sdt) && sdt.header.extension == pat_->transportStreamId)
            TakeSdt(sdt);
        return;
    }
    if (pid == kEitPidNumber) {
        EitSection eit;
        if (pat_ && ParseEit(section, size, eit) && eit.transportStreamId == pat_->transportStreamId)
            TakeEit(eit);
        return;
    }
    // Whatever PID is left is taken for a PMT PID.
    Pmt pmt;
    if (!pat_ || !ParsePmt(section, size, pmt))
        return;
    // Program number and PID must both match one PAT entry, since several programs may share a PMT
    // PID and a PID may have carried another program before.
    for (const PatProgram& program : pat_->programs) {
        if (program.programNumber == pmt.programNumber && program.pid == pid) {
            pmts_[pmt.programNumber] = pmt;
            return;
        }
    }
}

void MuxProgramInfo::TakePat(const Pat& pat) {
    // Clear also drops the old PAT, so the version test below cannot mistake a new multiplex with
    // the same version number for a repeat.
    if (pat_ && pat_->transportStreamId != pat.transportStreamId)
        Clear();
    if (pat_ && pat_->version == pat.version)
        return;
    pat_ = pat;
    // PMTs of programs the new PAT no longer names go; the others stay usable until a newer PMT
    // replaces them.
    for (auto it = pmts_.begin(); it != pmts_.end();) {
        const bool named = std::any_of(pat.programs.begin(), pat.programs.end(),
                                       [&it](const PatProgram& program) { return program.programNumber == it->first; });
        it = named ? std::next(it) : pmts_.erase(it);
    }
}

void MuxProgramInfo::TakeSdt(const SdtSection& sdt) {
    // Sections of two SDT versions must not mix, or the count in Complete would add up over
    // different tables.
    if (sdt.header.version != sdtVersion_ || sdt.header.lastSectionNumber != sdtLastSection_) {
        sdtSections_.clear();
        sdtVersion_ = sdt.header.version;
        sdtLastSection_ = sdt.header.lastSectionNumber;
    }
    sdtSections_[sdt.header.sectionNumber] = sdt;
}

void MuxProgramInfo::TakeEit(const EitSection& eit) {
    // For an EIT the header extension is the service id. A repeated event id overwrites the
    // earlier entry, so updates replace and repeats add nothing.
    std::map<uint16_t, EitEvent>& events = events_[eit.header.extension];
    for (const EitEvent& event : eit.events)
        events[event.eventId] = event;
}

uint16_t MuxProgramInfo::PmtPidOf(uint16_t serviceId) const {
    if (!pat_ || serviceId == 0)
        return 0;
    for (const PatProgram& program : pat_->programs) {
        if (program.programNumber == serviceId)
            return program.pid;
    }
    return 0;
}

// The pointer leads into the map and holds only until TakePat or Clear erases the entry.
const Pmt* MuxProgramInfo::PmtOf(uint16_t serviceId) const {
    auto found = pmts_.find(serviceId);
    return found == pmts_.end() ? nullptr : &found->second;
}

bool MuxProgramInfo::ProgramsComplete() const {
    if (!pat_)
        return false;
    return std::all_of(pat_->programs.begin(), pat_->programs.end(), [this](const PatProgram& program) {
        return program.programNumber == 0 || pmts_.count(program.programNumber) != 0;
    });
}

bool MuxProgramInfo::Complete() const {
    // Section numbers run from 0, so a last section of 2 needs three entries. The header parser
    // refuses numbers above the last one, so a matching count means no gap.
    return ProgramsComplete() && !sdtSections_.empty() && sdtSections_.size() == sdtLastSection_ + 1u;
}

const SdtService* MuxProgramInfo::FindSdtService(uint16_t serviceId) const {
    for (const auto& entry : sdtSections_) {
        for (const SdtService& service : entry.second.services) {
            if (service.serviceId == serviceId)
                return &service;
        }
    }
    return nullptr;
}

std::vector<ServiceProgram> MuxProgramInfo::Programs() const {
    std::vector<ServiceProgram> programs;
    if (!pat_)
        return programs;
    for (const PatProgram& entry : pat_->programs) {
        const Pmt* pmt = PmtOf(entry.programNumber);
        if (entry.programNumber == 0 || !pmt)
            continue;
        ServiceProgram program;
        program.serviceId = entry.programNumber;
        program.pmtPid = entry.pid;
        program.pcrPid = pmt->pcrPid;
        if (const PmtStream* video = pmt->Video())
            program.videoPid = video->pid;
        for (const PmtStream* audio : pmt->MpegAudio())
            program.audio.push_back({audio->pid, audio->language});
        // Neither video nor MPEG audio, such as a data service or one with AC-3 sound only.
        if (program.videoPid == 0 && program.audio.empty())
            continue;
        program.conditionalAccess = pmt->conditionalAccess;
        // Without an SDT entry the program is still listed, with empty names and not scrambled.
        if (const SdtService* service = FindSdtService(entry.programNumber)) {
            program.scrambled = service->scrambled;
            program.name = service->name;
            program.provider = service->provider;
        }
        programs.push_back(program);
    }
    return programs;
}

std::vector<EitEvent> MuxProgramInfo::EventsOf(uint16_t serviceId) const {
    std::vector<EitEvent> events;
    auto found = events_.find(serviceId);
    if (found == events_.end())
        return events;
    for (const auto& entry : found->second)
        events.push_back(entry.second);
    // The map yields events by id, and the stable sort keeps that order for equal start times.
    std::stable_sort(events.begin(), events.end(),
                     [](const EitEvent& a, const EitEvent& b) { return a.startUtc < b.startUtc; });
    return events;
}

void MuxProgramInfo::Clear() {
    pat_.reset();
    pmts_.clear();
    sdtSections_.clear();
    sdtVersion_ = 0;
    sdtLastSection_ = 0;
    events_.clear();
}

void ProgramQuery::Start(Clock::time_point now) {
    started_ = true;
    aborted_ = false;
    final_.reset();
    startedAt_ = now;
    results_.clear();
}

// Takes effect at the next Poll; an outcome already reached stands.
void ProgramQuery::Abort() { aborted_ = true; }

ProgramQuery::Status ProgramQuery::Poll(const MuxProgramInfo& info, Clock::time_point now) {
    if (final_)
        return *final_;
    // This verdict is stored too: after polling an unstarted query, only Start brings it back.
    if (!started_ || aborted_) {
        final_ = Status::Failed;
        return *final_;
    }
    const bool late = now - startedAt_ >= kTimeout;
    // With all PMTs but no SDT, a poll at 4999 ms still says Running and one at 5000 ms says Done
    // with nameless programs. With a PMT missing, the latter says Failed.
    if (info.Complete() || (late && info.ProgramsComplete())) {
        results_ = info.Programs();
        final_ = Status::Done;
        return *final_;
    }
    if (late)
        final_ = Status::Failed;
    return final_.value_or(Status::Running);
}

}  // namespace sim
