// The broadcast description the filter stand-ins' tests use, with the
// values the tests look for.
#pragma once

#include <cstdint>

namespace filtertest {

// The literals join into one text, with one entry a line. The constants below repeat its values,
// so a change here has to be made there too. Among the terrestrial services, 201 has two audio
// streams, teletext and subtitles, 202 is scrambled and 203 has no video.
inline constexpr const char* kTestDescription =
    "network id=1 name=\"Filter Test Sat\" position=19.2E\n"
    "mux family=satellite frequency=11778000 symbolrate=27500 polarisation=horizontal modulation=qpsk "
    "network=1 tsid=11\n"
    "service id=101 name=\"Sat One\" provider=\"Test Sat\" pmt=0x100 video=0x101 audio=0x102\n"
    "network id=2 name=\"Filter Test Terra\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=2 tsid=21\n"
    "service id=201 name=\"Terra One\" provider=\"Test Terra\" pmt=0x100 video=0x101 "
    "audio=0x102:eng,0x103:deu teletext=0x104:eng subtitle=0x105:fra\n"
    "event start=-0:30 duration=1:00 title=\"Now On One\" text=\"The running event.\"\n"
    "event start=0:30 duration=0:45 title=\"Next On One\" text=\"The following event.\"\n"
    "service id=202 name=\"Terra Two\" provider=\"Test Terra\" pmt=0x110 video=0x111 audio=0x112 "
    "scrambled=yes ecm=0x117\n"
    "service id=203 name=\"Terra Radio\" provider=\"Test Terra\" pmt=0x120 audio=0x122\n"
    "network id=3 name=\"Filter Test Cable\"\n"
    "mux family=cable frequency=346000 symbolrate=6900 modulation=qam256 network=3 tsid=31\n"
    "service id=301 name=\"Cable One\" pmt=0x100 video=0x101 audio=0x102\n";

// As channel records hold them: satellite in MHz, the others in kHz.
inline constexpr int kSatelliteMhz = 11778;
// The terrestrial and cable numbers are those of the text unchanged; the satellite one is divided
// by 1000, from 11778000 to 11778.
inline constexpr int kTerrestrialKhz = 506000;
inline constexpr int kCableKhz = 346000;
inline constexpr uint16_t kTerrestrialTsid = 21;

// A PID of 0 means that the service has no such stream.
struct TestService {
    int serviceId;
    int videoPid;
    int audioPid;
    int pcrPid;
    int pmtPid;
};
// The audio PID is the first of the two in the text, the English one.
inline constexpr TestService kTerraOne = {201, 0x101, 0x102, 0x101, 0x100};
inline constexpr TestService kTerraTwo = {202, 0x111, 0x112, 0x111, 0x110};
// Without video the clock reference is expected on the audio PID, 0x122.
inline constexpr TestService kTerraRadio = {203, 0, 0x122, 0x122, 0x120};

}  // namespace filtertest
