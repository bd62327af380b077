// Skin objects: one part of a skinned window each, made by the skin reader
// from a working record, bound to a row of the window's item table and given
// its window and pictures when the group creates its objects.
#pragma once

#include "framework/Ui.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinDescription.h"

// Pointers are all this header needs of these classes, so declarations are enough. Converting one
// of them to a CWnd pointer needs the full class, which is why getters such as GetButtonWnd have
// no body here.
class CSkinGroup;
class CSkinButton;
class CSLDWND;

// One row of a skinned window's static item table.
class CSkinItemInfo {
public:
    // The arguments come in a different order from the fields: captionId, caption and captionAlign
    // precede the three unused numbers, while the fields hold unused before captionId. Several
    // neighbours are plain int, so the compiler will not notice two swapped values in a table row.
    CSkinItemInfo(const char* name, int commandId, unsigned enableMask, int captionId, const CString& caption,
                  int captionAlign, int unused1, int unused2, int unused3, const CString& altName,
                  double cornerRatio);
    virtual ~CSkinItemInfo() = default;

    CString name;
    int commandId;
    unsigned enableMask;
    int unused[3];
    int captionId;
    int captionAlign;
    CString caption;
    CString altName;
    double cornerRatio;
};

// Applies each row of a table to the first object of the group with its
// name (case ignored); rows without an object are skipped.
void BindSkinItemTable(CSkinGroup* group, const CSkinItemInfo* rows, int count);

// Base of the object kinds and usable by itself. It answers every call a kind may get, with empty
// bodies, zero or null where only some kinds have the feature, so callers can work through a base
// pointer without knowing the kind.
class CSkinObject {
public:
    CSkinObject() = default;
    // A kind made from the reader's working record.
    explicit CSkinObject(const SkinObjectRecord& record);
    // Objects hold GDI handles, windows and raw pointers that a member-wise copy would share, so
    // they are handed around by pointer.
    CSkinObject(const CSkinObject&) = delete;
    CSkinObject& operator=(const CSkinObject&) = delete;
    // Virtual because MakeSkinObject returns a base pointer, and deleting through it must reach
    // the destructor of the real kind.
    virtual ~CSkinObject();

    // Only the edit kind overrides this; elsewhere the call is ignored.
    virtual void SetNumberOnly(BOOL) {}
    virtual void SetWindowFont(CFont*) {}
    // The reference points at the object's own record, so it is valid for the object's lifetime
    // and shows later SetFont changes.
    virtual const SkinFontRecord& GetFont() const { return fontRecord_; }
    virtual void SetFont(const SkinFontRecord& font) { fontRecord_ = font; }
    virtual void SetAltName(const CString& name) { altName_ = name; }
    virtual CString GetAltName() const { return altName_; }
    virtual CString GetCaption() const { return caption_; }
    virtual void SetCaption(const CString& caption, int align);
    // The item parameter is the caption id: this pair reads and writes captionId_, not the command
    // id.
    virtual int GetItemParam() const { return captionId_; }
    virtual void SetItemParam(int id) { captionId_ = id; }
    // Does nothing by default. Kinds that follow a resize override it and receive two factors and
    // two rectangles, the current one and the one at load.
    virtual void Zoom(float, float, const RECT&, const RECT&) {}
    virtual void SetType(int type) { type_ = type; }
    virtual void ApplyItemInfo(const CSkinItemInfo* row);
    // Zero for kinds without a check state; only the button kind overrides the pair.
    virtual int GetCheck() const { return 0; }
    virtual void SetCheck(BOOL) {}
    virtual void Show(BOOL show);
    virtual void Enable(BOOL enable);
    virtual int GetSliderType() const { return sliderType_; }
    virtual void SetSliderType(int type) { sliderType_ = type; }
    virtual void GetSliderAngles(int& begin, int& end) const;
    virtual void SetSliderAngles(int begin, int end);
    virtual int GetType() const { return type_; }
    virtual int ReloadBitmap() { return 0; }
    virtual void ClearBitmap();
    virtual void SetCommandId(int id) { commandId_ = id; }
    virtual void Destroy();
    virtual int Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group);
    virtual int CaptureBackground();
    virtual CWnd* GetSliderWnd() const { return nullptr; }
    virtual int GetCommandId() const { return commandId_; }
    // Default arguments are taken from the static type of the call, not from the override that
    // runs, so overrides repeat nullptr to act the same through either pointer type.
    virtual SkinRect Rect(const SkinRect* rect = nullptr);
    virtual CString Name(const char* name = nullptr);
    virtual CString BaseBitmapName(const char* name = nullptr);
    // The window getters return null unless the kind overrides them, so test the result before
    // using it.
    virtual CWnd* GetPictureWnd() const { return nullptr; }
    virtual SkinRect GetRect() const { return rect_; }
    virtual CWnd* GetButtonWnd() const { return nullptr; }
    virtual CWnd* GetWindow() const;
    virtual CWnd* GetEditWnd() const { return nullptr; }
    virtual int SetReadOnly(BOOL) { return 1; }

    // Points into this object: do not delete it or keep it after the object is gone.
    CSkinBitmap* GetBitmap() { return &image_; }
    void UpdateEnableState(unsigned allowed);

    int GetButtonStyle() const { return buttonStyle_; }
    int GetSliderLocationType() const { return sliderLocationType_; }
    int GetLocationType() const { return locationType_; }
    int GetGroupZoomType() const { return groupZoomType_; }
    int GetMoveType() const { return moveType_; }
    int GetZoomType() const { return zoomType_; }
    unsigned GetEnableMask() const { return enableMask_; }
    int GetCaptionAlign() const { return captionAlign_; }
    int IsEnabledFlag() const { return enabled_; }
    double GetCornerRatio() const { return cornerRatio_; }

protected:
    // Registers the window's tooltip: the command's string resource, the part
    // after its last line feed.
    void AddTooltip(CToolTipCtrl* tips, CWnd* window) const;
    // The caption font of the font record at a scale.
    void MakeFont(CFont& font, double scale) const;

    int buttonStyle_ = 0;
    int sliderLocationType_ = 0;
    SkinFontRecord fontRecord_;
    // Starts at -1 while its neighbours start at 0, so an object never given a location type
    // differs from one given type 0.
    int locationType_ = -1;
    int groupZoomType_ = 0;
    int moveType_ = 0;
    int zoomType_ = 0;
    int type_ = kSkinPlain;
    int sliderType_ = 0;
    int beginAngle_ = 0;
    int endAngle_ = 0;
    CString name_;
    CString baseName_;
    CString altName_;
    SkinRect rect_;
    int commandId_ = 0;
    int captionId_ = 0;
    CString caption_;
    CSkinBitmap image_;
    unsigned enableMask_ = 0;
    int captionAlign_ = 0;
    int enabled_ = 1;
    double cornerRatio_ = 1.0;
};

// A picture kind that overrides creation and reloading only. The button kind keeps four pointers
// to objects of this class in states_.
class CSkinBmpObject : public CSkinObject {
public:
    using CSkinObject::CSkinObject;
    int Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group) override;
    int ReloadBitmap() override;
};

// Changes background capture, reloading and Rect, but keeps the base Create.
class CSkinBaseObject : public CSkinObject {
public:
    using CSkinObject::CSkinObject;
    int CaptureBackground() override;
    int ReloadBitmap() override;
    SkinRect Rect(const SkinRect* rect = nullptr) override;
};

class CSkinBtnObject : public CSkinObject {
public:
    explicit CSkinBtnObject(const SkinObjectRecord& record);
    ~CSkinBtnObject() override;

    void SetWindowFont(CFont* font) override;
    CString GetCaption() const override;
    void SetCaption(const CString& caption, int align) override;
    int GetCheck() const override;
    void SetCheck(BOOL check) override;
    void Show(BOOL show) override;
    void Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) override;
    void Destroy() override;
    // Switches off the base class's clearing for buttons.
    void ClearBitmap() override {}
    int Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group) override;
    SkinRect Rect(const SkinRect* rect = nullptr) override;
    CString Name(const char* name = nullptr) override;
    CString BaseBitmapName(const char* name = nullptr) override;
    CWnd* GetButtonWnd() const override;
    CSkinButton* GetSkinButton() const { return button_; }

private:
    COLORREF colours_[4] = {};
    CFont font_;
    // Neither pointer member has a default value here, so the constructor has to set both before
    // other methods read them.
    CSkinBmpObject* states_[4];
    CSkinButton* button_;
};

class CSkinSldObject : public CSkinObject {
public:
    explicit CSkinSldObject(const SkinObjectRecord& record);
    ~CSkinSldObject() override;

    void Show(BOOL show) override;
    void Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) override;
    void Destroy() override;
    int Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group) override;
    CWnd* GetSliderWnd() const override;
    CSLDWND* GetSlider() const { return slider_; }

private:
    CSLDWND* slider_ = nullptr;
};

class CSkinInfoObject : public CSkinObject {
public:
    using CSkinObject::CSkinObject;
    ~CSkinInfoObject() override;
    void Show(BOOL show) override;
    void Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) override;
    void Destroy() override;
    int Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group) override;
    int ReloadBitmap() override;
    CWnd* GetPictureWnd() const override;
    CSkinPicture* GetPicture() { return &picture_; }

protected:
    CSkinPicture picture_;
};

// Despite its name, this kind ignores Zoom: it replaces the scaling override of its parent with an
// empty one, while Destroy, ReloadBitmap and the picture window are inherited.
class CSkinZoomObject : public CSkinInfoObject {
public:
    using CSkinInfoObject::CSkinInfoObject;
    void Show(BOOL show) override;
    void Zoom(float, float, const RECT&, const RECT&) override {}
    int Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group) override;
};

class CSkinEditObject : public CSkinObject {
public:
    using CSkinObject::CSkinObject;
    ~CSkinEditObject() override;
    void SetNumberOnly(BOOL flag) override;
    void SetWindowFont(CFont* font) override;
    void SetCaption(const CString& caption, int align) override;
    void Show(BOOL show) override;
    void Zoom(float fx, float fy, const RECT& current, const RECT& atLoad) override;
    void Destroy() override;
    int Create(CWnd* parent, CToolTipCtrl* tips, CSkinGroup* group) override;
    int ReloadBitmap() override;
    CWnd* GetEditWnd() const override;
    int SetReadOnly(BOOL flag) override;

private:
    // Declared before edit_ on purpose of lifetime: members are destroyed in reverse order, so the
    // control goes first and its font is still alive until then. A window does not copy the font
    // it is given.
    CFont font_;
    CSkinEdit edit_;
};

// The object of a record's kind (a plain object for unknown types).
CSkinObject* MakeSkinObject(const SkinObjectRecord& record);
