/*
 * Turns the reader's records into live groups that own their skin objects. Load settles the path
 * and opens the profile, LoadFrom reads all the records and then builds one CSkinGroup from each,
 * and the groups make their objects through MakeSkinObject. CreateObjects is a later, separate
 * step that needs a window. The lookups hand out borrowed pointers, valid until the owning file or
 * group is destroyed, and null when nothing fits.
 */
#include "skin/SkinFile.h"

#include "app/IniFile.h"
#include "skin/SkinObject.h"

namespace {

// The description through the private-profile functions.
class IniSkinProfile : public SkinProfile {
public:
    explicit IniSkinProfile(const CString& path) : ini_(path, 1) {}
    CString Read(const char* section, const char* key) override {
        CString value;
        ini_.ReadString(section, key, value);
        return value;
    }

private:
    CIniFile ini_;
};

// Reads path[0], so Load turns away an empty path first.
bool IsAbsolutePath(const CString& path) {
    // A drive, a share or a path from the root of the current drive.
    return (path.GetLength() >= 2 && path[1] == ':') || path[0] == '\\' || path[0] == '/';
}

}  // namespace

CSkinGroup::CSkinGroup(const char* name) : name_(name) {}

CSkinGroup::~CSkinGroup() {
    for (CSkinObject* object : objects_)
        delete object;
}

// Objects are appended to those already held; LoadFrom calls this once on each new group.
void CSkinGroup::Assign(const SkinGroupRecord& record) {
    name_ = record.name;
    number_ = record.number;
    zoomType_ = record.zoomType;
    zoomCount_ = record.zoomCount;
    fontColor_ = record.fontColor;
    buttonStyle_ = record.buttonStyle;
    fontFace_ = record.fontFace;
    buttonFont_ = record.buttonFont;
    // The order is bmp, btn, info, sld, edit; the zoom count has its own field. These are the
    // counts as read, so they can be above zero in a group whose size is 0 and which has no
    // objects.
    const int counts[] = {record.bmpCount, record.btnCount, record.infoCount, record.sldCount, record.editCount};
    std::copy(std::begin(counts), std::end(counts), counts_);
    for (const SkinObjectRecord& object : record.objects)
        objects_.push_back(MakeSkinObject(object));
}

CSkinObject* CSkinGroup::FindObjectByName(const char* name) const {
    if (!name)
        return nullptr;
    // Names are not unique; the first match in reading order wins, base entries before the others.
    for (CSkinObject* object : objects_) {
        if (object->Name().CompareNoCase(name) == 0)
            return object;
    }
    return nullptr;
}

CSkinObject* CSkinGroup::FindObjectById(int id) const {
    for (CSkinObject* object : objects_) {
        if (object->GetCommandId() == id)
            return object;
    }
    return nullptr;
}

CSkinObject* CSkinGroup::GetObjectAt(int index) const {
    return index >= 0 && index < GetObjectCount() ? objects_[static_cast<size_t>(index)] : nullptr;
}

// Getter and setter in one: null leaves the name alone, while an empty string clears it.
CString CSkinGroup::Name(const char* name) {
    if (name)
        name_ = name;
    return name_;
}

int CSkinGroup::CreateObjects(CWnd* window, CToolTipCtrl* tips) {
    CWaitCursor wait;
    // This order is the index that StateBitmap takes. A group named "Main" loads
    // "Main_Base_Normal.bmp" from the skin folder first.
    const char* suffixes[] = {"_Base_Normal.bmp", "_Base_MouseDown.bmp", "_Base_MouseOver.bmp", "_Base_Gray.bmp"};
    for (int i = 0; i < 4; ++i)
        states_[i].LoadFromFile(SkinFilePath(name_, suffixes[i]));
    // Create gets this group, so the state bitmaps must be loaded before the loop and can be freed
    // only after the last object. An object cannot rely on them later.
    for (CSkinObject* object : objects_)
        object->Create(window, tips, this);
    for (CSkinBitmap& state : states_)
        state.DeleteObject();
    return 0;
}

void CSkinGroup::ZoomObjects(float fx, float fy, const RECT& current, const RECT& atLoad) {
    for (CSkinObject* object : objects_) {
        const int type = object->GetType();
        // Plain, bitmap, base and zoom objects are left as they are.
        if (type == kSkinButton || type == kSkinSlider || type == kSkinInfo || type == kSkinEdit)
            object->Zoom(fx, fy, current, atLoad);
    }
}

CSkinFile::~CSkinFile() {
    for (CSkinGroup* group : groups_)
        delete group;
}

int CSkinFile::Load(const char* path, int) {
    CString file(path);
    if (file.IsEmpty())
        return 0;
    if (!IsAbsolutePath(file))
        file = SkinFolderPath + file;
    IniSkinProfile profile(file);
    return LoadFrom(profile);
}

int CSkinFile::LoadFrom(SkinProfile& profile) {
    std::vector<SkinGroupRecord> records;
    // The counters start afresh on each load, while new groups go behind those already held.
    counters_ = SkinLoadCounters{};
    const bool read = ReadSkinDescription(profile, records, counters_);
    for (const SkinGroupRecord& record : records) {
        auto* group = new CSkinGroup();
        group->Assign(record);
        groups_.push_back(group);
    }
    // Cuts and refusals are reported to the debugger only and do not change the return value.
    if (counters_.Any()) {
        CString note;
        note.Format("Skin description: %d group counts and %d entry counts cut, %d picture names refused\n",
                    counters_.cutGroups, counters_.cutEntries, counters_.refusedNames);
        ::OutputDebugStringA(note);
    }
    return read ? 1 : 0;
}

CSkinGroup* CSkinFile::FindGroup(const char* name) const {
    if (!name)
        return nullptr;
    for (CSkinGroup* group : groups_) {
        // Name is called without an argument, so it only reads. The first group of that name wins.
        if (group->Name().CompareNoCase(name) == 0)
            return group;
    }
    return nullptr;
}

CSkinGroup* CSkinFile::GetGroup(int index) const {
    return index >= 0 && index < GetGroupCount() ? groups_[static_cast<size_t>(index)] : nullptr;
}
