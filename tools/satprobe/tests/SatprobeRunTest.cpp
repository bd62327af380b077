// The built Satprobe.exe under Wine, started as an installer would start it:
// it must end by itself, print the number of devices, trace its probe on the
// debugger output and leave the last device's model and type in the
// registry. Which receivers the prefix has decides the case to run:
//   WithStandIns       the test prefix's simulated receivers (one satellite tuner)
//   WithoutTuners      a fresh prefix with no receivers at all
//   WithTwoSatelliteTuners  a prefix whose stand-ins were registered with two
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/DebugOutputMonitor.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::DebugOutputMonitor;
using lumarq::test::kHangLimitMs;
using lumarq::test::TempFolder;
using lumarq::test::WaitFor;

constexpr char kDriversKey[] = "Software\\Nerova\\Drivers\\";

std::string ProgramPath() {
    std::string path = "Z:";
    for (const char* c = SATPROBE_EXE; *c != '\0'; ++c)
        path += *c == '/' ? '\\' : *c;
    return path;
}

struct RunResult {
    bool ended = false;
    std::string output;
    std::vector<std::string> traces;
};

// Starts the program with its standard output on a pipe and waits for it to
// end by itself, reading its debugger output meanwhile.
RunResult RunSatprobe() {
    RunResult run;
    DebugOutputMonitor monitor;
    EXPECT_TRUE(monitor.Listening());
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
        ADD_FAILURE() << "no pipe";
        return run;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    TempFolder folder{"lumarq_satprobe_"};
    const std::string exe = ProgramPath();
    std::string commandLine = "\"" + exe + "\"";
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.Path().c_str(), &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        ADD_FAILURE() << "Satprobe.exe did not start: " << GetLastError();
        CloseHandle(readEnd);
        return run;
    }
    // Read what the program writes until it has ended; a system process
    // that inherited the pipe may keep it open longer, so the end of the
    // program, not of the pipe, ends the reading.
    const auto drain = [&] {
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[512];
            DWORD read = 0;
            const DWORD wanted = available < sizeof(buffer) ? available : sizeof(buffer);
            if (!ReadFile(readEnd, buffer, wanted, &read, nullptr) || read == 0)
                break;
            run.output.append(buffer, read);
        }
    };
    run.ended = WaitFor([&] {
        drain();
        return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
    });
    drain();
    CloseHandle(readEnd);
    // The C runtime writes text-mode line ends; compare the lines as printed.
    run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
    if (!run.ended) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kHangLimitMs);
    }
    // The monitor may still be taking the last texts.
    WaitFor([&] {
        run.traces = monitor.TextsOf(process.dwProcessId);
        return std::find(run.traces.begin(), run.traces.end(), "END   of Message") != run.traces.end();
    });
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

bool Traced(const RunResult& run, const std::string& text) {
    return std::find(run.traces.begin(), run.traces.end(), text) != run.traces.end();
}

struct DeviceValues {
    bool present = false;
    DWORD type = 0xFFFFFFFF;
    std::string name = "unset";
};

DeviceValues ReadDeviceValues() {
    DeviceValues values;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kDriversKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return values;
    values.present = true;
    DWORD size = sizeof(values.type);
    RegQueryValueExA(key, "Device_Type", nullptr, nullptr, reinterpret_cast<BYTE*>(&values.type), &size);
    char name[64] = {};
    size = sizeof(name);
    if (RegQueryValueExA(key, "Device_Name", nullptr, nullptr, reinterpret_cast<BYTE*>(name), &size) ==
        ERROR_SUCCESS)
        values.name = name;
    RegCloseKey(key);
    return values;
}

class SatprobeRun : public ::testing::Test {
protected:
    void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kDriversKey); }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kDriversKey); }
};

TEST_F(SatprobeRun, WithStandIns) {
    const RunResult run = RunSatprobe();
    ASSERT_TRUE(run.ended) << "Satprobe.exe did not end by itself";
    EXPECT_NE(std::string::npos, run.output.find("Get nQVBDADevs=1 \n")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("RegCreateKeyEx result 0\n")) << run.output;
    for (const char* text : {"START of InitInstance", "QVAGET_DBG: EnumQVBDADevs(): Tuner Name=Sim 878 DVB-S Tuner",
                             "QVDise_DBG: QVDev[0], Sim 878 DVB-S Tuner, Src_Type=1 \n",
                             "QVAGET_DBG: QVBDA_IOCTL_CHECK_INTERFACE success !! \n", "QVBDAIOCTL start",
                             "END   of Message"})
        EXPECT_TRUE(Traced(run, text)) << text;
    // The cable, terrestrial and ATSC tuners answer no private request.
    EXPECT_EQ(1, std::count_if(run.traces.begin(), run.traces.end(), [](const std::string& text) {
                  return text.rfind("QVAGET_DBG: EnumQVBDADevs(): Tuner Name=", 0) == 0;
              }));
    const DeviceValues values = ReadDeviceValues();
    EXPECT_TRUE(values.present);
    EXPECT_EQ(1u, values.type);
    EXPECT_EQ("NQ4630", values.name);
}

TEST_F(SatprobeRun, KeyGivesEveryoneReadAccessOnly) {
    const RunResult run = RunSatprobe();
    ASSERT_TRUE(run.ended);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kDriversKey, 0, READ_CONTROL, &key));
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> descriptor(size);
    ASSERT_EQ(ERROR_SUCCESS, RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data(), &size));
    RegCloseKey(key);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl);

    PSID everyone = nullptr;
    PSID administrators = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidA("S-1-1-0", &everyone));
    ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-32-544", &administrators));
    ACCESS_MASK everyoneRights = 0;
    ACCESS_MASK administratorRights = 0;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(acl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            continue;
        const PSID sid = &ace->SidStart;
        if (EqualSid(sid, everyone))
            everyoneRights |= ace->Mask;
        if (EqualSid(sid, administrators))
            administratorRights |= ace->Mask;
    }
    LocalFree(everyone);
    LocalFree(administrators);
    EXPECT_NE(0u, everyoneRights & KEY_QUERY_VALUE);
    EXPECT_EQ(0u, everyoneRights & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | WRITE_DAC | WRITE_OWNER | DELETE));
    EXPECT_EQ(static_cast<ACCESS_MASK>(KEY_ALL_ACCESS), administratorRights & KEY_ALL_ACCESS);
}

TEST_F(SatprobeRun, WithoutTuners) {
    const RunResult run = RunSatprobe();
    ASSERT_TRUE(run.ended);
    EXPECT_NE(std::string::npos, run.output.find("Get nQVBDADevs=0 \n")) << run.output;
    EXPECT_TRUE(Traced(run, "END   of Message"));
    const DeviceValues values = ReadDeviceValues();
    EXPECT_TRUE(values.present);
    EXPECT_EQ(0u, values.type);
    EXPECT_EQ("", values.name);
}

TEST_F(SatprobeRun, WithTwoSatelliteTuners) {
    const RunResult run = RunSatprobe();
    ASSERT_TRUE(run.ended);
    EXPECT_NE(std::string::npos, run.output.find("Get nQVBDADevs=2 \n")) << run.output;
    EXPECT_TRUE(Traced(run, "QVDise_DBG: QVDev[1], Sim 878 DVB-S Tuner 2, Src_Type=1 \n"));
    // The second device answered last.
    const DeviceValues values = ReadDeviceValues();
    EXPECT_EQ(1u, values.type);
    EXPECT_EQ("NQ4631", values.name);
}

}  // namespace
