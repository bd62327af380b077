// sim_peerwindow: stands in for another program's main window that the viewer
// addresses by class or title, and writes down what that window receives.
//
//   sim_peerwindow <name> <log file>
//
// <name> is one of "KestrunClass", "FernlinkClass", "Brimtool" and
// "Teletext Viewer"; it is both the window's class and its title. The window
// stays hidden. Each message of interest (commands, system commands, close
// and every message from WM_USER on) is appended to the log as one line
// "<message> <wParam> <lParam>" in decimal, written at once so that a test
// reads it while the program runs. The command ID_APP_EXIT (57665) and a
// close end the program, as they end the programs it stands in for.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kPeerNames[] = {"KestrunClass", "FernlinkClass", "Brimtool", "Teletext Viewer"};
constexpr WORD kAppExitCommand = 57665;

HANDLE g_log = INVALID_HANDLE_VALUE;

bool IsLogged(UINT message) {
    return message == WM_COMMAND || message == WM_SYSCOMMAND || message == WM_CLOSE || message >= WM_USER;
}

void Log(UINT message, WPARAM wParam, LPARAM lParam) {
    const std::string line = std::to_string(message) + " " + std::to_string(static_cast<unsigned long long>(wParam)) +
                             " " + std::to_string(static_cast<long long>(lParam)) + "\r\n";
    DWORD written = 0;
    WriteFile(g_log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsLogged(message))
        Log(message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == kAppExitCommand) {
            SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool IsPeerName(const char* name) {
    for (const char* known : kPeerNames) {
        if (std::strcmp(known, name) == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || !IsPeerName(argv[1])) {
        std::fprintf(stderr,
                     "usage: sim_peerwindow KestrunClass|FernlinkClass|Brimtool|\"Teletext Viewer\" <log file>\n");
        return 2;
    }
    const char* name = argv[1];
    // Readers and a later run may open the log while this one writes it.
    g_log = CreateFileA(argv[2], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_log == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "sim_peerwindow: cannot open %s (error %lu)\n", argv[2], GetLastError());
        return 1;
    }
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PeerProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name;
    if (!RegisterClassA(&windowClass)) {
        std::fprintf(stderr, "sim_peerwindow: cannot register the class (error %lu)\n", GetLastError());
        CloseHandle(g_log);
        return 1;
    }
    if (!CreateWindowExA(0, name, name, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, nullptr,
                         nullptr, instance, nullptr)) {
        std::fprintf(stderr, "sim_peerwindow: cannot create the window (error %lu)\n", GetLastError());
        CloseHandle(g_log);
        return 1;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    CloseHandle(g_log);
    return 0;
}
