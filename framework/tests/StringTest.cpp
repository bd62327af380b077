/*
 * Pins down the edge behaviour of CString, CStringArray and the mbcs text functions: what null
 * text, indexes out of range and full arrays give. CString results are compared as C strings
 * through its conversion to const char*. The mbcs functions receive their lead-byte test as an
 * argument, so double-byte text is checked here without regard to the code page of the system. The
 * array tests fix exact allocation sizes besides the contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MbcsText.h"
#include "framework/String.h"

namespace {

TEST(CStringBasics, NullTextReadsAsEmpty)
{
    const char* none = nullptr;
    CString s(none);
    EXPECT_TRUE(s.IsEmpty());
    s = "abc";
    // Assigning null to a string that holds text empties it. Appending null, comparing with it, or
    // giving it a length of 5 treats it as "" as well.
    s = none;
    EXPECT_STREQ("", s);
    s += none;
    EXPECT_EQ(0, s.Compare(none));
    EXPECT_STREQ("", CString(none, 5));
    EXPECT_STREQ("", CString('x', 0));
    EXPECT_STREQ("xxx", CString('x', 3));
    EXPECT_STREQ("ab", CString("abc", 2));
}

// Each result is computed while the table is built; the call is kept as text to name the failing
// row.
struct ClampCase {
    const char* call;
    CString result;
    const char* expected;
};

TEST(CStringBasics, MidLeftRightClampOutOfRangeArguments)
{
    const CString s("abcdef");
    // A negative start becomes 0 without shortening the count: Mid(-2, 3) gives "abc", not "a".
    // Negative counts give an empty text, and counts past the end stop at the end.
    const ClampCase cases[] = {
        {"Mid(2)", s.Mid(2), "cdef"},
        {"Mid(-3)", s.Mid(-3), "abcdef"},
        {"Mid(6)", s.Mid(6), ""},
        {"Mid(99)", s.Mid(99), ""},
        {"Mid(1,2)", s.Mid(1, 2), "bc"},
        {"Mid(4,99)", s.Mid(4, 99), "ef"},
        {"Mid(-2,3)", s.Mid(-2, 3), "abc"},
        {"Mid(2,-1)", s.Mid(2, -1), ""},
        {"Mid(7,1)", s.Mid(7, 1), ""},
        {"Left(3)", s.Left(3), "abc"},
        {"Left(-1)", s.Left(-1), ""},
        {"Left(99)", s.Left(99), "abcdef"},
        {"Right(2)", s.Right(2), "ef"},
        {"Right(-1)", s.Right(-1), ""},
        {"Right(99)", s.Right(99), "abcdef"},
    };
    for (const ClampCase& c : cases)
        EXPECT_STREQ(c.expected, c.result) << c.call;
}

TEST(CStringBasics, TrimsWhiteSpaceOneCharacterOrASet)
{
    // A lambda without captures converts to a function pointer, which lets each row choose its own
    // trim overload. Every row trims a fresh string.
    struct Case {
        const char* text;
        void (*trim)(CString&);
        const char* expected;
    } const cases[] = {
        {" \t\r\n a b \t\n", [](CString& s) { s.TrimLeft(); }, "a b \t\n"},
        {" \t\r\n a b \t\n", [](CString& s) { s.TrimRight(); }, " \t\r\n a b"},
        {"   ", [](CString& s) { s.TrimRight(); }, ""},
        {"   ", [](CString& s) { s.TrimLeft(); }, ""},
        {"xxaxbxx", [](CString& s) { s.TrimLeft('x'); }, "axbxx"},
        {"xxaxbxx", [](CString& s) { s.TrimRight('x'); }, "xxaxb"},
        {"\\\\dir\\", [](CString& s) { s.TrimRight('\\'); }, "\\\\dir"},
        {"-=+a=b+=-", [](CString& s) { s.TrimLeft("=+-"); }, "a=b+=-"},
        {"-=+a=b+=-", [](CString& s) { s.TrimRight("=+-"); }, "-=+a=b"},
        {"abc", [](CString& s) { s.TrimRight(static_cast<const char*>(nullptr)); }, "abc"},
    };
    for (const Case& c : cases) {
        CString s(c.text);
        c.trim(s);
        EXPECT_STREQ(c.expected, s) << "from \"" << c.text << "\"";
    }
}

TEST(CStringBasics, FindsCharactersTextsAndSets)
{
    const CString s("a=b=c");
    EXPECT_EQ(1, s.Find('='));
    EXPECT_EQ(3, s.Find('=', 2));
    EXPECT_EQ(-1, s.Find('=', 4));
    // Unlike in Mid, a negative start is not moved to 0: the search finds nothing.
    EXPECT_EQ(-1, s.Find('=', -1));
    EXPECT_EQ(-1, s.Find('=', 99));
    EXPECT_EQ(-1, s.Find('x'));
    EXPECT_EQ(2, s.Find("b=c"));
    EXPECT_EQ(-1, s.Find("b=c", 3));
    EXPECT_EQ(-1, s.Find("c=", 0));
    EXPECT_EQ(3, s.ReverseFind('='));
    EXPECT_EQ(-1, s.ReverseFind('x'));
    // The earliest position in the text counts, not the order of the set: "b" at 2 comes before
    // "c" at 4.
    EXPECT_EQ(2, s.FindOneOf("cb"));
    EXPECT_EQ(-1, s.FindOneOf("xyz"));
    EXPECT_EQ(-1, s.FindOneOf(""));
    EXPECT_STREQ("a", s.SpanExcluding("="));
    EXPECT_STREQ("a=b=", s.SpanIncluding("ab="));
    EXPECT_STREQ("", s.SpanIncluding("x"));
}

TEST(CStringBasics, EditsInPlace)
{
    // Replace and Remove return the number of changes, Insert and Delete the new length.
    CString s("one two one");
    EXPECT_EQ(2, s.Replace("one", "three"));
    EXPECT_STREQ("three two three", s);
    // An empty search text matches nothing, so the call changes nothing. Null as the replacement,
    // below, deletes the matches.
    EXPECT_EQ(0, s.Replace("", "x"));
    EXPECT_EQ(1, s.Replace("two ", nullptr));
    EXPECT_STREQ("three three", s);
    EXPECT_EQ(4, s.Replace('e', 'E'));
    EXPECT_STREQ("thrEE thrEE", s);
    EXPECT_EQ(1, s.Remove(' '));
    EXPECT_EQ(0, s.Remove('x'));
    EXPECT_STREQ("thrEEthrEE", s);
    EXPECT_EQ(11, s.Insert(5, '-'));
    // Positions are clamped: 99 appends and -4 inserts at the front, taking the length from 11 to
    // 13 and 15.
    EXPECT_EQ(13, s.Insert(99, "!!"));
    EXPECT_EQ(15, s.Insert(-4, "<<"));
    EXPECT_STREQ("<<thrEE-thrEE!!", s);
    // Position -1 counts as 0 and both characters go. The next call then cuts the three characters
    // from index 10 to the end.
    EXPECT_EQ(13, s.Delete(-1, 2));
    EXPECT_EQ(10, s.Delete(10, 99));
    EXPECT_EQ(10, s.Delete(3, -2));
    EXPECT_STREQ("thrEE-thrE", s);
    s.MakeUpper();
    EXPECT_STREQ("THREE-THRE", s);
    s.MakeLower();
    EXPECT_STREQ("three-thre", s);
    s.MakeReverse();
    EXPECT_STREQ("erht-eerht", s);
}

TEST(CStringBasics, ComparesExactlyOrIgnoringCase)
{
    EXPECT_EQ(0, CString("String93").CompareNoCase("STRING93"));
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("abcd").CompareNoCase("ABC"), 0);
    // '_' is 0x5F, below 'b' (0x62) but above 'B' (0x42), so folding to upper case would turn this
    // result round.
    EXPECT_LT(CString("a_").CompareNoCase("AB"), 0);  // folds to lower case, as stricmp
    EXPECT_NE(0, CString("String93").Compare("STRING93"));
    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE("abc" == CString("abc"));
    EXPECT_TRUE(CString("abc") != CString("abd"));
    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_STREQ("xaby", CString('x') + CString("a") + "b" + 'y');
}

TEST(CStringFormat, ExpandsTextsOfAnyLength)
{
    // The formats are the C library's: %I64d is the Windows runtime's name
    // for a 64-bit integer.
#ifdef _WIN32
    const char* format = "<%s|%d|%05.1f|%I64d>";
#else
    const char* format = "<%s|%d|%05.1f|%lld>";
#endif
    const std::string longText(100000, 'q');
    CString s;
    s.Format(format, longText.c_str(), -42, 3.14159, 1LL << 40);
    // One '<', the long text, then 25 characters: %05.1f pads 3.1 to "003.1" and 1 << 40 has 13
    // digits.
    ASSERT_EQ(1 + static_cast<int>(longText.size()) + 25, s.GetLength());
    EXPECT_STREQ("<q", s.Left(2));
    EXPECT_STREQ("|-42|003.1|1099511627776>", s.Right(25));

    // The cast passes a pointer, as %s requires; a variadic call would not convert the object by
    // itself. The temporary from Left lives until the call is over.
    s.Format("%s-%s", static_cast<const char*>(s.Left(3)), "x");  // own text as argument
    EXPECT_STREQ("<qq-x", s);
    s.AppendFormat("%c%d", '#', 7);
    EXPECT_STREQ("<qq-x#7", s);
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringBuffer, ReleaseBufferSetsTheLength)
{
    CString s("abc");
    char* buffer = s.GetBuffer(300);
    EXPECT_STREQ("abc", buffer);
    std::memset(buffer, 'z', 300);
    // A request for 300 characters leaves room for a terminator after them. ReleaseBuffer without
    // a length searches for that zero, so it must be written.
    buffer[300] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(300, s.GetLength());

    buffer = s.GetBuffer(10);
    std::strcpy(buffer, "hello");
    s.ReleaseBuffer();
    EXPECT_STREQ("hello", s);  // -1: up to the first zero

    // A request for 0 still gives access to the present text: "hello" becomes "hallo", and the
    // release at 2 keeps "ha".
    buffer = s.GetBuffer(0);
    buffer[1] = 'a';
    s.ReleaseBuffer(2);
    EXPECT_STREQ("ha", s);

    // The length is 4 at once, before the new characters are copied in.
    buffer = s.GetBufferSetLength(4);
    EXPECT_EQ(4, s.GetLength());
    std::memcpy(buffer, "wxyz", 4);
    s.ReleaseBuffer(4);
    EXPECT_STREQ("wxyz", s);
    s.ReleaseBuffer(99);  // never longer than the buffer
    EXPECT_STREQ("wxyz", s);
}

// Code page 932: lead bytes 0x81-0x9F and 0xE0-0xFC; trail bytes may be
// ASCII, so "\x95\x5C" is one character whose second byte is '\'.
bool IsShiftJisLead(unsigned char byte)
{
    // The byte is unsigned because a plain char holding 0x95 can be negative and would miss both
    // ranges.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsBackslash(unsigned char byte)
{
    return byte == '\\';
}

TEST(MbcsText, TrailBytesAreNeverTrimmedAlone)
{
    // start is the first byte kept, end the one after the last. The two scans are independent, so
    // text made up only of backslashes gives start 2 and end 0, with start beyond end.
    struct Case {
        std::string text;
        size_t start;
        size_t end;
    } const cases[] = {
        {"\x95\x5C", 0, 2},
        {"\\\\\x95\x5C\\\\", 2, 4},
        {"\\a\x83\x5C\x83\x5C\\", 1, 6},
        {"\\\\", 2, 0},
        {"\x95", 0, 1},  // a lead byte at the end is read as one byte
    };
    for (const Case& c : cases) {
        const size_t start = mbcs::SkipLeading(c.text, IsBackslash, IsShiftJisLead);
        const size_t end = mbcs::SkipTrailing(c.text, IsBackslash, IsShiftJisLead);
        EXPECT_EQ(c.start, start) << testing::PrintToString(c.text);
        EXPECT_EQ(c.end, end) << testing::PrintToString(c.text);
    }
}

TEST(MbcsText, SearchAndCaseStepOverDoubleByteCharacters)
{
    // The backslash at index 4 is the trail byte of the character at 3, so both searches must pass
    // it and stop at 5.
    const std::string path = "C:\\\x95\x5C\\a";
    EXPECT_EQ(5u, mbcs::FindLast(path, IsBackslash, IsShiftJisLead));
    EXPECT_EQ(5u, mbcs::FindFirst(path, 3, IsBackslash, IsShiftJisLead));
    // The literal is split because "\x61a" would be read as a single hex escape. The trail byte
    // 0x61 equals 'a', yet the match is the real 'a' at 2.
    EXPECT_EQ(2u, mbcs::FindSubText("\x83\x61" "a", "a", 0, IsShiftJisLead));

    std::string text = "ab\x83\x61z";
    // The trail byte 0x61 must stay as it is; turning it into 0x41 would make a different
    // character.
    mbcs::MakeUpper(text, IsShiftJisLead);
    EXPECT_EQ("AB\x83\x61Z", text);
    text = "AB\x83\x41Z";
    mbcs::MakeLower(text, IsShiftJisLead);
    EXPECT_EQ("ab\x83\x41z", text);
    text = "a\x83\x41" "b";
    mbcs::Reverse(text, IsShiftJisLead);
    EXPECT_EQ("b\x83\x41" "a", text);

    EXPECT_EQ(0, mbcs::CompareNoCase("X\x83\x61", "x\x83\x61", IsShiftJisLead));
    // Trail bytes 0x61 and 0x41 differ only like letter case, but they belong to different
    // characters and must not compare equal.
    EXPECT_NE(0, mbcs::CompareNoCase("X\x83\x61", "x\x83\x41", IsShiftJisLead));
}

struct GrowthCase {
    int size;
    int allocatedAfterAdd;
};

TEST(CStringArrayGrowth, GrowsByAnEighthBetweenFourAnd1024)
{
    // The growth is size / 8, held between 4 and 1024: 32 / 8 = 4 gives 36, 100 / 8 = 12 gives
    // 112, and 16384 / 8 = 2048 is cut to 1024, giving 17408.
    const GrowthCase cases[] = {
        {0, 4}, {4, 8}, {32, 36}, {40, 45}, {100, 112}, {8192, 9216}, {16384, 17408},
    };
    for (const GrowthCase& c : cases) {
        CStringArray array;
        array.SetSize(c.size);
        // Removes spare room, so the Add below meets a full array and has to grow it.
        array.FreeExtra();
        ASSERT_EQ(c.size, array.GetAllocated());
        EXPECT_EQ(c.size, array.Add("x"));
        EXPECT_EQ(c.allocatedAfterAdd, array.GetAllocated()) << "full at " << c.size;
        EXPECT_EQ(c.size + 1, array.GetSize());
    }
}

TEST(CStringArrayGrowth, UsesTheGrowStepWhenSet)
{
    CStringArray array;
    // The step of 3 replaces the computed growth: 10 grows to 13, which takes three more elements,
    // and the fourth leads to 16.
    array.SetSize(10, 3);
    EXPECT_EQ(10, array.GetAllocated());
    array.Add("a");
    EXPECT_EQ(13, array.GetAllocated());
    array.Add("b");
    array.Add("c");
    EXPECT_EQ(13, array.GetAllocated());
    array.Add("d");
    EXPECT_EQ(16, array.GetAllocated());
    array.RemoveAll();
    EXPECT_EQ(0, array.GetAllocated());
}

TEST(CStringArrayEdits, InsertsRemovesAndGrowsOnSet)
{
    CStringArray array;
    array.Add("a");
    array.Add("d");
    // Puts "b" in twice, giving a, b, b, d; SetAt then turns the second into "c". SetAtGrow at 5
    // extends the array and leaves an empty string at 4.
    array.InsertAt(1, "b", 2);
    array.SetAt(2, "c");
    array.SetAtGrow(5, "f");
    ASSERT_EQ(6, array.GetSize());
    const char* expected[] = {"a", "b", "c", "d", "", "f"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(expected[i], array[i]) << i;

    // The count of 99 is cut at the end of the array, so a, b and c remain.
    array.RemoveAt(3, 99);
    EXPECT_EQ(3, array.GetSize());
    EXPECT_EQ(2, array.GetUpperBound());

    CStringArray other;
    other.Copy(array);
    // Append returns the index of the first element added, which is the old size.
    EXPECT_EQ(3, other.Append(array));
    EXPECT_EQ(6, other.GetSize());
    EXPECT_STREQ("c", other.GetAt(5));
    EXPECT_THROW(other.GetAt(6), std::out_of_range);
}

}  // namespace
