// The stand-in source's recorder on any transport packets: the file holds
// exactly the bytes it counted, as whole packs and packets up to the end code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "native/fuzz/ScratchFile.h"
#include "sim/sourcefilters/ServiceRecorder.h"

// The input is cut into 188-byte packets for the recorder, and the finished file is then walked
// unit by unit from its start codes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFolder::Get().Path("recording.mpg");
    ServiceRecorder recorder;
    if (!recorder.Start(path, 0x101, 0x102, size % 3 == 0 ? 5000 : 0))
        std::abort();
    uint8_t packet[188];
    for (size_t at = 0; at < size; at += 188) {
        // A short last piece is filled up with 0xFF: 200 input bytes give two packets, the second
        // with 12 of them and 176 filler bytes.
        const size_t count = size - at < 188 ? size - at : 188;
        std::fill(packet, packet + 188, 0xFF);
        std::copy(data + at, data + at + count, packet);
        packet[0] = 0x47;
        recorder.FeedPacket(packet);
    }
    const ServiceRecorder::Counters counters = recorder.Stop();
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() != counters.bytes)
        std::abort();
    // After a failed write the file may stop inside a unit, so only its size is checked.
    if (counters.writeFailed)
        return 0;
    size_t at = 0;
    while (at + 4 <= file.size()) {
        if (file[at] != 0 || file[at + 1] != 0 || file[at + 2] != 1)
            std::abort();
        const uint8_t code = static_cast<uint8_t>(file[at + 3]);
        if (code == 0xB9) {
            if (at + 4 != file.size())
                std::abort();
            return 0;
        }
        if (code == 0xBA) {
            at += 14;
        } else if (code == 0xE0 || code == 0xC0) {
            if (at + 6 > file.size())
                std::abort();
            // The length is big-endian and excludes the six header bytes: 0x01 0x02 means 258, a
            // step of 264. Casting to unsigned keeps bytes above 0x7F from turning negative.
            at += 6 + ((static_cast<size_t>(static_cast<uint8_t>(file[at + 4])) << 8) | static_cast<uint8_t>(file[at + 5]));
        } else {
            std::abort();
        }
    }
    // Without an end code the last unit must finish exactly at the end of the file; one to three
    // stray bytes, or a length reaching past the end, abort.
    if (at != file.size())
        std::abort();
    return 0;
}
