// Language texts that the program uses as formats. A translator's text is
// outside input: it is used as a format only when it reads the same
// arguments as the program's own English text, so that a stray or missing
// conversion never reads an argument that is not there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The arguments a printf format reads, in order: "*" for a star width or
// precision, else the conversion's length and kind ("d", "ld", "I64d", "s",
// "f"...; d/i, the unsigned kinds and the floating kinds each count as one).
// "%%" reads nothing. False for a format that no text may use: "%n", an
// unknown conversion, a "%" left open at the end, or a width or precision
// of more than three digits.
bool ReadFormatArguments(const char* format, std::vector<std::string>& arguments);

// True when both are valid formats reading the same arguments in the same
// order (flags, widths and precisions may differ).
bool SameFormatArguments(const char* text, const char* builtIn);

// The text when it reads the built-in format's arguments, else the built-in
// format (also for a null or empty text).
const char* FormatOrBuiltIn(const char* text, const char* builtIn);

// The language keys whose texts are used as formats, with the program's own
// English for each.
struct LanguageFormatKey {
    const char* key;
    const char* builtIn;
};
extern const LanguageFormatKey kLanguageFormatKeys[];
extern const std::size_t kLanguageFormatKeyCount;
