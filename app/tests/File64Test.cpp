/*
 * Exercises CFile64 on real files: opening, seeking and reading beyond 4 GB, errors reported
 * through CFileException, and the release of the handle. WriteFileAt prepares the files in a
 * temporary folder that each test gets anew, and CFile64 then opens them. Several tests open with
 * share mode 0 and use that as a probe: another open of the same file succeeds only after the
 * earlier handle has been closed.
 */
#include "File64.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/TempFolder.h"

namespace {

// The ull suffix makes the products 64-bit; 6 * kGiB does not fit in 32 bits.
constexpr ULONGLONG kGiB = 1024ull * 1024 * 1024;

// Makes a file of exactly length bytes that holds bytes at offset. The file pointer goes to length
// first, because SetEndOfFile puts the end where the pointer stands, and then back to offset for
// the write. It returns void because the ASSERT macros of gtest require that.
void WriteFileAt(const std::string& path, ULONGLONG offset, const std::string& bytes,
                 ULONGLONG length) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(length);
    // Extending without writing leaves a sparse file: 6 GB cost no disk space.
    ASSERT_TRUE(SetFilePointerEx(file, position, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file)) << "cannot make a file of " << length << " bytes";
    position.QuadPart = static_cast<LONGLONG>(offset);
    ASSERT_TRUE(SetFilePointerEx(file, position, nullptr, FILE_BEGIN));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

class File64Test : public ::testing::Test {
protected:
    lumarq::test::TempFolder folder_;
};

// The run-time class information is what IsKindOf and the class name rest on, so this fails if
// CFile64 loses its MFC class macros or its base.
TEST_F(File64Test, IsDynamicClassDerivedFromCObject) {
    CFile64 file;
    EXPECT_STREQ("CFile64", file.GetRuntimeClass()->m_lpszClassName);
    EXPECT_TRUE(file.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(File64Test, OpenFailureFillsTheException) {
    const std::string missing = folder_.File("missing.ts");
    CFile64 file;
    // A failed Open returns FALSE and fills the exception object of the caller instead of
    // throwing. The object is optional, as the last call in this test shows.
    CFileException error;
    EXPECT_FALSE(file.Open(missing.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &error));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, error.m_lOsError);
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    EXPECT_STREQ(missing.c_str(), error.m_strFileName);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open(missing.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
}

TEST_F(File64Test, SeeksBeyondFourGigabytesFromEveryOrigin) {
    const std::string path = folder_.File("big.ts");
    const ULONGLONG length = 6 * kGiB;
    // The mark lies 188 bytes before the end, at an offset that needs more than 32 bits, so an
    // offset cut to 32 bits would not find it.
    WriteFileAt(path, length - 188, "MARK", length);

    CFile64 file;
    ASSERT_TRUE(file.Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    EXPECT_STREQ(path.c_str(), file.GetFilePath());
    ASSERT_EQ(length, file.GetLength());

    // Origin 2 with forward FALSE counts back from the end. Reading the 4 bytes of the mark then
    // moves the position from length - 188 to length - 184.
    EXPECT_EQ(length - 188, file.Seek(188, 2, FALSE));
    char mark[4] = {};
    EXPECT_EQ(4u, file.Read(mark, 4));
    EXPECT_EQ("MARK", std::string(mark, 4));
    EXPECT_EQ(length - 184, file.GetPosition());

    struct Step {
        ULONGLONG offset;
        // 0 counts from the start, 1 from the current position and 2 from the end. The offset is
        // unsigned, so the direction needs its own flag.
        UINT origin;
        BOOL forward;
        ULONGLONG expected;
    };
    // The rows build on each other, so their order matters: a row with origin 1 starts where the
    // row before it ended. From 5 GiB half a GiB forward gives 5.5 GiB, and 4 GiB + 1 back from
    // there gives 1.5 GiB - 1.
    const Step steps[] = {
        {5 * kGiB, 0, TRUE, 5 * kGiB},
        {kGiB / 2, 1, TRUE, 5 * kGiB + kGiB / 2},
        {4 * kGiB + 1, 1, FALSE, kGiB + kGiB / 2 - 1},
        {4 * kGiB + 7, 0, FALSE, 4 * kGiB + 7},  // the direction only counts for 1 and 2
        {0, 2, TRUE, length},
        {kGiB, 2, TRUE, 7 * kGiB},               // past the end is a position too
        {length, 2, FALSE, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.expected, file.Seek(s.offset, s.origin, s.forward))
            << s.offset << " from " << s.origin << (s.forward ? " forward" : " backward");
        EXPECT_EQ(s.expected, file.GetPosition());
    }
}

TEST_F(File64Test, FailuresThrowTheOsError) {
    const std::string path = folder_.File("small.ts");
    WriteFileAt(path, 0, "0123456789", 10);

    CFile64 file;
    // Sharing for writing is needed because writeOnly opens the same file below while this handle
    // is still open.
    ASSERT_TRUE(file.Open(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          OPEN_EXISTING));
    file.Seek(4, 0, TRUE);
    try {
        // From 4, three back is 1, which is still valid; 100 back from 1 would lie before the
        // start and must throw. The position therefore has to be 1 at the end of the seek checks.
        EXPECT_EQ(1u, file.Seek(3, 1, FALSE));
        file.Seek(100, 1, FALSE);
        FAIL() << "a seek before the start must throw";
    } catch (const CFileException& e) {
        EXPECT_EQ(ERROR_NEGATIVE_SEEK, e.m_lOsError);
        EXPECT_STREQ(path.c_str(), e.m_strFileName);
    }
    // 3 is none of the three origins.
    EXPECT_THROW(file.Seek(0, 3, TRUE), CFileException);
    EXPECT_EQ(1u, file.GetPosition()) << "failed seeks leave the position";

    CFile64 writeOnly;
    ASSERT_TRUE(writeOnly.Open(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               OPEN_EXISTING));
    char buffer[4];
    try {
        // The open itself succeeds, since the missing read right shows only when reading. The
        // exception has to carry both the system's error and the MFC cause that belongs to it.
        writeOnly.Read(buffer, sizeof(buffer));
        FAIL() << "reading a write-only handle must throw";
    } catch (const CFileException& e) {
        EXPECT_EQ(ERROR_ACCESS_DENIED, e.m_lOsError);
        EXPECT_EQ(CFileException::accessDenied, e.m_cause);
    }
}

TEST_F(File64Test, ClosedFileThrowsOnUse) {
    CFile64 file;
    char buffer[4];
    EXPECT_THROW(file.Read(buffer, sizeof(buffer)), CFileException);
    EXPECT_THROW(file.Seek(0, 0, TRUE), CFileException);
    EXPECT_THROW(file.GetLength(), CFileException);
    EXPECT_THROW(file.GetPosition(), CFileException);
    // Close is the exception among these calls: without an open file it has nothing to do and does
    // not throw.
    EXPECT_NO_THROW(file.Close());
}

TEST_F(File64Test, CloseFailureThrowsAndResets) {
    const std::string path = folder_.File("close.ts");
    WriteFileAt(path, 0, "x", 1);
    CFile64 file;
    ASSERT_TRUE(file.Open(path.c_str(), GENERIC_READ, 0, OPEN_EXISTING));
    // Closing the handle behind the object's back makes the CloseHandle inside Close fail with an
    // invalid handle.
    ASSERT_TRUE(CloseHandle(file.m_hFile));  // someone else closed the handle
    try {
        file.Close();
        FAIL() << "closing a dead handle must throw";
    } catch (const CFileException& e) {
        EXPECT_EQ(ERROR_INVALID_HANDLE, e.m_lOsError);
        EXPECT_STREQ(path.c_str(), e.m_strFileName);
    }
    // The object is reset although Close threw. The exception still names the path, so Close has
    // to take it over before clearing it.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ("", file.GetFilePath());
}

TEST_F(File64Test, CloseAndDestructorReleaseTheHandle) {
    const std::string path = folder_.File("exclusive.ts");
    WriteFileAt(path, 0, "x", 1);
    // Share mode 0 lets nobody else open the file, so the result tells whether an earlier handle
    // is still held.
    auto openExclusive = [&](CFile64& file) {
        return file.Open(path.c_str(), GENERIC_READ, 0, OPEN_EXISTING);
    };
    {
        // The inner block ends the life of this object without a call to Close, so the open after
        // it depends on the destructor alone.
        CFile64 file;
        ASSERT_TRUE(openExclusive(file));
        CFile64 second;
        EXPECT_FALSE(openExclusive(second)) << "the first handle is held";
    }
    CFile64 file;
    ASSERT_TRUE(openExclusive(file)) << "the destructor closed the first handle";
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    CFile64 again;
    EXPECT_TRUE(openExclusive(again)) << "Close released the handle";
}

// Opening again lets go of the file held before, also when the new open
// fails; only a handle the object can no longer close makes Open fail.
TEST_F(File64Test, OpenAgainClosesTheFileHeldBefore) {
    const std::string first = folder_.File("first.ts");
    const std::string second = folder_.File("second.ts");
    WriteFileAt(first, 0, "1", 1);
    WriteFileAt(second, 0, "22", 2);
    auto openExclusive = [](CFile64& file, const std::string& path, CFileException* error = nullptr) {
        return file.Open(path.c_str(), GENERIC_READ, 0, OPEN_EXISTING, error);
    };

    CFile64 file;
    ASSERT_TRUE(openExclusive(file, first));
    ASSERT_TRUE(openExclusive(file, second));
    EXPECT_STREQ(second.c_str(), file.GetFilePath());
    EXPECT_EQ(2u, file.GetLength());
    CFile64 other;
    EXPECT_TRUE(openExclusive(other, first)) << "the first handle was closed";
    other.Close();

    // The old file is closed before the new one is tried, so after this failure the object holds
    // neither; other can then open second exclusively.
    EXPECT_FALSE(openExclusive(file, folder_.File("missing.ts")));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(openExclusive(other, second)) << "a failed open still let go of the old file";
    other.Close();

    ASSERT_TRUE(openExclusive(file, first));
    ASSERT_TRUE(CloseHandle(file.m_hFile));  // someone else closed the handle
    CFileException error;
    // The error names first, the file that could not be closed, and not second, the one asked for.
    // The dead handle is dropped all the same, so the same call succeeds when repeated at the end.
    EXPECT_FALSE(openExclusive(file, second, &error));
    EXPECT_EQ(ERROR_INVALID_HANDLE, error.m_lOsError);
    EXPECT_STREQ(first.c_str(), error.m_strFileName);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(openExclusive(file, second)) << "the dead handle is forgotten";
}

}  // namespace
