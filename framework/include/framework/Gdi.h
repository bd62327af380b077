// GDI objects and device contexts. Each object owns its handle and deletes it
// on destruction; FromHandle gives a temporary wrapper of a handle it does
// not own, valid until the next idle time.
#pragma once

#include <windows.h>

#include "framework/Geometry.h"
#include "framework/Object.h"
#include "framework/String.h"

// Wraps GDI handles in C++ objects: drawing tools derive from CGdiObject and keep their handle in
// m_hObject, while CDC keeps a device context in m_hDC and carries the drawing calls. A tool
// starts empty, gets its handle from a Create, Load or Attach call, and is then selected into a
// CDC, which hands back the tool it replaced. Copying is deleted in both base classes, so a copy
// cannot become a second owner of one handle. CPaintDC, CClientDC and CWindowDC tie a context to a
// window for the length of a scope.
class CWnd;

class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    ~CGdiObject() override;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    static CGdiObject* FromHandle(HGDIOBJ handle);
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // windows.h defines GetObject, CreateFont, LoadBitmap, TextOut and similar names as macros for
    // the A or W function, so these methods are renamed along with them. Units sharing the class
    // need the same character setting, or the names differ at link time.
    int GetObject(int size, void* buffer) const;
    BOOL CreateStockObject(int index);
};

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color);
    // The cast is not checked at run time: m_hObject must really hold a pen, which matters after
    // Attach with a handle from elsewhere.
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    static CPen* FromHandle(HPEN pen);
    BOOL CreatePen(int style, int width, COLORREF color);
};

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF color);
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush);
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    BOOL CreateSysColorBrush(int index);
};

class CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT font);
    BOOL CreateFontIndirect(const LOGFONTA* logFont);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    // Height in tenths of a point, on the screen unless a context is given.
    BOOL CreatePointFont(int pointSize, const char* faceName, class CDC* dc = nullptr);
    int GetLogFont(LOGFONTA* logFont) const;
};

class CBitmap : public CGdiObject {
    DECLARE_DYNAMIC(CBitmap)
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bitmap);
    BOOL LoadBitmap(UINT resourceId);
    BOOL LoadBitmap(const char* resourceName);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    int GetBitmap(BITMAP* info) const;
    CSize GetBitmapDimension() const;
};

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
    static CRgn* FromHandle(HRGN region);
    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int left, int top, int right, int bottom);
    BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
    BOOL CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(const RECT* rect);
    // This region receives the result and must already have a handle, since GDI's CombineRgn
    // writes into an existing destination. A freshly declared CRgn therefore needs a Create call
    // first, for instance an empty CreateRectRgn(0, 0, 0, 0).
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    int CopyRgn(const CRgn* source);
    BOOL EqualRgn(const CRgn* other) const;
    int OffsetRgn(int dx, int dy);
    int GetRgnBox(RECT* rect) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL RectInRegion(const RECT* rect) const;
    int GetRegionData(RGNDATA* data, int size) const;
};

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    static CDC* FromHandle(HDC hdc);
    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL CreateDC(const char* driver, const char* device, const char* output, const DEVMODEA* init);
    BOOL DeleteDC();
    // Returns a number for RestoreDC. Saved states form a stack: after SaveDC has given 1 and then
    // 2, RestoreDC(1) drops both. GDI also takes -1 for the latest state.
    int SaveDC();
    BOOL RestoreDC(int saved);

    // Selection returns the object that was selected before, as a temporary
    // wrapper unless it is an object of ours.
    CPen* SelectObject(CPen* pen);
    // Keep the returned object and select it back before the new one is destroyed, because GDI
    // tools must not be deleted while selected. The result may be a temporary wrapper, so do not
    // store it beyond the current message.
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    // Returns a region kind instead of the previous object, because GDI copies a selected region
    // into the clipping area. The region itself stays free to be changed or deleted.
    int SelectObject(CRgn* region);
    CGdiObject* SelectStockObject(int index);
    CBitmap* GetCurrentBitmap() const;
    CFont* GetCurrentFont() const;

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int SetROP2(int mode);
    int SetStretchBltMode(int mode);
    UINT SetTextAlign(UINT flags);
    int SetMapMode(int mode);
    CSize SetWindowExt(int width, int height);
    CSize SetViewportExt(int width, int height);
    CPoint SetWindowOrg(int x, int y);
    CPoint SetViewportOrg(int x, int y);
    int GetDeviceCaps(int index) const;

    // Printing: a job of pages on a printer's context.
    BOOL IsPrinting() const { return m_bPrinting; }
    // Call order for a job: StartDoc, a StartPage and EndPage pair per page, then EndDoc, so two
    // pages take six calls. AbortDoc ends a job in place of EndDoc.
    int StartDoc(const char* documentName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // Set while the context stands for a printed page (printing and preview).
    BOOL m_bPrinting = FALSE;

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                    int sourceHeight, DWORD rop);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF color);

    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int width, int height, COLORREF color);
    void FrameRect(const RECT* rect, CBrush* brush);
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    // The rectangle is not const because DrawEdge with BF_ADJUST shrinks it to the area inside the
    // edge.
    BOOL DrawEdge(RECT* rect, UINT edge, UINT flags);
    // Drawn by XOR, so a second call with the same rectangle removes the focus mark; calls have to
    // stay paired.
    void DrawFocusRect(const RECT* rect);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* rect);
    BOOL RoundRect(int left, int top, int right, int bottom, int width, int height);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Polygon(const POINT* points, int count);
    CPoint MoveTo(int x, int y);
    // Draws from the current position, which MoveTo sets, up to but not including the end point.
    // With a one-pixel pen, MoveTo(0, 0) and LineTo(5, 0) colour pixels 0 to 4.
    BOOL LineTo(int x, int y);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL DrawIcon(int x, int y, HICON icon);

    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    // With DT_CALCRECT the call draws nothing and writes the measured size into the rectangle,
    // hence the non-const pointer.
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    int DrawText(const CString& text, RECT* rect, UINT format);
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    BOOL GetTextMetrics(TEXTMETRICA* metrics) const;

    int SelectClipRgn(CRgn* region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int GetClipBox(RECT* rect) const;
};

// The context of a WM_PAINT, from BeginPaint to EndPaint.
class CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    // EndPaint needs the window as well as m_ps, so the handle is kept until the destructor.
    HWND m_hWnd;
};

// The client-area context of a window, released on destruction.
class CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

protected:
    // A window's context goes back through ReleaseDC, not DeleteDC, and that call needs the window
    // too.
    HWND m_hWnd;
};

// The whole-window context, released on destruction.
class CWindowDC : public CDC {
    DECLARE_DYNAMIC(CWindowDC)
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
