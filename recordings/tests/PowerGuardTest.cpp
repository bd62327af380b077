/*
 * Exercises CPowerGuard against an in-memory PowerPlatform and, in the last test, against the real
 * system calls. Mode 0 starts guarding and mode 1 gives the user's settings back; in between they
 * rest in registry values under the program key and in PowerMgrFile.mgr in the folder named by its
 * PATH value. Calls go through short-lived CPowerGuard objects, so what one call remembers for the
 * next is process-wide and has to be reset before each case. The screen saver program is read and
 * written in the real HKEY_CURRENT_USER desktop key, which is why the tests delete that value
 * again.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "recordings/PowerGuard.h"
#include "recordings/PowerPlatform.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestRegistryKey.h"

namespace {

// Power schemes and system values in memory; each step can be made to fail.
class FakePowerPlatform : public PowerPlatform {
public:
    // Looked up with operator[], so reading an index that no test filled adds and returns a zeroed
    // policy instead of failing.
    std::map<UINT, POWER_POLICY> schemes;
    std::map<UINT, MACHINE_PROCESSOR_POWER_POLICY> processor;
    // Differs from scheme 0, the one the guard overwrites, so both the switch to 0 and the switch
    // back show up.
    UINT active = 3;
    // False makes the three power scheme readers fail; processor policies and system values stay
    // readable.
    bool readable = true;
    std::map<UINT, UINT> values;  // by the GET action
    // Only scheme writes and activations are logged, so an empty log means that no scheme was
    // touched, but says nothing about processor policies or system values.
    std::vector<std::string> calls;
    DWORD executionState = 0;
    std::vector<BOOL> suspends;

    // On failure the caller's policy stays as it was, unlike in the two readers below, which fill
    // in their output and then report failure.
    bool GetCurrentPolicy(POWER_POLICY& policy) override {
        if (!readable)
            return false;
        policy = schemes[active];
        return true;
    }
    bool GetActiveScheme(UINT& index) override {
        index = active;
        // The index is filled in even when the answer is false, so a guard that ignored the result
        // would go on with a plausible 3.
        return readable;
    }
    bool ReadScheme(UINT index, POWER_POLICY& policy) override {
        policy = schemes[index];
        return readable;
    }
    bool WriteScheme(UINT index, const POWER_POLICY& policy) override {
        calls.push_back("write " + std::to_string(index));
        schemes[index] = policy;
        return true;
    }
    bool SetActiveScheme(UINT index) override {
        calls.push_back("activate " + std::to_string(index));
        active = index;
        return true;
    }
    bool ReadProcessorScheme(UINT index, MACHINE_PROCESSOR_POWER_POLICY& policy) override {
        policy = processor[index];
        return true;
    }
    bool WriteProcessorScheme(UINT index, const MACHINE_PROCESSOR_POWER_POLICY& policy) override {
        processor[index] = policy;
        return true;
    }
    // An action without an entry in the map counts as a failed read and leaves the caller's value
    // alone.
    bool GetSystemValue(UINT action, UINT& value) override {
        auto found = values.find(action);
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    bool SetSystemValue(UINT action, UINT value, bool) override {
        // Each SET follows its GET by one or two codes.
        static const std::map<UINT, UINT> getOf = {
            {SPI_SETSCREENSAVEACTIVE, SPI_GETSCREENSAVEACTIVE}, {SPI_SETLOWPOWERACTIVE, SPI_GETLOWPOWERACTIVE},
            {SPI_SETPOWEROFFACTIVE, SPI_GETPOWEROFFACTIVE},     {SPI_SETLOWPOWERTIMEOUT, SPI_GETLOWPOWERTIMEOUT},
            {SPI_SETPOWEROFFTIMEOUT, SPI_GETPOWEROFFTIMEOUT}};
        // Stored under the GET code so that a later read sees the new value. at() throws for a SET
        // code outside the table, so an unexpected setting is not stored unnoticed.
        values[getOf.at(action)] = value;
        return true;
    }
    void SetExecutionState(DWORD flags) override { executionState = flags; }
    // Keeps the three arguments of the latest call in their order. The answer 77 is neither TRUE
    // nor FALSE, which lets a test see that the platform's own result is passed on unchanged.
    BOOL Suspend(BOOL hibernate, BOOL force, BOOL disableWakeEvents) override {
        suspends = {hibernate, force, disableWakeEvents};
        return 77;
    }
};

// Gives each timeout it fills its own offset from the seed, so swapped or forgotten fields show
// up: seed 300 yields 301 for IdleTimeoutAc and 309 for DozeTimeoutAc. The seeds used lie at least
// 100 apart, so values of two policies cannot be confused.
POWER_POLICY PolicyOf(ULONG seed) {
    POWER_POLICY policy{};
    policy.user.Revision = 1;
    policy.user.IdleTimeoutAc = seed + 1;
    policy.user.IdleTimeoutDc = seed + 2;
    policy.user.VideoTimeoutAc = seed + 3;
    policy.user.VideoTimeoutDc = seed + 4;
    policy.user.SpindownTimeoutAc = seed + 5;
    policy.user.SpindownTimeoutDc = seed + 6;
    policy.user.MaxSleepAc = static_cast<SYSTEM_POWER_STATE>(4);
    policy.mach.Revision = 1;
    policy.mach.DozeS4TimeoutAc = seed + 7;
    policy.mach.DozeS4TimeoutDc = seed + 8;
    policy.mach.DozeTimeoutAc = seed + 9;
    return policy;
}

// Compares the raw bytes of the whole structure, so a change in a field that PolicyOf leaves at
// zero counts as a difference too.
bool SamePolicy(const POWER_POLICY& a, const POWER_POLICY& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A file that cannot be opened reads as an empty string, just like an empty file; the "no file"
// case below relies on this.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The expected content of the kept file: the bare structure with no header or length in front of
// it.
std::string PolicyBytes(const POWER_POLICY& policy) {
    return std::string(reinterpret_cast<const char*>(&policy), sizeof policy);
}

class PowerGuardTest : public ::testing::Test {
protected:
    // Points the static platform and program key at this fixture's own objects before a test makes
    // its first guard. Scheme 0 and the active scheme 3 get different seeds, so it is visible
    // which of them was kept and which was copied.
    void SetUp() override {
        CPowerGuard::ResetProcessState();
        CPowerGuard::SetPlatform(&platform_);
        CPowerGuard::SetProgramKey(key_.Path().c_str());
        SetPath(folder_.Path());
        platform_.schemes[0] = PolicyOf(100);
        platform_.schemes[3] = PolicyOf(300);
        // Low power starts at 0 while the other switches start at 1, so a restore that simply
        // turned everything on would be noticed.
        platform_.values = {{SPI_GETSCREENSAVEACTIVE, 1}, {SPI_GETLOWPOWERACTIVE, 0}, {SPI_GETPOWEROFFACTIVE, 1},
                            {SPI_GETLOWPOWERTIMEOUT, 600}, {SPI_GETPOWEROFFTIMEOUT, 1200}};
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE");
    }
    // The static pointer has to be cleared here because platform_ is destroyed with the fixture
    // and would otherwise be left dangling for the next user of CPowerGuard.
    void TearDown() override {
        CPowerGuard::SetPlatform(nullptr);
        CPowerGuard::SetProgramKey(nullptr);
        CPowerGuard::ResetProcessState();
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE");
    }

    // Replaces the folder where the guard keeps its file; tests also call it midway to make that
    // folder bad or good again. The size counts the terminating null, which REG_SZ data has to
    // include.
    void SetPath(const std::string& folder) {
        ::RegSetValueExA(key_.Handle(), "PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                         static_cast<DWORD>(folder.size() + 1));
    }
    // The result of the read is not checked: a missing value leaves the fallback in place, and
    // 12345 equals none of the numbers the tests expect.
    DWORD ProgramDword(const char* name, DWORD fallback = 12345) {
        DWORD value = fallback, size = sizeof value;
        ::RegGetValueA(key_.Handle(), nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
        return value;
    }
    // Returns a marker for a missing value, so that it can be told apart from a value that is
    // present but empty.
    std::string ProgramString(const char* name) {
        char text[MAX_PATH] = {};
        DWORD size = sizeof text;
        return ::RegGetValueA(key_.Handle(), nullptr, name, RRF_RT_REG_SZ, nullptr, text, &size) == ERROR_SUCCESS
                   ? text
                   : "<none>";
    }
    static std::string ScreenSaverProgram() {
        char text[MAX_PATH] = {};
        DWORD size = sizeof text;
        return ::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", RRF_RT_REG_SZ, nullptr,
                              text, &size) == ERROR_SUCCESS
                   ? text
                   : "<none>";
    }
    // Writes to the user's real desktop settings and not below key_, so the value would outlast
    // the test if TearDown did not delete it.
    static void SetScreenSaverProgram(const char* program) {
        ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", REG_SZ, program,
                          static_cast<DWORD>(std::strlen(program) + 1));
    }

    FakePowerPlatform platform_;
    lumarq::test::TempFolder folder_;
    lumarq::test::TestRegistryKey key_{HKEY_LOCAL_MACHINE, "PowerGuard"};
    // Built from folder_, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    const std::string file_ = folder_.File("PowerMgrFile.mgr");
};

}  // namespace

TEST_F(PowerGuardTest, GuardingKeepsSchemeZeroAndTheUsersSchemeAndRestoringGivesThemBack) {
    SetScreenSaverProgram("ribbons.scr");
    // Each call uses a new temporary object, so the later restore cannot depend on members of this
    // one.
    CPowerGuard().SetPowerMode(0, TRUE);

    EXPECT_EQ(platform_.executionState, static_cast<DWORD>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED));
    // The file holds scheme 0 as it was before the guard wrote to it, so the guard must read it
    // before overwriting.
    EXPECT_EQ(ReadBytes(file_), PolicyBytes(PolicyOf(100)));
    EXPECT_EQ(ProgramDword("PowerScheme"), 3u);
    EXPECT_EQ(platform_.active, 0u);
    // Scheme 0 should now be a copy of the active scheme 3 with eight timeouts set to zero.
    // DozeTimeoutAc keeps its 309 and MaxSleepAc its 4, which shows that the rest is carried over.
    POWER_POLICY guarded = PolicyOf(300);
    guarded.user.IdleTimeoutAc = guarded.user.IdleTimeoutDc = guarded.user.VideoTimeoutAc = 0;
    guarded.user.VideoTimeoutDc = guarded.user.SpindownTimeoutAc = guarded.user.SpindownTimeoutDc = 0;
    guarded.mach.DozeS4TimeoutAc = guarded.mach.DozeS4TimeoutDc = 0;
    EXPECT_TRUE(SamePolicy(platform_.schemes[0], guarded));
    EXPECT_EQ(platform_.values[SPI_GETSCREENSAVEACTIVE], 0u);
    EXPECT_EQ(platform_.values[SPI_GETPOWEROFFACTIVE], 0u);
    EXPECT_EQ(platform_.values[SPI_GETLOWPOWERTIMEOUT], 0u);
    EXPECT_EQ(platform_.values[SPI_GETPOWEROFFTIMEOUT], 0u);
    EXPECT_EQ(ProgramDword("ScreensavActive"), 1u);
    EXPECT_EQ(ProgramDword("LowpowerActive"), 0u);
    EXPECT_EQ(ProgramString("ScreenSave"), "ribbons.scr");
    EXPECT_EQ(ScreenSaverProgram(), "<none>");

    // Guarding twice must do nothing the second time: scheme 0 already holds the guarded policy,
    // and keeping it again would replace the user's original in the file.
    const size_t callsAfterGuard = platform_.calls.size();
    CPowerGuard().SetPowerMode(0, TRUE);
    EXPECT_EQ(platform_.calls.size(), callsAfterGuard);

    CPowerGuard().SetPowerMode(1, TRUE);
    // ES_CONTINUOUS without other flags withdraws the thread's earlier system and display
    // requests.
    EXPECT_EQ(platform_.executionState, static_cast<DWORD>(ES_CONTINUOUS));
    EXPECT_TRUE(SamePolicy(platform_.schemes[0], PolicyOf(100)));
    EXPECT_TRUE(SamePolicy(platform_.schemes[3], PolicyOf(300)));
    EXPECT_EQ(platform_.active, 3u);
    EXPECT_EQ(platform_.values[SPI_GETSCREENSAVEACTIVE], 1u);
    EXPECT_EQ(platform_.values[SPI_GETLOWPOWERACTIVE], 0u);
    EXPECT_EQ(platform_.values[SPI_GETPOWEROFFACTIVE], 1u);
    EXPECT_EQ(platform_.values[SPI_GETLOWPOWERTIMEOUT], 600u);
    EXPECT_EQ(platform_.values[SPI_GETPOWEROFFTIMEOUT], 1200u);
    // The kept switches drop from 1 to 0 once they have been given back.
    EXPECT_EQ(ProgramDword("ScreensavActive"), 0u);
    EXPECT_EQ(ProgramDword("PoweroffActive"), 0u);
    EXPECT_EQ(ScreenSaverProgram(), "ribbons.scr");
    // Restoring leaves the file in place with its content unchanged.
    EXPECT_EQ(ReadBytes(file_), PolicyBytes(PolicyOf(100)));
}

// What cannot be read or kept changes nothing and leaves the mode unset,
// so the next call tries again.
TEST_F(PowerGuardTest, AGuardThatCannotKeepTheUsersSettingsChangesNothing) {
    const struct {
        const char* name;
        bool readable;
        std::string folder;
    } cases[] = {
        {"policy unreadable", false, ""},
        {"file unwritable", true, "missing folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes each case begin like a new process, with no mode remembered from the one before.
        CPowerGuard::ResetProcessState();
        SetScreenSaverProgram("ribbons.scr");
        platform_.readable = c.readable;
        // The second case names a folder that was never created, so the policy can be read but its
        // file cannot be opened for writing.
        SetPath(c.folder.empty() ? folder_.Path() : folder_.File(c.folder));
        CPowerGuard().SetPowerMode(0, TRUE);
        EXPECT_TRUE(platform_.calls.empty());
        EXPECT_EQ(platform_.active, 3u);
        EXPECT_EQ(platform_.values[SPI_GETSCREENSAVEACTIVE], 1u);
        EXPECT_EQ(ScreenSaverProgram(), "ribbons.scr");
        EXPECT_EQ(::GetFileAttributesA(file_.c_str()), INVALID_FILE_ATTRIBUTES);
        // Nothing in the loop deletes this value, so the second case also shows that the
        // successful guard and restore with FALSE at the end of the first left none behind.
        EXPECT_EQ(ProgramString("ScreenSave"), "<none>");
        // The thread's own request holds all the same.
        EXPECT_EQ(platform_.executionState, static_cast<DWORD>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED));

        // The process state is deliberately not reset here. Had the failed call been remembered as
        // mode 0, this one would be taken for a repeat and the active scheme would stay 3.
        platform_.readable = true;
        SetPath(folder_.Path());
        CPowerGuard().SetPowerMode(0, FALSE);
        EXPECT_EQ(platform_.active, 0u);
        // The second argument decides about the display: with FALSE the request lacks
        // ES_DISPLAY_REQUIRED, which the call with TRUE above included.
        EXPECT_EQ(platform_.executionState, static_cast<DWORD>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
        CPowerGuard().SetPowerMode(1, FALSE);
        EXPECT_EQ(platform_.active, 3u);
        // The log and the file from the successful round must go, since the next case expects to
        // find neither.
        platform_.calls.clear();
        ::DeleteFileA(file_.c_str());
    }
}

TEST_F(PowerGuardTest, RestoringAtStartTakesOnlyAWholeFileLeftByAnEarlierRun) {
    // Seed 500 occurs nowhere else, so finding it in scheme 0 proves that it came from the file.
    const POWER_POLICY left = PolicyOf(500);
    const struct {
        const char* name;
        std::string file;  // empty: none
        bool restored;
    } cases[] = {
        {"whole file", PolicyBytes(left), true},
        {"ten bytes", std::string(10, '\x01'), false},
        {"one byte more", PolicyBytes(left) + "x", false},
        {"no file", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No guard ran since this reset, so the restore below has only the file and the registry
        // to go by, as at the start of a program.
        CPowerGuard::ResetProcessState();
        platform_.calls.clear();
        platform_.schemes[0] = PolicyOf(100);
        // The state an interrupted guard leaves behind: scheme 0 is still the active one.
        platform_.active = 0;
        ::DeleteFileA(file_.c_str());
        if (!c.file.empty())
            std::ofstream(file_, std::ios::binary) << c.file;
        ::RegSetValueExA(key_.Handle(), "PowerScheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>("\x02\0\0\0"), 4);

        CPowerGuard().SetPowerMode(1, FALSE);
        if (c.restored) {
            EXPECT_TRUE(SamePolicy(platform_.schemes[0], left));
            // The four bytes stored as PowerScheme, 02 00 00 00, read as 2 in little-endian order,
            // so scheme 2 has to become active and not the fixture's usual 3.
            EXPECT_EQ(platform_.active, 2u);
        } else {
            // A file shorter or longer than the structure is refused as a whole: no scheme is
            // written and none is activated.
            EXPECT_TRUE(platform_.calls.empty());
            EXPECT_TRUE(SamePolicy(platform_.schemes[0], PolicyOf(100)));
        }
        // The file is neither removed nor changed, whether it was used or refused. Without a file
        // both sides are empty.
        EXPECT_EQ(ReadBytes(file_), c.file);
    }
}

TEST_F(PowerGuardTest, WithoutAScreenSaverProgramNoneIsKeptOrWritten) {
    // SetUp has deleted the program value, so there is nothing to keep, and the restore must not
    // create an empty one.
    CPowerGuard().SetPowerMode(0, TRUE);
    EXPECT_EQ(ProgramString("ScreenSave"), "<none>");
    CPowerGuard().SetPowerMode(1, TRUE);
    EXPECT_EQ(ScreenSaverProgram(), "<none>");
}

TEST_F(PowerGuardTest, ProcessorThrottlingAndHibernation) {
    // The two throttle settings differ, 2 on mains and 3 on battery, so a mix-up between them
    // would show.
    MACHINE_PROCESSOR_POWER_POLICY policy{};
    policy.Revision = 1;
    policy.ProcessorPolicyAc.DynamicThrottle = 2;
    policy.ProcessorPolicyDc.DynamicThrottle = 3;
    platform_.processor[3] = policy;
    CPowerGuard().SetProcessorPowerScheme(TRUE);
    // TRUE sets only the battery throttle of the active scheme 3 to 0; the mains setting keeps its
    // 2.
    EXPECT_EQ(platform_.processor[3].ProcessorPolicyDc.DynamicThrottle, 0);
    EXPECT_EQ(platform_.processor[3].ProcessorPolicyAc.DynamicThrottle, 2);
    EXPECT_EQ(platform_.active, 3u);
    // A new object brings the 3 back, so the original value is kept outside the object that
    // changed it.
    CPowerGuard().SetProcessorPowerScheme(FALSE);
    EXPECT_EQ(platform_.processor[3].ProcessorPolicyDc.DynamicThrottle, 3);

    // With FALSE the platform is not asked at all, which the empty list of suspends confirms.
    EXPECT_EQ(CPowerGuard().Hibernate(FALSE), FALSE);
    EXPECT_TRUE(platform_.suspends.empty());
    EXPECT_EQ(CPowerGuard().Hibernate(TRUE), 77);
    // Hibernate is asked for, without force and without disabling wake events.
    EXPECT_EQ(platform_.suspends, (std::vector<BOOL>{TRUE, FALSE, FALSE}));
}

// The system's own calls: here the power profile cannot be read, so the
// guard leaves the screen saver as it is; its own switches still keep and
// give back the screen saver. (Under an X server without a screen-saver
// extension the switch itself does not stick.)
TEST(PowerGuardSystemTest, TheScreenSaverIsKeptWhereThePowerProfileCannotBeRead) {
    // Sets no platform of its own, so it depends on the other tests having put the platform
    // pointer back to null when they ended.
    lumarq::test::TempFolder folder;
    lumarq::test::TestRegistryKey key(HKEY_LOCAL_MACHINE, "PowerGuardSystem");
    ::RegSetValueExA(key.Handle(), "PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.Path().c_str()),
                     static_cast<DWORD>(folder.Path().size() + 1));
    CPowerGuard::ResetProcessState();
    CPowerGuard::SetProgramKey(key.Path().c_str());
    ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_UPDATEINIFILE);
    ::RegSetKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", REG_SZ, "ribbons.scr", 12);
    // Asks the system anew at each call, so it shows the state at that moment.
    auto screenSaverActive = [] {
        BOOL active = FALSE;
        ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        return active;
    };

    CPowerGuard().SetPowerMode(0, TRUE);
    // No policy could be read, so no file may appear, and both the switch and the program name
    // must still be there.
    EXPECT_EQ(::GetFileAttributesA(folder.File("PowerMgrFile.mgr").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(screenSaverActive());
    char program[MAX_PATH] = {};
    DWORD size = sizeof program;
    EXPECT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", RRF_RT_REG_SZ, nullptr,
                             program, &size),
              ERROR_SUCCESS);
    CPowerGuard().SetPowerMode(1, TRUE);

    // Called directly, the switch does not depend on the power profile, so this time the old state
    // is kept and the program name removed.
    CPowerGuard().DisableScreenSaver(TRUE);
    DWORD kept = 0;
    // RegGetValueA uses the size both ways: the read before left the length of the name in it, so
    // it has to be set to the buffer's size before each call.
    size = sizeof kept;
    EXPECT_EQ(::RegGetValueA(key.Handle(), nullptr, "ScreensavActive", RRF_RT_REG_DWORD, nullptr, &kept, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(kept, 1u);
    size = sizeof program;
    EXPECT_NE(::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", RRF_RT_REG_SZ, nullptr,
                             program, &size),
              ERROR_SUCCESS);
    CPowerGuard().DisableScreenSaver(FALSE);
    EXPECT_TRUE(screenSaverActive());
    size = sizeof program;
    EXPECT_EQ(::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE", RRF_RT_REG_SZ, nullptr,
                             program, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(program, "ribbons.scr");

    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "SCRNSAVE.EXE");
    // The statics outlive this test, so the key name and the remembered mode must be dropped
    // before the local key goes away.
    CPowerGuard::SetProgramKey(nullptr);
    CPowerGuard::ResetProcessState();
}
