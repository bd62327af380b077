/*
 * Turns skin records into objects that own a picture and, for most kinds, a child window.
 * MakeSkinObject picks the class, BindSkinItemTable then supplies command ids, captions and masks,
 * and Create reads those fields, so binding has to come before it. Create loads or cuts the
 * pictures and makes the window; Zoom later places that window from rect_, which must therefore
 * keep the rectangle from the skin load. Destroy empties rect_, and the kinds that make windows
 * then skip Create until they have a usable rectangle again.
 */
#include "skin/SkinObject.h"

#include "skin/SkinFile.h"
#include "skin/SkinFolder.h"
#include "skin/SkinMaths.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinSliders.h"

namespace {

// A stored handle can outlive its window, so the system is asked as well as the pointer and
// m_hWnd.
bool IsLiveWindow(const CWnd* window) { return window && window->m_hWnd && ::IsWindow(window->m_hWnd); }

// The string resource of an id; empty when there is none.
CString ResourceString(int id) {
    if (id <= 0)
        return CString();
    char buffer[512] = {};
    // Texts are cut to what fits the buffer, 511 characters and the terminator. A missing resource
    // has length 0 and gives an empty string.
    const int length = ::LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(id), buffer, sizeof buffer);
    return CString(buffer, length);
}

RECT WindowRect(const SkinRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

void MoveTo(CWnd* window, const SkinRect& r, BOOL repaint) {
    if (IsLiveWindow(window))
        window->MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
}

}  // namespace

// ---- CSkinItemInfo --------------------------------------------------------

CSkinItemInfo::CSkinItemInfo(const char* name_, int commandId_, unsigned enableMask_, int captionId_,
                             const CString& caption_, int captionAlign_, int unused1, int unused2, int unused3,
                             const CString& altName_, double cornerRatio_)
    : name(name_), commandId(commandId_), enableMask(enableMask_), unused{unused1, unused2, unused3},
      captionId(captionId_), captionAlign(captionAlign_), caption(caption_), altName(altName_),
      cornerRatio(cornerRatio_) {}

// Names are compared without regard to case, and the break gives a row to the first match only, so
// a second object of the same name keeps its old values.
void BindSkinItemTable(CSkinGroup* group, const CSkinItemInfo* rows, int count) {
    if (!group)
        return;
    for (int row = 0; row < count; ++row) {
        for (int i = 0; i < group->GetObjectCount(); ++i) {
            CSkinObject* object = group->GetObjectAt(i);
            if (object->Name().CompareNoCase(rows[row].name) == 0) {
                object->ApplyItemInfo(&rows[row]);
                break;
            }
        }
    }
}

// ---- CSkinObject ----------------------------------------------------------

CSkinObject::CSkinObject(const SkinObjectRecord& r)
    : buttonStyle_(r.buttonStyle), sliderLocationType_(r.sliderLocationType), fontRecord_(r.font),
      locationType_(r.locationType), groupZoomType_(r.groupZoomType), moveType_(r.moveType), zoomType_(r.zoomType),
      type_(r.type), sliderType_(r.sliderType), beginAngle_(r.beginAngle), endAngle_(r.endAngle), name_(r.name),
      baseName_(r.baseName), rect_(r.rect) {}

CSkinObject::~CSkinObject() = default;

void CSkinObject::SetCaption(const CString& caption, int align) {
    caption_ = caption;
    captionAlign_ = align;
}

// Ids, caption, mask, alignment and corner ratio are overwritten even by zero or empty values;
// only the two names survive an empty field. Nothing is sent to a window here: the values take
// effect at the next Create.
void CSkinObject::ApplyItemInfo(const CSkinItemInfo* row) {
    if (!row)
        return;
    SetCommandId(row->commandId);
    captionId_ = row->captionId;
    caption_ = row->caption;
    enableMask_ = row->enableMask;
    captionAlign_ = row->captionAlign;
    cornerRatio_ = row->cornerRatio;
    if (!row->altName.IsEmpty())
        altName_ = row->altName;
    if (!row->name.IsEmpty())
        Name(row->name);
}

void CSkinObject::Show(BOOL show) {
    CWnd* window = GetWindow();
    if (IsLiveWindow(window))
        window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSkinObject::Enable(BOOL enable) {
    // Remembered even when there is no window to tell.
    enabled_ = enable;
    CWnd* window = GetWindow();
    if (IsLiveWindow(window))
        window->EnableWindow(enable);
}

// The object is enabled only when all the bits of its mask are allowed: mask 0x6 with allowed 0x2
// disables it, with 0x7 enables it. A mask of 0 leaves the state alone.
void CSkinObject::UpdateEnableState(unsigned allowed) {
    if (enableMask_ == 0)
        return;
    Enable((enableMask_ & allowed) == enableMask_);
}

void CSkinObject::GetSliderAngles(int& begin, int& end) const {
    begin = beginAngle_;
    end = endAngle_;
}

void CSkinObject::SetSliderAngles(int begin, int end) {
    beginAngle_ = begin;
    endAngle_ = end;
}

void CSkinObject::ClearBitmap() {
    image_.DeleteObject();
    rect_ = SkinRect{};
}

void CSkinObject::Destroy() {
    image_.DeleteObject();
    rect_ = SkinRect{};
}

int CSkinObject::Create(CWnd*, CToolTipCtrl*, CSkinGroup*) {
    image_.DeleteObject();
    return image_.LoadFromFile(SkinPicturePath(name_)) ? 0 : 1;
}

// Cuts this object's rectangle out of the base picture. Returns 0 on success and 1 on failure, and
// a failure leaves image_ as it was.
int CSkinObject::CaptureBackground() {
    if (!rect_.HasArea())
        return 1;
    CSkinBitmap base;
    if (!base.LoadFromFile(SkinPicturePath(baseName_)))
        return 1;
    HBITMAP piece = CopyBitmapPiece(static_cast<HBITMAP>(base.m_hObject), rect_.left, rect_.top, rect_.Width(),
                                    rect_.Height());
    if (!piece)
        return 1;
    image_.Assign(piece);
    return 0;
}

// Setter and getter in one: a null pointer only reads. Name and BaseBitmapName work the same way.
SkinRect CSkinObject::Rect(const SkinRect* rect) {
    if (rect)
        rect_ = *rect;
    return rect_;
}

CString CSkinObject::Name(const char* name) {
    if (name)
        name_ = name;
    return name_;
}

CString CSkinObject::BaseBitmapName(const char* name) {
    if (name)
        baseName_ = name;
    return baseName_;
}

// Show and Enable reach the window through this choice by type, so a new kind with a window needs
// a case here.
CWnd* CSkinObject::GetWindow() const {
    switch (type_) {
    case kSkinPlain:
    case kSkinBmp:
    case kSkinButton:
    case kSkinBase: return GetButtonWnd();
    case kSkinSlider: return GetSliderWnd();
    case kSkinInfo:
    case kSkinZoom: return GetPictureWnd();
    case kSkinEdit: return GetEditWnd();
    default: return nullptr;
    }
}

void CSkinObject::AddTooltip(CToolTipCtrl* tips, CWnd* window) const {
    if (!tips || !tips->m_hWnd || !IsLiveWindow(window))
        return;
    CString text = ResourceString(commandId_);
    // The tooltip is the part after the last line feed: "Open a file\nOpen" shows "Open". A string
    // without one is used whole.
    const int feed = text.ReverseFind('\n');
    if (feed >= 0)
        text = text.Mid(feed + 1);
    tips->AddTool(window, text);
}

// CreatePointFont takes tenths of a point, so size 9 at scale 1.5 asks for 135. The old font is
// deleted first, so a control that was using it must be sent the new handle.
void CSkinObject::MakeFont(CFont& font, double scale) const {
    font.DeleteObject();
    font.CreatePointFont(static_cast<int>(fontRecord_.size * 10 * scale), fontRecord_.face);
}

// ---- Bitmap and base kinds ------------------------------------------------

int CSkinBmpObject::Create(CWnd*, CToolTipCtrl*, CSkinGroup*) {
    image_.DeleteObject();
    if (image_.LoadFromFile(SkinPicturePath(name_)))
        return 0;
    // Falls back to loading by name or cutting from the base picture. The result is 1 even if that
    // finds an image: 0 means that the object's own file was loaded.
    ReloadBitmap();
    return 1;
}

int CSkinBmpObject::ReloadBitmap() {
    image_.DeleteObject();
    image_.SetName(name_);
    if (IsSafePictureName(name_) && image_.LoadByName())
        return 0;
    CaptureBackground();
    return 1;
}

// Takes the whole base picture, not a piece of it, so rect_ plays no part.
int CSkinBaseObject::CaptureBackground() {
    image_.DeleteObject();
    return image_.LoadFromFile(SkinPicturePath(baseName_)) ? 0 : 1;
}

int CSkinBaseObject::ReloadBitmap() {
    CaptureBackground();
    return 0;
}

// Ignores the argument, so callers cannot change this kind's rectangle here.
SkinRect CSkinBaseObject::Rect(const SkinRect*) { return rect_; }

// ---- Button kind ----------------------------------------------------------

CSkinBtnObject::CSkinBtnObject(const SkinObjectRecord& record) : CSkinObject(record), button_(new CSkinButton) {
    // The state objects must exist before Name and Rect below, which pass the name, base name and
    // rectangle on to them. The base constructor has only filled this object's own fields.
    for (CSkinBmpObject*& state : states_) {
        SkinObjectRecord plain;
        plain.type = kSkinBmp;
        state = new CSkinBmpObject(plain);
    }
    cornerRatio_ = 1.0;
    Name(name_);
    Rect(&rect_);
}

// The button and the state objects are owned here.
CSkinBtnObject::~CSkinBtnObject() {
    delete button_;
    for (CSkinBmpObject* state : states_)
        delete state;
}

CWnd* CSkinBtnObject::GetButtonWnd() const { return button_; }

// WM_SETFONT does not hand over the font, so the caller must keep it alive while the button uses
// it.
void CSkinBtnObject::SetWindowFont(CFont* font) {
    if (font && font->m_hObject && IsLiveWindow(button_))
        button_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->m_hObject), TRUE);
}

CString CSkinBtnObject::GetCaption() const { return button_->GetCaption(); }

// The text goes to the button only. caption_ keeps its value, and a later Create starts from that.
void CSkinBtnObject::SetCaption(const CString& caption, int align) {
    captionAlign_ = align;
    button_->SetCaption(caption, align);
}

int CSkinBtnObject::GetCheck() const { return IsLiveWindow(button_) ? button_->GetCheck() : 0; }

void CSkinBtnObject::SetCheck(BOOL check) {
    if (!IsLiveWindow(button_))
        return;
    button_->SetCheck(check);
    button_->Invalidate(TRUE);
}

void CSkinBtnObject::Show(BOOL show) {
    if (IsLiveWindow(button_))
        button_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Only the window goes; button_ itself stays until the destructor, so Create can use it again.
void CSkinBtnObject::Destroy() {
    font_.DeleteObject();
    if (IsLiveWindow(button_))
        button_->DestroyWindow();
    CSkinObject::Destroy();
}

SkinRect CSkinBtnObject::Rect(const SkinRect* rect) {
    const SkinRect result = CSkinObject::Rect(rect);
    if (rect) {
        for (CSkinBmpObject* state : states_)
            state->Rect(rect);
    }
    return result;
}

// Renames the state pictures too. Name "Play" with base "Main" gives PlayU from Main, PlayD from
// Main_MouseDown, PlayH from Main_MouseOver and PlayX from Main_Gray.
CString CSkinBtnObject::Name(const char* name) {
    const CString result = CSkinObject::Name(name);
    if (name) {
        const char* suffixes[] = {"U", "D", "H", "X"};
        const char* bases[] = {"", "_MouseDown", "_MouseOver", "_Gray"};
        for (int i = 0; i < 4; ++i) {
            states_[i]->Name(result + suffixes[i]);
            states_[i]->BaseBitmapName(baseName_ + bases[i]);
        }
    }
    return result;
}

CString CSkinBtnObject::BaseBitmapName(const char* name) {
    const CString result = CSkinObject::BaseBitmapName(name);
    // The state objects' base names are built in Name, so it runs again with the unchanged name.
    if (name)
        Name(name_);
    return result;
}

int CSkinBtnObject::Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group) {
    // Create returns 0 on every path, here too, so the result does not tell whether a button was
    // made.
    if (!rect_.HasArea() || rect_.left < 0 || rect_.top < 0)
        return 0;
    // A reload gives the object a new window: the old one goes first.
    if (IsLiveWindow(button_))
        button_->DestroyWindow();
    // The stored caption wins over the string resource. With neither, no font or colours are set.
    CString caption = caption_;
    if (caption.IsEmpty())
        caption = ResourceString(captionId_);
    if (!caption.IsEmpty()) {
        MakeFont(font_, 1.0);
        colours_[0] = fontRecord_.normal;
        colours_[1] = fontRecord_.disabled;
        colours_[2] = fontRecord_.mouseOver;
        colours_[3] = fontRecord_.mouseDown;
        button_->SetCaption(caption, captionAlign_);
        button_->SetCaptionColors(colours_[0], colours_[1], colours_[2], colours_[3]);
    }
    if (!button_->Create(name_, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, WindowRect(rect_), parent,
                         static_cast<UINT>(commandId_)))
        return 0;
    button_->SetCommandId(commandId_);
    button_->SetShape(buttonStyle_);
    button_->SetCornerRatio(cornerRatio_);
    button_->SetAltName(altName_);
    if (!caption.IsEmpty() && font_.m_hObject)
        button_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_.m_hObject), TRUE);
    // Files for this command come first. Otherwise the four unchecked faces are cut from the
    // group's state pictures, all at this button's rectangle. Faces that cannot be found stay
    // null.
    if (button_->LoadImagesFromFiles(commandId_, parent, FALSE) != TRUE && group) {
        HBITMAP faces[8] = {};
        for (int i = 0; i < 4; ++i) {
            faces[i] = CopyBitmapPiece(static_cast<HBITMAP>(group->StateBitmap(i).m_hObject), rect_.left,
                                       rect_.top, rect_.Width(), rect_.Height());
        }
        // The checked faces are copied: the named bitmaps keep their own.
        const char* checked[] = {"DU", "DD", "DH", "DX"};
        // The checked faces come from objects named after the button, such as PlayDU for Play, and
        // are taken at their full size rather than cut at rect_.
        for (int i = 0; i < 4; ++i) {
            CSkinObject* named = group->FindObjectByName(name_ + checked[i]);
            if (named && named->GetBitmap()->HasImage()) {
                const CSize size = named->GetBitmap()->Size();
                faces[4 + i] = CopyBitmapPiece(static_cast<HBITMAP>(named->GetBitmap()->m_hObject), 0, 0, size.cx,
                                               size.cy);
            }
        }
        if (faces[0]) {
            button_->LoadImagesFromBitmaps(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5], faces[6],
                                           faces[7]);
        } else {
            // Without a normal face none of the bitmaps is handed on, so the ones already made are
            // deleted here; otherwise their handles would leak.
            for (HBITMAP face : faces) {
                if (face)
                    ::DeleteObject(face);
            }
        }
    }
    AddTooltip(tips, button_);
    return 0;
}

// Growth is measured against the size at load and applied to rect_, so repeated resizing does not
// add up: a width of 400 at load and 500 now gives dx 100, whatever came between.
void CSkinBtnObject::Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) {
    SkinRect target;
    const int dx = (current.right - current.left) - (atLoad.right - atLoad.left);
    const int dy = (current.bottom - current.top) - (atLoad.bottom - atLoad.top);
    if (!ZoomObjectRect(type_, groupZoomType_, moveType_, zoomType_, rect_, fx, fy, dx, dy, target))
        return;
    MoveTo(button_, target, FALSE);
    // The font scales by fx alone. MakeFont deletes the old font, so the button must get the new
    // handle.
    if (groupZoomType_ >= 8 && IsLiveWindow(button_)) {
        MakeFont(font_, fx);
        button_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_.m_hObject), TRUE);
    }
    // MoveTo was told not to repaint, so a moved or scaled button is redrawn here.
    if (IsLiveWindow(button_) && (groupZoomType_ >= 8 || moveType_ != 0))
        button_->Invalidate(FALSE);
}

// ---- Slider kind ----------------------------------------------------------

CSkinSldObject::CSkinSldObject(const SkinObjectRecord& record) : CSkinObject(record) {
    // Types outside 0 to 17 become 0. Types 16 and 17 pass but get no window, as Create returns 1
    // for them.
    if (sliderType_ < 0 || sliderType_ > 17)
        sliderType_ = 0;
}

CSkinSldObject::~CSkinSldObject() { delete slider_; }

CWnd* CSkinSldObject::GetSliderWnd() const { return IsLiveWindow(slider_) ? slider_ : nullptr; }

void CSkinSldObject::Show(BOOL show) {
    if (IsLiveWindow(slider_))
        slider_->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Unlike the button, the slider object itself is deleted. The pointer must be cleared, since
// Create and the destructor delete it too.
void CSkinSldObject::Destroy() {
    delete slider_;
    slider_ = nullptr;
    CSkinObject::Destroy();
}

int CSkinSldObject::Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup*) {
    if (!rect_.HasArea())
        return 0;
    // The class depends on the type, so each Create builds a new object instead of reusing the old
    // one.
    delete slider_;
    slider_ = nullptr;
    if (sliderType_ > 15)
        return 1;
    const bool proportional = groupZoomType_ >= 8;
    const auto linear = [&](int orientation) -> CSLDWND* {
        // Straight sliders use one class in groups that scale proportionally and another in groups
        // that move by pixels.
        return proportional ? new CSLDWND(orientation) : new CSLDWNDEXST(orientation);
    };
    // Types 0 to 3 are served like 4, 7, 8 and 11. The round types are not in order: 13 gets code
    // 6 and 14 gets code 5. The default is type 15, as larger ones have returned already.
    switch (sliderType_) {
    case 0: case 4: slider_ = linear(0); break;
    case 5: slider_ = linear(1); break;
    case 6: slider_ = linear(2); break;
    case 1: case 7: slider_ = linear(3); break;
    case 2: case 8: slider_ = new CSLDWNDEX(0); break;
    case 9: slider_ = new CSLDWNDEX(1); break;
    case 10: slider_ = new CSLDWNDEX(2); break;
    case 3: case 11: slider_ = new CSLDWNDEX(3); break;
    case 12: slider_ = new CRoundSldWnd(4); break;
    case 13: slider_ = new CRoundSldWnd(6); break;
    case 14: slider_ = new CRoundSldWnd(5); break;
    default: slider_ = new CRoundSldWnd(7); break;
    }
    slider_->SetAngles(beginAngle_, endAngle_);
    CSkinBitmap track;
    HBITMAP background = nullptr;
    // The slider's own track picture is preferred. Detach keeps the bitmap alive when track goes
    // out of scope. The fallback is copied so that image_ keeps its own handle; if both fail,
    // background stays null.
    if (track.LoadFromFile(SkinPicturePath(name_, "_Base.bmp"))) {
        background = static_cast<HBITMAP>(track.Detach());
    } else if (CaptureBackground() == 0) {
        const CSize size = image_.Size();
        background = CopyBitmapPiece(static_cast<HBITMAP>(image_.m_hObject), 0, 0, size.cx, size.cy);
    }
    slider_->SetSkinBitmaps(background, name_, 0);
    slider_->SetThumbPlacement(sliderLocationType_);
    slider_->Create(parent, WindowRect(rect_), commandId_, this);
    AddTooltip(tips, slider_);
    return 0;
}

void CSkinSldObject::Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) {
    if (!IsLiveWindow(slider_))
        return;
    SkinRect target;
    const int dx = (current.right - current.left) - (atLoad.right - atLoad.left);
    const int dy = (current.bottom - current.top) - (atLoad.bottom - atLoad.top);
    if (ZoomObjectRect(type_, groupZoomType_, moveType_, zoomType_, rect_, fx, fy, dx, dy, target))
        MoveTo(slider_, target, groupZoomType_ >= 8);
    // Called even when the rectangle did not change, and after the move. Note the order of the
    // codes: zoom type first, then move type.
    slider_->Zoom(zoomType_, moveType_, current, atLoad, fx, fy);
}

// ---- Information and layout kinds -----------------------------------------

CSkinInfoObject::~CSkinInfoObject() {
    // The window goes before the picture_ member that stands for it.
    if (picture_.m_hWnd)
        picture_.DestroyWindow();
}

CWnd* CSkinInfoObject::GetPictureWnd() const {
    return IsLiveWindow(&picture_) ? const_cast<CSkinPicture*>(&picture_) : nullptr;
}

void CSkinInfoObject::Show(BOOL show) {
    if (IsLiveWindow(&picture_))
        picture_.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSkinInfoObject::Destroy() {
    if (IsLiveWindow(&picture_))
        picture_.DestroyWindow();
    CSkinObject::Destroy();
}

int CSkinInfoObject::ReloadBitmap() {
    image_.DeleteObject();
    image_.SetName(name_);
    if (IsSafePictureName(name_) && image_.LoadByName())
        return 0;
    CaptureBackground();
    return 1;
}

int CSkinInfoObject::Create(CWnd* parent, CToolTipCtrl*, CSkinGroup*) {
    if (!rect_.HasArea())
        return 0;
    if (IsLiveWindow(&picture_))
        picture_.DestroyWindow();
    if (CaptureBackground() == 0) {
        const CSize size = image_.Size();
        // The control gets a copy, so image_ and picture_ do not share one handle.
        picture_.SetBitmap(CopyBitmapPiece(static_cast<HBITMAP>(image_.m_hObject), 0, 0, size.cx, size.cy));
    }
    picture_.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, WindowRect(rect_), parent,
                    static_cast<UINT>(commandId_));
    picture_.SetCommandId(commandId_);
    return 0;
}

void CSkinInfoObject::Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) {
    SkinRect target;
    const int dx = (current.right - current.left) - (atLoad.right - atLoad.left);
    const int dy = (current.bottom - current.top) - (atLoad.bottom - atLoad.top);
    if (ZoomObjectRect(type_, groupZoomType_, moveType_, zoomType_, rect_, fx, fy, dx, dy, target))
        MoveTo(&picture_, target, FALSE);
    // The zoom type is passed on even without a window; the scale is updated only for a live one.
    picture_.SetZoomType(groupZoomType_);
    if (IsLiveWindow(&picture_))
        picture_.UpdateScale(groupZoomType_, moveType_, current, atLoad, fx, fy);
}

// Ignores the argument: this kind's window is kept hidden, even when asked to show.
void CSkinZoomObject::Show(BOOL) {
    if (IsLiveWindow(&picture_))
        picture_.ShowWindow(SW_HIDE);
}

int CSkinZoomObject::Create(CWnd* parent, CToolTipCtrl*, CSkinGroup*) {
    if (rect_.Width() <= 0)
        return 0;
    if (IsLiveWindow(&picture_))
        picture_.DestroyWindow();
    // A zone needs only a width to be accepted, but gets a window only if it also has a height and
    // sliderType_ is not 1. The window is hidden right after it is made.
    if (rect_.Height() > 0 && sliderType_ != 1) {
        picture_.Create(nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, WindowRect(rect_), parent,
                        static_cast<UINT>(commandId_));
        picture_.ShowWindow(SW_HIDE);
    }
    return 0;
}

// ---- Edit kind ------------------------------------------------------------

CSkinEditObject::~CSkinEditObject() {
    if (edit_.m_hWnd)
        edit_.DestroyWindow();
}

CWnd* CSkinEditObject::GetEditWnd() const {
    return IsLiveWindow(&edit_) ? const_cast<CSkinEdit*>(&edit_) : nullptr;
}

void CSkinEditObject::SetNumberOnly(BOOL flag) {
    if (IsLiveWindow(&edit_))
        edit_.SetNumberOnly(flag);
}

void CSkinEditObject::SetWindowFont(CFont* font) {
    if (IsLiveWindow(&edit_) && font_.m_hObject && font)
        edit_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->m_hObject), TRUE);
}

// The text is not stored, so a caption set before Create is lost.
void CSkinEditObject::SetCaption(const CString& caption, int) {
    if (IsLiveWindow(&edit_))
        edit_.SetWindowText(caption);
}

void CSkinEditObject::Show(BOOL show) {
    if (IsLiveWindow(&edit_))
        edit_.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSkinEditObject::Destroy() {
    if (IsLiveWindow(&edit_))
        edit_.DestroyWindow();
    CSkinObject::Destroy();
}

int CSkinEditObject::ReloadBitmap() {
    image_.DeleteObject();
    image_.SetName(name_);
    if (IsSafePictureName(name_) && image_.LoadByName())
        return 0;
    CaptureBackground();
    return 1;
}

// Returns the edit control's own answer, nonzero on success, or 0 when there is no window.
int CSkinEditObject::SetReadOnly(BOOL flag) {
    return IsLiveWindow(&edit_) ? static_cast<int>(edit_.SendMessage(EM_SETREADONLY, flag, 0)) : 0;
}

int CSkinEditObject::Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup*) {
    if (!rect_.HasArea() || rect_.left < 0 || rect_.top < 0)
        return 0;
    if (IsLiveWindow(&edit_))
        edit_.DestroyWindow();
    MakeFont(font_, 1.0);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // For edits sliderType_ selects the line mode: 0 allows several lines, other values give a
    // single line.
    if (sliderType_ == 0)
        style |= ES_MULTILINE;
    if (edit_.Create(style, WindowRect(rect_), parent, static_cast<UINT>(commandId_))) {
        edit_.SetCommandId(commandId_);
        AddTooltip(tips, &edit_);
        if (font_.m_hObject)
            edit_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_.m_hObject), TRUE);
    }
    return 0;
}

void CSkinEditObject::Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) {
    // In groups that move by pixels, an edit with a zoom type stays where it is; one without may
    // still be moved.
    if (zoomType_ != 0 && groupZoomType_ < 8)
        return;
    SkinRect target;
    const int dx = (current.right - current.left) - (atLoad.right - atLoad.left);
    const int dy = (current.bottom - current.top) - (atLoad.bottom - atLoad.top);
    if (!ZoomObjectRect(type_, groupZoomType_, moveType_, zoomType_, rect_, fx, fy, dx, dy, target))
        return;
    MoveTo(&edit_, target, groupZoomType_ >= 8);
    if (groupZoomType_ >= 8 && IsLiveWindow(&edit_)) {
        MakeFont(font_, fx);
        edit_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_.m_hObject), TRUE);
    }
    if (IsLiveWindow(&edit_) && (groupZoomType_ >= 8 || moveType_ != 0))
        edit_.Invalidate(FALSE);
}

// The caller owns the new object. Unknown types give a plain CSkinObject, so the result need not
// be tested for null.
CSkinObject* MakeSkinObject(const SkinObjectRecord& record) {
    switch (record.type) {
    case kSkinBmp: return new CSkinBmpObject(record);
    case kSkinButton: return new CSkinBtnObject(record);
    case kSkinSlider: return new CSkinSldObject(record);
    case kSkinInfo: return new CSkinInfoObject(record);
    case kSkinBase: return new CSkinBaseObject(record);
    case kSkinZoom: return new CSkinZoomObject(record);
    case kSkinEdit: return new CSkinEditObject(record);
    default: return new CSkinObject(record);
    }
}
