/*
 * Forwards power and screen-saver requests to Windows. The power scheme and suspend methods put a
 * PowerLibrary on the stack, ask it for one export by name, call that and let the destructor
 * unload the library on return. The system parameter and execution state methods call Windows
 * directly. SystemPowerPlatform hands out one shared instance that holds no data, so its methods
 * need no set order.
 */
#include "recordings/PowerPlatform.h"

namespace {

// "powrprof.dll" for the length of one call.
class PowerLibrary {
public:
    PowerLibrary() : module_(::LoadLibraryA("powrprof.dll")) {}
    ~PowerLibrary() {
        if (module_ != nullptr)
            ::FreeLibrary(module_);
    }
    // A copy would share the module handle, and both destructors would free it.
    PowerLibrary(const PowerLibrary&) = delete;
    PowerLibrary& operator=(const PowerLibrary&) = delete;

    template <typename Function>
    Function Get(const char* name) const {
        // Null stands for a missing library as well as a missing export, so callers test one
        // pointer. Function must match the export's real signature, since the casts bypass type
        // checking.
        return module_ == nullptr ? nullptr : reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};

using GetCurrentPowerPoliciesFn = BOOLEAN(WINAPI*)(PGLOBAL_POWER_POLICY, PPOWER_POLICY);
using GetActivePwrSchemeFn = BOOLEAN(WINAPI*)(PUINT);
using ReadPwrSchemeFn = BOOLEAN(WINAPI*)(UINT, PPOWER_POLICY);
using WritePwrSchemeFn = BOOLEAN(WINAPI*)(PUINT, LPWSTR, LPWSTR, PPOWER_POLICY);
using SetActivePwrSchemeFn = BOOLEAN(WINAPI*)(UINT, PGLOBAL_POWER_POLICY, PPOWER_POLICY);
using ReadProcessorPwrSchemeFn = BOOLEAN(WINAPI*)(UINT, PMACHINE_PROCESSOR_POWER_POLICY);
using WriteProcessorPwrSchemeFn = BOOLEAN(WINAPI*)(UINT, PMACHINE_PROCESSOR_POWER_POLICY);
using SetSuspendStateFn = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);

class SystemPlatform : public PowerPlatform {
public:
    bool GetCurrentPolicy(POWER_POLICY& policy) override {
        // The library object lives until the return value is computed; unloading it sooner would
        // leave the fetched pointer aimed at unmapped code.
        PowerLibrary library;
        auto get = library.Get<GetCurrentPowerPoliciesFn>("GetCurrentPowerPolicies");
        GLOBAL_POWER_POLICY global{};
        return get != nullptr && get(&global, &policy);
    }
    bool GetActiveScheme(UINT& index) override {
        PowerLibrary library;
        auto get = library.Get<GetActivePwrSchemeFn>("GetActivePwrScheme");
        return get != nullptr && get(&index);
    }
    bool ReadScheme(UINT index, POWER_POLICY& policy) override {
        PowerLibrary library;
        auto read = library.Get<ReadPwrSchemeFn>("ReadPwrScheme");
        return read != nullptr && read(index, &policy);
    }
    bool WriteScheme(UINT index, const POWER_POLICY& policy) override {
        PowerLibrary library;
        auto write = library.Get<WritePwrSchemeFn>("WritePwrScheme");
        POWER_POLICY copy = policy;
        wchar_t empty[1] = {};
        // The function takes writable pointers, so it gets a copy of the policy and the address of
        // this method's own index; what it writes there does not reach the caller.
        return write != nullptr && write(&index, empty, empty, &copy);
    }
    bool SetActiveScheme(UINT index) override {
        PowerLibrary library;
        auto set = library.Get<SetActivePwrSchemeFn>("SetActivePwrScheme");
        return set != nullptr && set(index, nullptr, nullptr);
    }
    bool ReadProcessorScheme(UINT index, MACHINE_PROCESSOR_POWER_POLICY& policy) override {
        PowerLibrary library;
        auto read = library.Get<ReadProcessorPwrSchemeFn>("ReadProcessorPwrScheme");
        return read != nullptr && read(index, &policy);
    }
    bool WriteProcessorScheme(UINT index, const MACHINE_PROCESSOR_POWER_POLICY& policy) override {
        PowerLibrary library;
        auto write = library.Get<WriteProcessorPwrSchemeFn>("WriteProcessorPwrScheme");
        MACHINE_PROCESSOR_POWER_POLICY copy = policy;
        return write != nullptr && write(index, &copy);
    }
    bool GetSystemValue(UINT action, UINT& value) override {
        UINT read = 0;
        if (!::SystemParametersInfoA(action, 0, &read, 0))
            return false;
        // Assigned after success alone, so a failed read leaves the caller's value as it was.
        value = read;
        return true;
    }
    bool SetSystemValue(UINT action, UINT value, bool broadcast) override {
        const UINT flags = SPIF_UPDATEINIFILE | (broadcast ? SPIF_SENDCHANGE : 0);
        return ::SystemParametersInfoA(action, value, nullptr, flags) != FALSE;
    }
    void SetExecutionState(DWORD flags) override { ::SetThreadExecutionState(flags); }
    BOOL Suspend(BOOL hibernate, BOOL force, BOOL disableWakeEvents) override {
        PowerLibrary library;
        auto suspend = library.Get<SetSuspendStateFn>("SetSuspendState");
        // Comparing with FALSE keeps a nonzero BOOL true in the one-byte BOOLEAN: 256 would narrow
        // to 0, while 256 != FALSE gives 1.
        return suspend != nullptr && suspend(hibernate != FALSE, force != FALSE, disableWakeEvents != FALSE);
    }
};

}  // namespace

PowerPlatform& SystemPowerPlatform() {
    // Built on the first call and kept until the program ends, so the reference may be stored.
    static SystemPlatform platform;
    return platform;
}
