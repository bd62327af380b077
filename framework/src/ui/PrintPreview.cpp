// The print preview window.
#include "PrintPreview.h"

#include "framework/App.h"
#include "framework/CommonDialogs.h"
#include "framework/Controls.h"
#include "framework/DocView.h"
#include "framework/Gdi.h"

namespace {

// Shows one page of a view on screen by running the view's printing calls once into an enhanced
// metafile and replaying that picture at whatever size the window has. OpenPrintPreview takes the
// page size from the printer, records the page and hands the metafile to a PreviewWnd, which owns
// it from then on. The window object lives on the heap and deletes itself in PostNcDestroy, so its
// members must not be touched after DestroyWindow. It keeps the view as a window handle, because
// the view can be destroyed first.
const int kButtonStripHeight = 32;
const int kMargin = 10;

// The page as the view prints it, kept as a metafile in the printer's units
// and played into the preview's page rectangle at any size.
HENHMETAFILE RecordPage(CView* view, CPrintInfo& info, CSize page) {
    // The screen is the reference: if it is 500 mm and 2000 pixels wide, a page 4800 units wide
    // gets a frame of 4800 * 50000 / 2000 = 120000, which is 1200 mm.
    HDC reference = ::GetDC(nullptr);
    // The picture frame in hundredths of a millimetre, for the page's units
    // taken as the reference device's pixels.
    RECT frame{0, 0, ::MulDiv(page.cx, ::GetDeviceCaps(reference, HORZSIZE) * 100, ::GetDeviceCaps(reference, HORZRES)),
               ::MulDiv(page.cy, ::GetDeviceCaps(reference, VERTSIZE) * 100, ::GetDeviceCaps(reference, VERTRES))};
    HDC recording = ::CreateEnhMetaFileA(reference, nullptr, &frame, nullptr);
    ::ReleaseDC(nullptr, reference);
    // The caller still opens the window on a null result; it then paints an empty white page.
    if (recording == nullptr)
        return nullptr;
    CDC dc;
    dc.Attach(recording);
    dc.m_bPrinting = TRUE;
    // The view reads the page rectangle and number from info, so both are set before the first
    // printing call.
    info.m_rectDraw.SetRect(0, 0, page.cx, page.cy);
    info.m_nCurPage = 1;
    view->OnBeginPrinting(&dc, &info);
    view->OnPrepareDC(&dc, &info);
    view->OnPrint(&dc, &info);
    view->OnEndPrinting(&dc, &info);
    // Detach comes first so that dc no longer holds the handle that closing uses up; the metafile
    // returned belongs to the caller.
    return ::CloseEnhMetaFile(dc.Detach());
}

class PreviewWnd : public CWnd {
public:
    PreviewWnd(CView* view, HENHMETAFILE page, CSize pageSize)
        : view_(view->m_hWnd), page_(page), pageSize_(pageSize) {}
    ~PreviewWnd() override {
        if (page_ != nullptr)
            ::DeleteEnhMetaFile(page_);
    }

    BOOL Open(CWnd* owner) {
        CRect area;
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        const int height = area.Height() * 9 / 10;
        // The width follows from the height so that the page nearly fills the window. For a work
        // area 1000 high and a page of 2100 by 2970, the height is 900 and the width 868 * 2100 /
        // 2970 = 614, plus 36, giving 650.
        const int width = ::MulDiv(height - kButtonStripHeight, pageSize_.cx, pageSize_.cy) + 2 * kMargin + 16;
        CString title;
        if (owner != nullptr)
            owner->GetWindowText(title);
        title += title.IsEmpty() ? "Print Preview" : " - Print Preview";
        if (!CreateEx(0, AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW),
                                             ::GetSysColorBrush(COLOR_APPWORKSPACE)),
                      title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, area.left + (area.Width() - width) / 2,
                      area.top + area.Height() / 20, width, height, owner != nullptr ? owner->m_hWnd : nullptr,
                      nullptr))
            return FALSE;
        // Both buttons are children of this window, so their clicks arrive as WM_COMMAND in
        // WindowProc under these ids.
        print_.Create("Print", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(kMargin, 4, kMargin + 80, 28), this,
                      AFX_ID_PREVIEW_PRINT);
        close_.Create("Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(kMargin + 90, 4, kMargin + 170, 28),
                      this, AFX_ID_PREVIEW_CLOSE);
        if (CFont* font = CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)))) {
            print_.SetFont(font, FALSE);
            close_.SetFont(font, FALSE);
        }
        ShowWindow(SW_SHOW);
        UpdateWindow();
        return TRUE;
    }

    // The page's place: below the buttons, as large as fits, page-shaped.
    CRect PageRect() const {
        CRect client;
        GetClientRect(&client);
        const int availableWidth = client.Width() - 2 * kMargin;
        const int availableHeight = client.Height() - kButtonStripHeight - kMargin;
        // A window too small for any page gives an empty rectangle, which painting skips.
        if (availableWidth <= 0 || availableHeight <= 0)
            return CRect();
        int width = availableWidth;
        int height = ::MulDiv(width, pageSize_.cy, pageSize_.cx);
        // Full width is tried first and given up if the page would be too tall. In a client area
        // of 800 by 600, 780 by 558 is available; a 2100 by 2970 page would be 1103 high, so it
        // becomes 395 by 558 with its left edge at 202.
        if (height > availableHeight) {
            height = availableHeight;
            width = ::MulDiv(height, pageSize_.cx, pageSize_.cy);
        }
        const int left = client.left + (client.Width() - width) / 2;
        return CRect(left, kButtonStripHeight, left + width, kButtonStripHeight + height);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        case WM_PAINT: {
            // Constructed even when there is no page to draw, since BeginPaint validates the
            // window and without it WM_PAINT would keep coming.
            CPaintDC dc(this);
            const CRect page = PageRect();
            if (!page.IsRectEmpty()) {
                dc.FillSolidRect(&page, RGB(255, 255, 255));
                if (page_ != nullptr)
                    ::PlayEnhMetaFile(dc.m_hDC, page_, &page);
            }
            return 0;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == AFX_ID_PREVIEW_CLOSE) {
                DestroyWindow();
                return 0;
            }
            if (LOWORD(wParam) == AFX_ID_PREVIEW_PRINT) {
                // Copied to a local because DestroyWindow deletes this object, view_ with it.
                const HWND view = view_;
                DestroyWindow();
                // The view may have gone while the preview was open.
                if (CWnd* target = CWnd::FromHandlePermanent(view))
                    target->SendMessage(WM_COMMAND, ID_FILE_PRINT);
                return 0;
            }
            break;
        default:
            break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    void PostNcDestroy() override { delete this; }

private:
    HWND view_;
    // Owned, and null when recording failed.
    HENHMETAFILE page_;
    CSize pageSize_;
    CButton print_;
    CButton close_;
};

}  // namespace

namespace fw {

// The info must have its m_pPD set, and recording the page changes its draw rectangle and current
// page.
void OpenPrintPreview(CView* view, CPrintInfo& info) {
    HDC printer = info.m_pPD->GetPrinterDC();
    const CSize page = printer != nullptr
                           ? CSize(::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES))
                           : DefaultPrinterPageSize();
    HENHMETAFILE recorded = RecordPage(view, info, page);
    auto* preview = new PreviewWnd(view, recorded, page);
    // A window that cannot be made has deleted its object.
    if (!preview->Open(view->GetTopLevelParent()))
        AfxMessageBox("The print preview could not be opened.", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace fw
