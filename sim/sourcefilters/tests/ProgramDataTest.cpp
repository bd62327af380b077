// What the source learns of a multiplex and hands to the device layer: the
// programs of a scan's query, the channel records it fills, guide events and
// subtitle information.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "sim/sourcefilters/MuxProgramInfo.h"
#include "sim/sourcefilters/ServiceRecords.h"
#include "sim/sourcefilters/TsDemux.h"
#include "sim/sourcefilters/tests/CoreTestSupport.h"

namespace {

using coretest::Bytes;
using coretest::kStartUtc;
using Clock = sim::ProgramQuery::Clock;

// Feeds the tables of a stream to the program information, as the source
// does: PAT, SDT, EIT and the PMTs the PAT names.
void FeedTables(sim::MuxProgramInfo& info, const Bytes& stream) {
    // Sections reach the handler while Feed runs, and the demux dies with this call. A second call
    // on the same info therefore starts with a fresh demux but with the tables info already holds.
    sim::TsDemux demux;
    demux.SetSectionHandler([&](uint16_t pid, const uint8_t* section, std::size_t size) {
        info.OnSection(pid, section, size);
        // The list of wanted PIDs grows once a PAT has named its PMTs, so it is asked for again
        // after each section. A PID already watched is simply handed over again. A PMT that passed
        // before its PAT is caught when the stream repeats it.
        for (uint16_t wanted : info.SectionPids())
            demux.WatchSections(wanted);
    });
    // The first round covers the PIDs known before any table came. Without it no PAT section would
    // reach the handler and the PMT PIDs would stay unknown.
    for (uint16_t pid : info.SectionPids())
        demux.WatchSections(pid);
    demux.Feed(stream.data(), stream.size());
}

// Each duration is generated once and then shared by the tests of this process. The returned
// reference stays valid when another duration is added, because std::map does not move its
// elements.
const Bytes& Terrestrial(uint64_t milliseconds) {
    static std::map<uint64_t, Bytes> streams;
    Bytes& stream = streams[milliseconds];
    if (stream.empty())
        stream = coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), milliseconds);
    return stream;
}

TEST(MuxProgramInfo, KnowsTheProgramsOfTheMultiplexOnceItsTablesCame) {
    sim::MuxProgramInfo info;
    EXPECT_FALSE(info.Complete());
    // The stream must be long enough for PAT, PMTs, SDT and EIT all to appear after the PAT is
    // known; 2500 ms does it here.
    FeedTables(info, Terrestrial(2500));
    ASSERT_TRUE(info.Complete());
    EXPECT_EQ(21, info.TransportStreamId());
    EXPECT_EQ(0x110, info.PmtPidOf(202));
    // A service the PAT lacks gives 0. That cannot be mistaken for a real answer, since PID 0 is
    // the PAT's own.
    EXPECT_EQ(0, info.PmtPidOf(999));

    const std::vector<sim::ServiceProgram> programs = info.Programs();
    ASSERT_EQ(3u, programs.size());
    EXPECT_EQ(201, programs[0].serviceId);
    EXPECT_EQ("Terra One", programs[0].name);
    EXPECT_EQ("Test Terra", programs[0].provider);
    EXPECT_EQ(0x101, programs[0].videoPid);
    EXPECT_EQ(0x101, programs[0].pcrPid);
    ASSERT_EQ(2u, programs[0].audio.size());
    EXPECT_EQ("deu", programs[0].audio[1].language);
    EXPECT_FALSE(programs[0].scrambled || programs[0].conditionalAccess);
    EXPECT_TRUE(programs[1].scrambled);
    EXPECT_TRUE(programs[1].conditionalAccess);
    // The radio service reports video PID 0, so 0 has to be read as "no video" and not as a PID.
    EXPECT_EQ(0, programs[2].videoPid);
    EXPECT_EQ(0x122, programs[2].audio[0].pid);

    const std::vector<sim::EitEvent> events = info.EventsOf(201);
    ASSERT_EQ(2u, events.size());
    // The order counts: the running event comes first and the following one second.
    EXPECT_EQ("Now On One", events[0].title);
    EXPECT_EQ("Next On One", events[1].title);
    // A service without guide events gives an empty list, not an error.
    EXPECT_TRUE(info.EventsOf(203).empty());
}

TEST(MuxProgramInfo, APatOfAnotherMultiplexStartsOver) {
    sim::MuxProgramInfo info;
    FeedTables(info, Terrestrial(2500));
    ASSERT_TRUE(info.Complete());
    // 150 ms of the cable multiplex is enough for a PAT, and the PID filter keeps its other tables
    // away. What is gone afterwards was therefore dropped because of the PAT alone.
    const Bytes cable = coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Cable), 150);
    FeedTables(info, coretest::PacketsOfPids(cable, {0x0000}));
    // The transport stream id changes from 21 to 31, which is what tells the two multiplexes
    // apart. Service ids and events of the old one must go with it, as another multiplex may use
    // the same ids.
    EXPECT_EQ(31, info.TransportStreamId());
    EXPECT_FALSE(info.Complete());
    EXPECT_EQ(0, info.PmtPidOf(202));
    EXPECT_TRUE(info.EventsOf(201).empty());
}

TEST(ProgramQuery, RunsUntilTheTablesAreCompleteAndKeepsItsPrograms) {
    sim::MuxProgramInfo info;
    sim::ProgramQuery query;
    // Poll takes the time as an argument, so the tests move the clock by adding to start and need
    // no waiting.
    const Clock::time_point start = Clock::now();
    query.Start(start);
    EXPECT_EQ(sim::ProgramQuery::Status::Running, query.Poll(info, start));
    FeedTables(info, Terrestrial(2500));
    EXPECT_EQ(sim::ProgramQuery::Status::Done, query.Poll(info, start + std::chrono::milliseconds(100)));
    // Clearing the information after Done shows that the query holds its own copy of the programs:
    // the later poll neither returns to Running nor loses the three results.
    info.Clear();
    EXPECT_EQ(sim::ProgramQuery::Status::Done, query.Poll(info, start + std::chrono::milliseconds(200)));
    EXPECT_EQ(3u, query.Results().size());
}

TEST(ProgramQuery, FailsWithoutTablesInTimeOrWhenAborted) {
    sim::MuxProgramInfo info;
    sim::ProgramQuery query;
    const Clock::time_point start = Clock::now();
    query.Start(start);
    // The limit itself counts as too late: a poll at exactly start + kTimeout fails when no
    // program is known.
    EXPECT_EQ(sim::ProgramQuery::Status::Failed, query.Poll(info, start + sim::ProgramQuery::kTimeout));

    // A failed query can be started again. The abort then outweighs the tables: they are complete
    // when Poll is called, and the answer is still Failed.
    query.Start(start);
    query.Abort();
    FeedTables(info, Terrestrial(2500));
    EXPECT_EQ(sim::ProgramQuery::Status::Failed, query.Poll(info, start));

    // A query that was not started answers Failed rather than Running, so a caller polling it does
    // not wait forever.
    sim::ProgramQuery never;
    EXPECT_EQ(sim::ProgramQuery::Status::Failed, never.Poll(info, start));
}

TEST(ProgramQuery, AtTheTimeOutProgramsWithoutNamesAreEnough) {
    sim::MuxProgramInfo info;
    // Only the PAT and the PMTs pass the filter. Without the SDT the programs are known by their
    // PIDs but have no names, so ProgramsComplete holds while Complete would still wait.
    FeedTables(info, coretest::PacketsOfPids(Terrestrial(2500), {0x0000, 0x0100, 0x0110, 0x0120}));
    ASSERT_TRUE(info.ProgramsComplete());
    sim::ProgramQuery query;
    const Clock::time_point start = Clock::now();
    query.Start(start);
    // Before the time-out the query goes on waiting for the names, even though the programs could
    // already be handed out.
    EXPECT_EQ(sim::ProgramQuery::Status::Running, query.Poll(info, start));
    EXPECT_EQ(sim::ProgramQuery::Status::Done, query.Poll(info, start + sim::ProgramQuery::kTimeout));
    ASSERT_EQ(3u, query.Results().size());
    // The name stays empty at this stage; a substitute is put in when the channel records are
    // filled.
    EXPECT_TRUE(query.Results()[0].name.empty());
}

// A scan's chain: each record made links to the one made before; the last
// made is the head.
std::vector<std::unique_ptr<ChannelRecord>> ScanChain(int count) {
    std::vector<std::unique_ptr<ChannelRecord>> records;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_unique<ChannelRecord>();
        // Zeroed records end the chain with null links and let the tests recognise a field that
        // was not written by its 0.
        std::memset(record.get(), 0, sizeof(ChannelRecord));
        if (!records.empty()) {
            // For a count of 3 the links run from records[2] to records[1] to records[0]. The
            // addresses stay good while the vector grows, because it moves the unique_ptrs and not
            // the records.
            record->next = records.back().get();
            record->part1Link = &records.back()->service1;
            record->part2Link = &records.back()->service2;
        }
        records.push_back(std::move(record));
    }
    return records;
}

sim::ServiceProgram Program(uint16_t id, const std::string& name, uint16_t video, uint16_t audio) {
    sim::ServiceProgram program;
    program.serviceId = id;
    program.name = name;
    program.provider = "Provider";
    program.pmtPid = 0x100;
    // A service without video takes its clock from the audio PID: video 0 and audio 0x122 give PCR
    // PID 0x122.
    program.pcrPid = video ? video : audio;
    program.videoPid = video;
    // The second audio stream sits on the next PID, so audio 0x102 also yields 0x103 labelled
    // "deu".
    program.audio = {{audio, "eng"}, {static_cast<uint16_t>(audio + 1), "deu"}};
    return program;
}

TEST(ServiceRecords, FillTheChainFromItsHeadAlongThePartLinks) {
    auto chain = ScanChain(3);
    ChannelRecord& head = *chain[2];
    // Two programs meet three records, so the oldest record, chain[0], must stay as it was.
    std::vector<sim::ServiceProgram> programs = {Program(201, "Terra One", 0x101, 0x102),
                                                 Program(203, "", 0, 0x122)};
    programs[1].scrambled = true;
    // The call gets the two halves of the head record and returns how many records it wrote. The
    // first program lands in the head, the next in the record made before it.
    EXPECT_EQ(2, sim::FillServiceRecords(programs, 2, &head.service1, &head.service2));

    EXPECT_STREQ("Terra One", head.service1.programName);
    EXPECT_STREQ("Provider", head.service1.provider);
    EXPECT_EQ(0x101, head.service1.videoPid);
    EXPECT_EQ(0x102, head.service1.audioPids[0]);
    EXPECT_EQ(0x103, head.service1.audioPids[1]);
    // The program has two audio streams; the slot after them stays 0 and so marks the end of the
    // list.
    EXPECT_EQ(0, head.service1.audioPids[2]);
    EXPECT_STREQ("deu", head.service1.audioLabels[1]);
    EXPECT_EQ(0, head.service1.scrambled);
    EXPECT_EQ(0x101, head.service2.videoPid);
    EXPECT_EQ(0x102, head.service2.audioPid);
    EXPECT_STREQ("Terra One", head.service2.nameCopy);
    EXPECT_EQ(201, head.service2.serviceId);
    EXPECT_EQ(0x101, head.service2.pcrPid);
    EXPECT_EQ(1, head.service2.streamKind);
    EXPECT_EQ(0, head.service2.conditionalAccess);

    const ChannelRecord& second = *chain[1];
    // An empty name is replaced by "Service " and the service id, so the channel list has
    // something to show.
    EXPECT_STREQ("Service 203", second.service1.programName);
    // The stream kind follows from the video PID: 1 for the program with video, 0 for this one
    // without.
    EXPECT_EQ(0, second.service2.streamKind);
    EXPECT_EQ(1, second.service1.scrambled);
    // Program() leaves conditionalAccess alone and the test sets just scrambled, so scrambling by
    // itself is enough to set this field.
    EXPECT_EQ(1, second.service2.conditionalAccess);
    EXPECT_EQ(0x122, second.service2.pcrPid);

    EXPECT_EQ(0, chain[0]->service2.serviceId) << "the count limits the records written";
}

TEST(ServiceRecords, StopAtTheEndOfTheChain) {
    auto chain = ScanChain(1);
    const std::vector<sim::ServiceProgram> programs = {Program(1, "A", 0x101, 0x102), Program(2, "B", 0x111, 0x112)};
    // Two programs and a count of 2 meet a chain of one record. The null link ends the walk, and
    // the return value 1 tells the caller that one program found no place.
    EXPECT_EQ(1, sim::FillServiceRecords(programs, 2, &chain[0]->service1, &chain[0]->service2));
    const std::string longName(300, 'x');
    EXPECT_EQ(1, sim::FillServiceRecords({Program(3, longName, 0x101, 0x102)}, 1, &chain[0]->service1,
                                         &chain[0]->service2));
    // The two halves cut the same 300 characters at different lengths, 255 and 59. Each copy must
    // still be terminated, or strlen would run on into the next field.
    EXPECT_EQ(255u, std::strlen(chain[0]->service1.programName));
    EXPECT_EQ(59u, std::strlen(chain[0]->service2.nameCopy));
}

TEST(ServiceRecords, GuideEventsCarryTheirTimesAsTheGuideReadsThem) {
    sim::EitEvent event;
    event.startUtc = kStartUtc;
    event.durationSeconds = 5400;
    event.title = "Feature Film";
    event.text = std::string(400, 'd');
    EpgEvent record;
    // The record starts full of 0xCC, so a field that MakeEpgEvent leaves out shows up as garbage.
    // The reserved bytes must come out as 0 too.
    std::memset(&record, 0xCC, sizeof(record));
    sim::MakeEpgEvent(event, record);
    // The year is counted from 1900 and not padded: 2004 is written as 104, and 1999 below as 99.
    EXPECT_STREQ("104,11,09  11:33:20", record.startText);
    // 5400 seconds are split into 1 hour, 30 minutes and 0 seconds.
    EXPECT_STREQ("01:30:00", record.durationText);
    EXPECT_STREQ("Feature Film", record.title);
    // The 400 characters of text are cut to 255 plus the terminator.
    EXPECT_EQ(255u, std::strlen(record.description));
    EXPECT_EQ(1, record.flag);
    for (uint8_t byte : record.reserved)
        EXPECT_EQ(0, byte);

    event.startUtc = 946684799;  // the last second of 1999
    sim::MakeEpgEvent(event, record);
    EXPECT_STREQ("99,12,31  23:59:59", record.startText);
}

TEST(ServiceRecords, SubtitleInformationComesFromThePmt) {
    sim::MuxProgramInfo info;
    FeedTables(info, Terrestrial(2500));
    uint8_t dvb[sim::kDvbSubtitleInfoSize];
    sim::FillDvbSubtitleInfo(info.PmtOf(201), dvb);
    // One entry is ten bytes, led by the language code. The PID stands low byte first at offsets 6
    // and 7: 0x05, 0x01 is 0x105.
    const uint8_t entry[10] = {'f', 'r', 'a', 0x10, 1, 0, 0x05, 0x01, 1, 0};
    EXPECT_EQ(0, std::memcmp(entry, dvb, sizeof(entry)));
    // The number of entries follows the entry area at offset 80, as four bytes with the low byte
    // first.
    EXPECT_EQ(1, dvb[80]);
    EXPECT_EQ(0, dvb[81] | dvb[82] | dvb[83]);

    uint8_t teletext[sim::kTeletextSubtitleInfoSize];
    sim::FillTeletextSubtitleInfo(info.PmtOf(201), teletext);
    EXPECT_EQ(0, teletext[0]) << "the initial page is no subtitle page";
    sim::Pmt pages;
    sim::PmtStream stream;
    // Of the three pages those of type 2 and 5 are taken over; the "deu" page of type 1 is an
    // initial page and is passed over without leaving a gap.
    stream.teletext = {{"eng", 2, 8, 0x88}, {"deu", 1, 1, 0x00}, {"fra", 5, 1, 0x50}};
    pages.streams.push_back(stream);
    sim::FillTeletextSubtitleInfo(&pages, teletext);
    // Here the count comes first: 2 in four bytes, then eight bytes per page with language, type,
    // magazine, page number and two zero bytes, 4 + 2 * 8 = 20 in all.
    const uint8_t pageEntries[20] = {2, 0, 0, 0, 'e', 'n', 'g', 2, 8, 0x88, 0, 0, 'f', 'r', 'a', 5, 1, 0x50, 0, 0};
    EXPECT_EQ(0, std::memcmp(pageEntries, teletext, sizeof(pageEntries)));

    // A null PMT is allowed and stands for a service with no tables yet. The buffer still holds
    // the entry from above, so it must be cleared in full or the old subtitle would be offered
    // again.
    sim::FillDvbSubtitleInfo(nullptr, dvb);
    for (uint8_t byte : dvb)
        EXPECT_EQ(0, byte);
}

}  // namespace
