// RemoveInfFile through its ordinal on a folder of INF fixtures.
#include <gtest/gtest.h>

#include <string>

#include "setup/library/InfFileCleaner.h"
#include "setup/library/tests/SetupExportsSupport.h"
#include "testsupport/TempFolder.h"

namespace {

using lumarq::test::TempFolder;
using setup::test::FileExists;
using setup::test::SetupLibrary;
using setup::test::WriteFile;

// Varies only the value after %NQ31x.DeviceDesc%= in the [MARBREL] section; a fixture that needs
// another section or key spells out its whole text.
std::string ReceiverInf(const std::string& lineText) {
    return "[Version]\r\nSignature=\"$Windows NT$\"\r\n\r\n[MARBREL]\r\n%NQ31x.DeviceDesc%=" + lineText + "\r\n";
}

class RemoveInfFile : public testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so Remove is not reached with a
    // missing library or export.
    void SetUp() override {
        ASSERT_TRUE(m_library.IsLoaded());
        ASSERT_NE(nullptr, m_library.RemoveInfFile());
    }
    int Remove(const char* folder) { return m_library.RemoveInfFile()(folder); }
    std::string Path(const std::string& name) const { return m_folder.File(name); }

    SetupLibrary m_library;
    TempFolder m_folder{"setup_inf_"};
};

TEST_F(RemoveInfFile, DeletesTheMakersInfFilesWithTheirPnfAndNothingElse) {
    struct Fixture {
        const char* stem;
        std::string inf;
        bool goes;
    };
    // oem0 and oem50 go while oem51, with the same text as oem12, stays, which pins the upper
    // limit of the numbers. oem13 to oem16 each turn on one difference from oem12: letter case,
    // product ID, section or key.
    const Fixture fixtures[] = {
        {"oem12", ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0d"), true},
        {"oem0", ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0e"), true},
        {"oem50", ReceiverInf("\"Halvern Techonology Corp.\""), true},
        {"oem51", ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0d"), false},  // beyond the numbers looked at
        {"oem13", ReceiverInf("NQ31x.Device,USB\\VID_7A51&PID_5C0D"), false},  // letter case differs
        {"oem14", ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0f"), false},
        {"oem15", "[Version]\r\nSignature=\"$Windows NT$\"\r\n[OTHER]\r\n%NQ31x.DeviceDesc%=NQ31x.Device,"
                  "USB\\VID_7a51&PID_5c0d\r\n",
         false},  // other section
        {"oem16", "[Version]\r\nSignature=\"$Windows NT$\"\r\n[MARBREL]\r\nDesc=NQ31x.Device,USB\\VID_7a51&PID_5c0d\r\n",
         false},  // other key
        {"oem17", "\x01\x02 not an INF \xff", false},
    };
    for (const Fixture& fixture : fixtures) {
        WriteFile(Path(std::string(fixture.stem) + ".inf"), fixture.inf);
        // Every INF gets a PNF, so the check below also shows that the PNF of a kept INF is left
        // alone.
        WriteFile(Path(std::string(fixture.stem) + ".PNF"), "precompiled");
    }
    // DeleteFile refuses a read-only file, so this INF goes only if the attribute is dealt with
    // first.
    SetFileAttributesA(Path("oem12.inf").c_str(), FILE_ATTRIBUTE_READONLY);

    // The result is 1 although six INFs remain: files that do not match are not counted as left
    // behind.
    EXPECT_EQ(1, Remove(m_folder.Path().c_str()));

    for (const Fixture& fixture : fixtures) {
        for (const char* extension : {".inf", ".PNF"}) {
            const std::string name = std::string(fixture.stem) + extension;
            EXPECT_EQ(!fixture.goes, FileExists(Path(name))) << name;
        }
    }
}

TEST_F(RemoveInfFile, AMatchingInfWithoutPnfGoesAlone) {
    WriteFile(Path("oem3.inf"), ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0d"));
    // The absent PNF must not count as a failed deletion, so the result is still 1.
    EXPECT_EQ(1, Remove(m_folder.Path().c_str()));
    EXPECT_FALSE(FileExists(Path("oem3.inf")));
}

// A matched file that stays behind is reported: the installer would
// otherwise take the receivers' INFs for removed.
TEST_F(RemoveInfFile, ReportsAMatchedFileThatCouldNotBeDeleted) {
    // Each half of the pair is held in turn, since either one staying behind has to turn the
    // result into 0.
    for (const char* held : {"oem7.PNF", "oem7.inf"}) {
        SCOPED_TRACE(held);
        WriteFile(Path("oem7.inf"), ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0d"));
        WriteFile(Path("oem7.PNF"), "precompiled");
        // Held open without delete sharing, as another program might.
        HANDLE holder = CreateFileA(Path(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, holder);
        EXPECT_EQ(0, Remove(m_folder.Path().c_str()));
        EXPECT_TRUE(FileExists(Path(held)));
        // The handle must be closed before the clean-up, because it blocks deletion of the held
        // file just as it did for the library.
        CloseHandle(holder);
        DeleteFileA(Path("oem7.inf").c_str());
        DeleteFileA(Path("oem7.PNF").c_str());
    }
}

TEST_F(RemoveInfFile, BadFoldersDeleteNothingAndReportNothingLeft) {
    // A matching INF in the real folder is the bait: it would vanish if a bad argument led the
    // search there.
    WriteFile(Path("oem1.inf"), ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0d"));
    const std::string missing = m_folder.File("missing");
    // Begins with the real folder's path but runs far past MAX_PATH, so a copy into a fixed-size
    // path buffer could not hold it.
    const std::string overLong = m_folder.Path() + "\\" + std::string(5000, 'a');
    EXPECT_EQ(1, Remove(missing.c_str()));
    EXPECT_EQ(1, Remove(overLong.c_str()));
    EXPECT_EQ(1, Remove(nullptr));
    EXPECT_TRUE(FileExists(Path("oem1.inf")));
}

// Calls the function directly instead of through the DLL, so it needs neither the fixture nor the
// ordinal.
TEST(ReceiverLineText, ReadsTheLineOrGivesEmptyText) {
    TempFolder folder("setup_inf_");
    WriteFile(folder.File("a.inf"), ReceiverInf("NQ31x.Device,USB\\VID_7a51&PID_5c0d"));
    WriteFile(folder.File("b.inf"), ReceiverInf("\"Halvern Techonology Corp.\""));
    EXPECT_EQ("NQ31x.Device,USB\\VID_7a51&PID_5c0d", setup::ReceiverLineText(folder.File("a.inf")));
    // The quotes around the value in the file are not part of the text returned.
    EXPECT_EQ("Halvern Techonology Corp.", setup::ReceiverLineText(folder.File("b.inf")));
    EXPECT_EQ("", setup::ReceiverLineText(folder.File("missing.inf")));
}

}  // namespace
