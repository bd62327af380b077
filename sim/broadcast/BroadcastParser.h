// Reads a broadcast description: a small text file naming networks, their
// multiplexes, the services of each multiplex and their guide events.
//
// One statement per line; '#' starts a comment that runs to the end of the
// line. A statement is a keyword and key=value pairs. A value holding blanks
// is written in double quotes, where \" stands for a quote and \\ for a
// backslash. Numbers are decimal or hexadecimal with 0x. Texts (names,
// titles) are printable ASCII.
//
//   network id=<1..65535> name="<text>" [position=<degrees>E|W]
//       position: orbital position of a satellite network, e.g. 19.2E.
//
//   mux family=satellite|cable|terrestrial|atsc frequency=<kHz>
//       network=<network id> tsid=<transport stream id> [onid=<id>]
//     satellite:   symbolrate=<ksymbol/s> polarisation=horizontal|vertical
//                  modulation=qpsk|8psk
//     cable:       symbolrate=<ksymbol/s> modulation=qam16|qam32|qam64|qam128|qam256
//     terrestrial: bandwidth=6|7|8 modulation=qpsk|qam16|qam64
//     atsc:        modulation=8vsb|qam64|qam256  (qam: ClearQAM cable)
//       onid (original network id) defaults to the network id. Every
//       frequency is in kHz, satellite ones too (11778000 for 11.778 GHz).
//
//   service id=<service id> name="<text>" [provider="<text>"] pmt=<PID>
//       [video=<PID>] [audio=<PID>[:<lang>][,<PID>[:<lang>]...]]
//       [teletext=<PID>[:<lang>]] [subtitle=<PID>[:<lang>][,<PID>[:<lang>]...]]
//       [pcr=<PID>]
//       [scrambled=yes|no] [ecm=<PID>] [aspect=4:3|16:9]
//     A service without video is a radio service. pcr defaults to the video
//     PID, else the first audio PID. lang is an ISO 639 code ("eng" when
//     left out). A scrambled service is flagged in the SDT and its packets
//     carry the scrambling bits (the payload itself stays clear); ecm puts a
//     CA descriptor naming that ECM PID in its PMT. aspect is the display
//     aspect ratio its video's sequence header gives (4:3 when left out).
//
//   event start=[+|-]<h>:<mm>[:<ss>] duration=<h>:<mm>[:<ss>] title="<text>"
//       [text="<text>"]
//     start counts from the generator's guide base time. Events of a
//     service must not overlap.
//
// A mux belongs to the network it names, a service to the mux above it, an
// event to the service above it. Errors name the line they were found on;
// the parser reads on after an error so that one pass reports them all. A
// description with errors gives no broadcast to use.
#pragma once

#include <string>
#include <vector>

#include "sim/broadcast/Broadcast.h"

namespace sim {

struct ParseError {
    int line = 0;  // 0: the description as a whole
    std::string message;

    // "line 12: ..." or the message alone for line 0.
    std::string ToString() const;
};

struct ParseResult {
    Broadcast broadcast;
    std::vector<ParseError> errors;

    bool Ok() const { return errors.empty(); }
};

ParseResult ParseBroadcast(const std::string& text);
// Reads and parses a description file; a file that cannot be read gives one
// error at line 0.
ParseResult LoadBroadcastFile(const std::string& path);

}  // namespace sim
