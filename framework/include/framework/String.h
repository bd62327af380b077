// ANSI string and string array of the class library. Texts are single-byte or
// double-byte in the system's ANSI code page, like the rest of the viewer.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "framework/Object.h"

class CString {
public:
    CString();
    CString(const CString& other);
    CString(const char* text);          // null gives the empty string
    CString(const char* text, int length);
    CString(char ch, int repeat = 1);
    CString(const std::string& text);

    CString& operator=(const CString& other);
    CString& operator=(const char* text);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }

    char GetAt(int index) const;
    void SetAt(int index, char ch);
    char operator[](int index) const { return GetAt(index); }
    operator const char*() const { return text_.c_str(); }
    const char* GetString() const { return text_.c_str(); }
    const std::string& str() const { return text_; }

    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, const char* b);
    friend CString operator+(const char* a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    // Byte-wise comparison (strcmp); the multibyte-aware, case-blind one below.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    // printf-style; a format that cannot be expanded leaves the string empty.
    void Format(const char* format, ...);
    void FormatV(const char* format, va_list args);
    void AppendFormat(const char* format, ...);

    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    // Case change and trimming step over double-byte characters whole.
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void TrimLeft();                    // white space
    void TrimLeft(char target);
    void TrimLeft(const char* targets);
    void TrimRight();
    void TrimRight(char target);
    void TrimRight(const char* targets);

    // Searches, Replace and Remove match whole characters: a trail byte of a
    // double-byte character never matches on its own.
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);

    // Direct access: the buffer holds at least minLength characters plus the
    // terminating zero until ReleaseBuffer, which sets the length (-1: up to
    // the first zero).
    char* GetBuffer(int minLength = 0);
    char* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

private:
    std::string text_;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);

// Growable array of strings. When full it grows by the grow step, or when none
// is set by an eighth of its size, at least 4 and at most 1024 entries.
class CStringArray : public CObject {
    DECLARE_DYNAMIC(CStringArray)
public:
    CStringArray() = default;
    ~CStringArray() override = default;

    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return items_.empty(); }
    int GetAllocated() const { return allocated_; }
    void SetSize(int newSize, int growBy = -1);
    void FreeExtra();
    void RemoveAll();

    const CString& GetAt(int index) const;
    void SetAt(int index, const char* text);
    void SetAtGrow(int index, const char* text);
    CString& ElementAt(int index);
    CString& operator[](int index) { return ElementAt(index); }
    const CString& operator[](int index) const { return GetAt(index); }

    int Add(const char* text);
    int Append(const CStringArray& other);
    void Copy(const CStringArray& other);
    void InsertAt(int index, const char* text, int count = 1);
    void RemoveAt(int index, int count = 1);

private:
    void Reserve(int needed);

    std::vector<CString> items_;
    int allocated_ = 0;
    int growBy_ = 0;
};
