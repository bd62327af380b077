// Stand-in for the maker's driver-setup library QVDrvSetup64.dll: each
// function appends "<name> <argument>" ("CleanTempDirectory" alone) as one
// line to "QVDrvSetup64.log" beside the library, so tests see the calls.
#include <windows.h>

#include <cstdio>
#include <string>

#define QVDRVSETUP64_BUILDING
#include "lumarq/DriverSetupLibrary.h"

namespace {

std::string LogPath() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LogPath), &self);
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return "QVDrvSetup64.log";
    std::string folder(path, length);
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + "QVDrvSetup64.log";
}

void Log(const std::string& line) {
    if (FILE* log = std::fopen(LogPath().c_str(), "a")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
}

void Log(const char* name, int argument) {
    Log(std::string(name) + ' ' + std::to_string(argument));
}

}  // namespace

int CleanTempDirectory() {
    Log("CleanTempDirectory");
    return 1;
}

int CopyAllDirectory_noprod_ni(int product) {
    Log("CopyAllDirectory_noprod_ni", product);
    return 1;
}

int del_sys_inf_pnf_FAST(int product) {
    Log("del_sys_inf_pnf_FAST", product);
    return 1;
}

int UpdateDevice_prod_x64(int product) {
    Log("UpdateDevice_prod_x64", product);
    return 1;
}
