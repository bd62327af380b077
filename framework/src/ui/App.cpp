// Threads, the application object, message boxes and the program's entry.
#include "framework/App.h"

#include <atomic>

#include "Internal.h"

namespace {

CWinApp* g_app = nullptr;
HINSTANCE g_resourceHandle = nullptr;
bool g_oleInitialized = false;
std::atomic<fw::MessageBoxHandler> g_messageBoxHandler{nullptr};
thread_local CWinThread* t_thread = nullptr;

}  // namespace

// ---------------------------------------------------------------- message boxes

namespace fw {

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return g_messageBoxHandler.exchange(handler); }

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    if (MessageBoxHandler handler = g_messageBoxHandler.load())
        return handler(owner, text, caption, type);
    return ::MessageBoxA(owner, text, caption, type);
}

BOOL PumpThreadMessage(MSG& received) {
    if (CWinThread* thread = AfxGetThread()) {
        BOOL more = thread->PumpMessage();
        received = thread->m_msgCur;
        if (!more)
            ::PostQuitMessage(static_cast<int>(received.wParam));
        return more;
    }
    BOOL got = ::GetMessageA(&received, nullptr, 0, 0);
    if (got == 0) {
        ::PostQuitMessage(static_cast<int>(received.wParam));
        return FALSE;
    }
    if (got > 0 && !WalkPreTranslateTree(nullptr, &received)) {
        ::TranslateMessage(&received);
        ::DispatchMessageA(&received);
    }
    return TRUE;
}

}  // namespace fw

// ---------------------------------------------------------------- CWinThread

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread() {
    if (m_hThread != nullptr)
        ::CloseHandle(m_hThread);
    if (t_thread == this)
        t_thread = nullptr;
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID self) {
    auto* thread = static_cast<CWinThread*>(self);
    t_thread = thread;
    UINT code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    fw::DeleteTemporaryObjects();
    if (thread->m_bAutoDelete)
        delete thread;
    t_thread = nullptr;
    return code;
}

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security) {
    m_hThread = ::CreateThread(security, stackSize, ThreadEntry, this, createFlags | CREATE_SUSPENDED, &m_nThreadID);
    if (m_hThread == nullptr)
        return FALSE;
    if (!(createFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
BOOL CWinThread::SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
int CWinThread::GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }

CWnd* CWinThread::GetMainWnd() {
    if (m_pMainWnd != nullptr)
        return m_pMainWnd;
    if (g_app != nullptr && g_app != this)
        return g_app->m_pMainWnd;
    return nullptr;
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::Run() {
    bool idle = true;
    LONG idleCount = 0;
    MSG peek;
    for (;;) {
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage() {
    BOOL got = ::GetMessageA(&m_msgCur, nullptr, 0, 0);
    if (got == 0)
        return FALSE;
    if (got > 0 && !PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    CWnd* main = GetMainWnd();
    HWND stop = main != nullptr ? main->m_hWnd : nullptr;
    if (fw::WalkPreTranslateTree(stop, msg))
        return TRUE;
    // A window outside the main window's family still gets the main
    // window's translation (its accelerators).
    if (main != nullptr && main->m_hWnd != nullptr && msg->hwnd != nullptr &&
        ::GetAncestor(msg->hwnd, GA_ROOTOWNER) != main->m_hWnd)
        return main->PreTranslateMessage(msg);
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG count) {
    if (count <= 0)
        return TRUE;
    fw::DeleteTemporaryObjects();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg) { return fw::IsIdleMessage(*msg); }

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

// ---------------------------------------------------------------- CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) {
    g_app = this;
    t_thread = this;
    m_nThreadID = ::GetCurrentThreadId();
    m_bAutoDelete = FALSE;
    if (appName != nullptr)
        SetAppName(appName);
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::SetAppName(const char* name) {
    appName_ = name != nullptr ? name : "";
    m_pszAppName = appName_.c_str();
}

void CWinApp::SetRegistryKey(const char* companyName) {
    registryKey_ = companyName != nullptr ? companyName : "";
    m_pszRegistryKey = registryKey_.c_str();
    profileName_ = m_pszAppName != nullptr ? m_pszAppName : "";
    m_pszProfileName = profileName_.c_str();
}

HICON CWinApp::LoadIcon(UINT resourceId) const {
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId));
}

HICON CWinApp::LoadStandardIcon(const char* iconName) const { return ::LoadIconA(nullptr, iconName); }

HCURSOR CWinApp::LoadCursor(UINT resourceId) const {
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId));
}

HCURSOR CWinApp::LoadStandardCursor(const char* cursorName) const { return ::LoadCursorA(nullptr, cursorName); }

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() {
    if (g_oleInitialized) {
        ::OleUninitialize();
        g_oleInitialized = false;
    }
    return CWinThread::ExitInstance();
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
    if (CWnd* main = GetMainWnd())
        main->WinHelp(data, command);
}

int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT) {
    HWND owner = ::GetActiveWindow();
    if (owner == nullptr || ::GetWindowThreadProcessId(owner, nullptr) != ::GetCurrentThreadId()) {
        CWnd* main = GetMainWnd();
        owner = main != nullptr ? main->m_hWnd : nullptr;
    }
    return fw::ShowMessageBox(owner, prompt, m_pszAppName != nullptr ? m_pszAppName : "", type);
}

void CWinApp::OnAppExit() {
    if (CWnd* main = GetMainWnd(); main != nullptr && main->m_hWnd != nullptr)
        main->SendMessage(WM_CLOSE);
}

// ---------------------------------------------------------------- global accessors

CWinApp* AfxGetApp() { return g_app; }

CWinThread* AfxGetThread() { return t_thread; }

CWnd* AfxGetMainWnd() {
    CWinThread* thread = AfxGetThread();
    return thread != nullptr ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
    if (g_app != nullptr && g_app->m_hInstance != nullptr)
        return g_app->m_hInstance;
    return ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle != nullptr ? g_resourceHandle : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE instance) { g_resourceHandle = instance; }

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security) {
    auto* thread = new CWinThread(proc, param);
    if (!thread->CreateThread(createFlags | CREATE_SUSPENDED, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(createFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

int AfxMessageBox(const char* text, UINT type, UINT helpId) {
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return fw::ShowMessageBox(::GetActiveWindow(), text, "", type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    char text[1024] = {};
    ::LoadStringA(AfxGetResourceHandle(), promptId, text, sizeof text);
    return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}

BOOL AfxOleInit() {
    HRESULT hr = ::OleInitialize(nullptr);
    if (FAILED(hr))
        return FALSE;
    g_oleInitialized = true;
    return TRUE;
}

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return FALSE;
    app->m_hInstance = instance;
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = showCommand;

    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(instance, path, MAX_PATH);
    std::string modulePath = path;
    std::string::size_type slash = modulePath.find_last_of("\\/");
    std::string fileName = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    std::string::size_type dot = fileName.find_last_of('.');
    app->exeName_ = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    app->m_pszExeName = app->exeName_.c_str();
    std::string::size_type pathDot = modulePath.find_last_of('.');
    if (pathDot != std::string::npos && (slash == std::string::npos || pathDot > slash))
        modulePath.erase(pathDot);
    app->helpPath_ = modulePath + ".HLP";
    app->m_pszHelpFilePath = app->helpPath_.c_str();
    if (app->m_pszAppName == nullptr)
        app->SetAppName(app->m_pszExeName);
    fw::EnsureCommonControls();
    return TRUE;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !AfxWinInit(instance, previous, commandLine, showCommand))
        return -1;
    if (!app->InitApplication() || !app->InitInstance()) {
        if (app->m_pMainWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
