// Documents and views: a document template makes a document, its frame and
// the frame's view; the view draws the document on the screen, on the
// printer and in the print preview. Commands reach the active view, then its
// document, then the frame and the application.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/Frame.h"
#include "framework/String.h"
#include "framework/Window.h"

class CDC;
class CDocTemplate;
class CDocument;
class CPrintDialog;
class CView;

// Standard commands of documents and views.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_SAVE 0xE103
#define ID_FILE_SAVE_AS 0xE104
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE16 0xE11F
#define ID_EDIT_FIND 0xE124

// The print preview's buttons.
#define AFX_ID_PREVIEW_PRINT 0xE300
#define AFX_ID_PREVIEW_CLOSE 0xE301

// Sent to a frame's descendants once its document is loaded.
#define WM_INITIALUPDATE 0x0364

// What a template hands the frame it creates, so the frame makes the view.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and the title from its file name; adds the path to the
    // application's recent files when asked.
    virtual void SetPathName(const char* path, BOOL addToRecentFiles = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    // A document without contents: clears the old ones and the path.
    virtual BOOL OnNewDocument();
    // Reads the file; the base opens it to see that it is readable.
    virtual BOOL OnOpenDocument(const char* path);
    // Writes the file; the base holds nothing and writes an empty file.
    virtual BOOL OnSaveDocument(const char* path);
    virtual void DeleteContents();
    // Destroys the document's frames, then the document.
    virtual void OnCloseDocument();
    // Saves under the path, or under one chosen in a save dialog when null.
    virtual BOOL DoSave(const char* path);
    // The view's document commands route here, then to the template.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) override;

    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();

    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;

    DECLARE_MESSAGE_MAP()
};

// What a print job or preview knows: its pages, the page being drawn and
// the area to draw it in, in the printer's units.
class CPrintInfo {
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_nMinPage = page; }
    void SetMaxPage(UINT page) { m_nMaxPage = page; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

    CPrintDialog* m_pPD;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    CRect m_rectDraw;
    void* m_lpUserData = nullptr;

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }

    // Draws the document on the screen, the printer or the preview
    // (dc->IsPrinting() tells which kind).
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

    // Printing: pages and dialog first (the base asks DoPreparePrinting),
    // then for each page OnPrepareDC and OnPrint (the base draws OnDraw).
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The print dialog for a print job; the default printer for a preview.
    // FALSE (after saying so) when there is no printer, or when cancelled.
    BOOL DoPreparePrinting(CPrintInfo* info);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnFilePrint();
    afx_msg void OnFilePrintPreview();

    CDocument* m_pDocument = nullptr;

protected:
    afx_msg LRESULT HandleInitialUpdate(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    // Parts of the template's string (resource of the template's id),
    // separated by line feeds.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    ~CDocTemplate() override;

    BOOL GetDocString(CString& text, DocStringIndex index) const;
    // A new document of the path (a new, empty one when null) in a frame of
    // its own; null when the document or its frame could not be made.
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* document);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
    virtual void SetDefaultTitle(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    // The documents of this template.
    virtual CDocument* GetOnlyDocument() const = 0;

    UINT GetResourceId() const { return m_nIDResource; }

protected:
    CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                 const CRuntimeClass* viewClass);

    UINT m_nIDResource;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
};

// One document at a time: a new or opened document replaces the contents of
// the one there is, in the same frame.
class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                       const CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    void RemoveDocument(CDocument* document) override;
    CDocument* GetOnlyDocument() const override { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc = nullptr;
};

// What the command line asks of the program.
class CCommandLineInfo : public CObject {
    DECLARE_DYNAMIC(CCommandLineInfo)
public:
    enum { FileNew, FileOpen, FilePrint, FileNothing = -1 };

    // One parameter: a flag (after "/" or "-", without it) or a plain word.
    // The first plain word is the file to open.
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);

    int m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bShowSplash = TRUE;
};

// The most recently used files, kept in the application's profile and
// shown in the file menu in place of its first entry's item.
class CRecentFileList {
public:
    CRecentFileList(UINT firstId, const char* section, const char* entryFormat, int size);

    void Add(const char* path);
    void Remove(int index);
    int GetSize() const { return static_cast<int>(m_names.size()); }
    const CString& operator[](int index) const { return m_names[static_cast<size_t>(index)]; }
    int GetCount() const;
    void ReadList();
    void WriteList() const;
    // Puts the entries into the menu of the query (disabled placeholder when
    // there is none).
    void UpdateMenu(CCmdUI* state);

private:
    UINT m_nFirstId;
    CString m_strSection;
    CString m_strEntryFormat;
    CString m_strOriginal;
    std::vector<CString> m_names;
};

namespace fw {
// The page of a print job: the default printer's printable area, or 4700 by
// 6700 units when there is no default printer.
CSize DefaultPrinterPageSize();
// What the print command says when there is no printer.
const char* NoPrinterMessage();
}  // namespace fw
