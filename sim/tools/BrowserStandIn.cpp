// sim_browser: stands in for the web browser that the "open" command of the
// http class names. It writes the arguments it was started with, one per
// line as the program's own command line splits them, to the file that the
// environment variable SIM_BROWSER_LOG names, and ends. The lines go to
// "<file>.part" first, then the whole file takes the name, so a test never
// reads half of it.
#include <windows.h>

#include <cstdlib>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char log[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("SIM_BROWSER_LOG", log, sizeof log);
    if (length == 0 || length >= sizeof log)
        return 1;
    std::string text;
    for (int i = 1; i < __argc; ++i)
        text += std::string(__argv[i]) + "\n";
    const std::string part = std::string(log) + ".part";
    const HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != text.size() || !MoveFileExA(part.c_str(), log, MOVEFILE_REPLACE_EXISTING))
        return 1;
    return 0;
}
