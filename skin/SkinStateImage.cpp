/*
 * Builds one horizontal strip bitmap from separate state pictures or from a grid of film frames,
 * then hands out copies of single slots. Loading takes the frame size from the first picture,
 * creates the strip, copies each face to its slot and records it in stateMask_. Checked faces and
 * the mask region come last, because they need an existing strip or owner window. Film loading
 * instead relies on a frame_ already set and fills frameCount_. A separate class at the end draws
 * a bitmap with one colour left out.
 */
#include "skin/SkinStateImage.h"

#include "skin/SkinBitmap.h"
#include "skin/SkinFolder.h"

namespace {

// The index is also the slot number and the bit number in stateMask_: "H.bmp" at index 2 goes to
// slot 2 and sets bit 0x4, "HS.bmp" at 8 sets 0x100. Reordering the list breaks all three.
constexpr const char* kSuffixes[] = {"U.bmp", "D.bmp", "H.bmp", "X.bmp", "DU.bmp", "DD.bmp", "DH.bmp", "DX.bmp",
                                     "HS.bmp"};

// A null or unreadable handle gives 0 by 0, which CreateStrip later refuses.
CSize SizeOf(HBITMAP bitmap) {
    BITMAP info = {};
    if (!bitmap || !::GetObjectA(bitmap, sizeof info, &info))
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

}  // namespace

// The first owner stays; later calls change nothing, and the rectangle is ignored.
void CSkinStateImage::AttachOwner(const RECT*, CWnd* owner) {
    if (!owner_)
        owner_ = owner;
}

void CSkinStateImage::Reset() {
    DeleteObject();
    frame_ = RECT{};
    stateMask_ = 0;
    frameCount_ = 0;
}

// Tries name_ first, then altName_, separately for each suffix, so one strip can mix faces from
// both. Detach passes the handle to the caller, who must delete it.
HBITMAP CSkinStateImage::LoadState(const char* suffix) const {
    for (const CString* prefix : {&name_, &altName_}) {
        if (prefix->IsEmpty())
            continue;
        CSkinBitmap bitmap;
        if (bitmap.LoadFromFile(SkinFilePath(*prefix, suffix)))
            return static_cast<HBITMAP>(bitmap.Detach());
    }
    return nullptr;
}

BOOL CSkinStateImage::CreateStrip(int slots) {
    DeleteObject();
    const int width = frame_.right - frame_.left;
    const int height = frame_.bottom - frame_.top;
    // The product is computed in 64 bits so that it cannot overflow before the test. With 9 slots
    // a width of 7281 gives 65529 and passes; 7282 gives 65538 and fails.
    if (width <= 0 || height <= 0 || slots <= 0 || static_cast<long long>(width) * slots > 65536)
        return FALSE;
    HDC screen = ::GetDC(nullptr);
    // Made against the screen DC because a fresh memory DC holds a monochrome bitmap, and a strip
    // compatible with that would lose its colours.
    HBITMAP strip = ::CreateCompatibleBitmap(screen, width * slots, height);
    ::ReleaseDC(nullptr, screen);
    return strip && Attach(strip);
}

BOOL CSkinStateImage::PutSlot(CDC* stripDc, CBitmap* bitmap, int slot) {
    // A slotCount_ of 0 means no upper limit on the slot.
    if (!stripDc || !stripDc->m_hDC || !bitmap || !bitmap->m_hObject || slot < 0 ||
        (slotCount_ && slot >= slotCount_))
        return FALSE;
    const int width = frame_.right - frame_.left;
    const int height = frame_.bottom - frame_.top;
    CDC source;
    source.CreateCompatibleDC(stripDc);
    HGDIOBJ old = source.SelectObject(static_cast<HBITMAP>(bitmap->m_hObject));
    // Copies exactly one frame, so a face larger than the first picture is cut at the right and
    // bottom.
    stripDc->BitBlt(slot * width, 0, width, height, &source, 0, 0, SRCCOPY);
    source.SelectObject(old);
    return TRUE;
}

BOOL CSkinStateImage::LoadFromFiles() {
    Reset();
    // The U face is required: it fixes the frame size for the others, which may be absent.
    HBITMAP u = LoadState(kSuffixes[0]);
    if (!u)
        return FALSE;
    stateMask_ = 0x1;
    const CSize size = SizeOf(u);
    frame_ = RECT{0, 0, size.cx, size.cy};
    HBITMAP faces[9] = {u};
    // Slots 4 to 7 are skipped here, since LoadCheckedFiles fills them once the strip exists.
    const int order[] = {1, 2, 3, 8};  // D, H, X, HS
    for (int index : order) {
        faces[index] = LoadState(kSuffixes[index]);
        if (faces[index])
            stateMask_ |= 1u << index;
    }
    slotCount_ = 9;
    if (CreateStrip(9)) {
        CClientDC screen(nullptr);
        CDC strip;
        strip.CreateCompatibleDC(&screen);
        HGDIOBJ old = strip.SelectObject(static_cast<HBITMAP>(m_hObject));
        for (int slot : {0, 1, 2, 3, 8}) {
            if (faces[slot])
                PutSlot(&strip, CBitmap::FromHandle(faces[slot]), slot);
        }
        // Deselect before the strip is used again: a bitmap can be selected into only one DC at a
        // time, and LoadCheckedFiles selects it into another.
        strip.SelectObject(old);
    } else {
        stateMask_ = 0;
    }
    for (HBITMAP face : faces) {
        if (face)
            ::DeleteObject(face);
    }
    // CreateStrip drops the old bitmap first, so a null handle here means it failed. The test
    // waits until the loaded faces are deleted.
    if (!m_hObject)
        return FALSE;
    LoadCheckedFiles();
    ApplyMaskRegion();
    return TRUE;
}

// Takes over the handles once u is given and deletes them after copying; with a null u it returns
// at once and they stay with the caller.
BOOL CSkinStateImage::LoadFromBitmaps(HBITMAP u, HBITMAP d, HBITMAP h, HBITMAP x, HBITMAP du, HBITMAP dd,
                                      HBITMAP dh, HBITMAP dx) {
    stateMask_ = 0;
    if (!u)
        return FALSE;
    HBITMAP faces[8] = {u, d, h, x, du, dd, dh, dx};
    for (int i = 0; i < 8; ++i) {
        if (faces[i])
            stateMask_ |= 1u << i;
    }
    const CSize size = SizeOf(u);
    frame_ = RECT{0, 0, size.cx, size.cy};
    slotCount_ = 8;
    if (CreateStrip(8)) {
        CClientDC screen(nullptr);
        CDC strip;
        strip.CreateCompatibleDC(&screen);
        HGDIOBJ old = strip.SelectObject(static_cast<HBITMAP>(m_hObject));
        for (int i = 0; i < 8; ++i) {
            if (faces[i])
                PutSlot(&strip, CBitmap::FromHandle(faces[i]), i);
        }
        strip.SelectObject(old);
    } else {
        stateMask_ = 0;
    }
    for (HBITMAP face : faces) {
        if (face)
            ::DeleteObject(face);
    }
    // Files supply the checked faces only if the caller passed none of the four; a single one
    // given suppresses the search.
    if (!(du || dd || dh || dx))
        LoadCheckedFiles();
    ApplyMaskRegion();
    return TRUE;
}

BOOL CSkinStateImage::LoadCheckedFiles() {
    if (!m_hObject)
        return FALSE;
    // Without a "DU.bmp" face the other checked files are not even looked for.
    HBITMAP checked[4] = {LoadState(kSuffixes[4])};
    if (!checked[0])
        return FALSE;
    for (int i = 1; i < 4; ++i)
        checked[i] = LoadState(kSuffixes[4 + i]);
    CClientDC screen(nullptr);
    CDC strip;
    strip.CreateCompatibleDC(&screen);
    HGDIOBJ old = strip.SelectObject(static_cast<HBITMAP>(m_hObject));
    for (int i = 0; i < 4; ++i) {
        if (!checked[i])
            continue;
        // Bits follow the slots: i = 2 sets 0x40 and fills slot 6.
        stateMask_ |= 0x10u << i;
        PutSlot(&strip, CBitmap::FromHandle(checked[i]), 4 + i);
        ::DeleteObject(checked[i]);
    }
    strip.SelectObject(old);
    return TRUE;
}

void CSkinStateImage::ApplyMaskRegion() {
    if (!m_hObject)
        return;
    // Only name_ is tried for the mask. If the file is absent, the window keeps its present shape.
    const CString path = SkinFilePath(name_, "_Mask.bmp");
    if (path.IsEmpty() || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return;
    CSkinBitmap mask;
    if (mask.LoadFromFile(path))
        RegionFromMask(static_cast<HBITMAP>(mask.m_hObject));
}

void CSkinStateImage::RegionFromMask(HBITMAP mask) {
    if (!owner_ || !owner_->m_hWnd)
        return;
    RECT window;
    owner_->GetWindowRect(&window);
    const int W = window.right - window.left;
    const int H = window.bottom - window.top;
    // Window size, not picture size, bounds the region; the mask's magenta runs are what is left
    // out of it.
    const SkinPixels pixels = ReadSkinPixels(mask);
    HRGN region = RegionWithoutRuns(W, H, KeyColourRuns(pixels, kSkinMagenta, W, H));
    // After a successful SetWindowRgn the system owns the region, so it is deleted here only on
    // failure.
    if (region && !owner_->SetWindowRgn(region, TRUE))
        ::DeleteObject(region);
}

BOOL CSkinStateImage::CopySlot(int slot, CBitmap& out) const {
    const int width = frame_.right - frame_.left;
    const int height = frame_.bottom - frame_.top;
    HBITMAP piece = CopyBitmapPiece(static_cast<HBITMAP>(m_hObject), slot * width, 0, width, height);
    if (!piece)
        return FALSE;
    // The old bitmap in out is released only once the copy exists, so a failed call leaves out
    // unchanged.
    out.DeleteObject();
    out.Attach(piece);
    return TRUE;
}

BOOL CSkinStateImage::GetStateBitmap(DWORD bit, CBitmap& out) const {
    if (!m_hObject || !(stateMask_ & bit))
        return FALSE;
    return CopySlot(SlotOfState(bit), out);
}

// LoadFromFiles resets frameCount_ to 0, so after it every index is refused until LoadFrames
// succeeds.
BOOL CSkinStateImage::GetFrame(int index, CBitmap& out) const {
    if (!m_hObject || index < 0 || index >= frameCount_)
        return FALSE;
    return CopySlot(index, out);
}

BOOL CSkinStateImage::LoadFrames(int) {
    // The cell size comes from frame_, so it must be set beforehand; the int argument is unused.
    const int width = frame_.right - frame_.left;
    const int height = frame_.bottom - frame_.top;
    if (width <= 0 || height <= 0)
        return FALSE;
    DeleteObject();
    frameCount_ = 0;
    CSkinBitmap grid;
    if (!grid.LoadFromFile(SkinPicturePath(name_)))
        return FALSE;
    const SkinPixels pixels = ReadSkinPixels(static_cast<HBITMAP>(grid.m_hObject));
    const FilmGrid cells = FilmGridOf(pixels.width, pixels.height, width, height);
    const std::vector<int> filled = FilledFilmCells(cells, [&](int i) {
        // One pixel a third of the way into the cell is tested for white. With 30 by 30 cells in 4
        // columns, cell 5 is sampled at x = 30 + 10 = 40 and y = 30 + 10 = 40.
        const int x = (i % cells.columns) * width + width / 3;
        const int y = (i / cells.columns) * height + height / 3;
        return pixels.Is(x, y, kSkinWhite);
    });
    if (filled.empty() || !CreateStrip(static_cast<int>(filled.size())))
        return FALSE;
    slotCount_ = 0;
    CClientDC screen(nullptr);
    CDC strip, source;
    strip.CreateCompatibleDC(&screen);
    source.CreateCompatibleDC(&screen);
    HGDIOBJ oldStrip = strip.SelectObject(static_cast<HBITMAP>(m_hObject));
    HGDIOBJ oldSource = source.SelectObject(static_cast<HBITMAP>(grid.m_hObject));
    for (size_t slot = 0; slot < filled.size(); ++slot) {
        const int cell = filled[slot];
        // Chosen cells are packed without gaps: if filled holds 0, 2 and 3, cell 2 lands in slot
        // 1. Frame indexes therefore count strip slots, not grid cells.
        strip.BitBlt(static_cast<int>(slot) * width, 0, width, height, &source, (cell % cells.columns) * width,
                     (cell / cells.columns) * height, SRCCOPY);
    }
    strip.SelectObject(oldStrip);
    source.SelectObject(oldSource);
    frameCount_ = static_cast<int>(filled.size());
    return TRUE;
}

int CTransparentBitmap::GetWidth() const { return SizeOf(static_cast<HBITMAP>(m_hObject)).cx; }
int CTransparentBitmap::GetHeight() const { return SizeOf(static_cast<HBITMAP>(m_hObject)).cy; }

void CTransparentBitmap::DrawTransparent(CDC* dc, int x, int y, COLORREF key) {
    if (!m_hObject || !dc)
        return;
    const int width = GetWidth();
    const int height = GetHeight();
    // Blitting a monochrome mask to a colour DC turns 0 bits into the text colour and 1 bits into
    // the background colour, so these two decide what the AND step keeps.
    const COLORREF oldBack = dc->SetBkColor(backColour_);
    const COLORREF oldText = dc->SetTextColor(textColour_);
    CDC source, maskDc;
    source.CreateCompatibleDC(dc);
    maskDc.CreateCompatibleDC(dc);
    CBitmap mask;
    mask.CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldSource = source.SelectObject(static_cast<HBITMAP>(m_hObject));
    HGDIOBJ oldMask = maskDc.SelectObject(static_cast<HBITMAP>(mask.m_hObject));
    // Key-coloured pixels become 1 in the mask.
    source.SetBkColor(key);
    maskDc.BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
    // With black text and white background, XOR, AND, XOR keeps the target under key pixels. For
    // target 0x0F and source 0xF0 the first step gives 0xFF; a key pixel keeps it and ends at
    // 0x0F, while another becomes 0 and ends at 0xF0.
    dc->BitBlt(x, y, width, height, &source, 0, 0, SRCINVERT);
    dc->BitBlt(x, y, width, height, &maskDc, 0, 0, SRCAND);
    dc->BitBlt(x, y, width, height, &source, 0, 0, SRCINVERT);
    // Both bitmaps must leave their DCs before the locals are destroyed: mask is declared last, so
    // it goes first, and GDI will not delete a selected bitmap.
    source.SelectObject(oldSource);
    maskDc.SelectObject(oldMask);
    dc->SetBkColor(oldBack);
    dc->SetTextColor(oldText);
}
