// QVSetup6 started as an installer starts it, from a folder of its own: with
// the driver-setup library beside it (the stand-in, which logs each call)
// and without it.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::TempFolder;

// Starts the program and waits for its end. False when it could not be
// started at all; exitCode is set otherwise.
bool RunProgram(const std::string& path, DWORD& exitCode) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::string commandLine = "\"" + path + "\"";
    if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    const bool ended = WaitForSingleObject(process.hProcess, lumarq::test::kHangLimitMs) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    EXPECT_TRUE(ended) << path << " did not end";
    return true;
}

// Read as text: the log has Windows line ends.
std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(QVSetup6, CallsTheDriverSetupLibraryInOrderAndEndsWithZero) {
    TempFolder folder("qvsetup6_");
    const std::string program = folder.File("QVSetup6.exe");
    ASSERT_TRUE(CopyFileA(QVSETUP6_PATH, program.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(QVDRVSETUP64_PATH, folder.File("QVDrvSetup64.dll").c_str(), FALSE));

    DWORD exitCode = 1;
    ASSERT_TRUE(RunProgram(program, exitCode));
    EXPECT_EQ(0u, exitCode);
    EXPECT_EQ("CleanTempDirectory\n"
              "CopyAllDirectory_noprod_ni 20021\n"
              "del_sys_inf_pnf_FAST 20021\n"
              "UpdateDevice_prod_x64 20021\n",
              ReadFile(folder.File("QVDrvSetup64.log")));
}

TEST(QVSetup6, DoesNotStartWithoutTheDriverSetupLibrary) {
    TempFolder folder("qvsetup6_");
    const std::string program = folder.File("QVSetup6.exe");
    ASSERT_TRUE(CopyFileA(QVSETUP6_PATH, program.c_str(), FALSE));

    // The loader refuses it: either the start fails, or the process ends
    // with the loader's error before any of its code ran.
    DWORD exitCode = 0;
    if (RunProgram(program, exitCode)) {
        EXPECT_NE(0u, exitCode);
    }
    EXPECT_FALSE(Exists(folder.File("QVDrvSetup64.log")));
}

}  // namespace
