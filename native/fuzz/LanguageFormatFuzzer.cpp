// Language texts used as formats: a text the check lets through is then
// formatted with exactly the arguments the program passes for that key.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/LanguageFormat.h"

#pragma clang diagnostic ignored "-Wformat-nonliteral"
#pragma clang diagnostic ignored "-Wformat-security"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    ReadFormatArguments(text.c_str(), arguments);
    char out[4096];
    for (std::size_t i = 0; i < kLanguageFormatKeyCount; ++i) {
        const char* format = FormatOrBuiltIn(text.c_str(), kLanguageFormatKeys[i].builtIn);
        if (format != text.c_str() && format != kLanguageFormatKeys[i].builtIn)
            std::abort();
        if (std::strcmp(kLanguageFormatKeys[i].key, "String201") == 0)
            std::snprintf(out, sizeof out, format, "channel");
        else
            std::snprintf(out, sizeof out, format, "a", "b", "c", "d", "e", "f", "g", "h");
    }
    return 0;
}
