// Running another program from a test: host paths as Windows paths, and a
// run to its end with the exit code.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>

#include "testsupport/WaitFor.h"

namespace lumarq::test {

// A host path given by the build (Z: maps the root) with Windows separators.
inline std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Runs the command line to its end; its exit code, or -1 when it could not
// be started or did not end within the hang limit.
inline long RunProgramToEnd(std::string commandLine) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    DWORD exitCode = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, kHangLimitMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return static_cast<long>(exitCode);
}

}  // namespace lumarq::test
