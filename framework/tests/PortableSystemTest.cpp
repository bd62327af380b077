// The file calls of the window-free code as it relies on them: the same
// checks run against Win32 (under Wine) and against the native POSIX
// backend, so the two keep one behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#endif

#include "framework/PortableSystem.h"
#include "testsupport/TempFolder.h"

namespace {

// Handles are plain values without an owner, so the tests close them by hand. On Windows one left
// open could keep RemoveTree from deleting its file.
class PortableFiles : public testing::Test {
protected:
    void SetUp() override { folder_ = lumarq::test::MakeTempFolder("fwportable-"); }
    void TearDown() override { lumarq::test::RemoveTree(folder_); }

    std::string PathOf(const char* name) const { return lumarq::test::JoinPath(folder_, name); }

    // Failure shows as INVALID_HANDLE_VALUE, with the reason in GetLastError, which the next
    // system call may overwrite; callers read it straight away.
    HANDLE Open(const char* name, DWORD access, DWORD share, DWORD disposition) const {
        return CreateFileA(PathOf(name).c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    void MakeFile(const char* name, const char* text) const {
        // Share mode 0 locks everyone else out, so the file can be opened again only after the
        // CloseHandle below. A failed ASSERT leaves just this helper, and the calling test runs
        // on.
        const HANDLE file = Open(name, GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr));
        ASSERT_TRUE(CloseHandle(file));
    }

    std::string folder_;
};

TEST_F(PortableFiles, DispositionsTellWhatTheyFoundOrWhyTheyFailed) {
    MakeFile("there.bin", "abc");
    // The rows run in order on one folder. "there.bin" exists from the start, "new.bin" and
    // "always.bin" must not exist before their row, and the row that empties "there.bin" comes
    // last.
    const struct {
        const char* name;
        DWORD disposition;
        bool opens;
        DWORD error;  // GetLastError afterwards
    } cases[] = {
        {"there.bin", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"new.bin", CREATE_NEW, true, ERROR_SUCCESS},
        {"missing.bin", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"no folder\\missing.bin", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {"there.bin", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"always.bin", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {"there.bin", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
    };
    for (const auto& c : cases) {
        // No row expects this value. It proves that a successful open sets the error too:
        // ERROR_SUCCESS for a new file, ERROR_ALREADY_EXISTS when OPEN_ALWAYS or CREATE_ALWAYS
        // found one.
        SetLastError(12345);
        const HANDLE file = Open(c.name, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(c.opens, file != INVALID_HANDLE_VALUE) << c.name << " " << c.disposition;
        EXPECT_EQ(c.error, GetLastError()) << c.name << " " << c.disposition;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    const HANDLE truncated = Open("there.bin", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_EQ(0u, GetFileSize(truncated, nullptr)) << "CREATE_ALWAYS truncated the file";
    CloseHandle(truncated);
}

TEST_F(PortableFiles, ShareModesKeepOutWhatTheyDoNotShare) {
    MakeFile("shared.bin", "abc");
    const HANDLE reader = Open("shared.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);

    // Two opens must agree both ways: each one's access has to be allowed by the other's share
    // mode. Both only read and both share reading, so this one succeeds.
    const HANDLE secondReader = Open("shared.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_NE(INVALID_HANDLE_VALUE, secondReader);
    CloseHandle(secondReader);
    // The first reader does not share writing, so a writer is refused whatever it offers to share
    // itself.
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open("shared.bin", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    // CREATE_ALWAYS would empty the file, so the share check has to come before the truncation.
    // The size of 3 read through the first handle below confirms that order.
    EXPECT_EQ(INVALID_HANDLE_VALUE, Open("shared.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    // The open handle was not opened with delete sharing, so the file cannot be deleted until that
    // handle is closed.
    EXPECT_FALSE(DeleteFileA(PathOf("shared.bin").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_EQ(3u, GetFileSize(reader, nullptr)) << "a refused open truncates nothing";
    CloseHandle(reader);

    EXPECT_TRUE(DeleteFileA(PathOf("shared.bin").c_str())) << "the last handle is closed";
}

TEST_F(PortableFiles, HandlesRefuseTheWrongDirectionAndSeeksBeforeTheStart) {
    MakeFile("data.bin", "0123456789");
    const HANDLE writer = Open("data.bin", GENERIC_WRITE, 0, OPEN_EXISTING);
    char buffer[4];
    DWORD read = 99;
    EXPECT_FALSE(ReadFile(writer, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    // A position before the start is an error, while one far beyond the end, as below, is
    // accepted.
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(writer, -1, nullptr, FILE_BEGIN));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());
    LARGE_INTEGER beyond;
    // 5 << 32 is 21,474,836,480, whose low 32 bits are all zero. A backend that cut the offset to
    // 32 bits would report position 0.
    beyond.QuadPart = 5LL << 32;
    LARGE_INTEGER position{};
    EXPECT_TRUE(SetFilePointerEx(writer, beyond, &position, FILE_BEGIN));
    EXPECT_EQ(beyond.QuadPart, position.QuadPart);
    EXPECT_TRUE(CloseHandle(writer));
    // The same value is closed twice with no open in between, so it cannot have been given to
    // another file. The second close must fail and not pass unnoticed.
    EXPECT_FALSE(CloseHandle(writer));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());

    const HANDLE reader = Open("data.bin", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(4u, read);
    DWORD written = 99;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    CloseHandle(reader);
}

TEST_F(PortableFiles, MovesReplaceOnlyWhenAskedAndTempNamesAreNew) {
    MakeFile("a.txt", "a");
    MakeFile("b.txt", "bb");
    // A plain move never overwrites. With MOVEFILE_REPLACE_EXISTING the 1-byte "a" takes the place
    // of the 2-byte "bb", which the size below tells apart.
    EXPECT_FALSE(MoveFileA(PathOf("a.txt").c_str(), PathOf("b.txt").c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_TRUE(MoveFileExA(PathOf("a.txt").c_str(), PathOf("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    const HANDLE moved = Open("b.txt", GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_EQ(1u, GetFileSize(moved, nullptr));
    CloseHandle(moved);
    EXPECT_FALSE(CopyFileA(PathOf("missing.txt").c_str(), PathOf("c.txt").c_str(), FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    // The last argument means fail if the target exists. The same call succeeds while "c.txt" is
    // absent and fails once the first call has made it.
    EXPECT_TRUE(CopyFileA(PathOf("b.txt").c_str(), PathOf("c.txt").c_str(), TRUE));
    EXPECT_FALSE(CopyFileA(PathOf("b.txt").c_str(), PathOf("c.txt").c_str(), TRUE));

    char first[MAX_PATH] = {};
    char second[MAX_PATH] = {};
    // With 0 as the number, the call picks an unused name and also creates the file. That is why
    // the second call cannot return the same name.
    ASSERT_NE(0u, GetTempFileNameA(folder_.c_str(), "lst", 0, first));
    ASSERT_NE(0u, GetTempFileNameA(folder_.c_str(), "lst", 0, second));
    EXPECT_STRNE(first, second);
    const HANDLE made = CreateFileA(first, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, made) << "the name's file is made, empty";
    EXPECT_EQ(0u, GetFileSize(made, nullptr));
    CloseHandle(made);
    // A missing folder gives 0, since no file can be made in it.
    EXPECT_EQ(0u, GetTempFileNameA(PathOf("no folder").c_str(), "lst", 0, first));
}

#ifndef _WIN32
// The open flags of the one descriptor of this process on the file, as
// /proc tells them; -1 when it holds none or more than one.
int OpenFlagsOf(const std::string& path) {
    char real[PATH_MAX];
    // The links in /proc hold resolved paths, so symbolic links in the temporary folder's path
    // must be resolved before comparing. The file has to exist, or realpath fails.
    if (!realpath(path.c_str(), real))
        return -1;
    DIR* descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return -1;
    int flags = -1;
    int found = 0;
    while (const dirent* entry = readdir(descriptors)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminator, so one byte is held back for it. The entries "." and ".."
        // are not links; readlink fails on them and they are skipped.
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        if (std::strcmp(target, real) != 0)
            continue;
        ++found;
        // fdinfo is read word by word until "flags:"; the number after it is octal, so "010001"
        // means 4097.
        std::ifstream info(std::string("/proc/self/fdinfo/") + entry->d_name);
        std::string field;
        while (info >> field) {
            if (field == "flags:") {
                info >> std::oct >> flags;
                break;
            }
        }
    }
    closedir(descriptors);
    // With two descriptors on the file it would be unclear whose flags were read, so the result is
    // -1.
    return found == 1 ? flags : -1;
}

// A write-through write is on the disk when it returns: natively the file is
// open O_DSYNC. Other files go through the page cache.
TEST_F(PortableFiles, WriteThroughWritesAreSynchronousNatively) {
    const struct {
        DWORD flags;
        bool synchronous;
    } cases[] = {
        {FILE_ATTRIBUTE_NORMAL, false},
        {FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, true},
        {FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, false},
    };
    for (const auto& c : cases) {
        const HANDLE file =
            CreateFileA(PathOf("sync.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, c.flags, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // The flags can be read only while the handle is open, so this comes before CloseHandle.
        // The close in turn must come before the next row, which opens the same file with share
        // mode 0.
        const int flags = OpenFlagsOf(PathOf("sync.bin"));
        // -1 has every bit set and would pass for O_DSYNC in the check below, so it is ruled out
        // first.
        EXPECT_NE(-1, flags);
        EXPECT_EQ(c.synchronous, (flags & O_DSYNC) == O_DSYNC) << std::hex << c.flags;
        CloseHandle(file);
    }
}
#endif

TEST_F(PortableFiles, SearchesListMatchingNamesWithoutRegardToCaseAndFoldersAreMade) {
    MakeFile("One.LST", "1");
    MakeFile("two.lst", "2");
    // The pattern must match to the end of the name: "*.lst" leaves this one out, but takes
    // "One.LST" in spite of its case.
    MakeFile("three.lst.bak", "3");
    MakeFile("four.txt", "4");
    ASSERT_TRUE(CreateDirectoryA(PathOf("sub").c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryA(PathOf("sub").c_str(), nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    // Only the last folder of a path is created; a missing parent makes the call fail.
    EXPECT_FALSE(CreateDirectoryA(PathOf("gone\\deeper").c_str(), nullptr));

    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), GetFileAttributesA(PathOf("sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(0u, GetFileAttributesA(PathOf("two.lst").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // The failure value has all bits set, the directory bit included, so callers must compare with
    // it before testing single bits.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(PathOf("none").c_str()));

    WIN32_FIND_DATAA found{};
    std::vector<std::string> names;
    // The first match is delivered by this call itself, so the loop stores a name before it asks
    // for the next.
    const HANDLE search = FindFirstFileA(PathOf("*.lst").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    do {
        names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    // The error tells a finished search from a broken one. It is read before FindClose, which
    // could change it.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(search));
    // The order in which a search returns names is not fixed, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"One.LST", "two.lst"}), names);

    // Without a match there is no search handle, so nothing needs closing.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA(PathOf("*.xyz").c_str(), &found));
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileA(PathOf("gone\\*").c_str(), &found));
}

TEST(PortableCodePages, DoubleByteCodePagesKnowTheirLeadBytes) {
    // For 932 the rows stand at the edges of the lead ranges: 0x9F ends the first, 0xA0 is just
    // outside and 0xE0 starts the second. Code page 1252 has single-byte characters only, so even
    // 0x81 leads nothing.
    const struct {
        UINT codePage;
        BYTE byte;
        bool lead;
    } cases[] = {
        {932, 0x81, true}, {932, 0x9F, true}, {932, 0xA0, false}, {932, 0xE0, true}, {932, 0x41, false},
        {936, 0x81, true}, {949, 0xFE, true}, {950, 0x80, false}, {1252, 0x81, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lead, IsDBCSLeadByteEx(c.codePage, c.byte) != FALSE) << c.codePage << " " << int(c.byte);
}

}  // namespace
