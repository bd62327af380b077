#include "app/LanguageFormat.h"

#include <cstring>

namespace {

bool IsFlag(char c) { return c != '\0' && std::strchr("-+ #0'", c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a width or precision; a star reads an int argument. False for one
// of more than three digits, which would have a text padded to megabytes.
bool ReadNumber(const char*& p, std::vector<std::string>& arguments) {
    if (*p == '*') {
        arguments.push_back("*");
        ++p;
        return true;
    }
    int digits = 0;
    for (; IsDigit(*p); ++p)
        ++digits;
    return digits <= 3;
}

std::string ReadLength(const char*& p) {
    for (const char* length : {"I64", "I32", "hh", "ll", "h", "l", "L", "I", "z", "j", "t", "w"}) {
        const std::size_t size = std::strlen(length);
        if (std::strncmp(p, length, size) == 0) {
            p += size;
            return length;
        }
    }
    return std::string();
}

// The kind an argument is read as; 0 for a conversion no text may use.
char KindOf(char conversion) {
    switch (conversion) {
    case 'd':
    case 'i':
        return 'd';
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return 'u';
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return 'f';
    case 'c':
    case 'C':
    case 's':
    case 'S':
    case 'p':
        return conversion;
    default:
        return 0;
    }
}

}  // namespace

bool ReadFormatArguments(const char* format, std::vector<std::string>& arguments) {
    arguments.clear();
    if (!format)
        return false;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (IsFlag(*p))
            ++p;
        if (!ReadNumber(p, arguments))
            return false;
        if (*p == '.') {
            ++p;
            if (!ReadNumber(p, arguments))
                return false;
        }
        const std::string length = ReadLength(p);
        const char kind = KindOf(*p);
        if (kind == 0)
            return false;
        arguments.push_back(length + kind);
    }
    return true;
}

bool SameFormatArguments(const char* text, const char* builtIn) {
    std::vector<std::string> textArguments;
    std::vector<std::string> builtInArguments;
    return ReadFormatArguments(text, textArguments) && ReadFormatArguments(builtIn, builtInArguments) &&
           textArguments == builtInArguments;
}

const char* FormatOrBuiltIn(const char* text, const char* builtIn) {
    return text && *text != '\0' && SameFormatArguments(text, builtIn) ? text : builtIn;
}

// The device text keeps "\r\n" as two characters each; its user turns them
// into line breaks after formatting, as it does with the language text.
const LanguageFormatKey kLanguageFormatKeys[] = {
    {"String201", "The channel %s of the scheduled recording cannot be found."},
    {"String251",
     "Model: %s\\r\\nDriver Version: %s\\r\\nFirmware Version: %s\\r\\nBuild Date: %s\\r\\nBoard: %s\\r\\n"
     "MAC Address: %s\\r\\nDevice Name: %s\\r\\nSlot: %s"},
};
const std::size_t kLanguageFormatKeyCount = sizeof kLanguageFormatKeys / sizeof kLanguageFormatKeys[0];
