/*
 * Suspends the user's power-saving settings in mode 0 and puts them back in any other mode.
 * SetPowerMode makes the thread's wake request, then on a change of mode runs Guard or Restore
 * and, with its flag set, DisableScreenSaver. What was in force before is kept in a policy file,
 * under the program's registry key and in one process-wide state, so part of it can be restored by
 * a later process. The processor throttle has its own pair of calls and is kept in the process
 * state alone.
 */
#include "recordings/PowerGuard.h"

#include <cstring>

#include "app/RegistryKey.h"
#include "framework/String.h"
#include "recordings/PowerPlatform.h"

namespace {

constexpr char kDefaultProgramKey[] = "Software\\Nerova\\Solvane";
constexpr char kPolicyFile[] = "PowerMgrFile.mgr";
constexpr char kDesktopKey[] = "Control Panel\\Desktop";
constexpr char kScreenSaverProgram[] = "SCRNSAVE.EXE";
// The user's scheme, active before the guard made scheme 0 active.
constexpr char kUserSchemeValue[] = "PowerScheme";
constexpr UINT kGuardScheme = 0;

static_assert(sizeof(POWER_POLICY) == 144, "the policy file holds the platform's 144-byte layout");

struct ProcessState {
    // -1 stands for no mode set yet, so the first call with mode 0 or 1 does its work.
    int lastMode = -1;
    bool policySaved = false;
    POWER_POLICY savedPolicy{};
    bool lowPowerTimeoutSaved = false;
    UINT lowPowerTimeout = 0;
    bool powerOffTimeoutSaved = false;
    UINT powerOffTimeout = 0;
    bool processorSaved = false;
    UINT processorScheme = 0;
    MACHINE_PROCESSOR_POWER_POLICY savedProcessor{};
};

ProcessState& State() {
    static ProcessState state;
    return state;
}

PowerPlatform*& PlatformSlot() {
    static PowerPlatform* platform = nullptr;
    return platform;
}

CString& ProgramKeySlot() {
    static CString key = kDefaultProgramKey;
    return key;
}

const char* ProgramKey() { return ProgramKeySlot(); }

// A platform set from outside wins over the system's. Nothing here deletes it, so it must outlive
// its use.
PowerPlatform& Platform() { return PlatformSlot() != nullptr ? *PlatformSlot() : SystemPowerPlatform(); }

CString PolicyFilePath() {
    CRegistryKey key;
    CString folder;
    if (key.Open(HKEY_LOCAL_MACHINE, ProgramKey(), KEY_READ) == ERROR_SUCCESS)
        key.ReadString("PATH", folder);
    return folder + "\\" + kPolicyFile;
}

bool WritePolicyFile(const CString& path, const POWER_POLICY& policy) {
    // Write-through sends the bytes to the disk before Guard goes on to alter scheme 0.
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, &policy, sizeof policy, &written, nullptr) && written == sizeof policy;
    // CloseHandle stands first so that the handle is closed after a failed write too; a failed
    // close also counts as failure.
    return ::CloseHandle(file) && ok;
}

// Only a file of exactly the policy's size is taken.
bool ReadPolicyFile(const CString& path, POWER_POLICY& policy) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    POWER_POLICY read{};
    DWORD count = 0;
    const bool ok = ::GetFileSize(file, nullptr) == sizeof read &&
                    ::ReadFile(file, &read, sizeof read, &count, nullptr) && count == sizeof read;
    ::CloseHandle(file);
    // The caller's policy is touched only on success, so a bad file leaves the values held in
    // memory as they were.
    if (ok)
        policy = read;
    return ok;
}

DWORD ReadProgramDword(const char* name, DWORD fallback) {
    CRegistryKey key;
    DWORD value = fallback;
    if (key.Open(HKEY_LOCAL_MACHINE, ProgramKey(), KEY_READ) == ERROR_SUCCESS)
        key.ReadDword(name, &value);
    return value;
}

bool WriteProgramDword(const char* name, DWORD value) {
    CRegistryKey key;
    return key.Open(HKEY_LOCAL_MACHINE, ProgramKey(), KEY_READ | KEY_WRITE) == ERROR_SUCCESS &&
           key.WriteDword(name, value) == ERROR_SUCCESS;
}

// A time-out of 0 means never. Sleep, display, disk and hibernate time-outs are cleared for both
// mains and battery; all other fields are carried over.
POWER_POLICY GuardedCopy(const POWER_POLICY& policy) {
    POWER_POLICY guarded = policy;
    guarded.user.IdleTimeoutAc = guarded.user.IdleTimeoutDc = 0;
    guarded.user.VideoTimeoutAc = guarded.user.VideoTimeoutDc = 0;
    guarded.user.SpindownTimeoutAc = guarded.user.SpindownTimeoutDc = 0;
    guarded.mach.DozeS4TimeoutAc = guarded.mach.DozeS4TimeoutDc = 0;
    return guarded;
}

// Keeps scheme 0's own values and the user's scheme, then makes scheme 0
// active without time-outs. False when anything could not be read or kept,
// with nothing changed.
bool Guard(PowerPlatform& platform, const CString& file) {
    POWER_POLICY current{}, ownValues{};
    UINT userScheme = 0;
    if (!platform.GetCurrentPolicy(current) || !platform.GetActiveScheme(userScheme) ||
        !platform.ReadScheme(kGuardScheme, ownValues))
        return false;
    // Both records must be stored before scheme 0 is overwritten, since Restore relies on them. If
    // the file fails, the registry value is not written.
    if (!WritePolicyFile(file, ownValues) || !WriteProgramDword(kUserSchemeValue, userScheme))
        return false;
    ProcessState& state = State();
    state.savedPolicy = ownValues;
    state.policySaved = true;
    // Scheme 0 takes the user's current policy, not its own, so only the time-outs differ: a
    // display time-out of 600 becomes 0, while other choices stay in force.
    if (platform.WriteScheme(kGuardScheme, GuardedCopy(current)) && platform.SetActiveScheme(kGuardScheme))
        return true;
    platform.WriteScheme(kGuardScheme, ownValues);
    platform.SetActiveScheme(userScheme);
    return false;
}

// Gives scheme 0 its own values back and makes the user's scheme active.
// False when the kept values could not be read or written back.
bool Restore(PowerPlatform& platform, const CString& file) {
    ProcessState& state = State();
    // An existing file takes precedence over the values in memory, which lets a new process undo
    // what an earlier one left. Without a file, the copy in memory is used.
    if (::GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES) {
        if (!ReadPolicyFile(file, state.savedPolicy))
            return false;
        state.policySaved = true;
    }
    // Nothing was ever kept, so there is nothing to undo; this counts as success and lets
    // SetPowerMode record the mode.
    if (!state.policySaved)
        return true;
    const UINT userScheme = ReadProgramDword(kUserSchemeValue, kGuardScheme);
    // Scheme 0 gets its values back before the activation, so that a user whose own scheme is 0
    // gets the restored values as well.
    return platform.WriteScheme(kGuardScheme, state.savedPolicy) && platform.SetActiveScheme(userScheme);
}

}  // namespace

void CPowerGuard::SetPlatform(PowerPlatform* platform) { PlatformSlot() = platform; }

// Null goes back to the default key. The key is looked up at each use, so a change affects where
// kept values are sought from then on.
void CPowerGuard::SetProgramKey(const char* path) { ProgramKeySlot() = path != nullptr ? path : kDefaultProgramKey; }

// Forgets only what is in memory, as a new process would; the policy file and the registry values
// stay.
void CPowerGuard::ResetProcessState() { State() = ProcessState(); }

void CPowerGuard::SetPowerMode(int mode, BOOL screenSaver) {
    PowerPlatform& platform = Platform();
    // The thread's own request keeps the PC awake even where the power
    // profile cannot be changed.
    if (mode == 0)
        platform.SetExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | (screenSaver ? ES_DISPLAY_REQUIRED : 0));
    else
        platform.SetExecutionState(ES_CONTINUOUS);

    ProcessState& state = State();
    // Repeating a mode renews only the execution request above. Running Guard twice would store
    // the already guarded values as scheme 0's own.
    if (mode == state.lastMode)
        return;
    const CString file = PolicyFilePath();
    // A failed step changes nothing and leaves the mode unset, so the next
    // call tries again.
    if (mode == 0 ? !Guard(platform, file) : !Restore(platform, file))
        return;
    state.lastMode = mode;
    if (screenSaver)
        DisableScreenSaver(mode == 0);
}

// Calls should alternate between on and off: a second on would find the switches already off and
// record 0 for each, losing the user's choice. The switches and program name are kept in the
// registry, the two time-outs only in the process state.
void CPowerGuard::DisableScreenSaver(BOOL on) {
    PowerPlatform& platform = Platform();
    ProcessState& state = State();
    struct Switch {
        UINT get, set;
        const char* value;
    };
    const Switch switches[] = {
        {SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE, "ScreensavActive"},
        {SPI_GETLOWPOWERACTIVE, SPI_SETLOWPOWERACTIVE, "LowpowerActive"},
        {SPI_GETPOWEROFFACTIVE, SPI_SETPOWEROFFACTIVE, "PoweroffActive"},
    };
    CRegistryKey program;
    const bool programOpen = program.Open(HKEY_LOCAL_MACHINE, ProgramKey(), KEY_READ | KEY_WRITE) == ERROR_SUCCESS;
    HKEY desktop = nullptr;
    ::RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &desktop,
                      nullptr);

    if (on) {
        for (const Switch& s : switches) {
            UINT active = 0;
            // Only a switch that is on gets turned off, and its earlier state is recorded as 1 or
            // 0 for the way back.
            if (platform.GetSystemValue(s.get, active) && active)
                platform.SetSystemValue(s.set, FALSE, true);
            if (programOpen)
                program.WriteDword(s.value, active ? 1 : 0);
        }
        state.lowPowerTimeoutSaved = platform.GetSystemValue(SPI_GETLOWPOWERTIMEOUT, state.lowPowerTimeout);
        if (state.lowPowerTimeoutSaved)
            platform.SetSystemValue(SPI_SETLOWPOWERTIMEOUT, 0, false);
        state.powerOffTimeoutSaved = platform.GetSystemValue(SPI_GETPOWEROFFTIMEOUT, state.powerOffTimeout);
        if (state.powerOffTimeoutSaved)
            platform.SetSystemValue(SPI_SETPOWEROFFTIMEOUT, 0, false);
        char program_name[MAX_PATH] = {};
        // One byte is held back so that the name stays terminated even if the stored text has no
        // closing zero.
        DWORD size = sizeof program_name - 1;
        DWORD type = 0;
        if (desktop != nullptr &&
            ::RegQueryValueExA(desktop, kScreenSaverProgram, nullptr, &type, reinterpret_cast<BYTE*>(program_name),
                               &size) == ERROR_SUCCESS &&
            type == REG_SZ && program_name[0] != '\0') {
            // The program name is kept before it is taken away.
            if (programOpen && program.WriteString("ScreenSave", program_name) == ERROR_SUCCESS)
                ::RegDeleteValueA(desktop, kScreenSaverProgram);
        }
    } else {
        for (const Switch& s : switches) {
            // Starting from 0 means that a switch is left alone when the program key cannot be
            // opened.
            DWORD active = 0;
            if (programOpen)
                program.ReadDword(s.value, &active);
            if (active)
                platform.SetSystemValue(s.set, TRUE, true);
            // Clearing the record keeps a second off call from turning on a switch the user has
            // since turned off.
            if (programOpen)
                program.WriteDword(s.value, 0);
        }
        if (state.lowPowerTimeoutSaved)
            platform.SetSystemValue(SPI_SETLOWPOWERTIMEOUT, state.lowPowerTimeout, false);
        if (state.powerOffTimeoutSaved)
            platform.SetSystemValue(SPI_SETPOWEROFFTIMEOUT, state.powerOffTimeout, false);
        // With the flags cleared, the old time-outs are written back once and not over later
        // changes.
        state.lowPowerTimeoutSaved = state.powerOffTimeoutSaved = false;
        CString saver;
        // The stored size includes the closing zero, as REG_SZ requires: a name of 7 characters is
        // written as 8 bytes.
        if (programOpen && program.ReadString("ScreenSave", saver) == ERROR_SUCCESS && !saver.IsEmpty() &&
            desktop != nullptr) {
            ::RegSetValueExA(desktop, kScreenSaverProgram, 0, REG_SZ, reinterpret_cast<const BYTE*>(
                                 static_cast<const char*>(saver)), static_cast<DWORD>(saver.GetLength() + 1));
        }
    }
    if (desktop != nullptr)
        ::RegCloseKey(desktop);
}

BOOL CPowerGuard::Hibernate(BOOL flag) {
    if (!flag)
        return FALSE;
    return Platform().Suspend(TRUE, FALSE, FALSE);
}

void CPowerGuard::SetProcessorPowerScheme(BOOL on) {
    PowerPlatform& platform = Platform();
    ProcessState& state = State();
    if (on) {
        UINT scheme = 0;
        MACHINE_PROCESSOR_POWER_POLICY policy{};
        if (!platform.GetActiveScheme(scheme) || !platform.ReadProcessorScheme(scheme, policy))
            return;
        // The untouched policy and its scheme are kept before the throttle is changed, so the off
        // call can write back exactly these values.
        state.processorScheme = scheme;
        state.savedProcessor = policy;
        state.processorSaved = true;
        policy.ProcessorPolicyDc.DynamicThrottle = 0;
        // An edited policy takes effect only when its scheme is made active again, even if it
        // already is the active one.
        if (platform.WriteProcessorScheme(scheme, policy))
            platform.SetActiveScheme(scheme);
    } else if (state.processorSaved) {
        // The values go back to the scheme they were read from, which also becomes active,
        // whichever scheme is active by now.
        if (platform.WriteProcessorScheme(state.processorScheme, state.savedProcessor))
            platform.SetActiveScheme(state.processorScheme);
    }
}
