// Documents, views, printing and document templates.
#include "framework/DocView.h"

#include <algorithm>

#include "framework/App.h"
#include "framework/CommonDialogs.h"
#include "framework/File.h"
#include "framework/Gdi.h"
#include "framework/Menu.h"
#include "Internal.h"
#include "PrintPreview.h"

namespace fw {

// Gives the printable area of the default printer in device pixels, or a fixed 4700 by 6700 when
// no printer defaults can be had.
CSize DefaultPrinterPageSize() {
    CPrintDialog printer(FALSE);
    if (printer.GetDefaults()) {
        HDC dc = printer.GetPrinterDC();
        return CSize(::GetDeviceCaps(dc, HORZRES), ::GetDeviceCaps(dc, VERTRES));
    }
    return CSize(4700, 6700);
}

const char* NoPrinterMessage() {
    return "No printer is installed.\nInstall a printer to print; Print Preview shows the page meanwhile.";
}

}  // namespace fw

// ---------------------------------------------------------------- CDocument

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

// Clearing the back pointers keeps ~CView and CView::OnDestroy from calling RemoveView on a
// document that is gone. The template is told last, so that it can drop its own pointer.
CDocument::~CDocument() {
    // Views outlive a document only while their windows are being destroyed.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) { m_strTitle = title != nullptr ? title : ""; }

// Also sets the title to the part after the last backslash. For C:\docs\a.txt the slash is at 7
// and Mid(8) gives a.txt; a path without a backslash becomes the title as a whole. An empty path
// does not enter the recent files.
void CDocument::SetPathName(const char* path, BOOL addToRecentFiles) {
    m_strPathName = path != nullptr ? path : "";
    const int slash = m_strPathName.ReverseFind('\\');
    SetTitle(slash < 0 ? m_strPathName : m_strPathName.Mid(slash + 1));
    if (addToRecentFiles && !m_strPathName.IsEmpty()) {
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
    }
}

// Adding a view twice leaves a single entry in the list, so UpdateAllViews notifies it once.
void CDocument::AddView(CView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
    // A view that has meanwhile been attached to another document keeps that pointer.
    if (view->m_pDocument == this)
        view->m_pDocument = nullptr;
}

// The sender is skipped because it made the change itself; a null sender reaches all views.
// OnUpdate must not add or remove views of this document, as that would invalidate the iteration
// over m_views.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    for (CView* view : m_views) {
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

// CSingleDocTemplate uses one document object again and again, so the old contents and path have
// to be cleared here.
BOOL CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The old contents are dropped only after the file could be opened, so a failed open leaves the
// document as it was. This base version reads nothing from the file, and the path is set by the
// caller after success.
BOOL CDocument::OnOpenDocument(const char* path) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        CString text;
        text.Format("Cannot open the file %s.", path);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// This base version writes no data of its own. The modified flag is cleared only once the file
// could be opened and closed, so after a failure the document still counts as changed.
BOOL CDocument::OnSaveDocument(const char* path) {
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
        CString text;
        text.Format("Cannot save the file %s.", path);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return FALSE;
    }
    file.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::DeleteContents() {}

// The document deletes itself at the end, so it must come from the heap, and the caller must not
// touch it afterwards.
void CDocument::OnCloseDocument() {
    // Each frame goes with its views; the views leave the list as they go.
    std::vector<HWND> frames;
    // The frames are gathered before one is destroyed, because CView::OnDestroy removes its view
    // from m_views and would upset this loop. Several views in one frame yield a single entry, so
    // no handle is destroyed twice.
    for (CView* view : m_views) {
        if (view->m_hWnd != nullptr) {
            HWND frame = ::GetAncestor(view->m_hWnd, GA_ROOT);
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
        }
    }
    for (HWND frame : frames)
        ::DestroyWindow(frame);
    DeleteContents();
    delete this;
}

// A null or empty path brings up the file dialog, with the current path, or else the title, as the
// suggested name. FALSE means that the user cancelled or the save failed.
BOOL CDocument::DoSave(const char* path) {
    CString chosen = path != nullptr ? path : "";
    if (chosen.IsEmpty()) {
        CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
        CFileDialog dialog(FALSE, nullptr, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.*)|*.*||");
        if (dialog.DoModal() != IDOK)
            return FALSE;
        chosen = dialog.GetPathName();
    }
    if (!OnSaveDocument(chosen))
        return FALSE;
    // The new path is taken over only after the save, so a failed Save As leaves the document tied
    // to its former file.
    SetPathName(chosen);
    return TRUE;
}

void CDocument::OnFileSave() { DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<const char*>(m_strPathName)); }

void CDocument::OnFileSaveAs() { DoSave(nullptr); }

// Second half of the command route: CView::OnCmdMsg passes on what the view does not handle, and
// the document passes the rest to its template.
BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    if (CCmdTarget::OnCmdMsg(id, code, extra, probe))
        return TRUE;
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(id, code, extra, probe);
}

// ---------------------------------------------------------------- CPrintInfo

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog(FALSE)) {}

// The print dialog belongs to this object. A printer DC that has to outlive it must be detached
// first, as OnFilePrint does.
CPrintInfo::~CPrintInfo() { delete m_pPD; }

// ---------------------------------------------------------------- CView

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_MESSAGE(WM_INITIALUPDATE, HandleInitialUpdate)
    ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CView::CView() = default;

// Covers a view deleted without passing through OnDestroy, for example one whose window was never
// created. After OnDestroy the pointer is already null.
CView::~CView() {
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    // The class is chosen only if a derived view named none. The + 1 is the Windows convention for
    // giving a system color as a background brush.
    if (cs.lpszClass == nullptr)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The cast is unchecked, so whoever creates a view must pass a CCreateContext or null here.
    // CreateNewFrame fills one in, and this is where the view joins its document.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context != nullptr && context->m_pCurrentDoc != nullptr)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

// The frame and the document both hold pointers to this view. Both are cleared here, since
// PostNcDestroy deletes the object soon after.
void CView::OnDestroy() {
    if (CWnd* parent = GetParent()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(parent); frame != nullptr && frame->GetActiveView() == this)
            frame->SetActiveView(nullptr);
    }
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
    CWnd::OnDestroy();
}

// The view frees itself with its window, so it must be created with new and not deleted by its
// owner as well.
void CView::PostNcDestroy() { delete this; }

void CView::OnPaint() {
    // CPaintDC validates the update region even if OnDraw draws nothing; without it Windows would
    // keep sending WM_PAINT.
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

LRESULT CView::HandleInitialUpdate(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
}

// A null sender with no hint means that everything may have changed, and the default OnUpdate
// answers by repainting the whole view.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    if (CWnd::OnCmdMsg(id, code, extra, probe))
        return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(id, code, extra, probe);
}

BOOL CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

// A maximum of 0xFFFF stands for an unknown page count. On page 1 the flag becomes TRUE and the
// page is printed; on page 2 it becomes FALSE and OnFilePrint leaves its loop. A view that sets a
// maximum page is not limited this way.
void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
    // Without a known page count, one page is printed.
    if (info != nullptr && dc->IsPrinting() && info->GetMaxPage() == 0xFFFF)
        info->m_bContinuePrinting = info->m_nCurPage == 1;
}

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

// Returns TRUE when printing or preview may go on. A preview shows no dialog and accepts a missing
// printer; a print job needs both the user's OK and a printer DC.
BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    CPrintDialog& dialog = *info->m_pPD;
    if (!dialog.GetDefaults()) {
        // The preview draws on the page of no printer; a print job cannot go on.
        if (info->m_bPreview)
            return TRUE;
        AfxMessageBox(fw::NoPrinterMessage(), MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    if (info->m_bPreview)
        return TRUE;
    // GetDefaults has produced a DC for the default printer. It is released here because the user
    // may pick another printer in the dialog, which then supplies a DC of its own.
    if (HDC defaults = dialog.DetachPrinterDC())
        ::DeleteDC(defaults);
    dialog.m_pd.nMinPage = static_cast<WORD>(info->GetMinPage());
    // The dialog keeps page numbers as 16-bit words, so the maximum is capped at 0xFFFF before the
    // cast.
    dialog.m_pd.nMaxPage = static_cast<WORD>(std::min<UINT>(info->GetMaxPage(), 0xFFFF));
    dialog.m_pd.nFromPage = dialog.m_pd.nMinPage;
    dialog.m_pd.nToPage = dialog.m_pd.nMaxPage;
    dialog.m_pd.hwndOwner = fw::ModalOwner(this);
    return dialog.DoModal() == IDOK && dialog.GetPrinterDC() != nullptr;
}

void CView::OnFilePrint() {
    CPrintInfo info;
    if (!OnPreparePrinting(&info))
        return;
    CDC dc;
    // Detaching hands the DC over to this CDC, so that the dialog owned by info does not hold it
    // too.
    dc.Attach(info.m_pPD->DetachPrinterDC());
    // Must be set before the page loop, where OnPrepareDC asks dc->IsPrinting().
    dc.m_bPrinting = TRUE;
    CString title;
    if (m_pDocument != nullptr)
        title = m_pDocument->GetTitle();
    if (title.IsEmpty())
        GetTopLevelParent()->GetWindowText(title);
    // Comes before the loop so that an override can measure the printer and set the page range,
    // which the loop condition reads afresh for each page.
    OnBeginPrinting(&dc, &info);
    bool failed = dc.StartDoc(title) <= 0;
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    for (UINT page = info.GetMinPage(); !failed && page <= info.GetMaxPage(); ++page) {
        info.m_nCurPage = page;
        // Called for each page before StartPage, since this is where printing can be stopped.
        // Breaking off here leaves no blank page and does not count as a failure, so EndDoc still
        // follows.
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting)
            break;
        failed = dc.StartPage() <= 0;
        if (!failed) {
            OnPrint(&dc, &info);
            failed = dc.EndPage() <= 0;
        }
    }
    if (failed) {
        dc.AbortDoc();
        AfxMessageBox("Printing failed.", MB_OK | MB_ICONEXCLAMATION);
    } else {
        dc.EndDoc();
    }
    // Runs after a failure as well, so whatever OnBeginPrinting allocated can be released here.
    OnEndPrinting(&dc, &info);
}

void CView::OnFilePrintPreview() {
    CPrintInfo info;
    // Must come before OnPreparePrinting, where the flag suppresses the print dialog and lets the
    // preview open without a printer.
    info.m_bPreview = TRUE;
    if (!OnPreparePrinting(&info))
        return;
    fw::OpenPrintPreview(this, info);
}

// ---------------------------------------------------------------- templates

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {
    // LoadStringA cuts the text to 511 characters and a zero. If the resource is missing the
    // buffer stays empty, and SetDefaultTitle then falls back to its fixed title.
    char text[512] = {};
    ::LoadStringA(AfxGetResourceHandle(), resourceId, text, sizeof text);
    m_strDocStrings = text;
}

CDocTemplate::~CDocTemplate() = default;

// Picks one part of the string, counting from 0, with line feeds between the parts. In
// "Pad\nNote\nText", index 1 starts at 4 and ends at 8, giving Note; index 2 finds no further line
// feed and takes the rest. Index 3 returns FALSE with an empty text, while an empty part returns
// TRUE.
BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
    text.Empty();
    int start = 0;
    for (int part = 0; part < index; ++part) {
        const int lineFeed = m_strDocStrings.Find('\n', start);
        if (lineFeed < 0)
            return FALSE;
        start = lineFeed + 1;
    }
    const int end = m_strDocStrings.Find('\n', start);
    text = end < 0 ? m_strDocStrings.Mid(start) : m_strDocStrings.Mid(start, end - start);
    return TRUE;
}

CDocument* CDocTemplate::CreateNewDocument() {
    CObject* object = m_pDocClass != nullptr ? m_pDocClass->CreateObject() : nullptr;
    // The class is given at run time, so the type is checked before the static_cast. An object of
    // the wrong type is deleted here because nobody else holds it.
    if (object == nullptr || !object->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete object;
        return nullptr;
    }
    auto* document = static_cast<CDocument*>(object);
    document->m_pDocTemplate = this;
    return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document) {
    CObject* object = m_pFrameClass != nullptr ? m_pFrameClass->CreateObject() : nullptr;
    if (object == nullptr || !object->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        delete object;
        return nullptr;
    }
    auto* frame = static_cast<CFrameWnd*>(object);
    // The context lives on the stack and is valid only during LoadFrame. The view must take what
    // it needs while it is being created, as CView::OnCreate does.
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = document;
    context.m_pNewDocTemplate = this;
    // The first frame is the main window from its first message on.
    CWinApp* app = AfxGetApp();
    const bool main = app != nullptr && app->m_pMainWnd == nullptr;
    if (main)
        app->m_pMainWnd = frame;
    // A frame that fails is deleted with its window.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
        // The frame may already be deleted here, so its pointer is compared but not followed.
        // Resetting m_pMainWnd lets the next frame become the main window.
        if (main && app->m_pMainWnd == frame)
            app->m_pMainWnd = nullptr;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
    frame->InitialUpdateFrame(document, makeVisible);
}

void CDocTemplate::SetDefaultTitle(CDocument* document) {
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = "Untitled";
    document->SetTitle(title);
}

// A document that has since been given to another template keeps its pointer.
void CDocTemplate::RemoveDocument(CDocument* document) {
    if (document->m_pDocTemplate == this)
        document->m_pDocTemplate = nullptr;
}

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass,
                                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    // A document whose frame never closed goes with its template.
    if (CDocument* document = m_pOnlyDoc) {
        // Both links are cut before the delete, so that ~CDocument does not call back into a
        // template that is itself being destroyed.
        m_pOnlyDoc = nullptr;
        document->m_pDocTemplate = nullptr;
        delete document;
    }
}

void CSingleDocTemplate::RemoveDocument(CDocument* document) {
    CDocTemplate::RemoveDocument(document);
    // With the pointer null, the next OpenDocumentFile builds a new document and frame.
    if (m_pOnlyDoc == document)
        m_pOnlyDoc = nullptr;
}

// Opens path, or starts an empty document when it is null. The first call creates the document and
// its frame; later calls load into the same document and keep the window. Null is returned on
// failure.
CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
    CDocument* document = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    const bool created = document == nullptr;
    if (created) {
        document = CreateNewDocument();
        if (document == nullptr)
            return nullptr;
        m_pOnlyDoc = document;
        frame = CreateNewFrame(document);
        if (frame == nullptr) {
            delete document;
            return nullptr;
        }
    }
    if (path == nullptr) {
        // The title is set first, so an override of OnNewDocument can still replace it.
        SetDefaultTitle(document);
        if (!document->OnNewDocument()) {
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    } else if (!document->OnOpenDocument(path)) {
        // Only a frame made by this call is destroyed. A window that was open before stays, even
        // though the file could not be loaded.
        if (created)
            frame->DestroyWindow();
        return nullptr;
    } else {
        document->SetPathName(path);
    }
    // A new frame still needs its first update and is shown only now, with the document loaded. An
    // existing one merely has its views refreshed.
    if (created)
        InitialUpdateFrame(frame, document, makeVisible);
    else
        document->UpdateAllViews(nullptr);
    return document;
}

// ---------------------------------------------------------------- command line

IMPLEMENT_DYNAMIC(CCommandLineInfo, CObject)

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
    // Flags are compared without regard to case, and unknown ones are ignored.
    if (flag) {
        if (lstrcmpiA(param, "p") == 0)
            m_nShellCommand = FilePrint;
        else if (lstrcmpiA(param, "nologo") == 0)
            m_bShowSplash = FALSE;
        return;
    }
    // Only the first file name counts. It turns FileNew into FileOpen but leaves FilePrint alone,
    // so "/p note.txt" prints the file, as does "note.txt /p".
    if (m_strFileName.IsEmpty()) {
        m_strFileName = param;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}

// ---------------------------------------------------------------- recent files

CRecentFileList::CRecentFileList(UINT firstId, const char* section, const char* entryFormat, int size)
    : m_nFirstId(firstId), m_strSection(section), m_strEntryFormat(entryFormat),
      m_names(static_cast<size_t>(size > 0 ? size : 1)) {}

// Puts the path in front without changing the length of the list. With A, B, C, D, adding C gives
// C, A, B, D; adding E drops D and gives E, A, B, C. Paths that differ only in case count as the
// same.
void CRecentFileList::Add(const char* path) {
    if (path == nullptr || *path == '\0')
        return;
    auto same = std::find_if(m_names.begin(), m_names.end(),
                             [path](const CString& name) { return name.CompareNoCase(path) == 0; });
    // The constructor makes at least one place, so the step back from the end is valid.
    if (same == m_names.end())
        same = m_names.end() - 1;
    // The entries above the one it replaces move down one place.
    std::move_backward(m_names.begin(), same, same + 1);
    m_names.front() = path;
}

void CRecentFileList::Remove(int index) {
    if (index < 0 || index >= GetSize())
        return;
    m_names.erase(m_names.begin() + index);
    // A blank place at the end keeps the size fixed, which the loops over GetSize() rely on.
    m_names.emplace_back();
}

// UpdateMenu shows the first GetCount() places, so blanks have to follow the names. Add and Remove
// keep them in that order.
int CRecentFileList::GetCount() const {
    return static_cast<int>(
        std::count_if(m_names.begin(), m_names.end(), [](const CString& name) { return !name.IsEmpty(); }));
}

void CRecentFileList::ReadList() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // Entries are numbered from 1 in the profile, so index 0 is stored under number 1. WriteList
    // uses the same numbering.
    for (int index = 0; index < GetSize(); ++index) {
        CString entry;
        entry.Format(m_strEntryFormat, index + 1);
        m_names[static_cast<size_t>(index)] = app->GetProfileString(m_strSection, entry, "");
    }
}

void CRecentFileList::WriteList() const {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    for (int index = 0; index < GetSize(); ++index) {
        CString entry;
        entry.Format(m_strEntryFormat, index + 1);
        const CString& name = m_names[static_cast<size_t>(index)];
        // A blank place is passed as null, which in the Windows profile functions deletes the
        // entry instead of storing an empty one.
        app->WriteProfileString(m_strSection, entry, name.IsEmpty() ? nullptr : static_cast<const char*>(name));
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* state) {
    CMenu* menu = state->m_pMenu;
    if (menu == nullptr)
        return;
    // The item's first text is kept before the deletion below removes it, because it is shown
    // again, grayed, whenever the list is empty.
    if (m_strOriginal.IsEmpty())
        menu->GetMenuString(state->m_nID, m_strOriginal, MF_BYCOMMAND);
    // Out with the entries shown last time, in with today's.
    for (int index = 0; index < GetSize(); ++index)
        menu->DeleteMenu(m_nFirstId + static_cast<UINT>(index), MF_BYCOMMAND);
    const int count = GetCount();
    if (count == 0) {
        menu->InsertMenu(state->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_nFirstId, m_strOriginal);
        state->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
        return;
    }
    // Positions and ids rise together, so the id minus m_nFirstId is the index in the list. The
    // first entry, C:\docs\a.txt, appears as "&1 a.txt" with 1 as its access key.
    for (int index = 0; index < count; ++index) {
        const CString& name = m_names[static_cast<size_t>(index)];
        const int slash = name.ReverseFind('\\');
        CString text;
        text.Format("&%d %s", index + 1, static_cast<const char*>(slash < 0 ? name : name.Mid(slash + 1)));
        menu->InsertMenu(state->m_nIndex + static_cast<UINT>(index), MF_BYPOSITION | MF_STRING,
                         m_nFirstId + static_cast<UINT>(index), text);
    }
    // The entries need no further query in this pass.
    state->m_nIndex += static_cast<UINT>(count - 1);
    // The index now stands on the last entry inserted: with 4 names from position 3 it is 6, so a
    // caller that adds 1 goes on at 7. The item count is read again because the menu has changed
    // in length.
    state->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
    state->m_bEnableChanged = TRUE;
}
