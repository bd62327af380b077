// GDI objects and device contexts.
#include "framework/Gdi.h"

#include <map>
#include <utility>

#include "framework/App.h"
#include "framework/Window.h"
#include "Internal.h"

namespace {

// Temporary wrappers by handle and wrapper class (one handle may be asked for
// as a CGdiObject and as a CBitmap).
class TemporaryGdiObjects {
    // Each T has its own static variable, whose address serves as a type key without needing
    // run-time type information.
    template <class T>
    static const void* KindOf() {
        static const char kind = 0;
        return &kind;
    }

public:
    ~TemporaryGdiObjects() { Clear(); }

    // Returns the same wrapper for the same handle and T until Clear runs. Asking for one pen
    // handle as CPen and as CGdiObject gives two wrappers, neither of which owns the pen.
    template <class T>
    T* Get(HGDIOBJ handle) {
        auto key = std::make_pair(handle, KindOf<T>());
        auto found = objects_.find(key);
        // The cast holds because the key includes the kind: an entry found under KindOf<T> was
        // created as a T.
        if (found != objects_.end())
            return static_cast<T*>(found->second);
        T* object = new T;
        object->m_hObject = handle;
        objects_.emplace(key, object);
        return object;
    }

    void Clear() {
        for (auto& entry : objects_) {
            // The wrapper's destructor would delete the GDI object, which belongs to someone else,
            // so the handle is taken away first.
            entry.second->m_hObject = nullptr;
            delete entry.second;
        }
        objects_.clear();
    }

private:
    std::map<std::pair<HGDIOBJ, const void*>, CGdiObject*> objects_;
};

// With the handle cleared, DeleteDC in the CDC destructor returns early and the borrowed context
// survives.
void ReleaseTemporaryDc(CDC* dc) { dc->m_hDC = nullptr; }

// The maps are per thread, so they need no lock, and a wrapper must not be kept for use by another
// thread.
thread_local TemporaryGdiObjects t_gdiObjects;
thread_local fw::TemporaryMap<HDC, CDC, ReleaseTemporaryDc> t_dcs;

// The wrapper for an object that was selected out of a context.
CGdiObject* WrapSelected(HGDIOBJ handle) {
    // SelectObject reports failure as null, or as HGDI_ERROR for regions; neither may be wrapped
    // as if it were an object.
    if (handle == nullptr || handle == HGDI_ERROR)
        return nullptr;
    return CGdiObject::FromHandle(handle);
}

}  // namespace

namespace fw {
// Each pointer that FromHandle or SelectObject returned on this thread dangles after this, so such
// pointers must not be stored in members.
void DeleteTemporaryGdiObjects() {
    t_gdiObjects.Clear();
    t_dcs.Clear();
}
CDC* DcFromHandle(HDC hdc) { return CDC::FromHandle(hdc); }
}  // namespace fw

// ---------------------------------------------------------------- objects

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

// This does not look for an existing owner: even if a CPen in the program holds the handle, the
// result is a separate, temporary wrapper.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ handle) {
    return handle == nullptr ? nullptr : t_gdiObjects.Get<CGdiObject>(handle);
}

// Takes ownership only into an empty wrapper. The Create functions pass their result straight in,
// so a null handle from a failed GDI call comes back as FALSE. Call DeleteObject or Detach before
// filling a wrapper again.
BOOL CGdiObject::Attach(HGDIOBJ handle) {
    if (handle == nullptr || m_hObject != nullptr)
        return FALSE;
    m_hObject = handle;
    return TRUE;
}

// The caller becomes the owner, and the destructor then has nothing left to delete.
HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr)
        return FALSE;
    // Detach empties the wrapper before the handle is deleted, so a second call or the destructor
    // cannot delete it again. An object still selected into a context must be selected out first.
    return ::DeleteObject(Detach());
}

// Returns the number of bytes stored, or 0 on failure; with a null buffer Windows returns the size
// needed.
int CGdiObject::GetObject(int size, void* buffer) const { return ::GetObjectA(m_hObject, size, buffer); }

// Deleting a stock object has no effect, so the destructor needs no special case for it.
BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

// A constructor cannot report failure; if the pen could not be made, m_hObject stays null.
CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
CPen* CPen::FromHandle(HPEN pen) { return pen == nullptr ? nullptr : t_gdiObjects.Get<CPen>(pen); }
BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return brush == nullptr ? nullptr : t_gdiObjects.Get<CBrush>(brush); }
BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
// The bitmap stays the caller's: deleting the brush does not delete it.
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    return bitmap != nullptr && Attach(::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}
BOOL CBrush::CreateSysColorBrush(int index) { return Attach(::GetSysColorBrush(index)); }

CFont* CFont::FromHandle(HFONT font) { return font == nullptr ? nullptr : t_gdiObjects.Get<CFont>(font); }
BOOL CFont::CreateFontIndirect(const LOGFONTA* logFont) { return Attach(::CreateFontIndirectA(logFont)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName) {
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

// The size is in tenths of a point, and a null context means the screen.
BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC* dc) {
    HDC hdc = dc != nullptr ? dc->m_hDC : ::GetDC(nullptr);
    LOGFONTA logFont{};
    logFont.lfCharSet = DEFAULT_CHARSET;
    // The copy is cut to fit the fixed array and always terminated, so long face names lose their
    // tail.
    lstrcpynA(logFont.lfFaceName, faceName, LF_FACESIZE);
    // An inch has 72 points, hence 720 tenths. A pointSize of 120 at 96 pixels per inch gives 120
    // * 96 / 720 = 16 pixels, which DPtoLP then turns into the context's logical units.
    POINT size{0, ::MulDiv(pointSize, ::GetDeviceCaps(hdc, LOGPIXELSY), 720)};
    ::DPtoLP(hdc, &size, 1);
    // A negative height asks for character height rather than cell height. The absolute value
    // comes first because mapping modes with y pointing up can turn the sign round.
    logFont.lfHeight = -labs(size.y);
    // Only the screen context fetched above is released; the caller's own is left alone.
    if (dc == nullptr)
        ::ReleaseDC(nullptr, hdc);
    return CreateFontIndirect(&logFont);
}

int CFont::GetLogFont(LOGFONTA* logFont) const { return ::GetObjectA(m_hObject, sizeof(LOGFONTA), logFont); }

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return bitmap == nullptr ? nullptr : t_gdiObjects.Get<CBitmap>(bitmap);
}

BOOL CBitmap::LoadBitmap(UINT resourceId) { return LoadBitmap(MAKEINTRESOURCEA(resourceId)); }

BOOL CBitmap::LoadBitmap(const char* resourceName) {
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), resourceName));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

// Pass the context that will be drawn to in the end: a new memory context holds a monochrome
// bitmap, and a bitmap compatible with that is monochrome too.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return dc != nullptr && Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

int CBitmap::GetBitmap(BITMAP* info) const { return ::GetObjectA(m_hObject, sizeof(BITMAP), info); }

// These are the dimensions stored by SetBitmapDimensionEx, not the pixel size, and they stay 0 if
// none were set. GetBitmap gives the pixels.
CSize CBitmap::GetBitmapDimension() const {
    SIZE size{0, 0};
    ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &size);
    return CSize(size);
}

CRgn* CRgn::FromHandle(HRGN region) { return region == nullptr ? nullptr : t_gdiObjects.Get<CRgn>(region); }
BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateRectRgn(left, top, right, bottom));
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* rect) { return Attach(::CreateRectRgnIndirect(rect)); }
BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom) {
    return Attach(::CreateEllipticRgn(left, top, right, bottom));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    return Attach(::CreatePolygonRgn(points, count, fillMode));
}
BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    return Attach(::CreateRoundRectRgn(left, top, right, bottom, width, height));
}
// Changes the existing region in place, so unlike CreateRectRgn it needs a wrapper that already
// holds one.
void CRgn::SetRectRgn(int left, int top, int right, int bottom) {
    ::SetRectRgn(static_cast<HRGN>(m_hObject), left, top, right, bottom);
}
void CRgn::SetRectRgn(const RECT* rect) { SetRectRgn(rect->left, rect->top, rect->right, rect->bottom); }
// The result goes into this object's region, which must already exist. The second source may be
// null, as RGN_COPY does not use it.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(a->m_hObject),
                        b != nullptr ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
}
// Copies the shape, not the handle, so both wrappers go on owning their own regions. This one
// needs a region beforehand.
int CRgn::CopyRgn(const CRgn* source) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(source->m_hObject), nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* other) const {
    return ::EqualRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(other->m_hObject));
}
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), dx, dy); }
int CRgn::GetRgnBox(RECT* rect) const { return ::GetRgnBox(static_cast<HRGN>(m_hObject), rect); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
BOOL CRgn::RectInRegion(const RECT* rect) const { return ::RectInRegion(static_cast<HRGN>(m_hObject), rect); }
// A null data pointer returns the number of bytes needed, so callers can ask for the size first
// and then fetch.
int CRgn::GetRegionData(RGNDATA* data, int size) const {
    return static_cast<int>(::GetRegionData(static_cast<HRGN>(m_hObject), static_cast<DWORD>(size), data));
}

// ---------------------------------------------------------------- device contexts

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CDC::~CDC() { DeleteDC(); }

CDC* CDC::FromHandle(HDC hdc) {
    if (hdc == nullptr)
        return nullptr;
    // The lambda runs only when this thread has no wrapper for the handle yet.
    return t_dcs.Get(hdc, [hdc] {
        CDC* dc = new CDC;
        dc->m_hDC = hdc;
        return dc;
    });
}

// Follows the same rule as CGdiObject::Attach: one context per wrapper, and null from a failed
// creation gives FALSE.
BOOL CDC::Attach(HDC hdc) {
    if (hdc == nullptr || m_hDC != nullptr)
        return FALSE;
    m_hDC = hdc;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hdc = m_hDC;
    m_hDC = nullptr;
    return hdc;
}

// A null argument gives a memory context compatible with the screen.
BOOL CDC::CreateCompatibleDC(CDC* dc) { return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr)); }

BOOL CDC::CreateDC(const char* driver, const char* device, const char* output, const DEVMODEA* init) {
    return Attach(::CreateDCA(driver, device, output, init));
}

// This is for contexts made by CreateDC or CreateCompatibleDC. Those from GetDC or BeginPaint must
// be released instead, so the classes for them detach before this destructor runs.
BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr)
        return FALSE;
    return ::DeleteDC(Detach());
}

int CDC::SaveDC() { return ::SaveDC(m_hDC); }
// Takes the value SaveDC returned, or -1 for the latest saved state; states saved after the
// restored one are dropped.
BOOL CDC::RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

// The old pen comes back in a temporary wrapper, meant for selecting it again once drawing is
// done. The context does not own the new pen, which must outlive its selection.
CPen* CDC::SelectObject(CPen* pen) {
    HGDIOBJ old = ::SelectObject(m_hDC, pen->m_hObject);
    return old ? CPen::FromHandle(static_cast<HPEN>(old)) : nullptr;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    HGDIOBJ old = ::SelectObject(m_hDC, brush->m_hObject);
    return old ? CBrush::FromHandle(static_cast<HBRUSH>(old)) : nullptr;
}

CFont* CDC::SelectObject(CFont* font) {
    HGDIOBJ old = ::SelectObject(m_hDC, font->m_hObject);
    return old ? CFont::FromHandle(static_cast<HFONT>(old)) : nullptr;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    HGDIOBJ old = ::SelectObject(m_hDC, bitmap->m_hObject);
    return old ? CBitmap::FromHandle(static_cast<HBITMAP>(old)) : nullptr;
}

// The old object is wrapped as a plain CGdiObject whatever its kind; use the typed overloads to
// get a CPen or CFont back.
CGdiObject* CDC::SelectObject(CGdiObject* object) { return WrapSelected(::SelectObject(m_hDC, object->m_hObject)); }

HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }

// Windows clips with a copy of the region, so there is no old region to return, only the kind of
// the resulting clip area. The region may be deleted afterwards.
int CDC::SelectObject(CRgn* region) { return ::SelectClipRgn(m_hDC, static_cast<HRGN>(region->m_hObject)); }

CGdiObject* CDC::SelectStockObject(int index) { return WrapSelected(::SelectObject(m_hDC, ::GetStockObject(index))); }

CBitmap* CDC::GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CFont* CDC::GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

COLORREF CDC::SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hDC); }
COLORREF CDC::SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hDC); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
int CDC::SetROP2(int mode) { return ::SetROP2(m_hDC, mode); }
int CDC::SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
UINT CDC::SetTextAlign(UINT flags) { return ::SetTextAlign(m_hDC, flags); }
int CDC::SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
int CDC::GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

// Returns the previous extent, or zeros if the call fails; the origin setters below work the same
// way.
CSize CDC::SetWindowExt(int width, int height) {
    SIZE previous{};
    ::SetWindowExtEx(m_hDC, width, height, &previous);
    return CSize(previous);
}

CSize CDC::SetViewportExt(int width, int height) {
    SIZE previous{};
    ::SetViewportExtEx(m_hDC, width, height, &previous);
    return CSize(previous);
}

CPoint CDC::SetWindowOrg(int x, int y) {
    POINT previous{};
    ::SetWindowOrgEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

CPoint CDC::SetViewportOrg(int x, int y) {
    POINT previous{};
    ::SetViewportOrgEx(m_hDC, x, y, &previous);
    return CPoint(previous);
}

// The fields left at zero send the output to the context's own device. A result of zero or less
// means that the job did not start.
int CDC::StartDoc(const char* documentName) {
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName;
    return ::StartDocA(m_hDC, &info);
}

int CDC::StartPage() { return ::StartPage(m_hDC); }
int CDC::EndPage() { return ::EndPage(m_hDC); }
int CDC::EndDoc() { return ::EndDoc(m_hDC); }
int CDC::AbortDoc() { return ::AbortDoc(m_hDC); }

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
    // The source may be null for raster operations that read none, such as BLACKNESS.
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                     int sourceHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, sourceWidth,
                        sourceHeight, rop);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) { return ::PatBlt(m_hDC, x, y, width, height, rop); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
COLORREF CDC::SetPixel(int x, int y, COLORREF color) { return ::SetPixel(m_hDC, x, y, color); }

void CDC::FillRect(const RECT* rect, CBrush* brush) {
    ::FillRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

// Draws an empty string with an opaque background, which fills the rectangle without creating a
// brush. The background colour is put back so that later text is not affected.
void CDC::FillSolidRect(const RECT* rect, COLORREF color) {
    COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    // Right and bottom are exclusive: x 10 with width 5 covers columns 10 to 14.
    RECT rect{x, y, x + width, y + height};
    FillSolidRect(&rect, color);
}

void CDC::FrameRect(const RECT* rect, CBrush* brush) {
    ::FrameRect(m_hDC, rect, static_cast<HBRUSH>(brush->m_hObject));
}

// Draws a one-pixel frame inside the rectangle. For 0, 0, 10, 5 the top line covers columns 0 to 8
// and the left line rows 0 to 3. The right line at column 9 and the bottom line at row 4 run the
// full length, so the top right and bottom left corners take bottomRight.
void CDC::Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight) {
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    FillSolidRect(rect->left, rect->top, width - 1, 1, topLeft);
    FillSolidRect(rect->left, rect->top, 1, height - 1, topLeft);
    FillSolidRect(rect->right - 1, rect->top, 1, height, bottomRight);
    FillSolidRect(rect->left, rect->bottom - 1, width, 1, bottomRight);
}

BOOL CDC::DrawEdge(RECT* rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rect, edge, flags); }
void CDC::DrawFocusRect(const RECT* rect) { ::DrawFocusRect(m_hDC, rect); }
BOOL CDC::Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
BOOL CDC::Rectangle(const RECT* rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
BOOL CDC::RoundRect(int left, int top, int right, int bottom, int width, int height) {
    return ::RoundRect(m_hDC, left, top, right, bottom, width, height);
}
BOOL CDC::Ellipse(int left, int top, int right, int bottom) { return ::Ellipse(m_hDC, left, top, right, bottom); }
BOOL CDC::Polygon(const POINT* points, int count) { return ::Polygon(m_hDC, points, count); }

// Returns the previous position, so the caller can move back to it.
CPoint CDC::MoveTo(int x, int y) {
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }

BOOL CDC::FillRgn(CRgn* region, CBrush* brush) {
    return ::FillRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject));
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height) {
    return ::FrameRgn(m_hDC, static_cast<HRGN>(region->m_hObject), static_cast<HBRUSH>(brush->m_hObject), width,
                      height);
}

BOOL CDC::DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

BOOL CDC::TextOut(int x, int y, const char* text, int count) { return ::TextOutA(m_hDC, x, y, text, count); }
BOOL CDC::TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }

int CDC::DrawText(const char* text, int count, RECT* rect, UINT format) {
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

int CDC::DrawText(const CString& text, RECT* rect, UINT format) {
    return DrawText(text, text.GetLength(), rect, format);
}

CSize CDC::GetTextExtent(const char* text, int count) const {
    SIZE size{0, 0};
    ::GetTextExtentPoint32A(m_hDC, text, count, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
BOOL CDC::GetTextMetrics(TEXTMETRICA* metrics) const { return ::GetTextMetricsA(m_hDC, metrics); }

int CDC::SelectClipRgn(CRgn* region) {
    // A null region removes the clipping altogether.
    return ::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(region->m_hObject) : nullptr);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
    return ::IntersectClipRect(m_hDC, left, top, right, bottom);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
    return ::ExcludeClipRect(m_hDC, left, top, right, bottom);
}

int CDC::GetClipBox(RECT* rect) const { return ::GetClipBox(m_hDC, rect); }

// BeginPaint also marks the window's invalid area as painted, so this belongs in a WM_PAINT
// handler, where leaving it out would bring the message back again and again.
CPaintDC::CPaintDC(CWnd* window) : m_ps{}, m_hWnd(window->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }

// EndPaint needs the structure BeginPaint filled and gives the context back itself. The handle is
// then detached so that the CDC destructor does not call DeleteDC on it.
CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

// A null window gives a context for the whole screen.
CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }

// Detach supplies the handle for the release and empties the wrapper, leaving the CDC destructor
// nothing to delete.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

// Unlike CClientDC, this covers the whole window with its caption and borders, and the origin is
// the window's corner.
CWindowDC::CWindowDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) { Attach(::GetWindowDC(m_hWnd)); }

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
