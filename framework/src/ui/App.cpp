// Threads, the application object, message boxes and the program's entry.
#include "framework/App.h"

#include <atomic>

#include "framework/CommonDialogs.h"
#include "framework/DocView.h"
#include "framework/Frame.h"

#include "Internal.h"

namespace {

// Runs the application object from entry to exit. AfxWinMain fills in the CWinApp that registered
// itself in g_app when it was constructed, runs its init methods, then Run pumps messages until
// WM_QUIT and ExitInstance gives the exit code. Worker threads come from AfxBeginThread and find
// their own object through the thread-local t_thread, while g_app is shared by the whole process.
// The app object must therefore exist before AfxWinMain, which returns -1 without it. Profile
// settings, the recent file list, document opening and message boxes hang off the same object.
CWinApp* g_app = nullptr;
// Null means that resources come from the instance handle; see AfxGetResourceHandle.
HINSTANCE g_resourceHandle = nullptr;
// Set when AfxOleInit succeeds, so that CWinApp::ExitInstance knows it has an OLE initialisation
// to undo.
bool g_oleInitialized = false;
// Atomic because a box may be shown on one thread while another swaps the handler.
std::atomic<fw::MessageBoxHandler> g_messageBoxHandler{nullptr};
// One value per thread. It stays null on a thread that neither built the app object nor started in
// ThreadEntry.
thread_local CWinThread* t_thread = nullptr;

}  // namespace

// ---------------------------------------------------------------- message boxes

namespace fw {

// Returns the handler that was installed before, so a caller can put it back later. Null brings
// back the system's message box.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) { return g_messageBoxHandler.exchange(handler); }

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    // The pointer is loaded once into a local, so a handler removed by another thread between the
    // test and the call cannot turn the call into one through null.
    if (MessageBoxHandler handler = g_messageBoxHandler.load())
        return handler(owner, text, caption, type);
    return ::MessageBoxA(owner, text, caption, type);
}

// One step of a message loop nested inside Run. It returns FALSE on WM_QUIT, and posts the quit
// again with the same exit code, because the nested loop has consumed it and the outer loop would
// otherwise keep waiting.
BOOL PumpThreadMessage(MSG& received) {
    // Going through the thread object lets an overridden PumpMessage or PreTranslateMessage act in
    // nested loops too. Threads without an object use the plain calls below.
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
    // GetMessage returns -1 on an error. Nothing is dispatched then, since the message was not
    // filled, but the result is still TRUE and the loop goes on.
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

// Just stores the procedure and its argument. The system thread starts with CreateThread.
CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

// Closing the handle does not stop the thread, so an object may delete itself on the very thread
// it describes. Clearing t_thread keeps AfxGetThread from returning a dead object there.
CWinThread::~CWinThread() {
    if (m_hThread != nullptr)
        ::CloseHandle(m_hThread);
    if (t_thread == this)
        t_thread = nullptr;
}

// The system calls this on the new thread. The object is registered before the procedure runs, so
// AfxGetThread works inside it, and the exit code is saved in a local because the object may be
// deleted before the return.
DWORD WINAPI CWinThread::ThreadEntry(LPVOID self) {
    auto* thread = static_cast<CWinThread*>(self);
    t_thread = thread;
    UINT code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    // A worker procedure need not run a message loop, so OnIdle cannot be relied on to do this
    // cleanup.
    fw::DeleteTemporaryObjects();
    if (thread->m_bAutoDelete)
        delete thread;
    // Covers the case without m_bAutoDelete, where the object outlives the thread and its
    // destructor has not cleared the pointer.
    t_thread = nullptr;
    return code;
}

// The thread is created suspended whatever the caller asked for, so that m_hThread and m_nThreadID
// are stored before its code can read them or delete the object.
BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security) {
    m_hThread = ::CreateThread(security, stackSize, ThreadEntry, this, createFlags | CREATE_SUSPENDED, &m_nThreadID);
    if (m_hThread == nullptr)
        return FALSE;
    // From here a self-deleting thread may already have destroyed this object, so no member may be
    // touched after the resume.
    if (!(createFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
BOOL CWinThread::SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
int CWinThread::GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }

// The thread's own window comes first, then the application's. A worker thread without a window
// thus still finds one, for example to own a message box.
CWnd* CWinThread::GetMainWnd() {
    if (m_pMainWnd != nullptr)
        return m_pMainWnd;
    if (g_app != nullptr && g_app != this)
        return g_app->m_pMainWnd;
    return nullptr;
}

BOOL CWinThread::InitInstance() { return FALSE; }

// Alternates idle work with pumping. With an empty queue, OnIdle(0) updates the controls and
// returns TRUE, OnIdle(1) frees temporary objects and returns FALSE, and then PumpMessage blocks
// until something arrives.
int CWinThread::Run() {
    bool idle = true;
    LONG idleCount = 0;
    MSG peek;
    for (;;) {
        // PM_NOREMOVE leaves the message for PumpMessage. A message that arrives between two idle
        // steps ends the idle work, so an OnIdle override should do little per call.
        while (idle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            // FALSE means WM_QUIT, which is then in m_msgCur, where ExitInstance reads the exit
            // code.
            if (!PumpMessage())
                return ExitInstance();
            // Messages that fail this test do not restart the idle cycle, which keeps repeated
            // trivial messages from causing a command update after each one.
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Returns FALSE for WM_QUIT alone. A GetMessage error (-1) skips the dispatch and returns TRUE. A
// message taken by PreTranslateMessage must not be dispatched as well, or it would act twice.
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
    // m_hWnd can be null while the object exists, before its window is created or after it is
    // destroyed. The walk then gets no stop window.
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

// Works in two passes: count 0 refreshes command states and asks for another call, and a later
// count frees temporary objects and ends the cycle. An override should call this one, or both jobs
// stop.
BOOL CWinThread::OnIdle(LONG count) {
    if (count <= 0) {
        // Control bars show the state of their commands.
        CWnd* main = GetMainWnd();
        // A hidden window has no visible bars to refresh, so the broadcast is skipped.
        if (main != nullptr && main->m_hWnd != nullptr && ::IsWindowVisible(main->m_hWnd))
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        return TRUE;
    }
    fw::DeleteTemporaryObjects();
    return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg) { return fw::IsIdleMessage(*msg); }

// For WM_QUIT, wParam is the value that was given to PostQuitMessage.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

// ---------------------------------------------------------------- CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
    ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) {
    // Registration happens in the constructor so that a global application object is found by
    // AfxWinMain. It must be built on the thread that will call Run, because t_thread and the id
    // are taken from the current thread.
    g_app = this;
    t_thread = this;
    m_nThreadID = ::GetCurrentThreadId();
    // The application object is not created by AfxBeginThread, so thread code must not delete it.
    m_bAutoDelete = FALSE;
    if (appName != nullptr)
        SetAppName(appName);
}

CWinApp::~CWinApp() {
    // The test leaves another application object registered if it took over in the meantime.
    if (g_app == this)
        g_app = nullptr;
}

// m_pszAppName points into appName_, so the two must change together: assigning to the string may
// move its buffer. Null becomes an empty name.
void CWinApp::SetAppName(const char* name) {
    appName_ = name != nullptr ? name : "";
    m_pszAppName = appName_.c_str();
}

void CWinApp::SetRegistryKey(const char* companyName) {
    registryKey_ = companyName != nullptr ? companyName : "";
    m_pszRegistryKey = registryKey_.c_str();
    // The profile name is a copy of the application name at this moment. Set the name first, since
    // a later SetAppName does not change where settings are stored.
    profileName_ = m_pszAppName != nullptr ? m_pszAppName : "";
    m_pszProfileName = profileName_.c_str();
}

HICON CWinApp::LoadIcon(UINT resourceId) const {
    // Uses the resource handle rather than the instance handle, so AfxSetResourceHandle can
    // redirect the lookup to another module.
    return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId));
}

HICON CWinApp::LoadStandardIcon(const char* iconName) const { return ::LoadIconA(nullptr, iconName); }

HCURSOR CWinApp::LoadCursor(UINT resourceId) const {
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId));
}

HCURSOR CWinApp::LoadStandardCursor(const char* cursorName) const { return ::LoadCursorA(nullptr, cursorName); }

BOOL CWinApp::InitApplication() { return TRUE; }

// Returning TRUE lets AfxWinMain go on to Run, unlike the CWinThread base, which returns FALSE.
BOOL CWinApp::InitInstance() { return TRUE; }

// Reached both after Run and after a failed init. An override should call it, or the recent file
// list is not written and OLE stays initialised.
int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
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

// The owner is disabled while the box is open, so it has to be a window of this thread where
// possible. If the active window is missing or belongs to another thread, the main window is used,
// and without one the box has no owner.
int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT) {
    HWND owner = ::GetActiveWindow();
    if (owner == nullptr || ::GetWindowThreadProcessId(owner, nullptr) != ::GetCurrentThreadId()) {
        CWnd* main = GetMainWnd();
        owner = main != nullptr ? main->m_hWnd : nullptr;
    }
    return fw::ShowMessageBox(owner, prompt, m_pszAppName != nullptr ? m_pszAppName : "", type);
}

// Takes ownership: the list deletes the template, so pass one made with new and do not delete it
// elsewhere.
void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) { docTemplates_.emplace_back(docTemplate); }

// New and Open use just the first template added, so the order of AddDocTemplate calls matters.
CDocTemplate* CWinApp::GetFirstDocTemplate() const {
    return docTemplates_.empty() ? nullptr : docTemplates_.front().get();
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
    CDocTemplate* docTemplate = GetFirstDocTemplate();
    return docTemplate != nullptr ? docTemplate->OpenDocumentFile(path) : nullptr;
}

// Splits the command line and passes each word to ParseParam with a flag mark and a last-word
// mark. For example, /p "a b.txt" gives p as a flag, then a b.txt as a plain word that is last.
void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
    // Words are separated by blanks; quotes hold blanks inside a word.
    std::vector<std::string> words;
    const char* at = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
    while (*at != '\0') {
        while (*at == ' ' || *at == '\t')
            ++at;
        if (*at == '\0')
            break;
        std::string word;
        bool quoted = false;
        // A quote switches the mode and is dropped, so it may also stand in the middle of a word.
        // An unclosed quote takes in the rest of the line, and an empty pair yields an empty word.
        for (; *at != '\0' && (quoted || (*at != ' ' && *at != '\t')); ++at) {
            if (*at == '"')
                quoted = !quoted;
            else
                word += *at;
        }
        words.push_back(word);
    }
    for (size_t index = 0; index < words.size(); ++index) {
        const std::string& word = words[index];
        // The length test leaves a lone slash or dash as a plain word. Quotes are gone by now, so
        // a quoted word that starts with a dash still counts as a flag.
        const bool flag = word.size() > 1 && (word[0] == '/' || word[0] == '-');
        info.ParseParam(flag ? word.c_str() + 1 : word.c_str(), flag, index + 1 == words.size());
    }
}

// TRUE means that the application should go on to run. FALSE means that opening failed, or that a
// print job is finished and the program should end.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        // OnFileNew returns nothing, so the presence of a main window stands for success.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
    case CCommandLineInfo::FilePrint: {
        CDocument* document = OpenDocumentFile(info.m_strFileName);
        if (document == nullptr)
            return FALSE;
        if (info.m_nShellCommand == CCommandLineInfo::FilePrint && !document->GetViews().empty()) {
            // SendMessage returns after the command has been handled, so the window is not
            // destroyed while printing is being started.
            document->GetViews().front()->SendMessage(WM_COMMAND, ID_FILE_PRINT);
            if (m_pMainWnd != nullptr)
                m_pMainWnd->DestroyWindow();
            return FALSE;
        }
        return TRUE;
    }
    default:
        return TRUE;
    }
}

namespace {

// The key of a profile section; null without a registry key.
HKEY OpenSectionKey(const char* registryKey, const char* profileName, const char* section, bool create) {
    // An empty key name counts as none, so reads give their default and writes return FALSE until
    // SetRegistryKey has been called. The caller must close a key that is returned.
    if (registryKey == nullptr || *registryKey == '\0' || section == nullptr)
        return nullptr;
    std::string path = std::string("Software\\") + registryKey + "\\" + (profileName ? profileName : "") +
                       "\\" + section;
    HKEY key = nullptr;
    // Reading opens an existing key with read access and creates nothing. Writing creates the
    // missing levels, such as Software\Key\App\Section.
    LONG status = create ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                              nullptr, &key, nullptr)
                         : ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

// Gives the default when the key or entry is missing, when the type is not REG_SZ, or when the
// second read fails.
CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
    CString value = defaultValue != nullptr ? defaultValue : "";
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, false);
    if (key == nullptr)
        return value;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer and asks for the type and size alone, so the buffer can be
    // made to fit.
    if (::RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::string text(size, '\0');
        if (::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
            ERROR_SUCCESS) {
            // The stored size normally counts the terminator: "abc" reports 4 bytes and is cut to
            // 3. Text stored without one works too, because std::string adds its own.
            text.resize(std::char_traits<char>::length(text.c_str()));
            value = text.c_str();
        }
    }
    ::RegCloseKey(key);
    return value;
}

// The default passes through UINT, so -1 comes back as 4294967295 and as -1 again when cast to
// int.
UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
    UINT value = static_cast<UINT>(defaultValue);
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, false);
    if (key == nullptr)
        return value;
    DWORD stored = 0;
    DWORD type = 0;
    // Limits the read to four bytes. A longer value fails with an error, and a shorter one of
    // another type is rejected by the type test.
    DWORD size = sizeof stored;
    if (::RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
        value = stored;
    ::RegCloseKey(key);
    return value;
}

// A null value deletes the entry, while an empty string stores an empty one. The key is opened for
// creation in both cases.
BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, true);
    if (key == nullptr)
        return FALSE;
    // The size includes the terminator, so "abc" is written as 4 bytes.
    LONG status = value == nullptr
                      ? ::RegDeleteValueA(key, entry)
                      : ::RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                         static_cast<DWORD>(std::char_traits<char>::length(value) + 1));
    ::RegCloseKey(key);
    // Deleting an entry that is not there has the wanted outcome, so it counts as success.
    return status == ERROR_SUCCESS || (value == nullptr && status == ERROR_FILE_NOT_FOUND);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
    HKEY key = OpenSectionKey(m_pszRegistryKey, m_pszProfileName, section, true);
    if (key == nullptr)
        return FALSE;
    // A negative number keeps its bit pattern, and GetProfileInt returns the same bits.
    const DWORD stored = static_cast<DWORD>(value);
    LONG status = ::RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// Zero leaves the list null, which the other recent file methods take to mean that the feature is
// off. The message map routes commands up to ID_FILE_MRU_FILE16.
void CWinApp::LoadStdProfileSettings(UINT maxRecentFiles) {
    if (maxRecentFiles == 0)
        return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(ID_FILE_MRU_FILE1, "Recent File List", "File%d",
                                                          static_cast<int>(maxRecentFiles));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(const char* path) {
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->Add(path);
}

void CWinApp::OnFileNew() {
    // A null path asks the template for a new document instead of a stored one.
    if (CDocTemplate* docTemplate = GetFirstDocTemplate())
        docTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||");
    if (dialog.DoModal() == IDOK)
        OpenDocumentFile(dialog.GetPathName());
}

void CWinApp::OnFilePrintSetup() {
    CPrintDialog dialog(TRUE);
    // A second object asks for the default printer, so the probe does not alter the dialog about
    // to be shown.
    CPrintDialog defaults(FALSE);
    if (!defaults.GetDefaults()) {
        AfxMessageBox(fw::NoPrinterMessage(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    dialog.DoModal();
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* state) {
    if (m_pRecentFileList == nullptr)
        state->Enable(FALSE);
    else
        m_pRecentFileList->UpdateMenu(state);
}

void CWinApp::OnOpenRecentFile(UINT id) {
    if (m_pRecentFileList == nullptr)
        return;
    // The command ids run in list order: ID_FILE_MRU_FILE1 + 2 gives index 2, the third entry. The
    // check that follows guards against a command for a slot the list no longer fills.
    const int index = static_cast<int>(id - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetCount())
        return;
    // Holds its own string, so the path stays usable if opening a document changes the list.
    const CString path = (*m_pRecentFileList)[index];
    // A file that no longer opens leaves the list.
    if (OpenDocumentFile(path) == nullptr)
        m_pRecentFileList->Remove(index);
}

void CWinApp::OnAppExit() {
    // WM_CLOSE takes the same route as the window's close button, so the window can still ask
    // about unsaved work or refuse.
    if (CWnd* main = GetMainWnd(); main != nullptr && main->m_hWnd != nullptr)
        main->SendMessage(WM_CLOSE);
}

// ---------------------------------------------------------------- global accessors

CWinApp* AfxGetApp() { return g_app; }

CWinThread* AfxGetThread() { return t_thread; }

// Null on threads without a thread object, even while the application has a main window.
CWnd* AfxGetMainWnd() {
    CWinThread* thread = AfxGetThread();
    return thread != nullptr ? thread->GetMainWnd() : nullptr;
}

// Before AfxWinInit has stored the instance, the handle of the running executable serves instead.
HINSTANCE AfxGetInstanceHandle() {
    if (g_app != nullptr && g_app->m_hInstance != nullptr)
        return g_app->m_hInstance;
    return ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return g_resourceHandle != nullptr ? g_resourceHandle : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE instance) { g_resourceHandle = instance; }

// Passing CREATE_SUSPENDED on to CreateThread keeps the thread still until its priority is set. If
// m_bAutoDelete is set, the returned pointer may dangle once the thread runs, so a caller who
// needs it should ask for a suspended start.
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
    // Goes through the virtual-style DoMessageBox for its owner and caption. Without an
    // application object, the active window and an empty caption are used.
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(text, type, helpId);
    return fw::ShowMessageBox(::GetActiveWindow(), text, "", type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId) {
    // Zero-filled, so a missing string shows as empty text. Longer strings are cut to 1023
    // characters.
    char text[1024] = {};
    ::LoadStringA(AfxGetResourceHandle(), promptId, text, sizeof text);
    // A help id of -1 means none was given, and the prompt's own id takes its place.
    return AfxMessageBox(text, type, helpId == static_cast<UINT>(-1) ? promptId : helpId);
}

// Must run on the thread that later calls ExitInstance, because OLE is initialised per thread.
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
    // The pointer is kept as it is, so the command line must outlive the application object's use
    // of it.
    app->m_lpCmdLine = commandLine;
    app->m_nCmdShow = showCommand;

    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(instance, path, MAX_PATH);
    std::string modulePath = path;
    std::string::size_type slash = modulePath.find_last_of("\\/");
    std::string fileName = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
    std::string::size_type dot = fileName.find_last_of('.');
    // For C:\Tools\Edit.exe the name is Edit. The text is stored in the application object because
    // m_pszExeName points into it.
    app->exeName_ = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    app->m_pszExeName = app->exeName_.c_str();
    std::string::size_type pathDot = modulePath.find_last_of('.');
    // A dot before the last slash belongs to a folder. C:\v1.2\Edit keeps its path and gives
    // C:\v1.2\Edit.HLP, where cutting at the dot would give C:\v1.HLP.
    if (pathDot != std::string::npos && (slash == std::string::npos || pathDot > slash))
        modulePath.erase(pathDot);
    app->helpPath_ = modulePath + ".HLP";
    app->m_pszHelpFilePath = app->helpPath_.c_str();
    // A name set earlier, for instance through the constructor, wins over the file name.
    if (app->m_pszAppName == nullptr)
        app->SetAppName(app->m_pszExeName);
    fw::EnsureCommonControls();
    return TRUE;
}

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !AfxWinInit(instance, previous, commandLine, showCommand))
        return -1;
    // InitInstance is not called when InitApplication fails. Either failure destroys a main window
    // that was already made and still runs ExitInstance, so cleanup is the same as after Run.
    if (!app->InitApplication() || !app->InitInstance()) {
        if (app->m_pMainWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}
