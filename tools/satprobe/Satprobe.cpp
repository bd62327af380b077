// Satprobe: finds the maker's BDA tuners, asks each driver for its device
// information and stores the model name and front-end type of the last one
// in the registry, then ends by itself. It takes no user input.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "tools/satprobe/DeviceRegistry.h"
#include "tools/satprobe/Trace.h"
#include "tools/satprobe/TunerGraph.h"
#include "tools/satprobe/resource.h"

// Made before WinMain, so that COM and the graph exist for the whole run.
CTunerGraph g_tunerGraph;

namespace {

QvBdaDevice g_devices[kMaxQvBdaDevices];
uint8_t g_deviceInfo[kMaxQvBdaDevices][kDeviceInfoSize];

void Probe(HWND dialog) {
    memset(g_devices, 0, sizeof(g_devices));
    const int count = g_tunerGraph.EnumQVBDADevs(g_devices);
    printf("Get nQVBDADevs=%d \n", count);
    uint8_t reply[kDeviceInfoSize] = {};
    for (int j = 0; j < count; ++j) {
        QvBdaDevice& device = g_devices[j];
        TraceDise("QVDev[%d], %s, Src_Type=%d \n", static_cast<int>(device.index), device.name,
                  static_cast<int>(device.kind));
        g_tunerGraph.BuildGraph(g_tunerGraph.TunerNumberOf(j), device.name, sizeof(device.name));
        g_tunerGraph.StopGraph();
        OutputDebugStringA("QVBDAIOCTL start");
        g_tunerGraph.QVBDA_IOCTL_GET_DEVICE_INFO_Fun(g_deviceInfo[j]);
        memcpy(reply, g_deviceInfo[j], sizeof(reply));
        g_tunerGraph.RunGraph();
        g_tunerGraph.TearDownGraph();
    }
    WriteDeviceRegistry(reply);
    fflush(stdout);
    // Reaches the dialog before any input could; its handler ends the run.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

INT_PTR CALLBACK MainDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        Probe(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    OutputDebugStringA("START of InitInstance");
    OutputDebugStringA("START of CreateDialog");
    HWND dialog = CreateDialogA(instance, MAKEINTRESOURCEA(IDD_SATPROBE), nullptr, MainDlgProc);
    OutputDebugStringA("END   of CreateDialog");
    if (dialog) {
        ShowWindow(dialog, showCommand);
        UpdateWindow(dialog);
    }
    OutputDebugStringA("END   of InitInstance");
    OutputDebugStringA("START of Message");
    MSG message = {};
    while (dialog && IsWindow(dialog) && GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    OutputDebugStringA("END   of Message");
    return static_cast<int>(message.wParam);
}
