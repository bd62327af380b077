// The skin description in memory: one group per skinned window, each with
// the list of its skin objects.
#pragma once

#include <vector>

#include "framework/Ui.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinDescription.h"
#include "skin/SkinFolder.h"

class CSkinObject;

class CSkinGroup {
public:
    explicit CSkinGroup(const char* name = nullptr);
    CSkinGroup(const CSkinGroup&) = delete;
    CSkinGroup& operator=(const CSkinGroup&) = delete;
    virtual ~CSkinGroup();

    // Takes the reader's record: fields and one object per entry.
    void Assign(const SkinGroupRecord& record);

    CSkinObject* FindObjectByName(const char* name) const;
    CSkinObject* FindObjectById(int id) const;
    CSkinObject* GetObjectAt(int index) const;
    int GetObjectCount() const { return static_cast<int>(objects_.size()); }
    const std::vector<CSkinObject*>& Objects() const { return objects_; }

    CString Name(const char* name = nullptr);
    COLORREF GetFontColor() const { return fontColor_; }
    CString GetFontFace() const { return fontFace_; }
    int GetZoomType() const { return zoomType_; }
    int GetNumber() const { return number_; }
    const SkinFontRecord& GetButtonFont() const { return buttonFont_; }

    int CreateObjects(CWnd* window, CToolTipCtrl* tips);
    void ZoomObjects(float fx, float fy, const RECT& current, const RECT& atLoad);

    // The group state bitmaps, held only while CreateObjects runs.
    CSkinBitmap& StateBitmap(int index) { return states_[index]; }

private:
    CSkinBitmap states_[4];
    SkinFontRecord buttonFont_;
    int zoomCount_ = 0;
    int zoomType_ = 0;
    COLORREF fontColor_ = 0;
    unsigned buttonStyle_ = 0;
    CString fontFace_ = "System";
    std::vector<CSkinObject*> objects_;
    CString name_;
    int number_ = 0;
    int counts_[5] = {};
};

class CSkinFile {
public:
    CSkinFile() = default;
    CSkinFile(const CSkinFile&) = delete;
    CSkinFile& operator=(const CSkinFile&) = delete;
    virtual ~CSkinFile();

    // Reads the description. A relative path is taken inside the skin folder,
    // never the current directory. 0 for an empty path or GROUP_NUM -1.
    virtual int Load(const char* path, int store = 0);
    // Reads the groups from a profile; returns 1 (0 for GROUP_NUM -1).
    int LoadFrom(SkinProfile& profile);

    CSkinGroup* FindGroup(const char* name) const;
    int GetGroupCount() const { return static_cast<int>(groups_.size()); }
    CSkinGroup* GetGroup(int index) const;
    const SkinLoadCounters& GetCounters() const { return counters_; }

private:
    std::vector<CSkinGroup*> groups_;
    SkinLoadCounters counters_;
};
