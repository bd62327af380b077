// The inner working of the "DVB Source" stand-in, without DirectShow: where
// its transport stream comes from, what it passes on, and what it learns
// about the multiplex.
//
// The stream comes either from a "DVB TS Dump" of the same process (linked
// by the dump's stream number: the BDA graph tunes) or from the source's own
// tuning, which locks to a multiplex of the broadcast description and makes
// its stream in real time. A thread of its own reads it, from the first link
// or tune to the end of the object: it feeds the tables of the multiplex
// (programs, names, guide) and passes the packets of the selected service to
// the output queue and to a recording file.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lumarq/ChannelRecord.h"
#include "sim/broadcast/Broadcast.h"
#include "sim/broadcast/RealTimePacer.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/receivers/LockModel.h"
#include "sim/receivers/TsDumpRing.h"
#include "sim/sourcefilters/LiveByteQueue.h"
#include "sim/sourcefilters/MuxProgramInfo.h"
#include "sim/sourcefilters/PreviewGrab.h"
#include "sim/sourcefilters/ServicePidFilter.h"
#include "sim/sourcefilters/ServiceRecorder.h"
#include "sim/sourcefilters/SourceTuning.h"
#include "sim/sourcefilters/TsDemux.h"
#include "sim/teletext/PageFileWriter.h"
#include "sim/teletext/TeletextPageCollector.h"

namespace sim {

class LiveSource {
public:
    using Clock = std::chrono::steady_clock;

    // The output holds about a second of a service; older bytes are dropped.
    static constexpr std::size_t kOutputCapacity = 188 * 1024;

    LiveSource(std::shared_ptr<const Broadcast> broadcast, std::chrono::milliseconds lockDelay);
    ~LiveSource();
    LiveSource(const LiveSource&) = delete;
    LiveSource& operator=(const LiveSource&) = delete;

    LiveByteQueue& Output() { return output_; }

    // Tuning.
    void SetModelCode(int model);
    // Reads the stream of that dump from now on (0 unlinks); false when the
    // stream cannot be opened.
    bool LinkToDump(int streamNumber);
    bool IsLinked() const;
    void SetLnb(const LnbSettings& lnb);
    // Linked: one front end, of the model code's type (none without a model
    // code of 1..40). Own tuning: kOwnFrontEnds.
    int FrontEndCount() const;
    // index from 1; 0 outside the range.
    int FrontEndType(int index) const;
    int CurrentFrontEnd() const;
    bool SelectFrontEnd(int index);
    // Own tuning: the multiplex at that frequency (the current front end's
    // family first, then the others); waits for the lock. Linked sources do
    // not tune: false.
    bool Tune(int frequency, int polarisation);
    // Own tuning: the lock model's figures. Linked: locked while the dump's
    // stream arrives.
    SignalStatus Signal() const;

    // What the output carries (ServicePidFilter).
    void SelectPids(int videoPid, int audioPid, int pcrPid, int serviceId);
    void SetAudioPid(int pid);
    // Drops what the output holds: a graph that starts sees live bytes.
    void DropHeldOutput();

    // Programme data of the multiplex.
    void StartProgramQuery();
    void AbortProgramQuery();
    ProgramQuery::Status PollProgramQuery(int* count);
    // The programs of the finished query into a scan chain.
    int FillRecords(ServicePart1* part1, ServicePart2* part2);
    // Guide events of the selected service in start order.
    std::vector<EitEvent> Events() const;
    // The PMT of the selected service; empty without one.
    std::vector<uint8_t> TeletextSubtitleInfo() const;
    std::vector<uint8_t> DvbSubtitleInfo() const;
    void ForgetProgramData();

    // Passes the DVB subtitle stream of the selected service with that PID
    // and composition page on; false, changing nothing, when its PMT has no
    // such stream. PID 0 stops the subtitles.
    bool SelectDvbSubtitle(int pid, int compositionPage);

    // Grabs a picture of the service with that video PID in the locked
    // multiplex into path. Without a lock, for a radio service (PID 0) or a
    // service the multiplex does not carry the grab fails.
    void BeginPreviewGrab(const std::string& path, int videoPid);
    void EndPreviewGrab();
    PreviewGrab::Status PreviewGrabStatus();

    // Records the selected service as a program stream: its video when
    // video is set, and the audio PID (0: the selected one). Writes fail
    // past failAfterBytes when that is not 0. False when the file cannot be
    // made or a recording runs.
    bool StartRecording(const std::string& path, bool video, int audioPid, uint64_t failAfterBytes);
    // Closes the file before it returns and logs the recording's counters.
    void StopRecording();

    // Writes the teletext pages of the selected service as page files into
    // the folder (made when missing); "" stops. False when the folder cannot
    // be made.
    bool SetTeletextFolder(const std::string& folder);

    // The teletext methods: while open, the pages of the selected service
    // are kept as they come, each in page-file layout.
    void OpenTeletext();
    // Forgets the pages; closing also stops keeping them.
    void ResetTeletext();
    void CloseTeletext();
    // Sub-page 0 asks for the lowest sub-page of the page. A page given out
    // becomes the shown one.
    bool HasTeletextPage(int page, int subPage) const;
    // kPageFileReadLimit bytes: the page file, zero-filled.
    bool TeletextPage(int page, int subPage, uint8_t* out);
    // The kept page after resp. before page and sub-page, which it becomes.
    bool StepTeletextPage(int& page, int& subPage, bool forward);
    // The page last given out; false before the first.
    bool ShownTeletextPage(int& page, int& subPage) const;

    TsReadCounters Counters() const;

private:
    void EnsureThread();
    void Run();
    // One pass of the own tuning: a generator for the locked multiplex, the
    // next packets in real time; false when there is nothing to read.
    bool ReadOwnTuner(std::vector<uint8_t>& buffer);
    bool ReadDump(std::vector<uint8_t>& buffer);
    void Ingest(const uint8_t* data, std::size_t size);
    void WatchTablePids();
    // Under the lock: fails a waiting grab whose service the multiplex's
    // programs (once all are known) do not carry.
    void CheckGrabService();
    void FeedTeletext(const uint8_t* packet, uint16_t pid);
    void TakeTeletextPage(const CompletedPage& page);
    // Under the lock: the key of the kept page asked for, or -1.
    int FindTeletextPage(int page, int subPage) const;

    std::shared_ptr<const Broadcast> broadcast_;
    const std::chrono::milliseconds lockDelay_;
    const int64_t guideBaseUtc_;

    mutable std::mutex mutex_;
    int modelCode_ = 0;
    int linkedStream_ = 0;
    std::unique_ptr<TsDumpRingReader> dump_;
    Clock::time_point lastDumpData_;
    bool dumpDataSeen_ = false;
    LnbSettings lnb_;
    int frontEnd_ = 1;
    std::unique_ptr<LockModel> lock_;

    TsPacketizer packetizer_;
    TsReadCounters packetCounters_;
    TsDemux tables_;
    MuxProgramInfo info_;
    ProgramQuery query_;
    ServicePidFilter pids_;
    PreviewGrab grab_;
    ServiceRecorder recorder_;
    std::chrono::steady_clock::time_point lastRecordFlush_;
    std::unique_ptr<CPageFileWriter> teletextWriter_;
    std::unique_ptr<CTeletextPageCollector> teletext_;
    uint16_t teletextPid_ = 0;
    bool teletextOpen_ = false;
    std::map<int, CompletedPage> teletextPages_;  // by 100 x page + sub-page
    int shownTeletextPage_ = -1;
    LiveByteQueue output_{kOutputCapacity, kTransportPacketSize};

    // Owned by the thread.
    std::unique_ptr<TransportStreamGenerator> generator_;
    std::unique_ptr<RealTimePacer> pacer_;
    uint64_t generatorTune_ = 0;

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace sim
