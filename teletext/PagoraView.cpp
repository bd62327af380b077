// The view: font and renderer, the 100 ms tick, drawing, printing and the
// subtitle image.
#include "teletext/PagoraView.h"

#include <algorithm>
#include <cstring>

#include "framework/App.h"
#include "framework/Controls.h"
#include "framework/Gdi.h"
#include "lumarq/TeletextPageFile.h"
#include "lumarq/WindowMessages.h"
#include "teletext/BmpFile.h"
#include "teletext/BmpReader.h"
#include "teletext/DcCanvas.h"
#include "teletext/MainFrame.h"
#include "teletext/TeletextApp.h"
#include "teletext/resource.h"

namespace {

const UINT_PTR kTickTimer = 1;
const UINT kTickMs = 100;
// 1 MiB, the size of the mapping made in OnCreate and the largest picture WriteSubtitleImage
// copies into it.
const DWORD kSharedMemoryBytes = 1048576;
// Another process reaches the mapping by this name, so both sides have to use the same one.
const char kSharedMemoryName[] = "Teletext_Subtitle";
const teletext::Rgb kSubtitleBlack{16, 0, 16};

// The font of the user-interface language the main program chose.
const char* FontFileName() {
    DWORD language = 0;
    HKEY key = nullptr;
    // The machine-wide key is tried only when the user's key cannot be opened. A user key without
    // the value does not fall back to it; the language then stays 0, which selects the English
    // font.
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nerova\\Solvane", 0, KEY_READ, &key) != ERROR_SUCCESS &&
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nerova\\Solvane", 0, KEY_READ, &key) != ERROR_SUCCESS)
        key = nullptr;
    if (key != nullptr) {
        DWORD size = sizeof language;
        DWORD type = 0;
        // A failed query or a value of another type may leave something else in the variable, so
        // it is put back to 0.
        if (::RegQueryValueExA(key, "Teletext Language", nullptr, &type, reinterpret_cast<BYTE*>(&language), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD)
            language = 0;
        ::RegCloseKey(key);
    }
    switch (language) {
    case 1: return "Turkish.b";
    case 2: return "Swedish.b";
    case 3: return "German.b";
    default: return "English.b";
    }
}

// The folder of the running program, from its command line.
std::string ProgramFolderOf(const char* commandLine) {
    std::string line = commandLine != nullptr ? commandLine : "";
    if (!line.empty() && line[0] == '"')
        line.erase(0, 1);
    // The program's own path ends before the first blank outside quotes;
    // the folder ends at its last backslash.
    const std::string::size_type quote = line.find('"');
    if (quote != std::string::npos)
        line.erase(quote);
    const std::string::size_type slash = line.find_last_of('\\');
    return slash == std::string::npos ? std::string() : line.substr(0, slash + 1);
}

std::string LoadText(UINT id) {
    // The zeroed buffer makes a missing string come back empty; a longer one is cut to 255
    // characters.
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
    return text;
}

}  // namespace

// Lets the framework create the view from its run-time class, which needs the constructor without
// parameters.
IMPLEMENT_DYNCREATE(CPagoraView, CView)

BEGIN_MESSAGE_MAP(CPagoraView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_GOTO_PAGE, OnGoto)
    ON_COMMAND(ID_NEXT_PAGE, OnNext)
    ON_COMMAND(ID_PREVIOUS_PAGE, OnPrevious)
    ON_COMMAND(ID_HOLD, OnHold)
    ON_UPDATE_COMMAND_UI(ID_HOLD, OnUpdateHold)
    ON_COMMAND(ID_FLASH, OnFlash)
    ON_UPDATE_COMMAND_UI(ID_FLASH, OnUpdateFlash)
    ON_COMMAND(ID_EDIT_FIND, OnFind)
    ON_COMMAND(ID_SAVE_SUBPAGE, OnSaveSubPage)
    ON_COMMAND(ID_SAVE_PAGE, OnSavePage)
    ON_COMMAND(ID_SAVE_MAGAZINE, OnSaveMagazine)
    ON_UPDATE_COMMAND_UI(ID_SAVE_SUBPAGE, OnUpdateNotInReplay)
    ON_UPDATE_COMMAND_UI(ID_SAVE_PAGE, OnUpdateNotInReplay)
    ON_UPDATE_COMMAND_UI(ID_SAVE_MAGAZINE, OnUpdateNotInReplay)
    ON_UPDATE_COMMAND_UI(ID_GOTO_PAGE, OnUpdateNotInReplay)
    ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, OnUpdateNotInReplay)
    ON_COMMAND(ID_FILE_OPEN, OnOpen)
    ON_COMMAND(ID_SAVE_BITMAP, OnSaveBitmap)
    ON_COMMAND(ID_FULL_SCREEN, OnFullScreen)
END_MESSAGE_MAP()

CPagoraView::CPagoraView() {
    CWinApp* app = AfxGetApp();
    char modulePath[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, modulePath, MAX_PATH);
    m_programFolder = ProgramFolderOf(::GetCommandLineA());
    // A command line without a path (started by name) still has a folder.
    if (m_programFolder.empty()) {
        m_programFolder = modulePath;
        // If there is no backslash, npos + 1 wraps to 0 and the whole text is erased, leaving an
        // empty folder.
        m_programFolder.erase(m_programFolder.find_last_of('\\') + 1);
    }
    auto* teletextApp = dynamic_cast<CTeletextApp*>(app);
    // The application's mode is also the page number: a value above 0 turns subtitle mode on and
    // names the page to show.
    const int mode = teletextApp != nullptr ? teletextApp->Mode() : 0;
    m_subtitleMode = mode > 0;
    if (m_subtitleMode) {
        m_currentPage = mode;
        // Keeps Tick from taking the first listed sub-page as the starting one; that step is for
        // the normal viewer.
        m_firstSubPageTaken = true;
    }

    teletext::CBmpReader reader;
    const std::string fontPath = m_programFolder + FontFileName();
    m_fontPixels = reader.ReadBmpFile(fontPath.c_str());
    // The reader's message id doubles as the string resource to show. Pixels that came with an
    // error are dropped as well, so the renderer below gets either a complete font or none.
    if (m_fontPixels.empty() || reader.MessageId() != teletext::kBmpOk) {
        std::string message = LoadText(reader.MessageId());
        if (reader.MessageId() == teletext::kBmpCannotOpen)
            message += fontPath;
        AfxMessageBox(message.c_str(), MB_OK | MB_ICONEXCLAMATION);
        m_fontPixels.clear();
    }
    // Without a font the renderer has cells of no size and draws nothing.
    m_renderer = std::make_unique<teletext::CTeletextRenderer>(m_fontPixels.empty() ? nullptr : m_fontPixels.data(),
                                                               m_fontPixels.empty() ? 0 : reader.Width(),
                                                               m_fontPixels.empty() ? 0 : reader.Height());
    if (m_subtitleMode)
        m_renderer->SetBlackColour(kSubtitleBlack);
    m_page = std::make_unique<teletext::CTeletextPage>(m_renderer.get());
    // Something has to be on the page before the first tick has looked into the data folder.
    m_page->ShowBlankPage(m_subtitleMode ? 1 : 0, LoadText(IDS_DETECTING).c_str());
    m_handCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_LINK_HAND));
}

CPagoraView::~CPagoraView() = default;

BOOL CPagoraView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.lpszClass = kPagoraWindowClass;
    // Without the sunken edge the client area, which the page is scaled to, fills the whole view.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}

int CPagoraView::OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    if (m_subtitleMode) {
        // The mapping is backed by the paging file, not by a file on disk, and the zero length
        // given to MapViewOfFile maps all of it. If either call fails m_sharedView stays null, and
        // WriteSubtitleImage skips the copy.
        m_sharedMemory = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSharedMemoryBytes,
                                              kSharedMemoryName);
        if (m_sharedMemory != nullptr)
            m_sharedView = static_cast<uint8_t*>(::MapViewOfFile(m_sharedMemory, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    }
    m_timer = SetTimer(kTickTimer, kTickMs);
    return 0;
}

void CPagoraView::OnDestroy() {
    // Has to run while the window still exists, as KillTimer needs its handle.
    StopUpdates();
    CView::OnDestroy();
}

void CPagoraView::StopUpdates() {
    // KillTimer does not remove a WM_TIMER message already in the queue; OnTimer checks this flag
    // so that such a late one no longer runs Tick.
    m_stopping = true;
    if (m_timer != 0 && m_hWnd != nullptr)
        KillTimer(m_timer);
    // Each handle and pointer is cleared once released, so a second call, such as the one from
    // OnDestroy after an earlier StopUpdates, finds nothing left to do.
    m_timer = 0;
    if (m_sharedView != nullptr)
        ::UnmapViewOfFile(m_sharedView);
    m_sharedView = nullptr;
    if (m_sharedMemory != nullptr)
        ::CloseHandle(m_sharedMemory);
    m_sharedMemory = nullptr;
}

std::string CPagoraView::DataFolder() const {
    return m_programFolder + (m_subtitleMode ? "Subtitle\\Data\\" : "TeleText\\Data\\");
}

std::string CPagoraView::PagePath(int page, int subPage) const {
    return DataFolder() + lumarq::ttx::PageFileName(page, subPage);
}

CComboBox* CPagoraView::PageBox() const {
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    // Null when the parent is not the main frame or the frame returns no box, so each caller tests
    // the result.
    return frame != nullptr ? frame->PageBox() : nullptr;
}

CComboBox* CPagoraView::SubPageBox() const {
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    return frame != nullptr ? frame->SubPageBox() : nullptr;
}

HWND CPagoraView::MainProgramWindow() const {
    // Looked up anew on each call, so a main program started or restarted later is still found.
    // Null when neither window class exists.
    HWND window = ::FindWindowA("SolvaneClass", nullptr);
    return window != nullptr ? window : ::FindWindowA("TelmoraClass", nullptr);
}

void CPagoraView::GoToPage(int page, int subPage) {
    // A pair out of range is ignored and the current page stays.
    if (!teletext::IsGoToTarget(page, subPage))
        return;
    m_currentPage = page;
    m_currentSubPage = subPage;
    // The links belong to the picture being left; kept, they would let a click jump to a page
    // named on the old one. The raised flag makes the next tick rescan and load at once instead of
    // waiting for the counter.
    m_page->ClearPageLinks();
    m_navigate.Raise();
}

void CPagoraView::ResetPages() {
    if (CComboBox* box = PageBox())
        box->ResetContent();
    if (CComboBox* box = SubPageBox())
        box->ResetContent();
    m_subPages.Reset();
    // No page has the number 0, so the next ShowChosenPairInBoxes sees a difference and fills the
    // emptied boxes again.
    m_shownPage = 0;
    m_shownSubPage = 0;
    m_currentPage = 100;
    m_currentSubPage = 0;
}

void CPagoraView::OnTimer(UINT_PTR id) {
    if (id != kTickTimer) {
        CView::OnTimer(id);
        return;
    }
    if (!m_stopping)
        Tick();
}

// Adds the files found to the table and the boxes and tells whether the table grew. Nothing is
// removed here: the sub-page of a deleted file stays listed until ResetPages.
bool CPagoraView::Rescan() {
    bool changed = false;
    WIN32_FIND_DATAA found;
    const std::string pattern = DataFolder() + "*.dat";
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
    CComboBox* pageBox = PageBox();
    CComboBox* subPageBox = SubPageBox();
    CString shownPageText;
    // The page box's text tells which page the sub-page box belongs to; only new sub-pages of that
    // page are added to it below.
    if (pageBox != nullptr)
        pageBox->GetWindowText(shownPageText);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            int page = 0;
            int subPage = 0;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                !lumarq::ttx::ParsePageFileName(found.cFileName, page, subPage))
                continue;
            const std::string pageText = std::to_string(page);
            if (pageBox != nullptr && pageBox->FindStringExact(-1, pageText.c_str()) == CB_ERR)
                pageBox->AddString(pageText.c_str());
            // False for a sub-page already listed, the usual case on every scan after the first,
            // so the boxes and the result change only for new files.
            if (!m_subPages.Insert(page, subPage))
                continue;
            changed = true;
            const std::string subPageText = std::to_string(subPage);
            if (subPageBox != nullptr && shownPageText == pageText.c_str() &&
                subPageBox->FindStringExact(-1, subPageText.c_str()) == CB_ERR)
                subPageBox->AddString(subPageText.c_str());
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    return changed;
}

void CPagoraView::ShowChosenPairInBoxes() {
    // Leaves the boxes alone while the pair is unchanged, so a list the user has open is not reset
    // by each rescan.
    if (m_currentPage == m_shownPage && m_currentSubPage == m_shownSubPage)
        return;
    CComboBox* pageBox = PageBox();
    CComboBox* subPageBox = SubPageBox();
    if (pageBox != nullptr && subPageBox != nullptr) {
        const std::string pageText = std::to_string(m_currentPage);
        int item = pageBox->FindStringExact(-1, pageText.c_str());
        // A page chosen before any file of it has arrived is added to the box, as only a listed
        // item can be selected.
        if (item == CB_ERR)
            item = pageBox->AddString(pageText.c_str());
        pageBox->SetCurSel(item);
        // The box lists the sub-pages of the page shown before: after a
        // change of page an equal text there says nothing about this one.
        const std::string subPageText = std::to_string(m_currentSubPage);
        const int subItem = m_currentPage == m_shownPage ? subPageBox->FindStringExact(-1, subPageText.c_str())
                                                         : CB_ERR;
        if (subItem != CB_ERR) {
            subPageBox->SetCurSel(subItem);
        } else {
            subPageBox->ResetContent();
            for (int index = 0; index < m_subPages.Count(m_currentPage); ++index)
                subPageBox->AddString(std::to_string(m_subPages.At(m_currentPage, index)).c_str());
            subPageBox->SetCurSel(0);
            if (m_subPages.IsKnown(m_currentPage))
                m_currentSubPage = m_subPages.First(m_currentPage);
        }
    }
    m_shownPage = m_currentPage;
    m_shownSubPage = m_currentSubPage;
}

// One step of the view, in fixed order: take the requests, rescan and load, bring the boxes in
// line, decode a replayed record, then draw. The rescan runs when the counter is 0, about once a
// second, or at once after a page move.
void CPagoraView::Tick() {
    // Take reads and clears under the lock, so a request raised after this point is kept for the
    // next tick and not lost.
    const bool repaint = m_repaint.Take() != 0;
    const bool navigate = m_navigate.Take() != 0;
    const bool replay = m_replay.Take() != 0;
    bool held = false;
    m_drawPending = false;
    if (m_tickCounter == 0 || navigate) {
        if (Rescan())
            m_shownSubPage = 0;
        // Happens once: the viewer starts at 100/0, and as soon as the current page is known its
        // first listed sub-page takes over.
        if (!m_firstSubPageTaken && m_subPages.IsKnown(m_currentPage)) {
            m_currentSubPage = m_subPages.First(m_currentPage);
            m_firstSubPageTaken = true;
        }
        // Hold stops loading and the clock but not the scan, so the table goes on growing while
        // the picture stays.
        held = m_hold.Get() != 0;
        if (!held) {
            m_drawPending = true;
            m_drawFirst = 0;
            m_drawEnd = teletext::kCells;
            m_drawFlashOnly = 0;
            if (m_subPages.IndexOf(m_currentPage, m_currentSubPage) >= 0) {
                // Only a result of 1 takes the clock from the page and leaves the whole page to be
                // drawn. On any other result the clock is advanced instead and a direct draw is
                // limited by the flash-only setting.
                if (m_page->LoadPageFile(PagePath(m_currentPage, m_currentSubPage).c_str()) == 1) {
                    m_page->ReadClock();
                } else {
                    m_page->AdvanceClock();
                    m_drawFlashOnly = 1;
                }
            } else {
                m_page->ShowBlankPage(m_subtitleMode ? 1 : 0, LoadText(IDS_DETECTING).c_str());
            }
        }
        ShowChosenPairInBoxes();
    }
    if (replay)
        m_page->DecodeStoredRecord();
    const bool full = repaint || replay || navigate || m_saveBitmapPending;
    if (full) {
        if (!held || m_saveBitmapPending || repaint || replay || navigate)
            DrawFull();
    } else if (m_drawPending) {
        DrawDirect(m_drawFirst, m_drawEnd, m_drawFlashOnly);
    }
    // Counts 0 to 9, so with a 100 ms timer the scan at 0 comes round every tenth tick.
    m_tickCounter = (m_tickCounter + 1) % 10;
    // The paint this causes calls OnDraw, which raises the repaint flag, and a later tick answers
    // it with DrawFull.
    Invalidate(TRUE);
}

void CPagoraView::OnDraw(CDC* dc) {
    // On the screen nothing is drawn here; the picture comes from the next tick. Only printing
    // goes on to draw into the given device context.
    m_repaint.Raise();
    if (!dc->IsPrinting())
        return;
    const CSize page = fw::DefaultPrinterPageSize();
    // The page's picture size is mapped onto the whole printer page, each axis scaled on its own.
    // DrawDirect does the same for the client area.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(teletext::kPagePictureWidth, teletext::kPagePictureHeight);
    dc->SetViewportExt(page.cx, page.cy);
    teletext::CDcCanvas canvas(dc->m_hDC);
    m_page->DrawCells(canvas, 0, teletext::kCells, 0);
}

BOOL CPagoraView::OnPreparePrinting(CPrintInfo* info) {
    // The single teletext page is one printed page.
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

// Reporting the background as erased keeps Windows from clearing the window before each repaint,
// which would flicker.
BOOL CPagoraView::OnEraseBkgnd(CDC*) { return TRUE; }

// Draws cells straight into the window through a scaling map mode, without the memory bitmap of
// DrawFull; it therefore serves neither the bitmap export nor the subtitle image.
void CPagoraView::DrawDirect(int first, int end, int flashOnly) {
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(teletext::kPagePictureWidth, teletext::kPagePictureHeight);
    dc.SetViewportExt(client.Width(), client.Height());
    teletext::CDcCanvas canvas(dc.m_hDC);
    m_page->DrawCells(canvas, first, end, flashOnly);
}

// Draws the page unscaled into a memory bitmap, hands that to the export and the subtitle image,
// and stretches it into the window last.
void CPagoraView::DrawFull() {
    CRect client;
    GetClientRect(&client);
    // A minimised window has no client area. A pending bitmap export stays pending and is written
    // once there is an area again.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    CClientDC windowDc(this);
    HDC memory = ::CreateCompatibleDC(windowDc.m_hDC);
    // At least the page's own size, so the page is whole in the picture.
    const int width = std::max<int>(client.Width(), teletext::kPagePictureWidth);
    const int height = std::max<int>(client.Height(), teletext::kPagePictureHeight);
    HBITMAP bitmap = ::CreateCompatibleBitmap(windowDc.m_hDC, width, height);
    // The previous bitmap is put back after drawing because GetDIBits, called for both pictures
    // below, requires that the bitmap is not selected into a device context.
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::PatBlt(memory, 0, 0, width, height, BLACKNESS);
    teletext::CDcCanvas canvas(memory);
    m_page->DrawCells(canvas, 0, teletext::kCells, 0);
    ::SelectObject(memory, previous);
    if (m_saveBitmapPending) {
        m_saveBitmapPending = false;
        WriteBitmapFile(memory, bitmap, m_bitmapPath);
    }
    if (m_subtitleMode)
        WriteSubtitleImage(memory, bitmap);
    // Selected again as the source of the stretch, then released before both objects are deleted.
    previous = ::SelectObject(memory, bitmap);
    ::SetStretchBltMode(windowDc.m_hDC, COLORONCOLOR);
    ::StretchBlt(windowDc.m_hDC, 0, 0, client.Width(), client.Height(), memory, 0, 0,
                 teletext::kPagePictureWidth, teletext::kPagePictureHeight, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    ::DeleteObject(bitmap);
}

namespace {

// The top-left width x height of the bitmap as a complete BMP file at the
// bitmap's own depth.
std::vector<uint8_t> BitmapFile(HDC memory, HBITMAP bitmap, int width, int height) {
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    const int depth = teletext::DibDepth(info.bmBitsPixel * info.bmPlanes);
    const int colours = teletext::DibColourEntries(depth);
    // GetDIBits writes the colour table right behind the header, so the buffer has room for both;
    // at depths without a table colours adds nothing.
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(colours));
    auto* bitmapInfo = reinterpret_cast<BITMAPINFO*>(header.data());
    bitmapInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bitmapInfo->bmiHeader.biWidth = info.bmWidth;
    // A positive height asks for bottom-up rows, which the copy below relies on.
    bitmapInfo->bmiHeader.biHeight = info.bmHeight;
    bitmapInfo->bmiHeader.biPlanes = 1;
    bitmapInfo->bmiHeader.biBitCount = static_cast<WORD>(depth);
    bitmapInfo->bmiHeader.biCompression = BI_RGB;
    const size_t fullRow = teletext::DibRowBytes(info.bmWidth, depth);
    std::vector<uint8_t> bits(fullRow * static_cast<size_t>(info.bmHeight));
    // An empty result means failure to both callers.
    if (::GetDIBits(memory, bitmap, 0, static_cast<UINT>(info.bmHeight), bits.data(), bitmapInfo, DIB_RGB_COLORS) == 0)
        return {};
    // Rows are bottom-up: the picture's top rows are the last ones.
    const size_t row = teletext::DibRowBytes(width, depth);
    std::vector<uint8_t> picture(row * static_cast<size_t>(height));
    // With a bitmap 600 rows high and a picture of 500, row 0 is copied from row 100: the 100 rows
    // skipped are the lowest of the bitmap. The width and height asked for must not exceed the
    // bitmap's, which DrawFull ensures by its minimum size.
    for (int y = 0; y < height; ++y)
        std::memcpy(&picture[row * static_cast<size_t>(y)],
                    &bits[fullRow * static_cast<size_t>(info.bmHeight - height + y)], row);
    std::vector<uint32_t> table(static_cast<size_t>(colours));
    for (int index = 0; index < colours; ++index) {
        const RGBQUAD& entry = bitmapInfo->bmiColors[index];
        // Packs an entry as 0x00RRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x00123456.
        table[static_cast<size_t>(index)] = uint32_t{entry.rgbBlue} | uint32_t{entry.rgbGreen} << 8 |
                                            uint32_t{entry.rgbRed} << 16;
    }
    return teletext::MakeBmpFile(width, height, depth, table, picture.data(), picture.size());
}

}  // namespace

void CPagoraView::WriteSubtitleImage(HDC memory, HBITMAP bitmap) {
    std::vector<uint8_t> image =
        BitmapFile(memory, bitmap, teletext::kPagePictureWidth, teletext::kPagePictureHeight);
    // Only a picture that differs from the last one is new.
    if (image.empty() || image == m_lastSubtitleImage)
        return;
    // The copy comes before the message, so the picture is in place when the main program hears of
    // it. SendMessageA returns only after that window has handled the message, so no newer picture
    // overwrites this one meanwhile.
    if (m_sharedView != nullptr && image.size() <= kSharedMemoryBytes)
        std::memcpy(m_sharedView, image.data(), image.size());
    m_lastSubtitleImage = image;
    if (HWND main = MainProgramWindow())
        ::SendMessageA(main, WM_APP_TTX_NOTIFY, 9, static_cast<LPARAM>(image.size()));
}

bool CPagoraView::WriteBitmapFile(HDC memory, HBITMAP bitmap, const std::string& path) {
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    // Takes the whole bitmap, so in a window larger than the page the saved picture has black to
    // the right of the page or below it.
    const std::vector<uint8_t> file = BitmapFile(memory, bitmap, info.bmWidth, info.bmHeight);
    if (file.empty())
        return false;
    HANDLE out = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // WriteFile can succeed with fewer bytes than asked for, so the count is checked too.
    const bool ok = ::WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr) &&
                    written == file.size();
    ::CloseHandle(out);
    return ok;
}
