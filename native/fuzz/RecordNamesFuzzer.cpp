// Service names from the broadcast as the finish of a recording makes file
// names of them: whatever the bytes, the name holds no character Windows
// forbids, ends in no dot or blank, and with its folder fits a Windows path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/RecordNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const CString clean = CleanRecordName(name.c_str());
    const char* text = clean;
    for (const char* c = text; *c != '\0'; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 || u == 0x7F || std::strchr("\\/:*?\"<>|^+%,", u) != nullptr)
            std::abort();
    }
    const int length = clean.GetLength();
    if (length > 0 && (text[length - 1] == '.' || text[length - 1] == ' '))
        std::abort();
    const CString folder = "C:\\Recordings\\";
    const CString fitted = FitRecordName(folder, clean, 16);
    if (folder.GetLength() + fitted.GetLength() + 16 + 4 > 259)
        std::abort();
    return 0;
}
