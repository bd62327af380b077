// Threads and the application object: the message loop with idle
// processing, the thread's main window, worker threads, message boxes and the
// program's entry.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Window.h"

class CCommandLineInfo;
class CDocTemplate;
class CDocument;
class CRecentFileList;

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    // A thread object for the calling thread (the application's).
    CWinThread();
    // A worker that will run proc(param); CreateThread starts it.
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    ~CWinThread() override;

    BOOL CreateThread(DWORD createFlags = 0, UINT stackSize = 0, LPSECURITY_ATTRIBUTES security = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread();
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority() const;
    operator HANDLE() const { return m_hThread; }

    // The main window: this thread's own, else for workers the application's.
    virtual CWnd* GetMainWnd();

    virtual BOOL InitInstance();
    // The message loop: runs OnIdle while no message waits, dispatches the
    // rest, and ends with ExitInstance when WM_QUIT arrives.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Gets and dispatches one message; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // Idle work; TRUE while more is wanted. Count 1 frees temporary objects.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual int ExitInstance();

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;      // workers delete themselves when they end
    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur{};

protected:
    static DWORD WINAPI ThreadEntry(LPVOID self);

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The one application object of the process.
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    // Names and paths; filled by AfxWinInit from the module.
    const char* m_pszAppName = nullptr;
    const char* m_pszExeName = nullptr;
    const char* m_pszHelpFilePath = nullptr;   // program path with ".HLP"
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    void SetAppName(const char* name);
    void SetRegistryKey(const char* companyName);
    // Kept for programs that ask for them; the system draws 3-D controls
    // itself, so there is nothing to switch on.
    BOOL Enable3dControls() { return TRUE; }

    HICON LoadIcon(UINT resourceId) const;
    HICON LoadStandardIcon(const char* iconName) const;
    HCURSOR LoadCursor(UINT resourceId) const;
    HCURSOR LoadStandardCursor(const char* cursorName) const;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    // Writes the recent-file list when it was loaded.
    int ExitInstance() override;
    virtual void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);
    // All message boxes of the class library come here.
    virtual int DoMessageBox(const char* prompt, UINT type, UINT promptId);

    // Documents: the application owns its templates.
    void AddDocTemplate(CDocTemplate* docTemplate);
    CDocTemplate* GetFirstDocTemplate() const;
    // Opens the file in the first template's document; null on failure.
    virtual CDocument* OpenDocumentFile(const char* path);
    // The words of the command line, each handed to the object.
    void ParseCommandLine(CCommandLineInfo& info);
    // Does what the command line asked: a new document, or the file opened.
    // FALSE when that failed, so the program ends.
    BOOL ProcessShellCommand(CCommandLineInfo& info);

    // The profile: values under HKEY_CURRENT_USER "Software\<registry
    // key>\<application name>\<section>" once SetRegistryKey named the key;
    // without it reads give the default and writes fail.
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    // A null value deletes the entry.
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    // Reads the recent-file list ("Recent File List", "File1"...) of that
    // many entries.
    void LoadStdProfileSettings(UINT maxRecentFiles = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const char* path);

    // ID_APP_EXIT: asks the main window to close.
    afx_msg void OnAppExit();
    afx_msg void OnFileNew();
    afx_msg void OnFileOpen();
    afx_msg void OnFilePrintSetup();
    afx_msg void OnUpdateRecentFileMenu(CCmdUI* state);
    afx_msg void OnOpenRecentFile(UINT id);

    std::unique_ptr<CRecentFileList> m_pRecentFileList;

private:
    std::vector<std::unique_ptr<CDocTemplate>> docTemplates_;
    friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPSTR, int);
    std::string appName_;
    std::string exeName_;
    std::string helpPath_;
    std::string registryKey_;
    std::string profileName_;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
// The calling thread's object: the application's thread or a worker started
// by AfxBeginThread; null on other threads.
CWinThread* AfxGetThread();
// The calling thread's main window; null on a thread without a thread object.
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);

// Starts a worker thread; the object deletes itself when the thread ends
// unless m_bAutoDelete is cleared before it does (create it suspended).
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

// Message box owned by the active window (else the main window), with the
// application's name as caption.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

// OLE for the calling thread, released when the application ends.
BOOL AfxOleInit();
// We host no ActiveX controls; kept for programs that ask for it.
inline void AfxEnableControlContainer() {}

// Fills the application object from the module and the command line.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
// The entry of a program: AfxWinInit, InitApplication, InitInstance, Run.
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace fw {
// Every message box of the class library goes through the handler: tests put
// one in that answers instead of a person. Null restores the real one.
using MessageBoxHandler = int (*)(HWND owner, const char* text, const char* caption, UINT type);
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);
// Pumps one message for the calling thread, through its thread object when
// it has one, and tells which it was. On WM_QUIT returns FALSE and posts the
// quit again, so the enclosing loop ends too.
BOOL PumpThreadMessage(MSG& received);
}  // namespace fw
