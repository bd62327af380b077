/*
 * Searches, trims, re-cases, reverses and compares ANSI text by stepping from character to
 * character with NextChar, which alone decides whether a position holds one byte or two. The
 * searches for a byte and the trims test it only after a one-byte step, which is how trail bytes
 * escape them. A start position must be a character boundary, since starting on a trail byte can
 * pair the following bytes wrongly. Results are byte offsets, not character counts.
 */
#include "MbcsText.h"

#include "framework/PortableSystem.h"

#include <algorithm>

namespace mbcs {

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative and would neither
// suit the lead-byte test nor sort after ASCII.
unsigned char ByteAt(std::string_view text, size_t pos)
{
    return static_cast<unsigned char>(text[pos]);
}

char AsciiUpper(char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

char AsciiLower(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

template <typename Change>
void ChangeSingleBytes(std::string& text, LeadByteTest isLead, Change change)
{
    // The change swaps one byte for one byte, so the text keeps its length and next stays valid
    // after the write.
    for (size_t pos = 0; pos < text.size();) {
        const size_t next = NextChar(text, pos, isLead);
        if (next == pos + 1)
            text[pos] = change(text[pos]);
        pos = next;
    }
}

}  // namespace

bool IsAnsiLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

size_t NextChar(std::string_view text, size_t pos, LeadByteTest isLead)
{
    // A lead byte at the very end, or one followed by NUL, counts as a single byte, so a step
    // never passes the end of the text.
    if (pos + 1 < text.size() && isLead(ByteAt(text, pos)) && text[pos + 1] != '\0')
        return pos + 2;
    return pos + 1;
}

size_t SkipLeading(std::string_view text, const ByteTest& isTarget, LeadByteTest isLead)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t next = NextChar(text, pos, isLead);
        if (next != pos + 1 || !isTarget(ByteAt(text, pos)))
            break;
        pos = next;
    }
    return pos;
}

size_t SkipTrailing(std::string_view text, const ByteTest& isTarget, LeadByteTest isLead)
{
    // Forward walk: going backwards cannot tell a trail byte from a single byte.
    size_t end = text.size();
    bool inRun = false;
    for (size_t pos = 0; pos < text.size();) {
        const size_t next = NextChar(text, pos, isLead);
        const bool target = next == pos + 1 && isTarget(ByteAt(text, pos));
        // Only the start of a run is noted; a later character that fails the test cancels it. For
        // "a  b  " with blanks as target, the run at 1 ends at b, a new one starts at 4, and 4 is
        // returned.
        if (target && !inRun)
            end = pos;
        inRun = target;
        pos = next;
    }
    return inRun ? end : text.size();
}

size_t FindFirst(std::string_view text, size_t start, const ByteTest& isTarget, LeadByteTest isLead)
{
    for (size_t pos = start; pos < text.size();) {
        const size_t next = NextChar(text, pos, isLead);
        if (next == pos + 1 && isTarget(ByteAt(text, pos)))
            return pos;
        pos = next;
    }
    return std::string_view::npos;
}

size_t FindLast(std::string_view text, const ByteTest& isTarget, LeadByteTest isLead)
{
    size_t found = std::string_view::npos;
    for (size_t pos = 0; pos < text.size();) {
        const size_t next = NextChar(text, pos, isLead);
        if (next == pos + 1 && isTarget(ByteAt(text, pos)))
            found = pos;
        pos = next;
    }
    return found;
}

size_t FindSubText(std::string_view text, std::string_view sub, size_t start, LeadByteTest isLead)
{
    // An empty sub matches at once at start, as long as start is not past the end.
    for (size_t pos = start; pos + sub.size() <= text.size(); pos = NextChar(text, pos, isLead)) {
        if (text.compare(pos, sub.size(), sub) == 0)
            return pos;
    }
    return std::string_view::npos;
}

void MakeUpper(std::string& text, LeadByteTest isLead)
{
    ChangeSingleBytes(text, isLead, AsciiUpper);
}

void MakeLower(std::string& text, LeadByteTest isLead)
{
    ChangeSingleBytes(text, isLead, AsciiLower);
}

void Reverse(std::string& text, LeadByteTest isLead)
{
    std::string reversed(text.size(), '\0');
    // Fills the result from the back. With XY as one double-byte character, "aXYb" puts a at 3, XY
    // at 1 and b at 0, giving "bXYa".
    size_t out = text.size();
    for (size_t pos = 0; pos < text.size();) {
        const size_t next = NextChar(text, pos, isLead);
        out -= next - pos;
        std::copy(text.begin() + pos, text.begin() + next, reversed.begin() + out);
        pos = next;
    }
    text.swap(reversed);
}

int CompareNoCase(std::string_view a, std::string_view b, LeadByteTest isLead)
{
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const size_t nextA = NextChar(a, i, isLead);
        const size_t nextB = NextChar(b, j, isLead);
        const bool singleA = nextA == i + 1;
        const bool singleB = nextB == j + 1;
        unsigned char byteA = ByteAt(a, i);
        unsigned char byteB = ByteAt(b, j);
        // Letters are folded only when both sides are single bytes; a lead byte is compared as it
        // is.
        if (singleA && singleB) {
            byteA = static_cast<unsigned char>(AsciiLower(static_cast<char>(byteA)));
            byteB = static_cast<unsigned char>(AsciiLower(static_cast<char>(byteB)));
        }
        if (byteA != byteB)
            return byteA < byteB ? -1 : 1;
        if (!singleA && !singleB && a[i + 1] != b[j + 1])
            return ByteAt(a, i + 1) < ByteAt(b, j + 1) ? -1 : 1;
        // The first bytes are equal here but only one has a trail byte, as when the other text
        // ends there. The single byte sorts first.
        if (singleA != singleB)
            return singleA ? -1 : 1;
        i = nextA;
        j = nextB;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

}  // namespace mbcs
