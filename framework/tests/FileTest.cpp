/*
 * Runs CFile, CStdioFile and CFileException against real files in a temporary folder that is made
 * before a test and removed after it. Most tests prepare a file with WriteBytes, make the calls
 * under test, then fetch the raw bytes with ReadBytes, so the result is judged from the disk and
 * not from the object that wrote it. Both helpers close their file on return, which lets a later
 * open with another share mode succeed. CStdioFile is exercised in Windows builds only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/File.h"
#include "testsupport/TempFolder.h"

namespace {

// One fixture serves two suites: the aliases below only give gtest two suite names. gtest builds a
// fresh object for each test, so no file passes from one test to the next.
class TempFolder : public testing::Test {
protected:
    void SetUp() override { folder_ = lumarq::test::MakeTempFolder("fwfile-"); }

    void TearDown() override { lumarq::test::RemoveTree(folder_); }

    std::string PathOf(const char* name) const { return lumarq::test::JoinPath(folder_, name); }

    void WriteBytes(const char* name, const std::string& bytes) const
    {
        // modeCreate empties an existing file, so the bytes given become the whole content. A
        // failed open throws from the constructor and so fails the calling test.
        CFile file(PathOf(name).c_str(), CFile::modeCreate | CFile::modeWrite);
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }

    std::string ReadBytes(const char* name) const
    {
        CFile file(PathOf(name).c_str(), CFile::modeRead);
        // The string is sized from the file length first, then cut to the count Read reports. An
        // empty file skips the read and gives an empty string.
        std::string bytes(file.GetLength(), '\0');
        if (!bytes.empty())
            bytes.resize(file.Read(&bytes[0], static_cast<UINT>(bytes.size())));
        return bytes;
    }

#ifdef _WIN32
    std::vector<std::string> ReadLines(const char* name, UINT type) const
    {
        // The type is joined to the open flags: typeText, typeBinary, or 0 for the default.
        CStdioFile file(PathOf(name).c_str(), CFile::modeRead | type);
        std::vector<std::string> lines;
        CString line;
        // The limit ends the loop even if ReadString never reported the end. The read comes before
        // the size test, so with 100 lines stored one more line is read and dropped.
        while (file.ReadString(line) && lines.size() < 100)
            lines.push_back(line.str());
        return lines;
    }
#endif

    std::string folder_;
};

using CFileTest = TempFolder;
using CStdioFileTest = TempFolder;

TEST_F(CFileTest, WritesSeeksReadsAndCutsAFile)
{
    const std::string path = PathOf("data.bin");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_STREQ("data.bin", file.GetFileName());
    file.Write("0123456789", 10);
    EXPECT_EQ(10u, file.GetLength());
    EXPECT_EQ(4, file.Seek(4, CFile::begin));
    // Eight zeroed bytes with three read into them leave a terminator behind "456", which the text
    // comparison needs.
    char buffer[8] = {};
    EXPECT_EQ(3u, file.Read(buffer, 3));
    EXPECT_STREQ("456", buffer);
    EXPECT_EQ(7u, file.GetPosition());
    // Counted back from the end: 10 - 2 = 8. The position then lies beyond the length of 5 set
    // next, and SeekToEnd must still report 5.
    EXPECT_EQ(8, file.Seek(-2, CFile::end));
    file.SetLength(5);
    EXPECT_EQ(5u, file.GetLength());
    EXPECT_EQ(5u, file.SeekToEnd());
    // Reading at the end of the file returns 0 and does not throw.
    EXPECT_EQ(0u, file.Read(buffer, 4));
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    file.Close();  // closing twice is harmless
    EXPECT_EQ("01234", ReadBytes("data.bin"));
}

TEST_F(CFileTest, CreateTruncatesUnlessNoTruncateIsGiven)
{
    WriteBytes("keep.bin", "old text");
    {
        // With modeNoTruncate the old bytes stay and writing starts at offset 0, so "new" replaces
        // just "old" and " text" survives.
        CFile file(PathOf("keep.bin").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        file.Write("new", 3);
    }
    EXPECT_EQ("new text", ReadBytes("keep.bin"));
    {
        // Opening alone empties the file; nothing is written before the destructor closes it.
        CFile file(PathOf("keep.bin").c_str(), CFile::modeCreate | CFile::modeWrite);
    }
    EXPECT_EQ("", ReadBytes("keep.bin"));
}

TEST_F(CFileTest, OpenOfAMissingFileFillsTheException)
{
    const std::string missing = PathOf("missing.txt");
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead, &error));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error.m_lOsError);
    EXPECT_STREQ(missing.c_str(), error.m_strFileName);

    // Here the folder is missing, not just the file, and the cause changes from fileNotFound to
    // badPath. The same result is expected outside Windows, so the backslash has to count as a
    // folder separator there too. The record from the first failure is reused and must be
    // overwritten.
    const std::string noFolder = PathOf("no folder\\x.txt");
    EXPECT_FALSE(file.Open(noFolder.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(CFileException::badPath, error.m_cause);
    EXPECT_STREQ(noFolder.c_str(), error.m_strFileName);

    EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead));  // no exception record wanted

    try {
#ifdef _WIN32
        // The constructor has no return value to report a failure with, so it throws where Open
        // returns false. On Windows this also covers the constructor of CStdioFile.
        CStdioFile thrown(missing.c_str(), CFile::modeRead);
#else
        CFile thrown(missing.c_str(), CFile::modeRead);
#endif
        // FAIL records the failure and returns from the test; it is reached only when the
        // constructor did not throw.
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
        EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CException)));
    }
}

TEST_F(CFileTest, ExclusiveOpenRefusesASecondOpen)
{
    WriteBytes("locked.bin", "x");
    CFile first(PathOf("locked.bin").c_str(), CFile::modeRead | CFile::shareExclusive);
    CFile second;
    CFileException error;
    // The second open is willing to share everything, yet it is refused, because the exclusive
    // mode of the first, still open file decides.
    EXPECT_FALSE(second.Open(PathOf("locked.bin").c_str(), CFile::modeRead | CFile::shareDenyNone, &error));
    EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
}

TEST_F(CFileTest, OperationsOnAClosedFileThrowWithTheOsError)
{
    CFile file;
    char buffer[4];
    try {
        file.Read(buffer, sizeof buffer);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(CFileException::invalidFile, e.m_cause);
        EXPECT_EQ(ERROR_INVALID_HANDLE, e.m_lOsError);
    }
    // Even asking for the length throws without an open file, while Flush just returns.
    EXPECT_THROW(file.Write("a", 1), CFileException);
    EXPECT_THROW(file.GetLength(), CFileException);
    file.Flush();  // nothing to flush

    WriteBytes("short.bin", "abc");
    CFile open(PathOf("short.bin").c_str(), CFile::modeRead);
    try {
        // The file is open here, so the failure comes from the target offset of -1. Its OS code is
        // one of two that map to badSeek.
        open.Seek(-1, CFile::begin);
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(CFileException::badSeek, e.m_cause);
        EXPECT_EQ(ERROR_NEGATIVE_SEEK, e.m_lOsError);
    }
}

TEST_F(CFileTest, RemovesAndRenamesOrThrows)
{
    WriteBytes("a.txt", "a");
    CFile::Rename(PathOf("a.txt").c_str(), PathOf("b.txt").c_str());
    EXPECT_EQ("a", ReadBytes("b.txt"));
    CFile::Remove(PathOf("b.txt").c_str());
    try {
        // The file went with the first Remove, so this one must throw, and the exception has to
        // carry the path it was given.
        CFile::Remove(PathOf("b.txt").c_str());
        FAIL() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(CFileException::fileNotFound, e.m_cause);
        EXPECT_STREQ(PathOf("b.txt").c_str(), e.m_strFileName);
    }
    EXPECT_THROW(CFile::Rename(PathOf("b.txt").c_str(), PathOf("c.txt").c_str()), CFileException);
}

TEST_F(CFileTest, DestructorClosesTheFile)
{
    {
        // The exclusive share mode makes the check sharp: the Remove after this scope fails if the
        // destructor left the handle open.
        CFile file(PathOf("closed.bin").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
#ifdef _WIN32
        CStdioFile stream(PathOf("stream.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        // There is no Flush or Close here, so any text the stream still buffers must be written by
        // its destructor to be read back below.
        stream.WriteString("kept");
#endif
    }
    EXPECT_NO_THROW(CFile::Remove(PathOf("closed.bin").c_str()));
#ifdef _WIN32
    EXPECT_EQ("kept", ReadBytes("stream.txt"));
#endif
}

TEST(CFileExceptionCauses, MapsOsErrors)
{
    // Several OS codes may share one cause, as both seek errors and both disk-full errors do.
    // Codes without a cause of their own, such as ERROR_NOT_ENOUGH_MEMORY, and 0 fall back to
    // genericException.
    const struct {
        LONG osError;
        int cause;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_INVALID_HANDLE, CFileException::invalidFile},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_CANNOT_MAKE, CFileException::directoryFull},
        {ERROR_SEEK, CFileException::badSeek},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_NOT_ENOUGH_MEMORY, CFileException::genericException},
        {0, CFileException::genericException},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cause, CFileException::OsErrorToException(c.osError)) << c.osError;
}

#ifdef _WIN32
TEST_F(CStdioFileTest, TextModeDropsCarriageReturnsBinaryModeKeepsThem)
{
    // The last line has no line feed and still counts. The third line is a bare "\r\n", which
    // reads as "" in text mode and as "\r" in binary mode. Passing 0 must act like typeText.
    WriteBytes("lines.txt", "one\r\ntwo\n\r\nthree");
    EXPECT_EQ((std::vector<std::string>{"one", "two", "", "three"}), ReadLines("lines.txt", CFile::typeText));
    EXPECT_EQ((std::vector<std::string>{"one", "two", "", "three"}), ReadLines("lines.txt", 0));
    EXPECT_EQ((std::vector<std::string>{"one\r", "two", "\r", "three"}), ReadLines("lines.txt", CFile::typeBinary));
}

TEST_F(CStdioFileTest, ReadsLinesOfAnyLengthAndEmptyFiles)
{
    // 70,000 characters exceed 65,536, so a reader with a 64 KB buffer that did not join its
    // pieces would split this line.
    const std::string longLine(70000, 'L');
    WriteBytes("long.txt", longLine + "\r\nshort\n");
    EXPECT_EQ((std::vector<std::string>{longLine, "short"}), ReadLines("long.txt", CFile::typeText));

    // An empty file yields no lines at all, not one empty line.
    WriteBytes("empty.txt", "");
    EXPECT_TRUE(ReadLines("empty.txt", CFile::typeText).empty());
}

TEST_F(CStdioFileTest, ZeroBytesCutALineWithoutLosingTheNext)
{
    // The length of 11 is passed because the string constructor would otherwise stop at the zero
    // byte. Reading drops "cd" behind the zero, but must still consume it up to the line feed, or
    // it would turn up as the next line.
    WriteBytes("zero.txt", std::string("ab\0cd\nnext\n", 11));
    const std::vector<std::string> lines = ReadLines("zero.txt", CFile::typeText);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("ab", lines[0]);
    EXPECT_EQ("next", lines[1]);
}

TEST_F(CStdioFileTest, WriteStringTranslatesLineFeedsInTextModeOnly)
{
    {
        CStdioFile text(PathOf("text.txt").c_str(), CFile::modeCreate | CFile::modeWrite);
        text.WriteString("a=1\nb=2\n");
        CStdioFile binary(PathOf("binary.txt").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        binary.WriteString("a=1\nb=2\n");
        binary.Write("\0z", 2);
        // 8 bytes from WriteString and 2 from Write. The stream is still open, so the length must
        // include bytes not yet flushed.
        EXPECT_EQ(10u, binary.GetLength());
    }
    EXPECT_EQ("a=1\r\nb=2\r\n", ReadBytes("text.txt"));
    EXPECT_EQ(std::string("a=1\nb=2\n\0z", 10), ReadBytes("binary.txt"));
}

TEST_F(CStdioFileTest, NoTruncateKeepsTheTextAndSeekToEndAppends)
{
    WriteBytes("log.txt", "first\r\n");
    {
        CStdioFile file(PathOf("log.txt").c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        // Keeping the old text does not move the position: without this seek the new line would be
        // written over "first".
        file.SeekToEnd();
        file.WriteString("second\n");
    }
    EXPECT_EQ("first\r\nsecond\r\n", ReadBytes("log.txt"));
}

TEST_F(CStdioFileTest, ReadsIntoACallersBufferKeepingTheLineFeed)
{
    WriteBytes("buffer.txt", "abcdef\nxy");
    CStdioFile file(PathOf("buffer.txt").c_str(), CFile::modeRead);
    // The size passed includes the terminator, so one call delivers at most 4 characters. The
    // first line arrives as "abcd" and "ef\n"; the line feed is kept, unlike in the CString
    // overload.
    char buffer[5];
    EXPECT_STREQ("abcd", file.ReadString(buffer, sizeof buffer));
    EXPECT_STREQ("ef\n", file.ReadString(buffer, sizeof buffer));
    EXPECT_STREQ("xy", file.ReadString(buffer, sizeof buffer));
    EXPECT_EQ(nullptr, file.ReadString(buffer, sizeof buffer));
    EXPECT_EQ(9, file.Seek(0, CFile::end));
    // The last read hit the end of the file. Seeking back must clear that state, or the next
    // ReadString would fail.
    file.SeekToBegin();
    CString line;
    EXPECT_TRUE(file.ReadString(line));
    EXPECT_STREQ("abcdef", line);
}

#endif  // _WIN32

}  // namespace
