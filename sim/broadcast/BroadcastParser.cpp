/*
 * Turns the line-based text description of a simulated broadcast into networks, muxes, services
 * and guide events, or into a list of errors. Each line is split into a keyword and key=value
 * pairs and handed to the handler for that keyword. Services attach to the last mux and events to
 * the last service, so those lines must follow their parent, while networks may stand anywhere
 * because muxes name them by number. Parsing goes on after an error so that one run can report
 * several, but a single error empties the returned broadcast. Checks that need the whole
 * description, such as PID clashes, overlapping events and mux load, run after the last line.
 */
#include "sim/broadcast/BroadcastParser.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/broadcast/TransportStreamGenerator.h"

namespace sim {

namespace {

// PIDs below 0x0020 are kept for signalling tables and 0x1FFF marks null packets, so a stream may
// use what lies between.
constexpr uint32_t kFirstStreamPid = 0x0020;
constexpr uint32_t kLastStreamPid = 0x1FFE;
constexpr std::size_t kMaxAudioStreams = 8;
// As many as a receiver's subtitle description holds.
constexpr std::size_t kMaxSubtitleStreams = 5;
// Room in a service descriptor and a short event descriptor for the two
// texts together.
constexpr std::size_t kMaxServiceTexts = 250;
constexpr std::size_t kMaxEventTexts = 250;
// The length field of a descriptor is one byte, which caps the text at 255 bytes.
constexpr std::size_t kMaxNetworkName = 255;

// Pads to four digits, so 0x20 reads 0x0020. Even a full 32-bit value needs only 11 bytes with its
// prefix and terminator, so the buffer is large enough.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", value);
    return text;
}

// One key=value from a line. Find sets used when a handler looks the key up, and a pair still
// unused after a clean run of the handler is reported as an unknown key.
struct Pair {
    std::string key;
    std::string value;
    bool used = false;
};

// Keys are unique here because Tokenise refuses a repeated one. Find hands out pointers into
// pairs, so the vector must not change while a handler works on the statement.
struct Statement {
    std::string keyword;
    std::vector<Pair> pairs;
};

// Holds the state of one pass over one text. Nothing resets the line count or the result, and Run
// moves the result out, so each text needs a new object.
class Parser {
public:
    ParseResult Run(const std::string& text);

private:
    // The checks that run after the last line use this form with the line stored in the item,
    // because line_ then stands at the end of the text.
    void Error(int line, const std::string& message) { result_.errors.push_back(ParseError{line, message}); }
    void Error(const std::string& message) { Error(line_, message); }

    bool Tokenise(const std::string& text, Statement& statement);
    void Handle(Statement& statement);
    void HandleNetwork(Statement& statement);
    void HandleMux(Statement& statement);
    void HandleService(Statement& statement);
    void HandleEvent(Statement& statement);
    void ReportUnusedKeys(const Statement& statement);

    // Field readers: each reports its own errors and returns false on one.
    const std::string* Find(Statement& statement, const std::string& key);
    bool Require(Statement& statement, const std::string& key, const std::string*& value);
    // Works on a bare string rather than a statement, so that parts of a value, such as one PID in
    // a list or the degrees of a position, can be read with it too.
    bool ReadNumber(const std::string& key, const std::string& text, uint64_t min, uint64_t max, uint64_t& out);
    bool Number(Statement& statement, const std::string& key, bool required, uint64_t min, uint64_t max,
                uint64_t& out);
    bool Text(Statement& statement, const std::string& key, bool required, std::string& out);
    bool Pid(Statement& statement, const std::string& key, uint16_t& out);
    bool LanguagePidValue(const std::string& key, const std::string& text, LanguagePid& out);
    bool Choice(Statement& statement, const std::string& key, const std::vector<std::string>& choices,
                std::string& out);
    bool Clock(const std::string& key, const std::string& text, bool signedValue, int64_t& seconds);

    void CheckBroadcast();
    void CheckMux(const Mux& mux);

    ParseResult result_;
    // Counts from 1 and includes blank and comment lines, so that it matches what an editor shows.
    int line_ = 0;
    // The statement that items below attach to, null when there is none or
    // it had errors (the flags tell which).
    Mux* mux_ = nullptr;
    // Both pointers reach into containers inside result_, whose elements may move when one is
    // appended. They stay valid because HandleMux and HandleService take the address again right
    // after appending, and a new mux clears service_ first.
    Service* service_ = nullptr;
    // Set on entry to the handler and cleared only once the item is stored, so every early return
    // leaves it set.
    bool muxFailed_ = false;
    bool serviceFailed_ = false;
};

ParseResult Parser::Run(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++line_;
        // A UTF-8 byte order mark would otherwise become part of the first keyword and make it
        // unknown. On a line shorter than three bytes, compare just reports a difference.
        if (line_ == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            line.erase(0, 3);
        }
        // getline removes only the newline, so with CRLF line ends the carriage return would stick
        // to the last value of the line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        Statement statement;
        // A blank line or one with only a comment tokenises well but has an empty keyword, and is
        // skipped here.
        if (Tokenise(line, statement) && !statement.keyword.empty()) {
            Handle(statement);
        }
    }
    // Runs even when lines had errors, so that clashes among the items that were stored are
    // reported in the same run.
    CheckBroadcast();
    // Callers get either a complete broadcast or none. The items that mux_ and service_ point to
    // are gone after this, so neither may be used again.
    if (!result_.errors.empty()) {
        result_.broadcast = Broadcast();
    }
    // A member is not moved implicitly on return, so without std::move the whole result would be
    // copied.
    return std::move(result_);
}

// Walks the line once with a single index. For example, event start=0:30 title="A \"B\"" # note
// gives the keyword event, start with 0:30 and title with A "B". It stops at the first syntax
// error, and the caller then runs no handler for the line.
bool Parser::Tokenise(const std::string& text, Statement& statement) {
    std::size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
    };
    // A # ends the line anywhere outside quotes, even inside a bare value: a=b#c gives a the value
    // b. A value that needs a # or a blank must be quoted.
    auto atEnd = [&] { return at >= text.size() || text[at] == '#'; };

    skipBlanks();
    while (!atEnd() && text[at] != ' ' && text[at] != '\t') {
        statement.keyword += text[at++];
    }
    while (true) {
        skipBlanks();
        if (atEnd()) {
            return true;
        }
        Pair pair;
        while (!atEnd() && text[at] != '=' && text[at] != ' ' && text[at] != '\t') {
            pair.key += text[at++];
        }
        // The key loop also stops at a blank or a #, so no blanks are allowed around the equals
        // sign: name = x is refused at name.
        if (at >= text.size() || text[at] != '=') {
            Error("expected key=value, found \"" + pair.key + "\"");
            return false;
        }
        if (pair.key.empty()) {
            Error("a value without a key");
            return false;
        }
        ++at;
        if (at < text.size() && text[at] == '"') {
            ++at;
            bool closed = false;
            while (at < text.size()) {
                const char c = text[at++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && at < text.size() && (text[at] == '"' || text[at] == '\\')) {
                    pair.value += text[at++];
                } else {
                    pair.value += c;
                }
            }
            if (!closed) {
                Error("the quoted value of " + pair.key + " has no closing quote");
                return false;
            }
        } else {
            // A bare value may be empty, as in text= with nothing after it. Whether that is
            // acceptable is left to the reader of the key.
            while (!atEnd() && text[at] != ' ' && text[at] != '\t') {
                pair.value += text[at++];
            }
        }
        for (const Pair& earlier : statement.pairs) {
            if (earlier.key == pair.key) {
                Error("key " + pair.key + " is given twice");
                return false;
            }
        }
        statement.pairs.push_back(pair);
    }
}

void Parser::Handle(Statement& statement) {
    // Remembered so that the end of this method can tell whether the handler reported anything,
    // since handlers return no status.
    const std::size_t errorsBefore = result_.errors.size();
    if (statement.keyword == "network") {
        HandleNetwork(statement);
    } else if (statement.keyword == "mux") {
        HandleMux(statement);
    } else if (statement.keyword == "service") {
        HandleService(statement);
    } else if (statement.keyword == "event") {
        HandleEvent(statement);
    } else {
        Error("unknown statement \"" + statement.keyword + "\" (expected network, mux, service or event)");
        return;
    }
    // A handler that stops at an error has not looked up its remaining keys, and valid ones would
    // then be reported as unknown.
    if (result_.errors.size() == errorsBefore) {
        ReportUnusedKeys(statement);
    }
}

// The item has already been stored when this runs, but the error raised here makes Run drop the
// whole broadcast.
void Parser::ReportUnusedKeys(const Statement& statement) {
    for (const Pair& pair : statement.pairs) {
        if (!pair.used) {
            Error("unknown key " + pair.key + " in a " + statement.keyword + " statement");
        }
    }
}

// Looking a key up also marks it as known to the statement, so even a call that only tests for
// presence keeps it from being reported later. Returns null when the key is missing.
const std::string* Parser::Find(Statement& statement, const std::string& key) {
    for (Pair& pair : statement.pairs) {
        if (pair.key == key) {
            pair.used = true;
            return &pair.value;
        }
    }
    return nullptr;
}

bool Parser::Require(Statement& statement, const std::string& key, const std::string*& value) {
    value = Find(statement, key);
    if (!value) {
        Error(statement.keyword + " needs " + key + "=");
        return false;
    }
    return true;
}

// Accepts decimal digits, or hex digits after 0x, with no sign, blanks or fraction: 0x1F and 31
// give the same value. A lone 0x is not taken as hex and then fails on the x. On an error, out
// keeps its old value.
bool Parser::ReadNumber(const std::string& key, const std::string& text, uint64_t min, uint64_t max,
                        uint64_t& out) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::size_t first = hex ? 2 : 0;
    uint64_t value = 0;
    // Twelve digits give less than 2^48 in hex and less than 10^12 in decimal, so the sum below
    // cannot overflow 64 bits. Leading zeros count towards the limit.
    bool valid = text.size() > first && text.size() - first <= 12;
    for (std::size_t i = first; valid && i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        valid = digit >= 0;
        // For a bad character digit is -1 and this result is meaningless, but valid is already
        // false, so the loop ends and the value is never used.
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    }
    if (!valid) {
        Error(key + " must be a number, not \"" + text + "\"");
        return false;
    }
    if (value < min || value > max) {
        Error(key + " " + text + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
        return false;
    }
    out = value;
    return true;
}

// A missing optional key counts as success and leaves out untouched, so the caller puts the
// default in first, as HandleMux does with onid.
bool Parser::Number(Statement& statement, const std::string& key, bool required, uint64_t min, uint64_t max,
                    uint64_t& out) {
    const std::string* value = Find(statement, key);
    if (!value) {
        if (required) {
            Error(statement.keyword + " needs " + key + "=");
        }
        return !required;
    }
    return ReadNumber(key, *value, min, max, out);
}

// Follows the same rule as Number for a missing key. An optional text may be given empty, a
// required one may not.
bool Parser::Text(Statement& statement, const std::string& key, bool required, std::string& out) {
    const std::string* value = Find(statement, key);
    if (!value) {
        if (required) {
            Error(statement.keyword + " needs " + key + "=");
        }
        return !required;
    }
    for (char c : *value) {
        // Where char is signed, bytes above 0x7F are negative and fail the first test; where it is
        // unsigned, they fail the second.
        if (c < 0x20 || c > 0x7E) {
            Error(key + " may only hold printable ASCII characters");
            return false;
        }
    }
    if (required && value->empty()) {
        Error(key + " must not be empty");
        return false;
    }
    out = *value;
    return true;
}

// A missing key succeeds with 0, which the rest of the code takes to mean that the service has no
// such stream.
bool Parser::Pid(Statement& statement, const std::string& key, uint16_t& out) {
    uint64_t value = 0;
    if (!Number(statement, key, false, 0, 0x1FFF, value)) {
        return false;
    }
    // The second lookup tells a missing key from one given as 0: the first is fine, the second is
    // reserved like every PID below 0x0020.
    if (Find(statement, key) && (value < kFirstStreamPid || value > kLastStreamPid)) {
        Error(key + " PID " + Hex(static_cast<uint32_t>(value)) + " is reserved (use " + Hex(kFirstStreamPid) +
              " to " + Hex(kLastStreamPid) + ")");
        return false;
    }
    out = static_cast<uint16_t>(value);
    return true;
}

// Reads a PID with an optional language, as in 0x0101:deu. Without a colon the whole text is the
// PID and the language keeps its default.
bool Parser::LanguagePidValue(const std::string& key, const std::string& text, LanguagePid& out) {
    const std::size_t colon = text.find(':');
    uint64_t pid = 0;
    if (!ReadNumber(key, text.substr(0, colon), 0, 0x1FFF, pid)) {
        return false;
    }
    if (pid < kFirstStreamPid || pid > kLastStreamPid) {
        Error(key + " PID " + Hex(static_cast<uint32_t>(pid)) + " is reserved (use " + Hex(kFirstStreamPid) +
              " to " + Hex(kLastStreamPid) + ")");
        return false;
    }
    out.pid = static_cast<uint16_t>(pid);
    if (colon != std::string::npos) {
        // Everything after the first colon counts as the language, so a second colon makes it too
        // long and is refused.
        const std::string language = text.substr(colon + 1);
        const bool valid = language.size() == 3 &&
                           std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        if (!valid) {
            Error(key + " language \"" + language + "\" is not a three-letter ISO 639 code");
            return false;
        }
        out.language = language;
    }
    return true;
}

// Ignores case in the value, but the choices must be given in lower case to match. out receives
// the spelling from the list, which callers can compare directly. A missing key is an error, so
// callers test for an optional key with Find first.
bool Parser::Choice(Statement& statement, const std::string& key, const std::vector<std::string>& choices,
                    std::string& out) {
    const std::string* value = nullptr;
    if (!Require(statement, key, value)) {
        return false;
    }
    std::string lower = *value;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    std::string list;
    for (const std::string& choice : choices) {
        if (lower == choice) {
            out = choice;
            return true;
        }
        // The list is built up while searching and is complete only when nothing matched, which is
        // when the message needs it.
        list += (list.empty() ? "" : ", ") + choice;
    }
    Error(key + " \"" + *value + "\" is not one of " + list);
    return false;
}

// Converts h:mm or h:mm:ss to seconds: 1:30 gives 5400, 1:30:15 gives 5415, and -0:05 gives -300
// where a sign is allowed.
bool Parser::Clock(const std::string& key, const std::string& text, bool signedValue, int64_t& seconds) {
    std::string rest = text;
    int64_t sign = 1;
    // Without signedValue a sign stays in the hours part and fails the digit test below.
    if (signedValue && !rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        sign = rest[0] == '-' ? -1 : 1;
        rest.erase(0, 1);
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = rest.find(':', start);
        // For the last part colon is npos, and substr cuts the resulting huge length down to the
        // end of the string.
        parts.push_back(rest.substr(start, colon - start));
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    bool valid = parts.size() == 2 || parts.size() == 3;
    int64_t value = 0;
    for (std::size_t i = 0; valid && i < parts.size(); ++i) {
        const std::string& part = parts[i];
        // Hours may have one to four digits, the other parts exactly two and less than 60, so 1:5
        // and 1:60 are both refused.
        const std::size_t maxDigits = i == 0 ? 4 : 2;
        valid = !part.empty() && part.size() <= maxDigits &&
                std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (valid) {
            // stoll throws on text without digits and on overflow. The checks above rule out both,
            // as the part holds one to four digits.
            const int64_t number = std::stoll(part);
            valid = i == 0 || (part.size() == 2 && number < 60);
            value = value * 60 + number;
        }
    }
    // With two parts the loop ends with a count of minutes, and this makes it seconds.
    if (parts.size() == 2) {
        value *= 60;
    }
    if (!valid) {
        Error(key + " \"" + text + "\" is not a time of the form " + (signedValue ? "[+|-]" : "") + "h:mm[:ss]");
        return false;
    }
    seconds = sign * value;
    return true;
}

void Parser::HandleNetwork(Statement& statement) {
    Network network;
    network.line = line_;
    uint64_t id = 0;
    if (!Number(statement, "id", true, 1, 0xFFFF, id) || !Text(statement, "name", true, network.name)) {
        return;
    }
    network.networkId = static_cast<uint16_t>(id);
    if (network.name.size() > kMaxNetworkName) {
        Error("name is longer than " + std::to_string(kMaxNetworkName) + " characters");
        return;
    }
    if (const std::string* position = Find(statement, "position")) {
        // An empty value gives a side of 0, which fails the side test and is reported as a bad
        // form.
        const char side = position->empty() ? 0 : position->back();
        const std::string degrees = position->substr(0, position->empty() ? 0 : position->size() - 1);
        const std::size_t point = degrees.find('.');
        uint64_t whole = 0;
        uint64_t tenth = 0;
        const bool sideValid = side == 'E' || side == 'W' || side == 'e' || side == 'w';
        // A decimal point must be followed by exactly one character, so 19.2 passes while 19. and
        // 19.25 do not.
        const bool tenthValid = point == std::string::npos || (degrees.size() == point + 2);
        if (!sideValid || !tenthValid) {
            Error("position \"" + *position + "\" is not of the form 19.2E or 30W");
            return;
        }
        if (!ReadNumber("position", degrees.substr(0, point), 0, 180, whole) ||
            (point != std::string::npos && !ReadNumber("position", degrees.substr(point + 1), 0, 9, tenth))) {
            return;
        }
        // Stored in tenths of a degree without a sign: 19.2E becomes 19 * 10 + 2 = 192 with east
        // set.
        network.orbitalPositionTenths = static_cast<uint16_t>(whole * 10 + tenth);
        network.east = side == 'E' || side == 'e';
    }
    if (result_.broadcast.FindNetwork(network.networkId)) {
        Error("network " + std::to_string(id) + " is declared twice");
        return;
    }
    result_.broadcast.networks.push_back(network);
}

// The family is read first because it decides the frequency range, which further keys are needed
// or refused, and which modulations are allowed. The mux is stored only after all its fields have
// been read.
void Parser::HandleMux(Statement& statement) {
    // A mux with errors takes its services' statements along, so that they
    // do not land in the mux above.
    mux_ = nullptr;
    service_ = nullptr;
    muxFailed_ = true;
    serviceFailed_ = false;

    Mux mux;
    mux.line = line_;
    std::string family;
    if (!Choice(statement, "family", {"satellite", "cable", "terrestrial", "atsc"}, family)) {
        return;
    }
    // Limits are in kHz: 40 MHz to 1 GHz for the three ground families, 2 GHz to 30 GHz for
    // satellite.
    uint64_t frequencyMin = 40000;
    uint64_t frequencyMax = 1000000;
    if (family == "satellite") {
        mux.family = DeliveryFamily::Satellite;
        frequencyMin = 2000000;
        frequencyMax = 30000000;
    } else if (family == "cable") {
        mux.family = DeliveryFamily::Cable;
    } else if (family == "terrestrial") {
        mux.family = DeliveryFamily::Terrestrial;
    } else {
        mux.family = DeliveryFamily::Atsc;
    }

    uint64_t frequency = 0;
    uint64_t network = 0;
    uint64_t tsid = 0;
    uint64_t onid = 0;
    // The chain stops at the first field that fails, so a statement with several bad fields
    // reports them one at a time.
    if (!Number(statement, "frequency", true, frequencyMin, frequencyMax, frequency) ||
        !Number(statement, "network", true, 1, 0xFFFF, network) ||
        !Number(statement, "tsid", true, 0, 0xFFFF, tsid)) {
        return;
    }
    // The original network id defaults to the network number and is replaced only when onid is
    // given.
    onid = network;
    if (!Number(statement, "onid", false, 0, 0xFFFF, onid)) {
        return;
    }
    mux.frequencyKhz = static_cast<uint32_t>(frequency);
    mux.networkId = static_cast<uint16_t>(network);
    mux.transportStreamId = static_cast<uint16_t>(tsid);
    mux.originalNetworkId = static_cast<uint16_t>(onid);

    // Returns true when the key is present, which ends the handler. It gives a more exact message
    // than the general one for unknown keys.
    auto refuse = [&](const char* key) {
        if (Find(statement, key)) {
            Error(std::string("key ") + key + " does not apply to a " + family + " mux");
            return true;
        }
        return false;
    };
    // Holds every modulation offered by the Choice calls below, which is why the at() lookup after
    // the switch does not throw. A name added to one of those lists must be added here as well.
    static const std::map<std::string, Modulation> kModulations = {
        {"qpsk", Modulation::Qpsk},   {"8psk", Modulation::Psk8},     {"qam16", Modulation::Qam16},
        {"qam32", Modulation::Qam32}, {"qam64", Modulation::Qam64},   {"qam128", Modulation::Qam128},
        {"qam256", Modulation::Qam256}, {"8vsb", Modulation::Vsb8}};
    std::string modulation;
    // Takes the symbol rate for satellite and cable and the bandwidth for terrestrial.
    uint64_t value = 0;
    switch (mux.family) {
    case DeliveryFamily::Satellite: {
        std::string polarisation;
        if (refuse("bandwidth") || !Number(statement, "symbolrate", true, 1000, 60000, value) ||
            !Choice(statement, "polarisation", {"horizontal", "vertical"}, polarisation) ||
            !Choice(statement, "modulation", {"qpsk", "8psk"}, modulation)) {
            return;
        }
        mux.symbolRateKsps = static_cast<uint32_t>(value);
        mux.polarisation = polarisation == "horizontal" ? Polarisation::Horizontal : Polarisation::Vertical;
        break;
    }
    case DeliveryFamily::Cable:
        if (refuse("bandwidth") || refuse("polarisation") ||
            !Number(statement, "symbolrate", true, 1000, 7000, value) ||
            !Choice(statement, "modulation", {"qam16", "qam32", "qam64", "qam128", "qam256"}, modulation)) {
            return;
        }
        mux.symbolRateKsps = static_cast<uint32_t>(value);
        break;
    case DeliveryFamily::Terrestrial:
        if (refuse("symbolrate") || refuse("polarisation") ||
            !Number(statement, "bandwidth", true, 6, 8, value) ||
            !Choice(statement, "modulation", {"qpsk", "qam16", "qam64"}, modulation)) {
            return;
        }
        mux.bandwidthMhz = static_cast<uint32_t>(value);
        break;
    case DeliveryFamily::Atsc:
        if (refuse("symbolrate") || refuse("bandwidth") || refuse("polarisation") ||
            !Choice(statement, "modulation", {"8vsb", "qam64", "qam256"}, modulation)) {
            return;
        }
        break;
    }
    mux.modulation = kModulations.at(modulation);
    result_.broadcast.muxes.push_back(mux);
    mux_ = &result_.broadcast.muxes.back();
    muxFailed_ = false;
}

// Builds the service in a local and appends it to the current mux only when every field is good,
// so a service with errors leaves no trace in the mux.
void Parser::HandleService(Statement& statement) {
    service_ = nullptr;
    serviceFailed_ = true;
    if (!mux_) {
        Error(muxFailed_ ? "a service of a mux with errors" : "a service before any mux");
        for (Pair& pair : statement.pairs) {
            pair.used = true;
        }
        return;
    }
    Service service;
    service.line = line_;
    uint64_t id = 0;
    if (!Number(statement, "id", true, 1, 0xFFFF, id) || !Text(statement, "name", true, service.name) ||
        !Text(statement, "provider", false, service.provider)) {
        return;
    }
    service.serviceId = static_cast<uint16_t>(id);
    if (service.name.size() + service.provider.size() > kMaxServiceTexts) {
        Error("name and provider together are longer than " + std::to_string(kMaxServiceTexts) + " characters");
        return;
    }
    // Pid treats a missing key as success, so the one mandatory PID has to be tested for
    // beforehand.
    if (!Find(statement, "pmt")) {
        Error("service needs pmt=");
        return;
    }
    if (!Pid(statement, "pmt", service.pmtPid) || !Pid(statement, "video", service.videoPid) ||
        !Pid(statement, "pcr", service.pcrPid) || !Pid(statement, "ecm", service.ecmPid)) {
        return;
    }
    // Splits a comma-separated list such as 0x0101:deu,0x0102:eng. An empty item, for example
    // after a trailing comma, is refused because ReadNumber takes no empty text.
    if (const std::string* audio = Find(statement, "audio")) {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = audio->find(',', start);
            LanguagePid stream;
            if (!LanguagePidValue("audio", audio->substr(start, comma - start), stream)) {
                return;
            }
            service.audio.push_back(stream);
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        if (service.audio.size() > kMaxAudioStreams) {
            Error("a service may have at most " + std::to_string(kMaxAudioStreams) + " audio streams");
            return;
        }
    }
    if (const std::string* teletext = Find(statement, "teletext")) {
        if (!LanguagePidValue("teletext", *teletext, service.teletext)) {
            return;
        }
    }
    if (const std::string* subtitles = Find(statement, "subtitle")) {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = subtitles->find(',', start);
            LanguagePid stream;
            if (!LanguagePidValue("subtitle", subtitles->substr(start, comma - start), stream)) {
                return;
            }
            service.subtitles.push_back(stream);
            if (comma == std::string::npos) {
                break;
            }
            start = comma + 1;
        }
        if (service.subtitles.size() > kMaxSubtitleStreams) {
            Error("a service may have at most " + std::to_string(kMaxSubtitleStreams) + " subtitle streams");
            return;
        }
    }
    // Choice would report a missing key as an error, so this lookup is what makes the key optional
    // and leaves the default in place.
    if (Find(statement, "scrambled")) {
        std::string scrambled;
        if (!Choice(statement, "scrambled", {"yes", "no"}, scrambled)) {
            return;
        }
        service.scrambled = scrambled == "yes";
    }
    if (Find(statement, "aspect")) {
        std::string aspect;
        if (!Choice(statement, "aspect", {"4:3", "16:9"}, aspect)) {
            return;
        }
        service.aspectCode = aspect == "16:9" ? 3 : 2;
    }
    if (service.ecmPid != 0 && !service.scrambled) {
        Error("ecm applies only to a scrambled service");
        return;
    }
    if (service.videoPid == 0 && service.audio.empty()) {
        Error("service " + std::to_string(id) + " has neither video nor audio");
        return;
    }
    // Without a pcr key the clock is taken from the video or, for a radio service, from the first
    // audio stream. That stream exists because a service with neither was refused just above.
    if (service.pcrPid == 0) {
        service.pcrPid = service.videoPid != 0 ? service.videoPid : service.audio.front().pid;
    }
    mux_->services.push_back(service);
    service_ = &mux_->services.back();
    serviceFailed_ = false;
}

// Events are appended in file order. CheckBroadcast later sorts them, numbers them and looks for
// overlaps.
void Parser::HandleEvent(Statement& statement) {
    if (!service_) {
        Error(serviceFailed_ || muxFailed_ ? "an event of a service with errors" : "an event before any service");
        for (Pair& pair : statement.pairs) {
            pair.used = true;
        }
        return;
    }
    GuideEvent event;
    event.line = line_;
    const std::string* start = nullptr;
    const std::string* duration = nullptr;
    int64_t durationSeconds = 0;
    if (!Require(statement, "start", start) || !Clock("start", *start, true, event.startOffsetSeconds) ||
        !Require(statement, "duration", duration) || !Clock("duration", *duration, false, durationSeconds) ||
        !Text(statement, "title", true, event.title) || !Text(statement, "text", false, event.text)) {
        return;
    }
    // The longest duration is 99:59:59, or 359999 seconds. Clock alone would let four-digit hours
    // and 0:00 through.
    if (durationSeconds <= 0 || durationSeconds > 99 * 3600 + 59 * 60 + 59) {
        Error("duration must be more than 0:00 and less than 100 hours");
        return;
    }
    event.durationSeconds = static_cast<uint32_t>(durationSeconds);
    if (event.title.size() + event.text.size() > kMaxEventTexts) {
        Error("title and text together are longer than " + std::to_string(kMaxEventTexts) + " characters");
        return;
    }
    service_->events.push_back(event);
}

// Expects all lines to have been read, since a network may be declared below the muxes that name
// it. It also finishes the data by ordering the events and giving them their ids.
void Parser::CheckBroadcast() {
    Broadcast& broadcast = result_.broadcast;
    // After an earlier error the mux may be missing only because its line was refused, and a
    // second message would mislead.
    if (broadcast.muxes.empty() && result_.errors.empty()) {
        Error(0, "the description names no mux");
    }
    for (std::size_t i = 0; i < broadcast.muxes.size(); ++i) {
        Mux& mux = broadcast.muxes[i];
        if (!broadcast.FindNetwork(mux.networkId)) {
            Error(mux.line, "mux names network " + std::to_string(mux.networkId) + ", which is not declared");
        }
        // Compares with earlier muxes only, so each clash is reported once, at the later of the
        // two.
        for (std::size_t j = 0; j < i; ++j) {
            const Mux& earlier = broadcast.muxes[j];
            // Two satellite muxes may share a frequency if their polarisation differs. Other
            // families refuse that key, so both sides hold the same default and the frequency
            // alone decides.
            if (earlier.family == mux.family && earlier.frequencyKhz == mux.frequencyKhz &&
                earlier.polarisation == mux.polarisation) {
                Error(mux.line, "a " + std::string(FamilyName(mux.family)) + " mux at " +
                                    std::to_string(mux.frequencyKhz) + " kHz is already declared on line " +
                                    std::to_string(earlier.line));
            }
            if (earlier.networkId == mux.networkId && earlier.transportStreamId == mux.transportStreamId) {
                Error(mux.line, "tsid " + std::to_string(mux.transportStreamId) + " is already used in network " +
                                    std::to_string(mux.networkId) + " on line " + std::to_string(earlier.line));
            }
        }
        for (Service& service : mux.services) {
            // Sorting by start means comparing neighbours is enough to find out whether there is
            // an overlap: if an event reaches into any later one, it also reaches into the next.
            // Events with equal starts keep their file order.
            std::stable_sort(service.events.begin(), service.events.end(),
                             [](const GuideEvent& a, const GuideEvent& b) {
                                 return a.startOffsetSeconds < b.startOffsetSeconds;
                             });
            for (std::size_t e = 0; e < service.events.size(); ++e) {
                GuideEvent& event = service.events[e];
                // Ids start at 1 in each service and follow the start times, not the order of
                // lines.
                event.eventId = static_cast<uint16_t>(e + 1);
                if (e > 0) {
                    const GuideEvent& before = service.events[e - 1];
                    // An event may begin at the very second the one before it ends: 0:00 for one
                    // hour followed by 1:00 is no overlap.
                    if (before.startOffsetSeconds + before.durationSeconds > event.startOffsetSeconds) {
                        // Start order can differ from file order, so the lines are compared to put
                        // the error on the one written later.
                        const GuideEvent& later = before.line > event.line ? before : event;
                        const GuideEvent& other = before.line > event.line ? event : before;
                        Error(later.line, "event overlaps the event on line " + std::to_string(other.line));
                    }
                }
            }
        }
        CheckMux(mux);
    }
}

// Checks what must be unique inside one mux, the service ids and the PIDs, and then whether the
// services fit its bit rate.
void Parser::CheckMux(const Mux& mux) {
    std::map<uint16_t, int> serviceIds;
    // Every PID with what uses it; a PCR PID may be one of its own service's
    // streams.
    std::map<uint16_t, std::string> pids;
    // The first user keeps the PID, and later ones are reported against it with both uses named.
    auto claim = [&](uint16_t pid, const Service& service, const std::string& use) {
        const std::string user = use + " of service " + std::to_string(service.serviceId);
        auto found = pids.find(pid);
        if (found != pids.end()) {
            Error(service.line, "PID " + Hex(pid) + " (" + user + ") is already the " + found->second);
            return;
        }
        pids[pid] = user;
    };
    for (const Service& service : mux.services) {
        auto known = serviceIds.find(service.serviceId);
        if (known != serviceIds.end()) {
            Error(service.line, "service id " + std::to_string(service.serviceId) +
                                    " is already used in this mux on line " + std::to_string(known->second));
        } else {
            serviceIds[service.serviceId] = service.line;
        }
        claim(service.pmtPid, service, "PMT");
        if (service.videoPid != 0) {
            claim(service.videoPid, service, "video");
        }
        for (const LanguagePid& audio : service.audio) {
            claim(audio.pid, service, "audio");
        }
        if (service.teletext.pid != 0) {
            claim(service.teletext.pid, service, "teletext");
        }
        for (const LanguagePid& subtitle : service.subtitles) {
            claim(subtitle.pid, service, "subtitle");
        }
        if (service.ecmPid != 0) {
            claim(service.ecmPid, service, "ECM");
        }
    }
    // A second pass, so that all streams are claimed before any separate PCR PID. A PCR PID that
    // hits a stream of a service further down is then reported for the service with the PCR, not
    // for the one with the stream.
    for (const Service& service : mux.services) {
        // pcrPid is never 0 after HandleService, so it cannot match a missing video or teletext by
        // accident. The service's own PMT and ECM PIDs are not in this test, and a PCR on one of
        // them counts as a clash.
        bool ownStream = service.pcrPid == service.videoPid || service.pcrPid == service.teletext.pid;
        for (const LanguagePid& audio : service.audio) {
            ownStream = ownStream || service.pcrPid == audio.pid;
        }
        for (const LanguagePid& subtitle : service.subtitles) {
            ownStream = ownStream || service.pcrPid == subtitle.pid;
        }
        if (!ownStream) {
            claim(service.pcrPid, service, "PCR");
        }
    }

    const uint64_t load = EstimateMuxLoad(mux);
    const uint64_t capacity = MuxBitRate(mux);
    // A load equal to the capacity still passes. The comparison uses the full values, and only the
    // message is cut down to kbit/s.
    if (load > capacity) {
        Error(mux.line, "the services of this mux need about " + std::to_string(load / 1000) +
                            " kbit/s, more than its " + std::to_string(capacity / 1000) + " kbit/s");
    }
}

}  // namespace

std::string ParseError::ToString() const {
    return line > 0 ? "line " + std::to_string(line) + ": " + message : message;
}

ParseResult ParseBroadcast(const std::string& text) {
    return Parser().Run(text);
}

// A file that cannot be opened comes back as an ordinary result with one error, so callers handle
// it like a faulty description. Binary mode leaves line ends as stored, and Run strips the
// carriage returns.
ParseResult LoadBroadcastFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParseResult result;
        result.errors.push_back(ParseError{0, "cannot read the broadcast description \"" + path + "\""});
        return result;
    }
    std::ostringstream text;
    // An empty file copies nothing and yields an empty text, which ParseBroadcast then reports as
    // naming no mux.
    text << in.rdbuf();
    if (in.bad()) {
        ParseResult result;
        result.errors.push_back(ParseError{0, "cannot read the broadcast description \"" + path + "\""});
        return result;
    }
    return ParseBroadcast(text.str());
}

}  // namespace sim
