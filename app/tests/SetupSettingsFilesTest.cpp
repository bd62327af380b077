/*
 * Tests how SetupSettingsFiles loads and saves two setup ini files and a class-name file per
 * language, along with the string helper TrimmedCopy. The settings tests work in a temporary
 * folder, run a load or save on a settings object, then check its fields or the raw bytes on disk.
 * Two of them go through the list from Bindings(), whose typed pointers reach into the object's
 * own fields, so the round trip covers a new binding without naming it. What a load leaves in a
 * field depends on whether the file exists at all, and separate tests pin both cases.
 */
#include "app/SetupSettingsFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/TempFolder.h"

namespace {

std::string ReadFile(const std::string& path) {
    // Binary mode keeps each \r\n as stored, so callers compare exact bytes. A file that cannot be
    // opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before a load opens it. Earlier content is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Gives the binding with this index a value of its type that no other
// binding has and that differs from every default.
void SetDistinct(SettingsFileBinding& binding, int index) {
    // Index 7 gives -1007, 3000000007, -1999999993 or "value 7", depending on the type. The
    // unsigned value lies above INT_MAX, so reading it through a clamping signed parse would show,
    // and the long still fits in 32 bits.
    if (auto* number = std::get_if<int*>(&binding.value)) {
        **number = -1000 - index;
    } else if (auto* dword = std::get_if<unsigned*>(&binding.value)) {
        **dword = 3000000000u + static_cast<unsigned>(index);
    } else if (auto* big = std::get_if<long*>(&binding.value)) {
        **big = -2000000000L + index;
    } else {
        *std::get<CString*>(binding.value) = CString("value ") + std::to_string(index).c_str();
    }
}

// Turns the value into text so that bindings of different types can share one comparison. std::get
// throws if the variant holds none of the four pointer types.
std::string ValueText(const SettingsFileBinding& binding) {
    if (auto* number = std::get_if<int*>(&binding.value)) {
        return std::to_string(**number);
    }
    if (auto* dword = std::get_if<unsigned*>(&binding.value)) {
        return std::to_string(**dword);
    }
    if (auto* big = std::get_if<long*>(&binding.value)) {
        return std::to_string(**big);
    }
    return std::string(*std::get<CString*>(binding.value));
}

TEST(TrimmedCopy, TrimsTheCallersStringAndReturnsIt) {
    struct Case {
        const char* text;
        const char* result;
    };
    // Only spaces are trimmed, and only at the ends: the leading tab and the space inside "a b"
    // stay, and a string of spaces becomes empty.
    const Case cases[] = {
        {"  word  ", "word"}, {"    ", ""}, {"", ""}, {"\tword ", "\tword"},
        {" a b ", "a b"},     {"x", "x"},
    };
    for (const Case& c : cases) {
        CString text(c.text);
        EXPECT_STREQ(c.result, TrimmedCopy(text)) << '"' << c.text << '"';
        // Relies on the call above having already changed text in place.
        EXPECT_STREQ(c.result, text) << '"' << c.text << '"';
    }
}

// GoogleTest builds a new fixture object for each test, so folder_ is not carried over from one
// test to the next.
class SetupSettingsFilesTest : public ::testing::Test {
protected:
    CString App() const { return folder_.Path().c_str(); }
    std::string PagePath() const { return folder_.File("NewPageSetting.ini"); }
    std::string WizardPath() const { return folder_.File("WizardSetup.ini"); }

    lumarq::test::TempFolder folder_;
};

bool IsColumnWidth(const SettingsFileBinding& binding) {
    // Matches the program list section only. The RSWidth keys sit in another section and are
    // expected to read as 0 like other numbers.
    return CString(binding.section) == "Program list column width";
}

// Every value read over one that was there before; only the column widths,
// the first-start values and a chosen wizard satellite differ.
TEST_F(SetupSettingsFilesTest, MissingFilesGiveFirstStartValues) {
    const SetupSettingsFiles builtIn;
    // The array index is not the key number minus one: the 60 at index 17 is saved as Width16, and
    // index 15 is saved as Width23.
    EXPECT_EQ(30, builtIn.programListColumnWidths[0]);
    EXPECT_EQ(50, builtIn.programListColumnWidths[15]);
    EXPECT_EQ(60, builtIn.programListColumnWidths[17]);
    EXPECT_EQ(200, builtIn.programListColumnWidths[23]);
    EXPECT_EQ(1L, builtIn.programNnn);

    SetupSettingsFiles settings;
    std::vector<SettingsFileBinding> bindings = settings.Bindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        // The wizard satellite is left empty here because a name set before the load would be
        // kept, and the check below expects an empty string.
        if (bindings[i].file == SettingsFile::NewPageSetting ||
            std::string(bindings[i].key) == "EasyWizardType") {
            SetDistinct(bindings[i], static_cast<int>(i));
        }
    }
    // The copy must come after the values are set and before the load. The bindings of settings
    // point into settings itself, so they show the new values once it has loaded.
    SetupSettingsFiles snapshot(settings);
    const std::vector<SettingsFileBinding> before = snapshot.Bindings();

    settings.LoadSetupPages(App());

    for (size_t i = 0; i < bindings.size(); ++i) {
        const SettingsFileBinding& binding = bindings[i];
        const std::string key = std::string(binding.section) + "/" + std::string(binding.key);
        // Class names are loaded by LoadProgramClasses, which this test does not call.
        if (binding.file == SettingsFile::ProgramClass) {
            continue;
        }
        // These three values appear only when the page file is absent; a fresh object holds 0 for
        // them, and so does a load from a file lacking the keys.
        if (key == "DTT/ScanType") {
            EXPECT_EQ("1", ValueText(binding));
        } else if (key == "FM/Step") {
            EXPECT_EQ("100000", ValueText(binding));
        } else if (key == "FM/CurrentFrequence") {
            EXPECT_EQ("88000000", ValueText(binding));
        } else if (IsColumnWidth(binding)) {
            EXPECT_EQ(ValueText(before[i]), ValueText(binding)) << key << " stays";
        } else if (std::holds_alternative<CString*>(binding.value)) {
            EXPECT_EQ("", ValueText(binding)) << key;
        } else {
            // This includes ProgramNNN, which is 1 in a fresh object but 0 after loading without a
            // file.
            EXPECT_EQ("0", ValueText(binding)) << key;
        }
    }
    EXPECT_FALSE(Exists(PagePath()));
    EXPECT_FALSE(Exists(WizardPath()));
}

TEST_F(SetupSettingsFilesTest, EveryKeyRoundTrips) {
    SetupSettingsFiles saved;
    std::vector<SettingsFileBinding> bindings = saved.Bindings();
    for (size_t i = 0; i < bindings.size(); ++i) {
        // If two bindings shared a key, the later save would overwrite the earlier one and the
        // comparison below would fail for one of them.
        SetDistinct(bindings[i], static_cast<int>(i));
    }
    saved.SaveSetupPages(App());
    saved.SaveProgramClasses(App(), "Deutsch");

    SetupSettingsFiles loaded;
    loaded.LoadSetupPages(App());
    // The language file does not exist, so the names can only come from the saved class file.
    loaded.LoadProgramClasses(App(), "Deutsch", folder_.File("none.txt").c_str());
    const std::vector<SettingsFileBinding> read = loaded.Bindings();
    // Stops the test on a size mismatch, since the loop indexes both lists by the same position.
    ASSERT_EQ(bindings.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(ValueText(bindings[i]), ValueText(read[i]))
            << read[i].section << "/" << read[i].key;
    }
    EXPECT_TRUE(Exists(folder_.File("Class_Deutsch.ini")));
}

// The files as their layout is given, keys in file order, written from a
// fresh object; guards the section and key names themselves.
TEST_F(SetupSettingsFilesTest, WritesTheKnownLayout) {
    SetupSettingsFiles settings;
    settings.SaveSetupPages(App());
    settings.SaveProgramClasses(App(), "English");

    std::string pages =
        "[DSTPagePos]\r\nRadioPos=0\r\n"
        "[DSTPage0]\r\nSatName=\r\nLNBType=\r\nLNBFreq1=0\r\nLNBFreq2=0\r\nLNBPower=0\r\n"
        "[DSTPage1]\r\nSat0=\r\nSat22=\r\n"
        "LNB0=\r\nLNB0Power=0\r\nLNB0Freq1=0\r\nLNB0Freq2=0\r\n"
        "LNB22=\r\nLNB22Power=0\r\nLNB22Freq1=0\r\nLNB22Freq2=0\r\n"
        "[DSTPage2]\r\nSatA=\r\nSatB=\r\n"
        "LNBA=\r\nLNBAPower=0\r\nLNBAFreq1=0\r\nLNBAFreq2=0\r\n"
        "LNBB=\r\nLNBBPower=0\r\nLNBBFreq1=0\r\nLNBBFreq2=0\r\n"
        "[DSTPage3]\r\nSatA=\r\nSatB=\r\nSatC=\r\nSatD=\r\n";
    // Each pass adds one group of four keys, for example LNBA, LNBAPower, LNBAFreq1 and LNBAFreq2.
    // The groups follow all the Sat keys of their section.
    for (const char* port : {"A", "B", "C", "D"}) {
        pages += std::string("LNB") + port + "=\r\nLNB" + port + "Power=0\r\nLNB" + port +
                 "Freq1=0\r\nLNB" + port + "Freq2=0\r\n";
    }
    pages += "[DSTPage4]\r\nRadioPos=0\r\nMotorCurPos=0\r\n"
             "Sat1=\r\nSat2=\r\nSat3=\r\nSat4=\r\nSat5=\r\n";
    for (const char* sat : {"1", "2", "3", "4", "5"}) {
        pages += std::string("LNB") + sat + "=\r\nLNB" + sat + "Power=0\r\nLNB" + sat +
                 "Freq1=0\r\nLNB" + sat + "Freq2=0\r\n";
    }
    // The FM values are 0 here because nothing was loaded; the first-start values come from a
    // load, not from construction. Width keys are written in number order, whatever column each
    // belongs to.
    pages +=
        "[DCT]\r\nScanType=0\r\nCustomSymbolRate=0\r\nCustomSymbolRateEnable=0\r\n"
        "FreqFrom=0\r\nFreqTo=0\r\nSymbolRate=0\r\nStep=\r\nQAMSize=\r\n"
        "[DTT]\r\nScanType=0\r\nFreqFrom=0\r\nFreqTo=0\r\nBandWidth=\r\nStep=\r\nIQ=\r\nFFT=\r\n"
        "Nation=\r\nArea=\r\n"
        "[FM]\r\nStep=0\r\nCurrentFrequence=0\r\n"
        "[Recording Setup]\r\nRecordToDVDBurn=0\r\nRecordDrive=0\r\nRecordFormat=0\r\n"
        "DiscVolume=\r\n"
        "[OtherData]\r\nProgramNNN=1\r\n"
        "[Schedule Record list column width]\r\nRSWidth1=0\r\nRSWidth2=0\r\nRSWidth3=0\r\n"
        "RSWidth4=0\r\nRSWidth5=0\r\nRSWidth6=0\r\nRSWidth7=0\r\n"
        "[Program list column width]\r\n"
        "Width1=30\r\nWidth2=50\r\nWidth3=50\r\nWidth4=100\r\nWidth5=50\r\nWidth6=200\r\n"
        "Width7=100\r\nWidth8=100\r\nWidth9=50\r\nWidth10=50\r\nWidth11=50\r\nWidth12=50\r\n"
        "Width13=50\r\nWidth14=50\r\nWidth15=100\r\nWidth16=60\r\nWidth17=40\r\nWidth18=80\r\n"
        "Width19=200\r\nWidth20=100\r\nWidth21=100\r\nWidth22=200\r\nWidth23=50\r\n"
        "Width24=50\r\n";
    EXPECT_EQ(pages, ReadFile(PagePath()));

    EXPECT_EQ("[EasyWizard]\r\nEasyWizardType=0\r\n[EasyDST]\r\nSatellite=\r\n",
              ReadFile(WizardPath()));

    EXPECT_EQ("[Program Class]\r\n"
              "Custom Program Class1=News\r\nCustom Program Class2=Sports\r\n"
              "Custom Program Class3=Movie\r\nCustom Program Class4=Music\r\n"
              "Custom Program Class5=Business\r\nCustom Program Class6=Drama\r\n"
              "Custom Program Class7=Variety\r\nCustom Program Class8=Education\r\n"
              "Custom Program Class9=Adult\r\nCustom Program Class10=Nature\r\n"
              "Custom Program Class11=Politics\r\nCustom Program Class12=Vogue\r\n",
              ReadFile(folder_.File("Class_English.ini")));
}

TEST_F(SetupSettingsFilesTest, PresentFileWithoutSectionsReadsZero) {
    // The file exists but lacks most keys, so missing numbers become 0, including widths that
    // would have been kept had the file been absent.
    WriteFile(PagePath(), "[DTT]\r\nFreqFrom=474000\r\n[Program list column width]\r\nWidth23=75\r\n");

    SetupSettingsFiles settings;
    settings.LoadSetupPages(App());

    EXPECT_EQ(0u, settings.fmStep) << "no FM section: no first-start default";
    EXPECT_EQ(0u, settings.fmFrequency);
    EXPECT_EQ(0, settings.terrestrialScanType);
    EXPECT_EQ(474000u, settings.terrestrialFreqFrom);
    EXPECT_EQ(75, settings.programListColumnWidths[15]) << "Width23 is column 16";
    for (int column = 0; column < SetupSettingsFiles::kProgramListColumns; ++column) {
        if (column != 15) {
            EXPECT_EQ(0, settings.programListColumnWidths[column]) << column + 1;
        }
    }
}

TEST_F(SetupSettingsFilesTest, NumbersKeepTheirTypes) {
    // 4294967295 is the largest 32-bit unsigned value and must not turn into -1 or be clamped.
    // 4294967291 is 2^32 - 5, which a 32-bit long holds as -5. The cable step is text, so its unit
    // survives.
    WriteFile(PagePath(),
              "[DSTPage4]\r\nMotorCurPos=4294967295\r\nRadioPos=-3\r\n"
              "[OtherData]\r\nProgramNNN=4294967291\r\n"
              "[DCT]\r\nStep=8 MHz\r\n");
    SetupSettingsFiles settings;
    settings.LoadSetupPages(App());
    EXPECT_EQ(4294967295u, settings.motorCurPos);
    EXPECT_EQ(-3, settings.motorRadioPos);
    EXPECT_EQ(-5L, settings.programNnn);
    EXPECT_STREQ("8 MHz", settings.cableStep);

    settings.SaveSetupPages(App());
    const std::string text = ReadFile(PagePath());
    // The long is saved in unsigned form, so -5 goes back to the number that was read, while the
    // int position keeps its minus sign.
    EXPECT_NE(std::string::npos, text.find("ProgramNNN=4294967291\r\n"));
    EXPECT_NE(std::string::npos, text.find("RadioPos=-3\r\n"));
}

TEST_F(SetupSettingsFilesTest, WizardSatelliteChosenBeforeLoadIsKept) {
    WriteFile(WizardPath(), "[EasyWizard]\r\nEasyWizardType=2\r\n[EasyDST]\r\nSatellite=Astra 19.2E\r\n");

    SetupSettingsFiles fresh;
    fresh.LoadSetupPages(App());
    EXPECT_EQ(2, fresh.easyWizardType);
    EXPECT_STREQ("Astra 19.2E", fresh.wizardSatelliteName);

    SetupSettingsFiles chosen;
    // A name already set wins over the file, but the wizard type is still read from it.
    chosen.wizardSatelliteName = "Hotbird 13E";
    chosen.LoadSetupPages(App());
    EXPECT_EQ(2, chosen.easyWizardType);
    EXPECT_STREQ("Hotbird 13E", chosen.wizardSatelliteName);
}

TEST_F(SetupSettingsFilesTest, ClassNamesComeFromTheLanguageUntilTheirFileExists) {
    const std::string languageFile = folder_.File("Deutsch.txt");
    // The mixed case shows that keys match regardless of case, the percent sign must come through
    // as plain text, and Xlass12 must reach index 11 without being taken for Xlass1.
    WriteFile(languageFile, "Xlass1=Nachrichten\nXLASS2=50% Sport\nXlass12=Mode\nXlass3=\n");

    SetupSettingsFiles settings;
    settings.LoadProgramClasses(App(), "Deutsch", languageFile.c_str());
    EXPECT_STREQ("Nachrichten", settings.programClassNames[0]);
    EXPECT_STREQ("50% Sport", settings.programClassNames[1]);
    EXPECT_STREQ("", settings.programClassNames[2]);
    EXPECT_STREQ("", settings.programClassNames[5]) << "no text: empty name";
    EXPECT_STREQ("Mode", settings.programClassNames[11]);
    EXPECT_FALSE(Exists(folder_.File("Class_Deutsch.ini"))) << "loading creates no file";

    settings.programClassNames[5] = "Krimi";
    settings.SaveProgramClasses(App(), "Deutsch");
    // Changing the language file after the save shows which source wins: "Nachrichten" can now
    // come only from the class file.
    WriteFile(languageFile, "Xlass1=Other\n");

    SetupSettingsFiles reloaded;
    reloaded.LoadProgramClasses(App(), "Deutsch", languageFile.c_str());
    EXPECT_STREQ("Nachrichten", reloaded.programClassNames[0]);
    EXPECT_STREQ("50% Sport", reloaded.programClassNames[1]);
    EXPECT_STREQ("Krimi", reloaded.programClassNames[5]);
}

TEST_F(SetupSettingsFilesTest, ClassFileWithMissingKeysGivesEmptyNames) {
    WriteFile(folder_.File("Class_English.ini"),
              "[Program Class]\r\nCustom Program Class2=Football\r\n");
    SetupSettingsFiles settings;
    settings.LoadProgramClasses(App(), "English", folder_.File("none.txt").c_str());
    // Once the class file exists, a key missing from it clears the built-in name, here "News",
    // instead of leaving it in place.
    EXPECT_STREQ("", settings.programClassNames[0]);
    EXPECT_STREQ("Football", settings.programClassNames[1]);
    EXPECT_STREQ("", settings.programClassNames[11]);
}

}  // namespace
