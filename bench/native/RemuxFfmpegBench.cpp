// The receive filter's program-stream recorder against ffmpeg's MPEG
// program-stream muxer, natively, on the same transport stream.
//
// Input: the first service with video and audio of the simulated
// broadcast's first mux, made by its generator and cut down to the packets a
// recorder's PID filter passes for the service (PAT, PMT and the PIDs it
// names); written once to a file and read by both sides from the page cache.
// qvRcv: this program run again as a child: it reads the file in 1 MiB
// blocks, gathers the PES packets of the service's video and first audio
// PID (the receive tests' extractor), cuts them with PesPacketSplitter and
// repacks them with ProgramStreamWriter into an MPEG-2 program stream.
// ffmpeg: "ffmpeg -i <input> -map <video> -map <audio> -c copy -f mpeg",
// the same two streams copied by its MPEG program-stream muxer.
// Both write a new file in the same folder. Each side is a child process
// started the same way, timed from its start to its exit, so each pays its
// own start; the same job on the first 4 MiB of the input shows what that
// fixed part is. The sides take turns, and each keeps its best time.
//
//   remux_ffmpeg_bench [MiB] [folder] [rounds]
//   remux_ffmpeg_bench --remux <input> <output> <video PID> <audio PID>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "bench/native/BenchDisk.h"
#include "bench/RecorderRemux.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"

extern char** environ;

namespace {

constexpr size_t kReadBlock = 1 << 20;
constexpr uint64_t kHeadBytes = 4 << 20;

// The child's work: 0 when the program stream was written whole.
int Remux(const char* input, const char* output, uint16_t videoPid, uint16_t audioPid) {
    FILE* in = std::fopen(input, "rb");
    if (!in)
        return 1;
    const bool ok = bench::RemuxWithRecorder(in, output, videoPid, audioPid);
    std::fclose(in);
    return ok ? 0 : 1;
}

// The PIDs a recorder's PID filter passes for a service: the PAT, its PMT
// and every PID it names.
std::vector<uint16_t> RecordedPids(const sim::Service& service) {
    std::vector<uint16_t> pids = {0, service.pmtPid, service.pcrPid, service.videoPid, service.teletext.pid,
                                  service.ecmPid};
    for (const sim::LanguagePid& audio : service.audio)
        pids.push_back(audio.pid);
    for (const sim::LanguagePid& subtitle : service.subtitles)
        pids.push_back(subtitle.pid);
    return pids;
}

// size bytes of the service's packets in the generated stream, to the file
// at path and their first headSize bytes also to the file at headPath;
// false when a file could not be written.
bool WriteStream(sim::TransportStreamGenerator& generator, const std::vector<uint16_t>& pids, const std::string& path,
                 uint64_t size, const std::string& headPath, uint64_t headSize) {
    FILE* out = std::fopen(path.c_str(), "wb");
    FILE* head = std::fopen(headPath.c_str(), "wb");
    const size_t packets = kReadBlock / sim::kTsPacketSize;
    std::vector<uint8_t> block(packets * sim::kTsPacketSize);
    std::vector<uint8_t> kept;
    bool ok = out && head;
    for (uint64_t done = 0; ok && done < size;) {
        generator.NextPackets(block.data(), packets);
        kept.clear();
        for (size_t offset = 0; offset < block.size() && done + kept.size() < size; offset += sim::kTsPacketSize) {
            const uint8_t* packet = block.data() + offset;
            const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
            if (pid != 0x1FFF && std::find(pids.begin(), pids.end(), pid) != pids.end())
                kept.insert(kept.end(), packet, packet + sim::kTsPacketSize);
        }
        ok = std::fwrite(kept.data(), 1, kept.size(), out) == kept.size();
        if (ok && done < headSize) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(kept.size(), headSize - done));
            ok = std::fwrite(kept.data(), 1, n, head) == n;
        }
        done += kept.size();
    }
    if (out)
        ok = std::fclose(out) == 0 && ok;
    if (head)
        ok = std::fclose(head) == 0 && ok;
    return ok;
}

// The packets of a stream by kind, as shares of the whole.
struct Composition {
    double video = 0;
    double audio = 0;
    double other = 0;
};

Composition Measure(const std::string& path, uint16_t videoPid, uint16_t audioPid) {
    Composition share;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return share;
    uint8_t packet[sim::kTsPacketSize];
    uint64_t total = 0, video = 0, audio = 0;
    while (std::fread(packet, 1, sizeof packet, in) == sizeof packet) {
        const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
        ++total;
        video += pid == videoPid;
        audio += pid == audioPid;
    }
    std::fclose(in);
    if (total > 0) {
        share.video = static_cast<double>(video) / static_cast<double>(total);
        share.audio = static_cast<double>(audio) / static_cast<double>(total);
        share.other = static_cast<double>(total - video - audio) / static_cast<double>(total);
    }
    return share;
}

void CopyToErrors(const std::string& log) {
    if (FILE* file = std::fopen(log.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, file))
            std::fputs(line, stderr);
        std::fclose(file);
    }
}

// Runs a program with no input, its output and errors to the log; the
// seconds from its start to its exit, or a negative value when it could
// not start or failed (what it said then goes to the standard error).
double RunTimed(const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const bench::Clock::time_point start = bench::Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) == -1) {
        if (errno != EINTR)
            return -1;
    }
    const double seconds = bench::SecondsSince(start);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return seconds;
    std::fprintf(stderr, "%s failed:\n", argv[0]);
    CopyToErrors(log);
    return -1;
}

uint64_t FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

std::string FfmpegVersion() {
    FILE* pipe = popen("ffmpeg -hide_banner -version 2>/dev/null", "r");
    if (!pipe)
        return "ffmpeg";
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!read)
        return "ffmpeg";
    std::string text(line);
    // "ffmpeg version 5.1.6-0+deb12u1 Copyright ..."
    const size_t copyright = text.find(" Copyright");
    return text.substr(0, copyright == std::string::npos ? text.find('\n') : copyright);
}

struct Job {
    std::string input;
    std::string ours;
    std::string theirs;
};

// The best seconds of each side on the job; negative when a side failed.
struct Result {
    double ours = -1;
    double theirs = -1;
};

Result RunJob(const Job& job, const std::string& self, const std::string& folder, uint16_t videoPid,
              uint16_t audioPid, int rounds) {
    const std::vector<std::string> ours = {self, "--remux", job.input, job.ours, std::to_string(videoPid),
                                           std::to_string(audioPid)};
    // ffmpeg's stream specifier i:<n> is the PID in a transport stream.
    const std::vector<std::string> theirs = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y",
                                             "-i", job.input, "-map", "0:i:" + std::to_string(videoPid),
                                             "-map", "0:i:" + std::to_string(audioPid), "-c", "copy",
                                             "-f", "mpeg", job.theirs};
    Result best;
    auto keep = [](double& best, double seconds, bool& ok) {
        if (seconds < 0)
            ok = false;
        else if (best < 0 || seconds < best)
            best = seconds;
    };
    bool oursOk = true, theirsOk = true;
    for (int round = 0; round < rounds; ++round) {
        // Who goes first changes with each round; each starts on no file.
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                unlink(job.ours.c_str());
                keep(best.ours, RunTimed(ours, folder + "/qvrcv.log"), oursOk);
            } else {
                unlink(job.theirs.c_str());
                keep(best.theirs, RunTimed(theirs, folder + "/ffmpeg.log"), theirsOk);
            }
        }
    }
    if (!oursOk)
        best.ours = -1;
    if (!theirsOk)
        best.theirs = -1;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--remux") == 0)
        return Remux(argv[2], argv[3], static_cast<uint16_t>(std::atoi(argv[4])),
                     static_cast<uint16_t>(std::atoi(argv[5])));

    const long long mebibytes = argc > 1 ? std::atoll(argv[1]) : 512;
    const std::string parent = bench::WorkFolder(argc > 2 ? argv[2] : nullptr);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    if (mebibytes < 1) {
        std::fprintf(stderr, "usage: remux_ffmpeg_bench [MiB] [folder] [rounds]\n");
        return 2;
    }
    const uint64_t size = static_cast<uint64_t>(mebibytes) << 20;

    const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    if (!parsed.Ok() || parsed.broadcast.muxes.empty()) {
        std::fprintf(stderr, "cannot read the broadcast description %s\n", SIM_DEFAULT_BROADCAST_PATH);
        return 1;
    }
    const sim::Mux& mux = parsed.broadcast.muxes.front();
    const auto service = std::find_if(mux.services.begin(), mux.services.end(), [](const sim::Service& candidate) {
        return !candidate.IsRadio() && !candidate.audio.empty();
    });
    if (service == mux.services.end()) {
        std::fprintf(stderr, "the first mux has no service with video and audio\n");
        return 1;
    }
    const uint16_t videoPid = service->videoPid;
    const uint16_t audioPid = service->audio.front().pid;

    bench::ScratchFolder folder(parent, "remux_ffmpeg_bench_");
    if (folder.Path().empty()) {
        std::fprintf(stderr, "cannot make a folder in %s\n", parent.c_str());
        return 1;
    }
    const Job whole = {folder.File("input.ts"), folder.File("qvrcv.mpg"), folder.File("ffmpeg.mpg")};
    const Job head = {folder.File("head.ts"), folder.File("qvrcv_head.mpg"), folder.File("ffmpeg_head.mpg")};
    sim::TransportStreamGenerator generator(parsed.broadcast, mux, sim::GeneratorOptions{});
    if (!WriteStream(generator, RecordedPids(*service), whole.input, size, head.input, kHeadBytes)) {
        std::fprintf(stderr, "cannot write the input in %s\n", folder.Path().c_str());
        return 1;
    }
    const Composition share = Measure(whole.input, videoPid, audioPid);

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "cannot find this program's file\n");
        return 1;
    }
    self[length] = '\0';

    const Result fixed = RunJob(head, self, folder.Path(), videoPid, audioPid, rounds);
    const Result result = RunJob(whole, self, folder.Path(), videoPid, audioPid, rounds);
    const double inputMb = static_cast<double>(size) / 1e6;

    std::printf("remux_ffmpeg_bench: %lld MiB (%.1f MB) transport stream in %s (%s), best of %d\n", mebibytes, inputMb,
                parent.c_str(), bench::FileSystemName(folder.Path()).c_str(), rounds);
    std::printf("input: service \"%s\" of the simulated broadcast's %s mux at %u kHz, as a recorder's PID filter\n"
                "       passes it (PAT, PMT, all its PIDs): video PID %u %.1f%% of the packets, audio PID %u %.1f%%,\n"
                "       the rest (tables, the other PIDs) %.1f%%; read from the page cache\n",
                service->name.c_str(), sim::FamilyName(mux.family), mux.frequencyKhz, videoPid, 100 * share.video,
                audioPid, 100 * share.audio, 100 * share.other);
    std::printf("qvRcv:  a child process reads the input in 1 MiB blocks, gathers the PES packets of the two PIDs\n"
                "        (the receive tests' extractor), cuts them with PesPacketSplitter and repacks them with\n"
                "        ProgramStreamWriter into an MPEG-2 program stream\n");
    std::printf("ffmpeg: %s, -i <input> -map 0:i:%u -map 0:i:%u -c copy -f mpeg <output>\n",
                FfmpegVersion().c_str(), videoPid, audioPid);
    std::printf("both write a new file in the same folder; each is timed from its start to its exit, so each pays\n"
                "its own process start\n");
    std::printf("%-8s %10s %10s %12s %16s\n", "", "seconds", "MB/s", "output MB", "first 4 MiB ms");
    bool complete = true;
    for (auto [name, seconds, headSeconds, output] :
         {std::tuple<const char*, double, double, std::string>{"qvRcv", result.ours, fixed.ours, whole.ours},
          std::tuple<const char*, double, double, std::string>{"ffmpeg", result.theirs, fixed.theirs,
                                                               whole.theirs}}) {
        if (seconds < 0 || headSeconds < 0) {
            std::printf("%-8s failed\n", name);
            complete = false;
            continue;
        }
        std::printf("%-8s %10.3f %10.1f %12.1f %16.1f\n", name, seconds, inputMb / seconds,
                    static_cast<double>(FileSize(output)) / 1e6, headSeconds * 1e3);
    }
    if (complete)
        std::printf("ratio (qvRcv speed / ffmpeg speed): %.2f\n", result.theirs / result.ours);
    return complete ? 0 : 1;
}
