// Splits the video and the audio of one program out of a transport stream
// or an MPEG program stream, whichever the bytes turn out to be. Of a
// transport stream it takes the first program of the PAT whose PMT arrives,
// with its first video and first MPEG audio stream; of a program stream the
// first video and the first MPEG audio stream id met. It learns the formats
// from the streams themselves (sequence header, audio frame header). Of the
// chosen program's DVB subtitle streams it reports each display set that
// ends: of every one it carries, or only of the one selected. Plain C++; one
// thread at a time feeds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/sourcefilters/EsFormats.h"
#include "sim/sourcefilters/PsiTables.h"
#include "sim/sourcefilters/SubtitleDisplaySets.h"
#include "sim/sourcefilters/TsDemux.h"

namespace sim {

enum class StreamKind { Video, Audio };

// A piece of an elementary stream: the payload of one PES packet.
struct ElementaryUnit {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    bool hasPts = false;
    uint64_t pts = 0;
    bool afterGap = false;
};

class StreamSplitter {
public:
    enum class Container { Unknown, Transport, Program };
    using UnitHandler = std::function<void(StreamKind kind, const ElementaryUnit& unit)>;
    // The PID of the subtitle stream whose display set ended.
    using DisplaySetHandler = std::function<void(uint16_t pid)>;

    StreamSplitter();

    void SetUnitHandler(UnitHandler handler) { onUnit_ = std::move(handler); }
    void SetDisplaySetHandler(DisplaySetHandler handler) { onDisplaySet_ = std::move(handler); }
    // Follows only this stream and composition page from now on; false,
    // changing nothing, when the chosen program (once known) has no such
    // subtitle stream. The selection outlasts a restart.
    bool SelectSubtitle(uint16_t pid, uint16_t compositionPage);
    void Feed(const uint8_t* data, std::size_t size);
    // Forgets partial data, the container and the chosen program; the
    // formats learnt stay.
    void Restart();

    Container GetContainer() const { return container_; }
    bool HasVideo() const { return videoChosen_; }
    bool HasAudio() const { return audioChosen_; }
    const std::optional<VideoSequence>& VideoFormat() const { return videoFormat_; }
    const std::optional<MpegAudioFrame>& AudioFormat() const { return audioFormat_; }
    // A stream was chosen and every chosen stream's format is known.
    bool StreamsKnown() const;
    // The PMT of the chosen program (transport streams), or null.
    const Pmt* ProgramMap() const { return pmt_ ? &*pmt_ : nullptr; }

    const TsReadCounters& TransportCounters() const { return demux_.Counters(); }
    // Bytes of a program stream passed over while looking for a start code,
    // and packets whose header did not hold together.
    uint64_t ProgramStreamSkippedBytes() const { return psSkippedBytes_; }
    uint64_t ProgramStreamBadPackets() const { return psBadPackets_; }
    const SubtitleReadCounters& SubtitleCounters() const { return subtitleCounters_; }

private:
    void Detect(const uint8_t* data, std::size_t size);
    void OnSection(uint16_t pid, const uint8_t* section, std::size_t size);
    void OnPes(uint16_t pid, const PesPacket& pes);
    void OnSubtitlePes(uint16_t pid, const PesPacket& pes);
    void FeedProgramStream(const uint8_t* data, std::size_t size);
    // Handles one whole packet at the front of the buffer; 0 when the
    // buffer does not hold it whole yet.
    std::size_t TakeProgramStreamPacket(const uint8_t* data, std::size_t size);
    void Deliver(StreamKind kind, const PesPacket& pes);
    void LearnFormat(StreamKind kind, const uint8_t* data, std::size_t size);

    struct SubtitleStream {
        uint16_t pid = 0;
        uint16_t compositionPage = 0;
    };
    bool IsFollowed(const SubtitleStream& stream) const;

    UnitHandler onUnit_;
    DisplaySetHandler onDisplaySet_;
    Container container_ = Container::Unknown;
    std::vector<uint8_t> pending_;  // detection buffer, then program-stream buffer

    TsDemux demux_;
    std::optional<Pat> pat_;
    std::optional<Pmt> pmt_;
    uint16_t videoPid_ = 0;
    uint16_t audioPid_ = 0;

    uint8_t videoStreamId_ = 0;
    uint8_t audioStreamId_ = 0;
    uint64_t psSkippedBytes_ = 0;
    uint64_t psBadPackets_ = 0;

    bool videoChosen_ = false;
    bool audioChosen_ = false;
    std::optional<VideoSequence> videoFormat_;
    std::optional<MpegAudioFrame> audioFormat_;
    std::vector<uint8_t> videoProbe_;
    std::vector<uint8_t> audioProbe_;

    std::vector<SubtitleStream> subtitles_;  // of the chosen program
    std::optional<SubtitleStream> selectedSubtitle_;
    SubtitleReadCounters subtitleCounters_;
};

}  // namespace sim
