/*
 * Implements a byte string over std::string and a growable array of such strings. Null text
 * pointers are mostly turned into empty text by OrEmpty, and out-of-range positions are clamped or
 * ignored by the string but can throw in the array. Searching, trimming and case changes go
 * through the mbcs walks with the system's lead-byte test, while indexes and lengths stay in
 * bytes, so cutting by index can split a double-byte character. The array keeps its own figure for
 * reserved room in allocated_, which Reserve raises ahead of the vector.
 */
#include "framework/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "MbcsText.h"

namespace {

const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

bool IsWhiteSpace(unsigned char byte)
{
    // The range from tab to carriage return is the five codes 9 to 13; the test does not depend on
    // the locale.
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

mbcs::ByteTest IsByte(char target)
{
    return [target](unsigned char byte) { return byte == static_cast<unsigned char>(target); };
}

mbcs::ByteTest IsOneOf(const char* set)
{
    // The lambda carries its own copy of the set, so the test does not rely on the caller's
    // pointer staying valid.
    const std::string targets(OrEmpty(set));
    return [targets](unsigned char byte) {
        return byte != 0 && targets.find(static_cast<char>(byte)) != std::string::npos;
    };
}

int ToIndex(size_t pos)
{
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

}  // namespace

CString::CString() = default;

CString::CString(const CString& other) = default;

CString::CString(const char* text) : text_(OrEmpty(text)) {}

CString::CString(const char* text, int length)
{
    // The copy takes exactly length bytes and does not stop at a NUL, so text must have that many
    // readable bytes.
    if (text && length > 0)
        text_.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat)
{
    if (repeat > 0)
        text_.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const std::string& text) : text_(text) {}

CString& CString::operator=(const CString& other) = default;

CString& CString::operator=(const char* text)
{
    text_ = OrEmpty(text);
    return *this;
}

CString& CString::operator=(char ch)
{
    text_.assign(1, ch);
    return *this;
}

char CString::GetAt(int index) const
{
    // An index outside the text reads as NUL, which cannot be told from a NUL stored in the text.
    return (index >= 0 && index < GetLength()) ? text_[static_cast<size_t>(index)] : '\0';
}

void CString::SetAt(int index, char ch)
{
    if (index >= 0 && index < GetLength())
        text_[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& other)
{
    text_ += other.text_;
    return *this;
}

CString& CString::operator+=(const char* text)
{
    text_ += OrEmpty(text);
    return *this;
}

CString& CString::operator+=(char ch)
{
    text_ += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.text_ + b.text_);
}

CString operator+(const CString& a, const char* b)
{
    return CString(a.text_ + OrEmpty(b));
}

CString operator+(const char* a, const CString& b)
{
    return CString(OrEmpty(a) + b.text_);
}

CString operator+(const CString& a, char b)
{
    return CString(a.text_ + b);
}

CString operator+(char a, const CString& b)
{
    return CString(a + b.text_);
}

int CString::Compare(const char* text) const
{
    // Comparison stops at the first NUL, so bytes after an embedded NUL play no part in it, nor in
    // the operators built on it.
    return std::strcmp(text_.c_str(), OrEmpty(text));
}

int CString::CompareNoCase(const char* text) const
{
    return mbcs::CompareNoCase(text_.c_str(), OrEmpty(text), mbcs::IsAnsiLeadByte);
}

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args)
{
    // The old text goes before the arguments are read, so they must not point into this string. A
    // null format or a failed expansion leaves the string empty.
    text_.clear();
    if (!format)
        return;
    // Formatting runs twice, once to measure and once to write. Each pass uses up a va_list, so
    // each gets its own copy and args stays for the caller to end.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length <= 0)
        return;
    // The extra byte takes the NUL that vsnprintf writes; the resize below drops it again.
    std::string expanded(static_cast<size_t>(length) + 1, '\0');
    va_list write;
    va_copy(write, args);
    const int written = std::vsnprintf(&expanded[0], expanded.size(), format, write);
    va_end(write);
    if (written != length)
        return;
    expanded.resize(static_cast<size_t>(length));
    text_.swap(expanded);
}

void CString::AppendFormat(const char* format, ...)
{
    // Formats into a separate string, so the arguments may point into this string's present text.
    CString more;
    va_list args;
    va_start(args, format);
    more.FormatV(format, args);
    va_end(args);
    text_ += more.text_;
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // first must be clamped before count, whose upper limit depends on it. On "abcde", Mid(3, 10)
    // becomes first 3 and count 2, giving "de"; Mid(-2, 3) starts at 0 and gives "abc".
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(text_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const
{
    return Mid(0, count);
}

CString CString::Right(int count) const
{
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* charSet) const
{
    // A double-byte character is never in the set, so it ends the span.
    return Left(static_cast<int>(mbcs::SkipLeading(text_, IsOneOf(charSet), mbcs::IsAnsiLeadByte)));
}

CString CString::SpanExcluding(const char* charSet) const
{
    const size_t end = mbcs::FindFirst(text_, 0, IsOneOf(charSet), mbcs::IsAnsiLeadByte);
    // With no byte of the set in the text, the span is the whole string.
    return end == std::string::npos ? *this : Left(static_cast<int>(end));
}

void CString::MakeUpper()
{
    mbcs::MakeUpper(text_, mbcs::IsAnsiLeadByte);
}

void CString::MakeLower()
{
    mbcs::MakeLower(text_, mbcs::IsAnsiLeadByte);
}

void CString::MakeReverse()
{
    mbcs::Reverse(text_, mbcs::IsAnsiLeadByte);
}

void CString::TrimLeft()
{
    text_.erase(0, mbcs::SkipLeading(text_, IsWhiteSpace, mbcs::IsAnsiLeadByte));
}

void CString::TrimLeft(char target)
{
    text_.erase(0, mbcs::SkipLeading(text_, IsByte(target), mbcs::IsAnsiLeadByte));
}

void CString::TrimLeft(const char* targets)
{
    text_.erase(0, mbcs::SkipLeading(text_, IsOneOf(targets), mbcs::IsAnsiLeadByte));
}

void CString::TrimRight()
{
    // When nothing is to be trimmed SkipTrailing returns the text's length, and erasing from there
    // removes nothing.
    text_.erase(mbcs::SkipTrailing(text_, IsWhiteSpace, mbcs::IsAnsiLeadByte));
}

void CString::TrimRight(char target)
{
    text_.erase(mbcs::SkipTrailing(text_, IsByte(target), mbcs::IsAnsiLeadByte));
}

void CString::TrimRight(const char* targets)
{
    text_.erase(mbcs::SkipTrailing(text_, IsOneOf(targets), mbcs::IsAnsiLeadByte));
}

int CString::Find(char ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    return ToIndex(mbcs::FindFirst(text_, static_cast<size_t>(start), IsByte(ch), mbcs::IsAnsiLeadByte));
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the search for a single character, start may equal the length: an empty sub is then
    // found at the end.
    if (start < 0 || start > GetLength())
        return -1;
    return ToIndex(mbcs::FindSubText(text_, OrEmpty(sub), static_cast<size_t>(start), mbcs::IsAnsiLeadByte));
}

int CString::ReverseFind(char ch) const
{
    return ToIndex(mbcs::FindLast(text_, IsByte(ch), mbcs::IsAnsiLeadByte));
}

int CString::FindOneOf(const char* charSet) const
{
    return ToIndex(mbcs::FindFirst(text_, 0, IsOneOf(charSet), mbcs::IsAnsiLeadByte));
}

int CString::Replace(char oldCh, char newCh)
{
    if (oldCh == newCh)
        return 0;
    int count = 0;
    const mbcs::ByteTest isOld = IsByte(oldCh);
    // A match is a single-byte character, so pos + 1 is again a character boundary.
    for (size_t pos = mbcs::FindFirst(text_, 0, isOld, mbcs::IsAnsiLeadByte); pos != std::string::npos;
         pos = mbcs::FindFirst(text_, pos + 1, isOld, mbcs::IsAnsiLeadByte)) {
        text_[pos] = newCh;
        ++count;
    }
    return count;
}

int CString::Replace(const char* oldText, const char* newText)
{
    const std::string from(OrEmpty(oldText));
    // An empty search text would match at the same position for ever, since the loop advances by
    // its length.
    if (from.empty())
        return 0;
    const std::string to(OrEmpty(newText));
    std::string result;
    int count = 0;
    size_t copied = 0;
    // copied marks the end of the source text already dealt with. Replacing "." by "--" in "a.b.c"
    // moves it from 0 to 2 to 4; the tail "c" is added after the loop, giving "a--b--c" and a
    // count of 2. The inserted text is not searched again.
    for (size_t pos = mbcs::FindSubText(text_, from, 0, mbcs::IsAnsiLeadByte); pos != std::string::npos;
         pos = mbcs::FindSubText(text_, from, pos + from.size(), mbcs::IsAnsiLeadByte)) {
        result.append(text_, copied, pos - copied);
        result += to;
        copied = pos + from.size();
        ++count;
    }
    if (count > 0) {
        result.append(text_, copied, std::string::npos);
        text_.swap(result);
    }
    return count;
}

int CString::Remove(char ch)
{
    std::string kept;
    kept.reserve(text_.size());
    int count = 0;
    for (size_t pos = 0; pos < text_.size();) {
        const size_t next = mbcs::NextChar(text_, pos, mbcs::IsAnsiLeadByte);
        // A double-byte character is kept whole even if its trail byte equals ch.
        if (next == pos + 1 && text_[pos] == ch)
            ++count;
        else
            kept.append(text_, pos, next - pos);
        pos = next;
    }
    text_.swap(kept);
    return count;
}

int CString::Insert(int index, char ch)
{
    // A negative index inserts at the front, one past the end appends.
    text_.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    text_.insert(static_cast<size_t>(Clamp(index, 0, GetLength())), OrEmpty(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    index = Clamp(index, 0, GetLength());
    count = Clamp(count, 0, GetLength() - index);
    text_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

// The pointer has room for minLength characters and the terminator. Text lengthened here keeps its
// NUL padding as part of its length until ReleaseBuffer cuts it. Changing the string in between
// can make the pointer invalid.
char* CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        text_.resize(static_cast<size_t>(minLength), '\0');
    return &text_[0];
}

char* CString::GetBufferSetLength(int length)
{
    text_.resize(static_cast<size_t>(std::max(length, 0)), '\0');
    return &text_[0];
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at its first NUL. Otherwise the length is only cut,
    // never raised beyond what the buffer calls set up.
    if (newLength < 0) {
        text_.resize(std::strlen(text_.c_str()));
        return;
    }
    text_.resize(std::min(static_cast<size_t>(newLength), text_.size()));
}

bool operator==(const CString& a, const CString& b)
{
    return a.Compare(b) == 0;
}

bool operator==(const CString& a, const char* b)
{
    return a.Compare(b) == 0;
}

bool operator==(const char* a, const CString& b)
{
    return b.Compare(a) == 0;
}

bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}

bool operator!=(const CString& a, const char* b)
{
    return !(a == b);
}

bool operator!=(const char* a, const CString& b)
{
    return !(a == b);
}

bool operator<(const CString& a, const CString& b)
{
    return a.Compare(b) < 0;
}

IMPLEMENT_DYNAMIC(CStringArray, CObject)

void CStringArray::Reserve(int needed)
{
    if (needed <= allocated_)
        return;
    // Without a set step the array grows by an eighth of its size, held between 4 and 1024. With
    // 100 items and room for 100, a need of 101 gives a step of 12 and room for 112.
    const int step = growBy_ > 0 ? growBy_ : std::min(1024, std::max(4, GetSize() / 8));
    allocated_ = std::max(needed, allocated_ + step);
    items_.reserve(static_cast<size_t>(allocated_));
}

void CStringArray::SetSize(int newSize, int growBy)
{
    // A negative growBy leaves the earlier step in force.
    if (growBy >= 0)
        growBy_ = growBy;
    newSize = std::max(newSize, 0);
    if (newSize == 0) {
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<CString>().swap(items_);
        allocated_ = 0;
        return;
    }
    Reserve(newSize);
    items_.resize(static_cast<size_t>(newSize));
}

void CStringArray::FreeExtra()
{
    items_.shrink_to_fit();
    allocated_ = GetSize();
}

void CStringArray::RemoveAll()
{
    SetSize(0);
}

const CString& CStringArray::GetAt(int index) const
{
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge unsigned
    // value and throws too.
    return items_.at(static_cast<size_t>(index));
}

void CStringArray::SetAt(int index, const char* text)
{
    items_.at(static_cast<size_t>(index)) = text;
}

void CStringArray::SetAtGrow(int index, const char* text)
{
    if (index < 0)
        throw std::out_of_range("CStringArray index");
    // Elements between the old end and index become empty strings.
    if (index >= GetSize())
        SetSize(index + 1);
    items_[static_cast<size_t>(index)] = text;
}

CString& CStringArray::ElementAt(int index)
{
    return items_.at(static_cast<size_t>(index));
}

int CStringArray::Add(const char* text)
{
    const int index = GetSize();
    SetAtGrow(index, text);
    return index;
}

int CStringArray::Append(const CStringArray& other)
{
    const int oldSize = GetSize();
    // The copy is taken first because other may be this array, and a vector cannot insert a range
    // of its own elements.
    const std::vector<CString> added(other.items_);
    Reserve(oldSize + static_cast<int>(added.size()));
    items_.insert(items_.end(), added.begin(), added.end());
    return oldSize;
}

void CStringArray::Copy(const CStringArray& other)
{
    if (&other == this)
        return;
    const std::vector<CString> copied(other.items_);
    SetSize(static_cast<int>(copied.size()));
    std::copy(copied.begin(), copied.end(), items_.begin());
}

void CStringArray::InsertAt(int index, const char* text, int count)
{
    if (index < 0 || count <= 0)
        return;
    // Copied before the elements move, since text may point into one of them.
    const CString value(text);
    // Inserting past the end leaves a gap of empty strings: with size 2, index 4 and count 2 the
    // size becomes 6, items 2 and 3 are empty and 4 and 5 hold the value.
    if (index >= GetSize()) {
        SetSize(index + count);
        std::fill(items_.begin() + index, items_.end(), value);
        return;
    }
    Reserve(GetSize() + count);
    items_.insert(items_.begin() + index, static_cast<size_t>(count), value);
}

void CStringArray::RemoveAt(int index, int count)
{
    if (index < 0 || index >= GetSize() || count <= 0)
        return;
    // Removing more than is left stops at the end. The reserved room stays until FreeExtra or a
    // resize to zero.
    count = std::min(count, GetSize() - index);
    items_.erase(items_.begin() + index, items_.begin() + index + count);
}
