// Walks over ANSI text that keep double-byte characters whole: a trail byte is
// never matched, trimmed or case-changed on its own. The lead-byte test is a
// parameter so that the walks do not depend on the process's code page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace mbcs {

using LeadByteTest = bool (*)(unsigned char);
using ByteTest = std::function<bool(unsigned char)>;

// Lead-byte test of the system's ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);

// Position after the character at pos: two bytes for a lead byte followed by
// a trail byte, otherwise one.
size_t NextChar(std::string_view text, size_t pos, LeadByteTest isLead);

// Start of the text after leading single-byte characters that pass isTarget.
size_t SkipLeading(std::string_view text, const ByteTest& isTarget, LeadByteTest isLead);
// End of the text before trailing single-byte characters that pass isTarget.
size_t SkipTrailing(std::string_view text, const ByteTest& isTarget, LeadByteTest isLead);

// Single-byte characters from start on that pass isTarget; npos when none.
size_t FindFirst(std::string_view text, size_t start, const ByteTest& isTarget, LeadByteTest isLead);
size_t FindLast(std::string_view text, const ByteTest& isTarget, LeadByteTest isLead);
// First character boundary at or after start where sub begins; npos when none.
size_t FindSubText(std::string_view text, std::string_view sub, size_t start, LeadByteTest isLead);

// ASCII letters change case; double-byte characters stay as they are.
void MakeUpper(std::string& text, LeadByteTest isLead);
void MakeLower(std::string& text, LeadByteTest isLead);
// Characters in reverse order, each double-byte character kept in byte order.
void Reverse(std::string& text, LeadByteTest isLead);
// Case-blind for ASCII letters, byte order otherwise (negative, zero, positive).
int CompareNoCase(std::string_view a, std::string_view b, LeadByteTest isLead);

}  // namespace mbcs
