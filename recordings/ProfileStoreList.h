// The list shape the schedule and the record catalogues share: elements in
// insertion order, owned by the list, stored as a count section followed by
// one section per element counted from 0. An element reads itself with
// Read(ini, section) and writes itself with Write(ini, section), the latter
// false when a key could not be written.
#pragma once

#include "framework/PortableSystem.h"

#include <algorithm>
#include <iterator>
#include <list>

#include "app/IniFile.h"
#include "framework/String.h"
#include "recordings/ProfileStore.h"

template <typename Element>
class ProfileStoreList {
public:
    // sectionFormat takes the element's position as its one "%d".
    ProfileStoreList(const char* countSection, const char* sectionFormat)
        : countSection_(countSection), sectionFormat_(sectionFormat) {}
    ~ProfileStoreList() { RemoveAll(); }
    ProfileStoreList(const ProfileStoreList&) = delete;
    ProfileStoreList& operator=(const ProfileStoreList&) = delete;

    int GetCount() const { return static_cast<int>(elements_.size()); }
    // Null at or past the count.
    Element* GetAt(int index) const {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return *std::next(elements_.begin(), index);
    }
    bool Holds(const Element* element) const {
        return std::find(elements_.begin(), elements_.end(), element) != elements_.end();
    }
    const std::list<Element*>& Elements() const { return elements_; }
    // Takes the element; the caller has checked it.
    void Append(Element* element) { elements_.push_back(element); }
    // Deletes the element when the list holds it.
    void Remove(Element* element) {
        auto it = std::find(elements_.begin(), elements_.end(), element);
        if (element == nullptr || it == elements_.end())
            return;
        elements_.erase(it);
        delete element;
    }
    void RemoveAll() {
        for (Element* element : elements_)
            delete element;
        elements_.clear();
    }

    void Serialize(CIniFile& ini) {
        if (ini.GetFlag() != 0)
            Read(ini);
        else
            Write(ini);
    }

    // Loading gives 0 only for a count of -1, which changes nothing; a
    // missing file loads nothing. Saving replaces the file only once the new
    // one is whole and gives 0 when it could not, the old file kept. An
    // empty path gives 0.
    int SaveOrLoad(const CString& path, int save) {
        if (path.IsEmpty())
            return 0;
        if (save != 0) {
            return ReplaceStoreFile(path, [this](const CString& temp) {
                CIniFile ini(temp, 0);
                return Write(ini);
            }) ? 1 : 0;
        }
        CIniFile ini(path, 1);
        int count = 0;
        ini.ReadInt(countSection_, kCountKey, count);
        if (count == -1)
            return 0;
        Read(ini);
        return 1;
    }

private:
    static constexpr const char* kCountKey = "Number";

    CString SectionOf(int index) const {
        CString section;
        section.Format(sectionFormat_, index);
        return section;
    }

    // Appends the file's elements to those held, at most kMaxStoreElements;
    // a missing section gives an empty element.
    void Read(CIniFile& ini) {
        int count = 0;
        ini.ReadInt(countSection_, kCountKey, count);
        count = std::min(count, kMaxStoreElements);
        for (int i = 0; i < count; ++i) {
            auto* element = new Element;
            elements_.push_back(element);
            element->Read(ini, SectionOf(i));
        }
    }

    bool Write(CIniFile& ini) {
        if (!ini.WriteInt(countSection_, kCountKey, GetCount()))
            return false;
        int index = 0;
        for (Element* element : elements_) {
            if (!element->Write(ini, SectionOf(index++)))
                return false;
        }
        return true;
    }

    const char* countSection_;
    const char* sectionFormat_;
    std::list<Element*> elements_;
};
