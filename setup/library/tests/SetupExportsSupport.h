// Setup.dll loaded as an installer loads it, its exports taken by ordinal.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace setup::test {

using CheckDriverFn = int(__cdecl*)();
using DeleteDtvFn = int(__stdcall*)(int);
using GetBmpRgbFn = int(__stdcall*)(const char*, int*, int*, int*);
using RemoveInfFileFn = int(__stdcall*)(const char*);
using SetupFindFailedFn = int(__stdcall*)(const char*);

// Owns one reference to the module, hence no copying: a second owner would free it twice. Function
// pointers taken from it are valid only while the object lives.
class SetupLibrary {
public:
    // A failed load leaves m_module null, so callers check IsLoaded before they take an export.
    SetupLibrary() : m_module(LoadLibraryA(SETUP_DLL_PATH)) {}
    ~SetupLibrary() {
        if (m_module)
            FreeLibrary(m_module);
    }
    SetupLibrary(const SetupLibrary&) = delete;
    SetupLibrary& operator=(const SetupLibrary&) = delete;

    bool IsLoaded() const { return m_module != nullptr; }

    template <typename Function>
    Function Export(int ordinal) const {
        // The ordinal travels in the low word of the name pointer. An ordinal that is not exported
        // gives null; nothing checks that Function has the right signature and calling convention.
        return reinterpret_cast<Function>(
            reinterpret_cast<void*>(GetProcAddress(m_module, MAKEINTRESOURCEA(ordinal))));
    }

    CheckDriverFn CheckDriver() const { return Export<CheckDriverFn>(1); }
    DeleteDtvFn DeleteDTV() const { return Export<DeleteDtvFn>(2); }
    GetBmpRgbFn GetBmpRGB() const { return Export<GetBmpRgbFn>(3); }
    RemoveInfFileFn RemoveInfFile() const { return Export<RemoveInfFileFn>(4); }
    SetupFindFailedFn SetupFindFailed() const { return Export<SetupFindFailedFn>(5); }

private:
    HMODULE m_module;
};

// Binary mode keeps "\r\n" and raw bytes as given, and the stream is closed on return.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// Asks for attributes without opening the file, so it also answers for one held open by another
// handle.
inline bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace setup::test
