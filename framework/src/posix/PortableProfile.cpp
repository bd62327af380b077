// The native build's private-profile calls (see PortableSystem.h), over
// whole-file reads and writes through the portable file calls.

#include "framework/PortableSystem.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Cuts the file's text at each '\n' and drops the '\r' before it, so files with either line ending
// read alike. A file that cannot be opened gives false and leaves lines as they were; an empty
// file gives true and adds nothing.
bool ReadLines(const char* fileName, std::vector<std::string>& lines) {
    HANDLE file = ::CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string text;
    char block[4096];
    DWORD read = 0;
    while (::ReadFile(file, block, sizeof block, &read, nullptr) && read > 0)
        text.append(block, read);
    ::CloseHandle(file);
    size_t begin = 0;
    // The last line counts even without a '\n', since end then falls back to the text's size. A
    // '\n' at the very end adds no empty line: for "a\n" begin becomes 2, which is the size, and
    // the loop stops.
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        begin = end + 1;
    }
    return true;
}

// Replaces the whole file, ending each line with "\r\n" whatever it ended with before. The zero
// share mode makes the open fail while this process still holds a reading or writing handle on the
// file, so ReadLines has to close its own first.
BOOL WriteLines(const char* fileName, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    HANDLE file = ::CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    // The close stands first so that it runs even after a failed write.
    return ::CloseHandle(file) && ok;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Blank text leaves here, which keeps npos out of the substr below.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The section named by a line "[name]", or false.
bool SectionOf(const std::string& line, std::string& name) {
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] != '[')
        return false;
    const size_t close = trimmed.find(']');
    // "[ Main ] x" gives "Main": text after the bracket is dropped. Without a ']' the rest of the
    // line is the name.
    name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// Lines [first, last) of the section's entries; first is npos when the
// section is missing (its header is first - 1).
void FindSection(const std::vector<std::string>& lines, const char* section, size_t& first, size_t& last) {
    // For the lines "[A]", "x=1", "[B]" and the section "a", first is 1 and last is 2. Only the
    // first section of a name is found, and one without lines of its own gives first == last.
    first = last = std::string::npos;
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionOf(lines[i], name))
            continue;
        if (first != std::string::npos) {
            last = i;
            return;
        }
        if (SameName(name, section))
            first = i + 1;
    }
    if (first != std::string::npos)
        last = lines.size();
}

// The line of the key within [first, last), or npos.
size_t FindKey(const std::vector<std::string>& lines, size_t first, size_t last, const char* key) {
    // The first of several equal keys wins. Case and the blanks around the key do not matter, and
    // lines without '=' are passed over.
    for (size_t i = first; i < last; ++i) {
        const size_t equals = lines[i].find('=');
        if (equals != std::string::npos && SameName(Trim(lines[i].substr(0, equals)), key))
            return i;
    }
    return std::string::npos;
}

// Expects a line that FindKey accepted, so it has an '='. The first one splits it: "k=a=b" gives
// "a=b". One matching pair of quotes is taken off after trimming, which is how a value keeps its
// outer blanks.
std::string ValueOf(const std::string& line) {
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* buffer,
                               DWORD size, const char* fileName) {
    if (buffer == nullptr || size == 0)
        return 0;
    // The default stands when the file, section or key is missing. A key that is there with
    // nothing after its '=' gives an empty value instead.
    std::string value = defaultText != nullptr ? defaultText : "";
    std::vector<std::string> lines;
    if (section != nullptr && key != nullptr && ReadLines(fileName, lines)) {
        size_t first = 0, last = 0;
        FindSection(lines, section, first, last);
        if (first != std::string::npos) {
            const size_t line = FindKey(lines, first, last, key);
            if (line != std::string::npos)
                value = ValueOf(lines[line]);
        }
    }
    // One byte is kept for the terminator: "abcdef" with a size of 4 stores "abc" and returns 3.
    const size_t count = std::min<size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* text, const char* fileName) {
    if (section == nullptr)
        return key == nullptr && text == nullptr;
    std::vector<std::string> lines;
    // A missing file leaves lines empty, and the write at the end then creates it.
    ReadLines(fileName, lines);
    size_t first = 0, last = 0;
    FindSection(lines, section, first, last);
    if (key == nullptr) {
        // Starts at first - 1 to take the header along with its entries.
        if (first != std::string::npos)
            lines.erase(lines.begin() + static_cast<long>(first - 1), lines.begin() + static_cast<long>(last));
        return WriteLines(fileName, lines);
    }
    const size_t line = first == std::string::npos ? std::string::npos : FindKey(lines, first, last, key);
    // Handled before the entry is built, because a null text cannot be joined to the key.
    if (text == nullptr) {
        if (line != std::string::npos)
            lines.erase(lines.begin() + static_cast<long>(line));
        return WriteLines(fileName, lines);
    }
    const std::string entry = std::string(key) + "=" + text;
    if (line != std::string::npos) {
        lines[line] = entry;
    } else if (first != std::string::npos) {
        // Steps back over the blank lines that part this section from the next. With "[A]", "x=1",
        // "", "[B]" last goes from 3 to 2, and the entry lands right after "x=1".
        while (last > first && Trim(lines[last - 1]).empty())
            --last;
        lines.insert(lines.begin() + static_cast<long>(last), entry);
    } else {
        lines.push_back(std::string("[") + section + "]");
        lines.push_back(entry);
    }
    return WriteLines(fileName, lines);
}
