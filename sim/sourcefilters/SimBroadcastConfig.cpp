/*
 * Loads the settings for the filters' own tuning: the receiver configuration is read from the
 * registry for the running program, and the broadcast file it names is then parsed. A file that
 * cannot be used gives an empty broadcast and a debugger message, so the returned pointer is never
 * null.
 */
#include "sim/sourcefilters/SimBroadcastConfig.h"

#include <windows.h>

#include <string>
#include <utility>

#include "dshow/Server.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/receivers/ReceiverConfig.h"

namespace sim {

namespace {

std::wstring ModulePath(HMODULE module) {
    WCHAR path[MAX_PATH];
    // A result of MAX_PATH means the path was cut, so it is treated like a failure.
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return length == 0 || length == MAX_PATH ? std::wstring() : std::wstring(path, length);
}

std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating zero, so 1 is an empty text and 0 a failed conversion.
    if (size <= 1)
        return std::string();
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(size - 1));
    return narrow;
}

}  // namespace

SimBroadcastConfig LoadSimBroadcastConfig() {
    const std::wstring module = ModulePath(ModuleInstance());
    const std::wstring program = ModulePath(nullptr);
    // Without a separator npos + 1 wraps to 0, which keeps the whole program name and leaves the
    // default file name without a folder.
    const ReceiverConfig config =
        ReadReceiverConfig(HKEY_LOCAL_MACHINE, kReceiverConfigKey, program.substr(program.find_last_of(L"\\/") + 1),
                           module.substr(0, module.find_last_of(L"\\/") + 1) + kDefaultBroadcastFileName);
    SimBroadcastConfig loaded;
    loaded.lockDelay = std::chrono::milliseconds(config.lockDelayMs);
    const std::string file = Narrow(config.broadcastFile);
    ParseResult result = LoadBroadcastFile(file);
    if (result.Ok()) {
        loaded.broadcast = std::make_shared<const Broadcast>(std::move(result.broadcast));
    } else {
        const std::string text =
            "LumarqSim: broadcast description " + file + " not used: " + result.errors.front().ToString() + "\n";
        OutputDebugStringA(text.c_str());
        loaded.broadcast = std::make_shared<const Broadcast>();
    }
    return loaded;
}

}  // namespace sim
