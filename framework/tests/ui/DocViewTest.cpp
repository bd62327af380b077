// Document templates, views, command routing through view and document,
// printing without a printer, the print preview, the command line, the
// recent-file list, toolbar resources and the critical section lock.
#include <cstring>
#include <string>
#include <thread>

#include "UiTestSupport.h"

namespace {

// Counts its live objects and the commands that reach it, so a test can tell when the document was
// made, used and deleted. The template creates it through its runtime class, which needs the
// constructor without parameters.
class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    // Static, because the count has to be readable after the document itself is gone.
    static int alive;
    TestDoc() { ++alive; }
    ~TestDoc() override { --alive; }
    afx_msg void OnDocCommand() { ++docCommands; }
    int docCommands = 0;
    DECLARE_MESSAGE_MAP()
};

int TestDoc::alive = 0;
IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
    ON_COMMAND(ID_DOC_COMMAND, OnDocCommand)
END_MESSAGE_MAP()

// Fills the printed page red, and notes what it was asked to draw.
class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    // The template creates the view itself and hands it to nobody here, so the constructor leaves
    // the newest one for SetUp to pick up.
    static TestView* last;
    TestView() { last = this; }

    // Screen and print drawing are told apart by the device context. Only the print branch uses
    // printedPage, so OnPrint has to store the page size before this runs for a page.
    void OnDraw(CDC* dc) override {
        if (!dc->IsPrinting()) {
            ++screenDraws;
            return;
        }
        ++printDraws;
        // The mapping mode comes first, since GDI ignores extents in the fixed modes. The 400 by
        // 300 logical units are then stretched over the whole page: on a page 4700 wide, one
        // horizontal unit covers 11.75 device units.
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(400, 300);
        dc->SetViewportExt(printedPage.cx, printedPage.cy);
        dc->FillSolidRect(0, 0, 400, 300, RGB(255, 0, 0));
    }
    void OnInitialUpdate() override { ++initialUpdates; }
    // Keeps the page size and the preview flag before calling the base class, because the drawing
    // that follows from there scales by printedPage.
    void OnPrint(CDC* dc, CPrintInfo* info) override {
        printedPage = info->m_rectDraw.Size();
        previewed = info->m_bPreview;
        CView::OnPrint(dc, info);
    }
    afx_msg void OnViewCommand() { ++viewCommands; }

    int screenDraws = 0;
    int printDraws = 0;
    int initialUpdates = 0;
    int viewCommands = 0;
    BOOL previewed = FALSE;
    CSize printedPage;
    DECLARE_MESSAGE_MAP()
};

TestView* TestView::last = nullptr;
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
    ON_COMMAND(ID_VIEW_COMMAND, OnViewCommand)
END_MESSAGE_MAP()

class DocViewTest : public ::testing::Test {
protected:
    // A null path asks the template for a new document. The main window pointer is cleared first,
    // so a frame found there afterwards is the one this call made and not a leftover of an earlier
    // test.
    void SetUp() override {
        TheApp().m_pMainWnd = nullptr;
        document = static_cast<TestDoc*>(docTemplate.OpenDocumentFile(nullptr));
        ASSERT_NE(document, nullptr);
        frame = static_cast<CFrameWnd*>(TheApp().m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        view = TestView::last;
    }
    // A test may already have closed the frame, hence the null check. DrainMessages stops at
    // WM_QUIT, so the quit message is taken out separately; left waiting, it would end the message
    // loop of a later test.
    void TearDown() override {
        if (CWnd* main = TheApp().m_pMainWnd)
            main->DestroyWindow();
        DrainMessages();
        TakeQuitMessage();
    }

    // Asks for the default printer without showing a dialog. Tests use the answer to choose
    // between what holds on every machine and what holds only without a printer.
    static bool HasPrinter() {
        CPrintDialog printer(FALSE);
        return printer.GetDefaults() != FALSE;
    }

    // Each test gets its own fixture and so its own template. TearDown destroys the frame before
    // this member goes, so the template outlives the document it made.
    CSingleDocTemplate docTemplate{IDR_DOC_FRAME, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(CFrameWnd),
                                   RUNTIME_CLASS(TestView)};
    TestDoc* document = nullptr;
    CFrameWnd* frame = nullptr;
    TestView* view = nullptr;
};

TEST_F(DocViewTest, TemplateMakesDocumentFrameAndViewWithoutNamingTheDocumentInTheTitle) {
    EXPECT_EQ(TestDoc::alive, 1);
    ASSERT_EQ(document->GetViews().size(), 1u);
    EXPECT_EQ(document->GetViews()[0], view);
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(frame->GetActiveDocument(), document);
    EXPECT_EQ(view->initialUpdates, 1);
    // The frame's layout gives the pane with this identifier the client area left over by the
    // bars, which the size check at the end relies on.
    EXPECT_EQ(view->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_STREQ(document->GetTitle(), "Untitled");

    // The caption comes from the frame resource alone: the document is called "Untitled", yet that
    // name must not show up in the window text.
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Doc Frame");
    // A second new document reuses document and frame, and the title stays.
    EXPECT_EQ(docTemplate.OpenDocumentFile(nullptr), document);
    frame->GetWindowText(title);
    EXPECT_STREQ(title, "Doc Frame");

    // The client rectangle is in client coordinates and the view's in screen coordinates, so only
    // widths and heights can be compared. With no bars, the view fills the frame.
    CRect client;
    CRect pane;
    frame->GetClientRect(&client);
    view->GetWindowRect(&pane);
    EXPECT_EQ(pane.Width(), client.Width());
    EXPECT_EQ(pane.Height(), client.Height());
}

// Both commands are sent to the frame, which is a plain CFrameWnd with no handler for either, so a
// count of one proves that routing passed them on to the view or the document.
TEST_F(DocViewTest, CommandsGoToTheViewThenItsDocumentThenTheFrame) {
    frame->SendMessage(WM_COMMAND, ID_VIEW_COMMAND);
    frame->SendMessage(WM_COMMAND, ID_DOC_COMMAND);
    EXPECT_EQ(view->viewCommands, 1);
    EXPECT_EQ(document->docCommands, 1);

    // Opening the pop-up at position 1 runs the command updates. An item without a handler along
    // the route would be greyed, so enabled items show that updates follow the same route as
    // commands.
    const HMENU commands = ::GetSubMenu(::GetMenu(frame->m_hWnd), 1);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(commands), 1);
    EXPECT_FALSE(::GetMenuState(commands, ID_VIEW_COMMAND, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(commands, ID_DOC_COMMAND, MF_BYCOMMAND) & MF_GRAYED);
}

// SendMessage returns only after the close is done, so the results can be checked at once: the
// document is deleted, the template has forgotten it, and the main window pointer is cleared with
// a quit message waiting.
TEST_F(DocViewTest, ClosingTheFrameClosesTheDocument) {
    frame->SendMessage(WM_CLOSE);
    EXPECT_EQ(TestDoc::alive, 0);
    EXPECT_EQ(docTemplate.GetOnlyDocument(), nullptr);
    EXPECT_EQ(TheApp().m_pMainWnd, nullptr);
    EXPECT_TRUE(TakeQuitMessage());
}

// Skipped where a printer exists, because the command could then go on to real printing. The
// recorder must be in place before the command is sent; otherwise the message box would wait for
// someone to answer it.
TEST_F(DocViewTest, PrintWithoutAPrinterSaysSoAndPrintsNothing) {
    if (HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    MessageBoxRecorder boxes;
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], fw::NoPrinterMessage());
    EXPECT_EQ(view->printDraws, 0);
}

// Carries the owner into the window enumeration and the match back out. found stays null when
// nothing matches.
struct PreviewSearch {
    HWND owner;
    HWND found;
};

// A window counts as the preview when the given frame owns it and it has the preview's Close
// button; the owner alone would also match other pop-ups. Returning FALSE ends the enumeration at
// the first match.
BOOL CALLBACK MatchPreview(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<PreviewSearch*>(context);
    if (::GetWindow(window, GW_OWNER) == search->owner && ::GetDlgItem(window, AFX_ID_PREVIEW_CLOSE) != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The result is read from the search record, since EnumWindows also returns FALSE when the
// callback stops it on success.
HWND FindPreview(HWND owner) {
    PreviewSearch search{owner, nullptr};
    ::EnumWindows(MatchPreview, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(DocViewTest, PreviewDrawsTheViewsPrintedPageAndCloses) {
    frame->ShowWindow(SW_SHOW);
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    const HWND preview = FindPreview(frame->m_hWnd);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(view->printDraws, 1);
    EXPECT_TRUE(view->previewed);
    // With a printer the page size depends on the device, so the exact size is checked only
    // without one.
    if (!HasPrinter()) {
        EXPECT_EQ(view->printedPage, CSize(4700, 6700)) << "the page of no printer";
    }
    char text[32] = {};
    ::GetDlgItemTextA(preview, AFX_ID_PREVIEW_PRINT, text, sizeof text);
    EXPECT_STREQ(text, "Print");
    ::GetDlgItemTextA(preview, AFX_ID_PREVIEW_CLOSE, text, sizeof text);
    EXPECT_STREQ(text, "Close");

    // The middle of the window lies on the page, which the view filled.
    ::UpdateWindow(preview);
    // The window was made to paint at once by UpdateWindow, because its paint message would
    // otherwise still be waiting and the pixel read below would not show the page.
    RECT client;
    ::GetClientRect(preview, &client);
    HDC windowDc = ::GetDC(preview);
    EXPECT_EQ(::GetPixel(windowDc, client.right / 2, client.bottom / 2), RGB(255, 0, 0));
    ::ReleaseDC(preview, windowDc);

    ::SendMessageA(preview, WM_COMMAND, AFX_ID_PREVIEW_CLOSE, 0);
    // Close ends the preview only; the frame that owns it must survive.
    EXPECT_FALSE(::IsWindow(preview));
    EXPECT_TRUE(::IsWindow(frame->m_hWnd));
}

TEST(CommandLineTest, ParsesWordsFlagsAndQuotes) {
    struct Case {
        const char* commandLine;
        int shellCommand;
        const char* fileName;
        BOOL splash;
    };
    // The quoted path keeps its space and loses its quotes, and the later word "second" does not
    // replace it. A flag is accepted with a slash or a dash and is not taken for the file name:
    // "/nologo" only turns the splash off, "-p" turns opening into printing.
    const Case cases[] = {
        {"", CCommandLineInfo::FileNew, "", TRUE},
        {"150", CCommandLineInfo::FileOpen, "150", TRUE},
        {"  \"C:\\a b\\c.txt\"  second", CCommandLineInfo::FileOpen, "C:\\a b\\c.txt", TRUE},
        {"/nologo page.ttx", CCommandLineInfo::FileOpen, "page.ttx", FALSE},
        {"-p page.ttx", CCommandLineInfo::FilePrint, "page.ttx", TRUE},
    };
    TestApp& app = TheApp();
    // The application object is shared by all tests, so its command line is put back after the
    // loop.
    char* saved = app.m_lpCmdLine;
    for (const Case& c : cases) {
        // The application wants a writable buffer, which the literal is not. The copy lives until
        // the end of this pass, long enough for the parse and the checks.
        std::string commandLine = c.commandLine;
        app.m_lpCmdLine = commandLine.data();
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.shellCommand) << c.commandLine;
        EXPECT_STREQ(info.m_strFileName, c.fileName) << c.commandLine;
        EXPECT_EQ(info.m_bShowSplash, c.splash) << c.commandLine;
    }
    app.m_lpCmdLine = saved;
}

TEST(RecentFileListTest, KeepsTheNewestFirstWithoutRepeats) {
    CRecentFileList list(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 3);
    // With room for three: a, then b a, then A b since the path differs only in case, then c A b,
    // and finally d c A, where b drops off the end.
    for (const char* path : {"C:\\a.ttx", "C:\\b.ttx", "c:\\A.TTX", "C:\\c.ttx", "C:\\d.ttx"})
        list.Add(path);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list[0], "C:\\d.ttx");
    EXPECT_STREQ(list[1], "C:\\c.ttx");
    EXPECT_STREQ(list[2], "c:\\A.TTX") << "the same file, case aside, moved up instead of repeating";
    list.Remove(0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list[0], "C:\\c.ttx");
}

TEST(RecentFileListTest, RoundTripsThroughTheProfileAndFillsTheMenu) {
    TestApp& app = TheApp();
    app.SetRegistryKey("LumarqFrameworkTest");
    {
        // The writing list is gone before the reading one is made, so whatever the second list
        // holds must have come through the profile.
        CRecentFileList written(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
        written.Add("C:\\one.ttx");
        written.Add("C:\\two.ttx");
        written.WriteList();
    }
    CRecentFileList read(ID_FILE_MRU_FILE1, "Recent File List", "File%d", 4);
    read.ReadList();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\LumarqFrameworkTest");
    // The test key is deleted and the setting reset before the first assertion, so a failure below
    // leaves nothing behind for other tests.
    app.SetRegistryKey("");
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_STREQ(read[0], "C:\\two.ttx");

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, ID_FILE_PRINT, "&Print...");
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "Recent File");
    menu.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
    // The update starts at the placeholder, position 1. Two entries take its place, numbered and
    // shown without their folder, which pushes Exit from position 2 to 3.
    CCmdUI state;
    state.m_pMenu = &menu;
    state.m_nID = ID_FILE_MRU_FILE1;
    state.m_nIndex = 1;
    read.UpdateMenu(&state);
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&1 two.ttx");
    menu.GetMenuString(2, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&2 one.ttx");
    EXPECT_EQ(menu.GetMenuItemID(3), static_cast<UINT>(ID_APP_EXIT));

    // Emptied, the list shows its placeholder again, disabled.
    read.Remove(0);
    // The first removal moves the remaining entry to index 0, so the same index empties the list.
    // The menu then shrinks from four items to three: Print, the placeholder and Exit.
    read.Remove(0);
    state.m_nIndex = 1;
    read.UpdateMenu(&state);
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Recent File");
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
}

TEST(ToolBarTest, ReadsToolbarResourcesAndRefusesMalformedOnes) {
    // Little-endian words: version 1, width 16, height 15, three items, then the items. The header
    // takes 8 bytes and the items 6, which makes the 14 bytes given. The zero item is kept in its
    // place.
    const BYTE good[] = {1, 0, 16, 0, 15, 0, 3, 0, 0x24, 0x80, 0, 0, 0x25, 0x80};
    fw::ToolBarResource parsed;
    ASSERT_TRUE(fw::ParseToolBarResource(good, sizeof good, parsed));
    EXPECT_EQ(parsed.width, 16);
    EXPECT_EQ(parsed.height, 15);
    EXPECT_EQ(parsed.commands, (std::vector<WORD>{0x8024, 0, 0x8025}));

    const BYTE wrongVersion[] = {2, 0, 16, 0, 15, 0, 0, 0};
    // Four items would need 8 + 8 = 16 bytes, but only 10 are there, so the count must be checked
    // against the size before any item is read.
    const BYTE countPastEnd[] = {1, 0, 16, 0, 15, 0, 4, 0, 0x24, 0x80};
    const BYTE zeroSize[] = {1, 0, 0, 0, 15, 0, 0, 0};
    EXPECT_FALSE(fw::ParseToolBarResource(wrongVersion, sizeof wrongVersion, parsed));
    EXPECT_FALSE(fw::ParseToolBarResource(countPastEnd, sizeof countPastEnd, parsed));
    EXPECT_FALSE(fw::ParseToolBarResource(zeroSize, sizeof zeroSize, parsed));
    // The data is good, but the given size of 6 ends inside the 8-byte header.
    EXPECT_FALSE(fw::ParseToolBarResource(good, 6, parsed));
}

TEST(ToolBarTest, LoadingFailsWithoutTheBitmapOrTheResource) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "toolbar parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&parent));
    // The first identifier stands for a toolbar whose bitmap is absent, the second for no resource
    // at all. Neither failure may leave buttons behind.
    EXPECT_FALSE(bar.LoadToolBar(IDR_TOOLBAR_WITHOUT_BITMAP));
    EXPECT_FALSE(bar.LoadToolBar(999));
    EXPECT_EQ(bar.GetCount(), 0);
}

TEST(FileDialogTest, FilterBarsBecomeNuls) {
    const std::string filter = fw::FileDialogFilter("DVB Teletext File(*.ttx)|*.ttx|");
    // The length is spelled out because a plain C string would end at the first NUL. The 31
    // characters keep their places with both bars turned into NULs, and two more NULs close the
    // list, giving 33.
    EXPECT_EQ(filter, std::string("DVB Teletext File(*.ttx)\0*.ttx\0\0\0", 33));
}

TEST(SingleLockTest, HoldsTheSectionForItsScope) {
    CCriticalSection section;
    {
        CSingleLock lock(&section, TRUE);
        EXPECT_TRUE(lock.IsLocked());
        bool otherGotIt = true;
        // The attempt needs a second thread, since a critical section lets the thread that owns it
        // enter again. The flag starts as true, so the check passes only if the thread really ran
        // and was refused.
        std::thread other([&] { otherGotIt = ::TryEnterCriticalSection(&section.m_sect) != FALSE; });
        other.join();
        EXPECT_FALSE(otherGotIt);
        lock.Unlock();
        EXPECT_FALSE(lock.IsLocked());
    }
    // By now the lock was released by hand and then destroyed. The other thread leaves the section
    // again if it got in, so nobody owns it when it is destroyed.
    bool free = false;
    std::thread other([&] {
        free = ::TryEnterCriticalSection(&section.m_sect) != FALSE;
        if (free)
            ::LeaveCriticalSection(&section.m_sect);
    });
    other.join();
    EXPECT_TRUE(free);
}

}  // namespace
