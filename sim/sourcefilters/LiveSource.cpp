/*
 * Runs a live transport stream source: a worker thread takes packets either from a linked dump or
 * from a generator paced to real time. Ingest hands each packet to the tables, the recorder and
 * the teletext collector, and queues the selected PIDs for the output. The public methods change
 * selection, tuning, grab, recording and teletext under the same mutex_ that Ingest holds, so a
 * change falls between two blocks of packets. The thread starts with the first successful link or
 * tune and runs until the destructor.
 */
#include "sim/sourcefilters/LiveSource.h"

#include <algorithm>

#include "sim/sourcefilters/ServiceRecords.h"

namespace sim {

namespace {

// One read of the dump, and one sample's worth of the own tuner's packets.
constexpr std::size_t kDumpReadBytes = kTransportPacketSize * 512;
constexpr std::size_t kOwnPacketsPerRead = 312;
constexpr auto kIdleWait = std::chrono::milliseconds(5);
// A linked source counts as locked while the dump's stream keeps coming.
constexpr auto kDumpSilenceLimit = std::chrono::milliseconds(500);
// How long a tune waits beyond the lock delay.
constexpr auto kTuneMargin = std::chrono::milliseconds(1000);
constexpr auto kTunePoll = std::chrono::milliseconds(10);
constexpr int kHighestModelCode = 40;

}  // namespace

// The guide's base time is taken once here, so that the generators made for later tunes all share
// it. The handlers set below use shared state without locking, because Ingest already holds mutex_
// while it feeds packets.
LiveSource::LiveSource(std::shared_ptr<const Broadcast> broadcast, std::chrono::milliseconds lockDelay)
    : broadcast_(std::move(broadcast)),
      lockDelay_(lockDelay),
      guideBaseUtc_(GeneratorOptions::StartingNow().guideBaseUtc) {
    tables_.SetSectionHandler([this](uint16_t pid, const uint8_t* section, std::size_t size) {
        info_.OnSection(pid, section, size);
        // PID 0 carries the PAT, which names the PMT PIDs, so the watch list is extended after
        // each of its sections.
        if (pid == 0)
            WatchTablePids();
        CheckGrabService();
    });
    // Only a waiting grab watches a PID for its PES packets; one that ended
    // or gave way to another leaves it here.
    tables_.SetPesHandler([this](uint16_t pid, const PesPacket& pes) {
        if (pid == grab_.VideoPid())
            grab_.FeedVideo(pes.payload, pes.payloadSize);
        // Asked again after FeedVideo, which may just have ended the wait.
        if (!grab_.IsWaiting() || pid != grab_.VideoPid())
            tables_.Unwatch(pid);
    });
    WatchTablePids();
}

// The join happens without mutex_, which the worker needs to finish its round. Recording stops
// after it, when no more packets can reach the recorder.
LiveSource::~LiveSource() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    StopRecording();
}

// Locks mutex_ itself, so LinkToDump and Tune leave their locked block before calling it. Later
// calls find the thread running and do nothing.
void LiveSource::EnsureThread() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable())
        thread_ = std::thread(&LiveSource::Run, this);
}

// Called under the lock or from the constructor. It only adds PIDs; one that has left the list
// stays watched.
void LiveSource::WatchTablePids() {
    for (uint16_t pid : info_.SectionPids())
        tables_.WatchSections(pid);
}

void LiveSource::SetModelCode(int model) {
    std::lock_guard<std::mutex> lock(mutex_);
    modelCode_ = model;
}

// Stream 0 unlinks. The own tuner then has no signal until the next Tune, since linking discarded
// its lock.
bool LiveSource::LinkToDump(int streamNumber) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (streamNumber == 0) {
            dump_.reset();
            linkedStream_ = 0;
            return true;
        }
        // Opened before anything is replaced, so a failed open leaves the earlier link or tuning
        // as it was.
        auto reader = std::make_unique<TsDumpRingReader>();
        if (!reader->Open(streamNumber))
            return false;
        dump_ = std::move(reader);
        linkedStream_ = streamNumber;
        // The new link counts as locked only after its first data, not on the strength of the
        // previous dump's.
        dumpDataSeen_ = false;
        lock_.reset();
    }
    EnsureThread();
    return true;
}

bool LiveSource::IsLinked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return linkedStream_ != 0;
}

void LiveSource::SetLnb(const LnbSettings& lnb) {
    std::lock_guard<std::mutex> lock(mutex_);
    lnb_ = lnb;
}

// A linked source shows a single front end whose type is the model code; with a code outside 1 to
// 40 it shows none.
int LiveSource::FrontEndCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (linkedStream_ != 0)
        return modelCode_ >= 1 && modelCode_ <= kHighestModelCode ? 1 : 0;
    return kOwnFrontEndCount;
}

int LiveSource::FrontEndType(int index) const {
    // FrontEndCount takes mutex_ itself, so it must be asked before the lock below.
    if (index < 1 || index > FrontEndCount())
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    return linkedStream_ != 0 ? modelCode_ : kOwnFrontEnds[index - 1].typeCode;
}

int LiveSource::CurrentFrontEnd() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return frontEnd_;
}

bool LiveSource::SelectFrontEnd(int index) {
    if (index < 1 || index > FrontEndCount())
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    frontEnd_ = index;
    return true;
}

// Blocks the caller until the signal is locked, at most the lock delay plus one second. Refused
// while a dump is linked.
bool LiveSource::Tune(int frequency, int polarisation) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (linkedStream_ != 0)
            return false;
        // The current front end's family first, then the others.
        std::vector<SourceFrontEnd> order(std::begin(kOwnFrontEnds), std::end(kOwnFrontEnds));
        // With front ends 1, 2, 3 and 2 selected, the order tried is 2, 3, 1. The clamp keeps the
        // rotation inside the list whatever frontEnd_ holds.
        std::rotate(order.begin(), order.begin() + std::clamp(frontEnd_ - 1, 0, kOwnFrontEndCount - 1), order.end());
        const SourceFrontEnd* chosen = nullptr;
        for (const SourceFrontEnd& frontEnd : order) {
            if (frontEnd.family == DeliveryFamily::Satellite && !LnbReaches(lnb_, frequency))
                continue;
            if (broadcast_->FindMux(frontEnd.family, TunedKhz(frontEnd.family, frequency), frontEnd.toleranceKhz,
                                    TunedPolarisation(frontEnd.family, polarisation))) {
                chosen = &frontEnd;
                break;
            }
        }
        // When no front end finds a mux, lock_ is still replaced and tuned to frequency 0, so a
        // failed tune also gives up the mux received before.
        const SourceFrontEnd& frontEnd = chosen ? *chosen : order.front();
        lock_ = std::make_unique<LockModel>(broadcast_, frontEnd.family, frontEnd.toleranceKhz, lockDelay_);
        lock_->Tune(chosen ? TunedKhz(frontEnd.family, frequency) : 0,
                    TunedPolarisation(frontEnd.family, polarisation), Clock::now());
        if (!chosen)
            return false;
    }
    EnsureThread();
    const Clock::time_point deadline = Clock::now() + lockDelay_ + kTuneMargin;
    for (;;) {
        // Signal locks only for the moment of each question, which leaves the worker free to run
        // during the wait.
        if (Signal().locked)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kTunePoll);
    }
}

// For a dump the state follows from the age of its last data: 499 ms is still locked, 500 ms is
// not. For the own tuner the lock model answers from the current time, and before the first tune
// the status is the default one.
SignalStatus LiveSource::Signal() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (linkedStream_ != 0) {
        SignalStatus status;
        if (dumpDataSeen_ && now - lastDumpData_ < kDumpSilenceLimit) {
            status.present = true;
            status.locked = true;
            status.strength = LockModel::kStrength;
            status.quality = LockModel::kQuality;
        }
        return status;
    }
    return lock_ ? lock_->Status(now) : SignalStatus();
}

void LiveSource::SelectPids(int videoPid, int audioPid, int pcrPid, int serviceId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept teletext pages are those of the service selected before.
    if (serviceId != pids_.ServiceId()) {
        teletextPages_.clear();
        shownTeletextPage_ = -1;
    }
    // The PMT PID is looked up in the tables received so far. If the PAT has not come yet, Ingest
    // repeats the lookup with each packet of PID 0.
    pids_.Select(videoPid, audioPid, pcrPid, serviceId);
    pids_.SetPmtPid(info_.PmtPidOf(pids_.ServiceId()));
    // The bytes held belong to what was selected before.
    output_.Clear();
}

// Unlike SelectPids, this keeps the bytes already queued, so audio of the former PID can still be
// read from the output.
void LiveSource::SetAudioPid(int pid) {
    std::lock_guard<std::mutex> lock(mutex_);
    pids_.SetAudioPid(pid);
}

// Needs no mutex_, as the queue has a lock of its own.
void LiveSource::DropHeldOutput() { output_.Clear(); }

void LiveSource::StartProgramQuery() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Emptied first so that the query is answered from tables received after its start, not from
    // those of an earlier mux.
    info_.Clear();
    query_.Start(Clock::now());
}

void LiveSource::AbortProgramQuery() {
    std::lock_guard<std::mutex> lock(mutex_);
    query_.Abort();
}

// The count is 0 until the query is done, and count may be null. FillRecords reads the same
// results afterwards.
ProgramQuery::Status LiveSource::PollProgramQuery(int* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    const ProgramQuery::Status status = query_.Poll(info_, Clock::now());
    if (count)
        *count = status == ProgramQuery::Status::Done ? static_cast<int>(query_.Results().size()) : 0;
    return status;
}

// Passes on the number of results, not the size of the caller's arrays, so these need room for as
// many records as PollProgramQuery counted.
int LiveSource::FillRecords(ServicePart1* part1, ServicePart2* part2) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::vector<ServiceProgram>& programs = query_.Results();
    return FillServiceRecords(programs, static_cast<int>(programs.size()), part1, part2);
}

std::vector<EitEvent> LiveSource::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return info_.EventsOf(pids_.ServiceId());
}

std::vector<uint8_t> LiveSource::TeletextSubtitleInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint8_t block[kTeletextSubtitleInfoSize];
    // PmtOf gives a null pointer while the service's PMT is not known, and it is passed on as it
    // is. The block is returned as a copy, so the caller can use it without the lock.
    FillTeletextSubtitleInfo(info_.PmtOf(pids_.ServiceId()), block);
    return std::vector<uint8_t>(block, block + sizeof(block));
}

std::vector<uint8_t> LiveSource::DvbSubtitleInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint8_t block[kDvbSubtitleInfoSize];
    FillDvbSubtitleInfo(info_.PmtOf(pids_.ServiceId()), block);
    return std::vector<uint8_t>(block, block + sizeof(block));
}

// PID 0 switches subtitles off. Otherwise the selected service's PMT must list the PID with this
// composition page; if it does not, the earlier choice stays.
bool LiveSource::SelectDvbSubtitle(int pid, int compositionPage) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pid == 0) {
        pids_.SetSubtitlePid(0);
        return true;
    }
    const Pmt* pmt = info_.PmtOf(pids_.ServiceId());
    if (!pmt)
        return false;
    for (const PmtStream& stream : pmt->streams) {
        for (const SubtitlingEntry& entry : stream.subtitles) {
            if (stream.pid == pid && entry.compositionPage == compositionPage) {
                pids_.SetSubtitlePid(pid);
                return true;
            }
        }
    }
    return false;
}

void LiveSource::BeginPreviewGrab(const std::string& path, int videoPid) {
    // Asked before the lock is taken, because Signal locks the same mutex.
    const bool locked = Signal().locked;
    std::lock_guard<std::mutex> lock(mutex_);
    // A new grab replaces the old one, whose PID would otherwise stay watched.
    if (grab_.VideoPid() != 0)
        tables_.Unwatch(grab_.VideoPid());
    const std::vector<uint16_t> tablePids = info_.SectionPids();
    // A PID watched for sections is refused: it carries tables instead of video, and ending the
    // grab calls Unwatch with the PID alone, whatever it was watched for.
    const bool tablePid = std::find(tablePids.begin(), tablePids.end(), videoPid) != tablePids.end();
    // PID 0 is the PAT and 0x1FFF the null packets, so neither can be video.
    if (!locked || videoPid <= 0 || videoPid >= 0x1FFF || tablePid) {
        grab_.Fail();
        return;
    }
    grab_.Start(path, static_cast<uint16_t>(videoPid), Clock::now());
    // With complete tables this can fail the grab at once, which is why the PID is watched only if
    // the grab still waits.
    CheckGrabService();
    if (grab_.IsWaiting())
        tables_.WatchPes(grab_.VideoPid());
}

void LiveSource::EndPreviewGrab() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (grab_.VideoPid() != 0)
        tables_.Unwatch(grab_.VideoPid());
    grab_.End();
}

PreviewGrab::Status LiveSource::PreviewGrabStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    return grab_.Poll(Clock::now());
}

// Runs under the lock, at the start of a grab and after each section. Until the program list is
// complete a missing PID proves nothing; after that, a PID that no program has as its video fails
// the grab instead of leaving it to wait.
void LiveSource::CheckGrabService() {
    if (!grab_.IsWaiting() || !info_.ProgramsComplete())
        return;
    const std::vector<ServiceProgram> programs = info_.Programs();
    const bool carried = std::any_of(programs.begin(), programs.end(), [this](const ServiceProgram& program) {
        return program.videoPid == grab_.VideoPid();
    });
    if (!carried) {
        tables_.Unwatch(grab_.VideoPid());
        grab_.Fail();
    }
}

void LiveSource::ForgetProgramData() {
    std::lock_guard<std::mutex> lock(mutex_);
    info_.Clear();
}

// An audio PID outside 1 to 0x1FFE falls back to the selected one, and without video the recorder
// gets video PID 0. The PIDs are handed over here; SelectPids does not pass later changes to the
// recorder.
bool LiveSource::StartRecording(const std::string& path, bool video, int audioPid, uint64_t failAfterBytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint16_t audio = audioPid > 0 && audioPid < 0x1FFF ? static_cast<uint16_t>(audioPid) : pids_.AudioPid();
    if (!recorder_.Start(path, video ? pids_.VideoPid() : 0, audio, failAfterBytes))
        return false;
    lastRecordFlush_ = std::chrono::steady_clock::now();
    return true;
}

// Does nothing when no recording runs, so the destructor can call it in any case.
void LiveSource::StopRecording() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recorder_.IsRecording())
        return;
    const ServiceRecorder::Counters counters = recorder_.Stop();
    OutputDebugStringA((ServiceRecorder::EndLine(recorder_.Path(), counters) + "\n").c_str());
}

TsReadCounters LiveSource::Counters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sync losses and skipped bytes come from the packetizer, which sees the raw bytes; the tables
    // are given whole packets.
    TsReadCounters counters = tables_.Counters();
    counters.syncLosses = packetCounters_.syncLosses;
    counters.skippedBytes = packetCounters_.skippedBytes;
    return counters;
}

// Chooses the source anew in each round, so linking and unlinking take effect without a restart.
// Without data it sleeps 5 ms to keep from spinning.
void LiveSource::Run() {
    std::vector<uint8_t> buffer;
    while (!stop_) {
        const bool read = IsLinked() ? ReadDump(buffer) : ReadOwnTuner(buffer);
        if (!read) {
            std::this_thread::sleep_for(kIdleWait);
            continue;
        }
        Ingest(buffer.data(), buffer.size());
    }
}

// Holds the lock during the read so that LinkToDump cannot replace the reader in the middle of it.
// The buffer is cut to the bytes received, and an empty read leaves the time of the last data
// alone, which lets Signal notice the silence.
bool LiveSource::ReadDump(std::vector<uint8_t>& buffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dump_)
        return false;
    buffer.resize(kDumpReadBytes);
    const std::size_t got = dump_->Read(buffer.data(), buffer.size());
    buffer.resize(got);
    if (got == 0)
        return false;
    dumpDataSeen_ = true;
    lastDumpData_ = Clock::now();
    return true;
}

// Only the lock model is read under mutex_. Making and pacing the packets happens outside it, so
// callers are not held up by the wait; in return, the generator and the pacer must stay with the
// worker thread.
bool LiveSource::ReadOwnTuner(std::vector<uint8_t>& buffer) {
    uint64_t tune = 0;
    const Mux* mux = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lock_) {
            tune = lock_->Tunes();
            mux = lock_->LockedMux(Clock::now());
        }
    }
    // Without a lock the generator goes, and the next lock starts a fresh stream.
    if (!mux) {
        generator_.reset();
        return false;
    }
    // Compares the count of tunes, not the mux, so tuning to the same mux again also gives a new
    // stream.
    if (!generator_ || tune != generatorTune_) {
        GeneratorOptions options = GeneratorOptions::StartingNow();
        options.guideBaseUtc = guideBaseUtc_;
        generator_ = std::make_unique<TransportStreamGenerator>(*broadcast_, *mux, options);
        pacer_ = std::make_unique<RealTimePacer>(generator_->BitRate());
        generatorTune_ = tune;
    }
    buffer.resize(kOwnPacketsPerRead * kTransportPacketSize);
    generator_->NextPackets(buffer.data(), kOwnPacketsPerRead);
    // Waits after making the packets and before handing them on, so they come out no earlier than
    // they are due at the mux's bit rate.
    pacer_->WaitUntilDue(generator_->PacketsMade());
    return true;
}

void LiveSource::Ingest(const uint8_t* data, std::size_t size) {
    // Collects the selected packets of the whole block, so the output queue is written and its
    // readers woken once per call.
    std::vector<uint8_t> passed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        packetizer_.Feed(
            data, size,
            [this, &passed](const uint8_t* packet) {
                // The tables come first: a section that this packet completes is then already
                // known to the PMT lookup, the PID filter and the teletext below.
                tables_.FeedPacket(packet);
                recorder_.FeedPacket(packet);
                const uint16_t pid = PidOfPacket(packet);
                // A new PAT may have moved the service's PMT or named it for the first time.
                if (pid == 0)
                    pids_.SetPmtPid(info_.PmtPidOf(pids_.ServiceId()));
                if (pids_.Passes(pid))
                    passed.insert(passed.end(), packet, packet + kTransportPacketSize);
                FeedTeletext(packet, pid);
            },
            packetCounters_);
        // Still under the lock: a selection made now sees nothing of the
        // one before arrive after it.
        if (!passed.empty())
            output_.Write(passed.data(), passed.size());
        // A recording reaches its file at least once a second.
        const auto now = std::chrono::steady_clock::now();
        if (recorder_.IsRecording() && now - lastRecordFlush_ >= std::chrono::seconds(1)) {
            recorder_.Flush();
            lastRecordFlush_ = now;
        }
    }
}

// An empty folder ends the writing of pages. The old writer is gone even when the new folder
// cannot be made. CreateDirectoryA creates just the last level of a path, so the folders above it
// must exist.
bool LiveSource::SetTeletextFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    teletext_.reset();
    teletextWriter_.reset();
    if (folder.empty())
        return true;
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    teletextWriter_ = std::make_unique<CPageFileWriter>(folder);
    return true;
}

// Under the lock: the selected service's teletext PID from its PMT; a new
// PID starts a new collector.
void LiveSource::FeedTeletext(const uint8_t* packet, uint16_t pid) {
    // With neither a folder nor an open viewer nobody takes the pages, and the search through the
    // PMT is saved for each packet.
    if (!teletextWriter_ && !teletextOpen_)
        return;
    // The first stream with teletext entries wins. Looking it up for each packet lets the
    // collector follow a new service or a changed PMT without being told.
    uint16_t teletextPid = 0;
    if (const Pmt* pmt = info_.PmtOf(pids_.ServiceId())) {
        for (const PmtStream& stream : pmt->streams) {
            if (!teletextPid && !stream.teletext.empty())
                teletextPid = stream.pid;
        }
    }
    // Dropping the collector also drops a page it had half received.
    if (teletextPid == 0) {
        teletext_.reset();
        return;
    }
    if (!teletext_ || teletextPid_ != teletextPid) {
        teletext_ = std::make_unique<CTeletextPageCollector>(
            teletextPid, [this](const CompletedPage& page) { TakeTeletextPage(page); });
        teletextPid_ = teletextPid;
    }
    if (pid == teletextPid)
        teletext_->AddPacket(packet);
}

// Called by the collector from within AddPacket, where Ingest holds the lock, so it must not lock
// again. Folder and viewer are served independently.
void LiveSource::TakeTeletextPage(const CompletedPage& page) {
    if (teletextWriter_)
        teletextWriter_->Write(page);
    // The key is 100 * page + subpage: page 100, subpage 2 is 10002. This sorts the map by page,
    // then subpage, and a page received again replaces its older copy.
    if (teletextOpen_)
        teletextPages_[100 * page.page + page.subPage] = page;
}

// Pages are kept from now on; those received earlier went at most to the folder.
void LiveSource::OpenTeletext() {
    std::lock_guard<std::mutex> lock(mutex_);
    teletextOpen_ = true;
}

void LiveSource::ResetTeletext() {
    std::lock_guard<std::mutex> lock(mutex_);
    teletextPages_.clear();
    shownTeletextPage_ = -1;
}

// Writing to the folder goes on, as it depends on teletextWriter_ alone.
void LiveSource::CloseTeletext() {
    std::lock_guard<std::mutex> lock(mutex_);
    teletextOpen_ = false;
    teletextPages_.clear();
    shownTeletextPage_ = -1;
}

// Needs the lock held by the caller. Subpage 0 asks for the lowest subpage held: with 10001 and
// 10003 it finds 10001. Other subpages must match exactly. The result is the map key, or -1.
int LiveSource::FindTeletextPage(int page, int subPage) const {
    if (!lumarq::ttx::IsPageNumber(page) || subPage < 0 || subPage > lumarq::ttx::kLastSubPage)
        return -1;
    if (subPage != 0)
        return teletextPages_.count(100 * page + subPage) ? 100 * page + subPage : -1;
    const auto lowest = teletextPages_.lower_bound(100 * page);
    // The next key may belong to a later page: for page 100, a key of 10100 is page 101 and counts
    // as not found.
    return lowest != teletextPages_.end() && lowest->first / 100 == page ? lowest->first : -1;
}

bool LiveSource::HasTeletextPage(int page, int subPage) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return FindTeletextPage(page, subPage) >= 0;
}

// out needs room for kPageFileReadLimit bytes. All of them are zeroed first, so a shorter page
// leaves nothing of the buffer's earlier content behind it.
bool LiveSource::TeletextPage(int page, int subPage, uint8_t* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int key = FindTeletextPage(page, subPage);
    if (key < 0 || !out)
        return false;
    const CompletedPage& kept = teletextPages_.at(key);
    std::fill(out, out + lumarq::ttx::kPageFileReadLimit, 0);
    std::copy(kept.bytes.begin(), kept.bytes.end(), out);
    shownTeletextPage_ = key;
    return true;
}

// Goes to the neighbouring page held; the starting page itself need not be. With 10001, 10003 and
// 20000 held, forward from 100/1 gives 100/3, and back from 200/0 gives 100/3 too. There is no
// wrap: at either end it returns false and leaves page and subPage alone.
bool LiveSource::StepTeletextPage(int& page, int& subPage, bool forward) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int from = 100 * page + subPage;
    std::map<int, CompletedPage>::const_iterator step;
    if (forward) {
        step = teletextPages_.upper_bound(from);
    } else {
        step = teletextPages_.lower_bound(from);
        // Nothing lies before the first entry, and this also covers an empty map, where stepping
        // back would be undefined.
        if (step == teletextPages_.begin())
            return false;
        --step;
    }
    if (step == teletextPages_.end())
        return false;
    shownTeletextPage_ = step->first;
    page = step->first / 100;
    subPage = step->first % 100;
    return true;
}

// Splits the key again: 10003 is page 100, subpage 3. A negative value means that no page has been
// shown since the last reset, and the arguments stay unchanged.
bool LiveSource::ShownTeletextPage(int& page, int& subPage) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shownTeletextPage_ < 0)
        return false;
    page = shownTeletextPage_ / 100;
    subPage = shownTeletextPage_ % 100;
    return true;
}

}  // namespace sim
