// Start-up of the teletext viewer.
#include "teletext/TeletextApp.h"

#include <cstdlib>

#include "teletext/MainFrame.h"
#include "teletext/PagoraView.h"
#include "teletext/resource.h"

IMPLEMENT_DYNCREATE(CPagoraDoc, CDocument)

namespace {

// MFC expects one global application object, constructed before WinMain runs; the framework then
// calls InitInstance on it.
CTeletextApp g_application;

// The decimal value of the parameter, 0 when it is not a number.
int ModeOf(const char* parameter) {
    char* end = nullptr;
    const long value = std::strtol(parameter, &end, 10);
    // The number must run to the end of the text: "100" gives 100, while "100x", "0", "-5" and
    // "1000" give 0.
    return end != parameter && *end == '\0' && value > 0 && value < 1000 ? static_cast<int>(value) : 0;
}

}  // namespace

CTeletextApp::CTeletextApp() = default;

BOOL CTeletextApp::InitInstance() {
    AfxEnableControlContainer();
    Enable3dControls();
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CPagoraDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CPagoraView)));
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);

    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hIcon = LoadIcon(IDR_MAINFRAME);
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPagoraWindowClass;
    if (!AfxRegisterClass(&windowClass))
        return FALSE;

    // Set before ProcessShellCommand, whose FileNew command creates the document, frame and view,
    // so that Mode() already returns the start page while they are being built.
    m_nMode = ModeOf(commandLine.m_strFileName);
    // The parameter is a page, never a file to open.
    commandLine.m_nShellCommand = CCommandLineInfo::FileNew;
    if (!ProcessShellCommand(commandLine))
        return FALSE;
    char title[64] = "Subtitle Viewer";
    if (m_nMode <= 0)
        ::LoadStringA(AfxGetResourceHandle(), IDS_VIEWER_TITLE, title, sizeof title);
    // m_pMainWnd is filled in while ProcessShellCommand creates the frame, so the title and the
    // show calls have to wait until that has succeeded.
    m_pMainWnd->SetWindowText(title);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
}
