// Runs under Windows versions with the per-user mirror (XP and the prefix's
// own version) and without it (NT 4).
#include "app/RegistrySettings.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "app/RegistryKey.h"

namespace {

// Worked out once for the whole program. It decides which root the checks look in after a save:
// the current user's key where a mirror is used, the machine-wide key otherwise.
const bool kMirrored = CRegistryKey::UsesUserMirror(CRegistryKey::GetOsVersionCode());

// Opens the key, creating it and its missing parents first. The caller closes the handle. A
// failure is recorded by EXPECT without stopping the test, and the handle returned is then null.
HKEY CreateRaw(HKEY root, const std::string& subKey) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(root, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    return key;
}

void RawDword(HKEY root, const std::string& subKey, const char* name, DWORD value) {
    const HKEY key = CreateRaw(root, subKey);
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&value), sizeof(value)));
    RegCloseKey(key);
}

void RawString(HKEY root, const std::string& subKey, const char* name, const std::string& text) {
    const HKEY key = CreateRaw(root, subKey);
    // The size passed is one more than the text's length, since REG_SZ data includes its
    // terminating null. An empty text is therefore stored as one byte, which is different from a
    // value that is absent.
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)));
    RegCloseKey(key);
}

// Gives nullopt when the key or value is missing, and also when the value is not a REG_DWORD. A
// number saved as text by mistake therefore fails the comparison instead of being converted.
std::optional<DWORD> ReadRawDword(HKEY root, const std::string& subKey, const char* name) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueA(root, subKey.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// RegGetValueA ends the text with a null even if the stored data has none. A text that does not
// fit the 2048 bytes gives nullopt, just as a missing one does; the longest used here has 300
// characters.
std::optional<std::string> ReadRawString(HKEY root, const std::string& subKey, const char* name) {
    char buffer[2048] = {};
    DWORD size = sizeof(buffer);
    if (RegGetValueA(root, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::string(buffer);
}

// A key that does not exist gives an empty set. The names keep the case they are stored in, and
// the set compares them case-sensitively, unlike the registry's own lookup.
std::set<std::string> ValueNames(HKEY root, const std::string& subKey) {
    std::set<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return names;
    }
    char name[256];
    for (DWORD i = 0;; ++i) {
        // RegEnumValueA replaces the length with that of the name it found, so it must be set
        // again in each round. Otherwise, after the four letters of "PATH", a longer name would
        // not fit and the loop would end early.
        DWORD length = sizeof(name);
        if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.insert(name);
    }
    RegCloseKey(key);
    return names;
}

std::string CurrentDirectoryWithoutBackslash() {
    char buffer[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, buffer);
    std::string path(buffer);
    // Windows ends the current directory with a backslash only at a drive's root. "C:\" becomes
    // "C:" here, so that adding "\List" gives one backslash and not two.
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

// Settings and decoder keys of their own under both roots, removed after. The
// shared parent stays: other test programs may be working under it.
class RegistrySettingsTest : public ::testing::Test {
protected:
    // Cleans both roots whichever one the saves went to, because Installed() writes machine-wide
    // even when the mirror is in use. A tree that was never created makes the call fail, which is
    // ignored. It also runs after a failed ASSERT.
    void TearDown() override {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            RegDeleteTreeA(root, base_.c_str());
        }
    }

    // An object on this test's own keys that has read nothing yet, so it holds the built-in
    // defaults. The tests use it as the baseline for comparison and as a starting point for saves.
    RegistrySettings Fresh() const { return RegistrySettings(settingsKey_.c_str(), cyberLink_.c_str()); }
    RegistrySettings Loaded() const {
        RegistrySettings settings = Fresh();
        settings.Load();
        return settings;
    }
    // Where this version's writes land.
    HKEY WrittenRoot() const { return kMirrored ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }
    // Looks only in the root that saves go to. With the mirror, a value that exists just
    // machine-wide gives nullopt here, though Load() would still find it.
    std::optional<DWORD> WrittenDword(const char* name) const {
        return ReadRawDword(WrittenRoot(), settingsKey_, name);
    }
    std::optional<std::string> WrittenString(const char* name) const {
        return ReadRawString(WrittenRoot(), settingsKey_, name);
    }
    // As an installer leaves it: machine-wide.
    void Installed(const char* name, DWORD value) const {
        RawDword(HKEY_LOCAL_MACHINE, settingsKey_, name, value);
    }
    void Installed(const char* name, const std::string& text) const {
        RawString(HKEY_LOCAL_MACHINE, settingsKey_, name, text);
    }
    std::string Decoder(const char* subKey) const { return cyberLink_ + "\\" + subKey; }

    static constexpr const char* kParent = "Software\\LumarqTests";
    // GoogleTest builds a new fixture object for each test, so the static counter separates the
    // tests of one run and the process id separates programs running together. The first test of
    // process 4711 works under "settings_4711_1".
    static std::string UniqueBase() {
        static int counter = 0;
        return std::string(kParent) + "\\settings_" + std::to_string(GetCurrentProcessId()) + "_" +
               std::to_string(++counter);
    }

    // Must stay declared before the two paths below: members are initialised in order of
    // declaration, and both paths are built from this one.
    const std::string base_ = UniqueBase();
    const std::string settingsKey_ = base_ + "\\Solvane";
    const std::string cyberLink_ = base_ + "\\Cyberlink";
};

TEST_F(RegistrySettingsTest, EmptyRegistryLoadsEveryDefault) {
    RegistrySettings defaults = Fresh();
    RegistrySettings loaded = Loaded();

    // Shows only that loading from empty keys leaves the defaults alone. A wrong default would be
    // the same on both sides, which is why the actual values are spelled out after the loop.
    for (const RegistryEntry& entry : RegistrySettings::Entries()) {
        SCOPED_TRACE(entry.name);
        switch (entry.kind) {
        case RegistryKind::Dword:
            EXPECT_EQ(defaults.*entry.dword, loaded.*entry.dword);
            break;
        case RegistryKind::Text:
        case RegistryKind::Position:
            // Load() fills an empty text of this kind with a path in the program folder, so it
            // differs from the untouched object. Those paths are checked one by one below.
            if (!(entry.flags & RegistryFlag::EmptyMeansInFolder)) {
                EXPECT_STREQ(defaults.*entry.text, loaded.*entry.text);
            }
            break;
        case RegistryKind::IntText:
        case RegistryKind::IntList:
            for (int i = 0; i < entry.count; ++i) {
                EXPECT_EQ(entry.ints(defaults)[i], entry.ints(loaded)[i]) << i;
            }
            break;
        case RegistryKind::Password:
            EXPECT_FALSE(loaded.password.IsSet());
            break;
        }
    }

    // With no PATH stored, the current directory serves as program folder, and the other default
    // paths are built on it. The capture path alone keeps a backslash at its end.
    const std::string path = CurrentDirectoryWithoutBackslash();
    EXPECT_EQ(path, std::string(loaded.appPath));
    EXPECT_EQ(path + "\\List\\default.lst", std::string(loaded.latestOpenFileName));
    EXPECT_EQ(path + "\\Favorite List\\Temp.lst", std::string(loaded.favoriteListFileName));
    EXPECT_EQ(path + "\\Gallery", std::string(loaded.recordDirectory));
    EXPECT_EQ(path + "\\Capture\\", std::string(loaded.capturePath));
    EXPECT_EQ(0u, loaded.selectBurnDevice) << "the first burner";
    EXPECT_EQ(1u, loaded.proListAscend);
    EXPECT_EQ(1u, loaded.haveRecPassword);
    EXPECT_EQ(999u, loaded.easyWizardSatellite);
    EXPECT_EQ(585000u, loaded.scanOpenCFreqMax);
    EXPECT_EQ(15u, loaded.volume);
    EXPECT_EQ(530000u, loaded.atuFrequency);
    EXPECT_EQ(100000u, loaded.tuningStep);
    EXPECT_EQ(1u, loaded.osd);
    EXPECT_EQ(1u, loaded.vmr9RendType);
    EXPECT_STREQ("default", loaded.skin);
    EXPECT_STREQ("11.9", loaded.motorLongitude);
    EXPECT_STREQ("45.0", loaded.motorLatitude);
    EXPECT_STREQ("-8.1", loaded.motorDegree);
    EXPECT_STREQ("38.2", loaded.motorElevation);
    for (int degree : loaded.satDegree) {
        EXPECT_EQ(-81, degree);
    }
    EXPECT_EQ(0, loaded.lastSatDegree);
    const std::array<int, 32> pip = {0, 3, 0, 3, 1, 3, 1, 3, 2, 3, 0, 3, 1, 3, 1, 3,
                                     0, 3, 2, 3, 1, 3, 1, 3, 2, 3, 2, 3, 1, 3, 1, 3};
    EXPECT_EQ(pip, loaded.pipRadio);
    for (int signal : loaded.deviceSignal) {
        EXPECT_EQ(100, signal);
    }
    EXPECT_EQ(0u, loaded.ac3PassThrough);
}

// Every value gets a member value unlike its default, goes through the
// registry and comes back into a fresh object; the table says which values
// are not written or not read.
TEST_F(RegistrySettingsTest, EveryValueRoundTrips) {
    RegistrySettings saved = Fresh();
    const auto& entries = RegistrySettings::Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const RegistryEntry& entry = entries[i];
        const int n = static_cast<int>(i);
        switch (entry.kind) {
        case RegistryKind::Dword:
            // Such a value can come back only as 0 or 1, so it gets whichever of the two is not
            // its default. The others get a number of their own, 1012 for entry 12, so that two
            // values swapped in the registry would show.
            saved.*entry.dword = (entry.flags & RegistryFlag::OnlyOneCounts)
                                     ? (entry.dwordDefault == 1 ? 0 : 1)
                                     : 1000 + n;
            break;
        case RegistryKind::Text:
            // A language that contains a colon or a slash is refused on loading, so it gets plain
            // "Value 12", where another text gets "C:\Value 12".
            saved.*entry.text = CString((entry.flags & RegistryFlag::LanguageName) ? "Value " : "C:\\Value ") +
                                std::to_string(n).c_str();
            break;
        case RegistryKind::IntText:
        case RegistryKind::IntList:
            for (int j = 0; j < entry.count; ++j) {
                // Entry 5 gets -500, -501, -502 and so on. This keeps the elements and the entries
                // apart and shows that the minus sign survives being stored as text.
                entry.ints(saved)[j] = -(n * 100 + j);
            }
            break;
        // Positions are not set through their members: Save() makes their text from the
        // WindowPositions it is given, and the results are checked after the loop.
        case RegistryKind::Position:
            break;
        case RegistryKind::Password:
            ASSERT_TRUE(saved.password.Set("2468"));
            break;
        }
    }
    WindowPositions windows;
    windows.frameRect = RECT{11, 12, 13, 14};
    windows.hasPanel = true;
    windows.panelRect = RECT{21, 22, 23, 24};
    windows.guideRect = RECT{31, 32, 33, 34};
    windows.guideMaximised = true;
    EXPECT_FALSE(saved.Save(windows)) << "decoder type is not 2";

    RegistrySettings fresh = Fresh();
    RegistrySettings loaded = Loaded();
    for (const RegistryEntry& entry : entries) {
        SCOPED_TRACE(entry.name);
        // A read-only value is never written, so the load finds nothing; a write-only one is
        // stored but not taken back. Either way the loaded object must hold the default, not the
        // number set above.
        const bool absent = (entry.flags & (RegistryFlag::ReadOnly | RegistryFlag::WriteOnly)) != 0;
        const RegistrySettings& expected = absent ? fresh : saved;
        switch (entry.kind) {
        case RegistryKind::Dword:
            // The member was set to 1000 or more, which is not 1, so the save stored 0 and that is
            // what comes back.
            if (entry.flags & RegistryFlag::WrittenAsZeroUnlessOne) {
                EXPECT_EQ(0u, loaded.*entry.dword);
            } else {
                EXPECT_EQ(expected.*entry.dword, loaded.*entry.dword);
            }
            break;
        case RegistryKind::Text:
            EXPECT_STREQ(expected.*entry.text, loaded.*entry.text);
            break;
        case RegistryKind::IntText:
        case RegistryKind::IntList:
            for (int j = 0; j < entry.count; ++j) {
                EXPECT_EQ(entry.ints(absent ? fresh : saved)[j], entry.ints(loaded)[j]) << j;
            }
            break;
        case RegistryKind::Position:
            break;
        case RegistryKind::Password:
            EXPECT_EQ(StoredPassword::Form::Hashed, loaded.password.StoredForm());
            EXPECT_TRUE(loaded.password.Matches("2468"));
            // A leading part of the right password must not match, so the comparison covers its
            // whole length.
            EXPECT_FALSE(loaded.password.Matches("246"));
            break;
        }
    }
    // The text's order is top, bottom, left, right, flag, while RECT is left, top, right, bottom.
    // So {11, 12, 13, 14} becomes "12,14,11,13", and the last number is 1 for a maximised window,
    // as with the guide.
    EXPECT_STREQ("12,14,11,13,0", loaded.playWindowPos);
    EXPECT_STREQ("22,24,21,23,0", loaded.panelPos);
    EXPECT_STREQ("32,34,31,33,1", loaded.epgWindowPos);

    // With the mirror a save goes to the user's key and leaves the machine-wide one untouched.
    if (kMirrored) {
        EXPECT_TRUE(ReadRawString(HKEY_CURRENT_USER, settingsKey_, "SKIN"));
        EXPECT_FALSE(ReadRawString(HKEY_LOCAL_MACHINE, settingsKey_, "SKIN"));
    }
}

// The names as the settings key holds them after a save, listed from the
// layout itself rather than from the table.
TEST_F(RegistrySettingsTest, WritesEveryValueUnderItsName) {
    // Odd spellings such as "SVedio Standard Value" are part of the stored format. Changing one in
    // the table would cut existing installations off from their saved value, and this list makes
    // that fail.
    const std::set<std::string> expected = {
        "PATH", "ProListAscend", "DisEqCPosition", "HaveRecPassW", "SelectBurnDevice",
        "EasyWizardSatellite", "WizardCable", "WizardScanDigital", "WizardScanAnalog",
        "WizardOpenCable", "WizardCableLCN", "ScanOpenCByCoun", "ScanOpenCFreMin",
        "ScanOpenCFreMax", "ScanOpenCQAMSize", "PlayAnaproPos", "RepeatPlay", "PowerMgr",
        "AnalogTVInput", "AVVideoStandard", "SVedio Standard Value", "AVAudioInput",
        "AVAudioSelect", "FMAudioSelect", "DTTSelectCountry", "Analog Record Quality",
        "EPG Style", "Language", "SKIN", "Play Start", "Top Most", "Show Panel",
        "Show Panel_FullScreen", "Enable Capture Picture", "Enable Teletext", "Volume",
        "PlayWindowPos", "PanelPos", "AtuFrequent", "AtuBandWidth", "AppPriority", "RecordToHD",
        "RemoteControlDelay", "LcnSelect", "RecFavListAscend", "LastChannel", "Motor Longitude",
        "Motor Latitude", "Motor Degree", "Motor Elevation", "Motor Limit", "Sat Degree 0",
        "Sat Degree 1", "Sat Degree 2", "Sat Degree 3", "Sat Degree 4", "Last Sat Degree",
        "FirstRun", "AnaRecCountryIndex", "AnaScanChannelNum", "SaveCountryCode",
        "DAYLIGHTZONEINFO", "TerRecCountryIndex", "NewEPGOrder", "NewEpgAscend",
        "Auto TimeShift", "Ana Answer", "Ana Holdpage", "Ana Opaque", "Aspect Radio",
        "FullScreen Ratio", "SelectWeakSignal", "Teletext Language", "Preview AutoScroll",
        "Program Position", "BroadcastMode", "Latest Open File Name", "Favorite List File Name",
        "Record Directory", "SaveRecFileName", "Capture Path", "Multi Capture Time",
        "Enable Multi Capture", "MultiCapture Number", "Brightness", "ColorBlue", "ColorRed",
        "Contrast", "Saturation", "AnaBrightness", "AnaColorBlue", "AnaColorRed", "AnaContrast",
        "AnaSaturation", "AnaSharpness", "DecoderType", "OSD", "FM Audio Card ID",
        "AV Audio Card ID", "Turning Step", "WizardAudioCard", "Analog TV Standard",
        "ANALOG Audio Card ID", "AnaAudioInputType", "FM TunerStep Select", "FM Sensitivity",
        "Sort Order", "AscendTimes", "Ascend", "Max TimeShift Span", "EPG Time Zone",
        "DAYLIGHTSAVINGTime", "DAYLIGHTSAVING", "MarkVideo", "ShowSubtitle", "FullMode",
        "MuteMinimize", "TMainFre", "TLCN", "ShowProgramInfo", "ShowProgramInfoTime",
        "RecSetTime", "RecSetLen", "NativeFormat", "StrengthLimit", "QualityLimit", "PassWord",
        "AV Device", "Ana Device", "Cab Device", "OpenC Device", "Wizard Device", "FM Device",
        "Sat Device", "Ter Device", "Sat0 Device", "Sat1 Device", "Sat2 Device", "Sat3 Device",
        "Sat4 Device", "CI Device", "PIP Radio", "Device Signal", "VMR9RendType",
        "EpgWindowPos"};
    // Saves the defaults without loading first, so every name must be written even when its value
    // was never changed. Comparing whole sets catches a missing name as well as an extra one.
    Fresh().Save(WindowPositions{});
    EXPECT_EQ(expected, ValueNames(WrittenRoot(), settingsKey_));

    const std::set<std::string> decoder = {"UIUseHVA", "DTVForceDecode", "DTVFDPercentage",
                                           "AC3PT", "MaxCPUPlayBack", "AutoClose"};
    // The decoder values go under the current user on every Windows version, so this check does
    // not use WrittenRoot().
    EXPECT_EQ(decoder, ValueNames(HKEY_CURRENT_USER, Decoder("powerDTV")));
}

TEST_F(RegistrySettingsTest, ProgramFolderLosesItsTrailingBackslash) {
    // The backslash has to go before the default paths are built on the folder, or they would
    // contain two in a row. The shortened form is also what the save writes back.
    Installed("PATH", "C:\\Program Files\\Lumarq\\");
    RegistrySettings settings = Loaded();
    EXPECT_STREQ("C:\\Program Files\\Lumarq", settings.appPath);
    EXPECT_STREQ("C:\\Program Files\\Lumarq\\List\\default.lst", settings.latestOpenFileName);
    EXPECT_STREQ("C:\\Program Files\\Lumarq\\Favorite List\\Temp.lst", settings.favoriteListFileName);
    EXPECT_STREQ("C:\\Program Files\\Lumarq\\Gallery", settings.recordDirectory);
    EXPECT_STREQ("C:\\Program Files\\Lumarq\\Capture\\", settings.capturePath);

    settings.Save(WindowPositions{});
    EXPECT_EQ("C:\\Program Files\\Lumarq", WrittenString("PATH"));
    EXPECT_EQ("C:\\Program Files\\Lumarq\\Capture\\", WrittenString("Capture Path"));
}

TEST_F(RegistrySettingsTest, NumbersWithReadAndWriteRules) {
    // The registry holds the burner's number plus one: a stored 3 loads as 2, and member 0 is
    // saved as 1 further down. Changing only one direction would shift the choice at every start.
    Installed("SelectBurnDevice", 3);
    Installed("HaveRecPassW", 2);
    Installed("ProListAscend", 7);
    Installed("DisEqCPosition", 1);
    Installed("AscendTimes", 0);
    Installed("Ascend", 5);
    Installed("FirstRun", 2);
    Installed("OSD", 0);
    Installed("VMR9RendType", 0);
    Installed("Enable FM Play", 1);

    RegistrySettings settings = Loaded();
    EXPECT_EQ(2u, settings.selectBurnDevice);
    EXPECT_EQ(0u, settings.haveRecPassword) << "only 1 counts as on";
    EXPECT_EQ(0u, settings.proListAscend);
    EXPECT_EQ(1u, settings.disEqcPosition);
    EXPECT_EQ(1u, settings.ascendTimes) << "0 reads as 1";
    EXPECT_EQ(5u, settings.ascend);
    EXPECT_EQ(2u, settings.firstRun);
    EXPECT_EQ(1u, settings.osd) << "start-up keeps the OSD on";
    EXPECT_EQ(1u, settings.vmr9RendType);
    EXPECT_EQ(1u, settings.enableFmPlay);

    // Reading and writing treat odd numbers differently. A stored 2 was read as off, but a member
    // of 5 or 9 is written as 1, so any nonzero member counts as on when saving.
    settings.haveRecPassword = 5;
    settings.disEqcPosition = 9;
    settings.selectBurnDevice = 0;
    settings.enableFmPlay = 0;
    settings.Save(WindowPositions{});
    EXPECT_EQ(1u, WrittenDword("HaveRecPassW"));
    EXPECT_EQ(1u, WrittenDword("DisEqCPosition"));
    // The stored 7 was loaded as 0, so 0 is what the save puts in its place.
    EXPECT_EQ(0u, WrittenDword("ProListAscend"));
    EXPECT_EQ(1u, WrittenDword("SelectBurnDevice"));
    EXPECT_EQ(0u, WrittenDword("FirstRun"));
    EXPECT_EQ(1u, WrittenDword("OSD"));
    EXPECT_EQ(1u, WrittenDword("VMR9RendType"));
    // The member was set to 0, but the save skips this value. With the mirror the user's key
    // therefore has no such name, and without it the installer's 1 is still there.
    if (kMirrored) {
        EXPECT_FALSE(WrittenDword("Enable FM Play")) << "read only";
    } else {
        EXPECT_EQ(1u, WrittenDword("Enable FM Play")) << "read only: the installer's value stays";
    }

    // With the mirror the installer's 2 is still in the machine-wide key, so this also shows that
    // the user's 0 takes precedence over it.
    EXPECT_EQ(0u, Loaded().firstRun);
}

// The installer's first-run marks are used up by the start that acts on
// them; a mark the frame still holds (1: the first sheet is owed) stays.
TEST_F(RegistrySettingsTest, FirstRunMarkIsWrittenBackOnlyWhileTheFirstSheetIsOwed) {
    // Only a member of exactly 1 is stored as 1. The marks 2 and 3 turn into 0, so the next start
    // no longer sees them.
    const struct {
        DWORD member;
        DWORD written;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        RegistrySettings settings = Loaded();
        settings.firstRun = c.member;
        settings.Save(WindowPositions{});
        EXPECT_EQ(c.written, WrittenDword("FirstRun"));
        EXPECT_EQ(c.written, Loaded().firstRun);
    }
}

TEST_F(RegistrySettingsTest, ValuesWrittenUnderTheirOwnSpelling) {
    RegistrySettings settings = Fresh();
    settings.enableCapturePicture = 1;
    settings.daylightSavingTime = 3;
    settings.Save(WindowPositions{});

    // Windows finds value names whatever their case, so reading a value back would not reveal a
    // changed spelling. The names are listed and compared exactly instead.
    const std::set<std::string> names = ValueNames(WrittenRoot(), settingsKey_);
    EXPECT_EQ(1u, names.count("Enable Capture Picture"));
    EXPECT_EQ(1u, names.count("DAYLIGHTSAVINGTime"));
    EXPECT_EQ(0u, names.count("Enable Capture picture"));
    EXPECT_EQ(1u, names.count("WizardCableLCN"));

    RegistrySettings loaded = Loaded();
    EXPECT_EQ(1u, loaded.enableCapturePicture);
    // "DAYLIGHTSAVINGTime" and "DAYLIGHTSAVING" are two separate values, so the 3 must come back
    // from the longer name.
    EXPECT_EQ(3u, loaded.daylightSavingTime);
}

TEST_F(RegistrySettingsTest, TextValues) {
    const std::string longName(300, 'x');
    Installed("LastChannel", longName);
    Installed("Sat Degree 0", "12");
    Installed("Sat Degree 1", "");
    Installed("Sat Degree 4", "-45");
    Installed("Last Sat Degree", "-7");
    Installed("Capture Path", "D:\\Shots\\");
    // This value is read, but it is not among the names a save writes.
    Installed("ListServer", "http://lists.example");

    RegistrySettings settings = Loaded();
    EXPECT_STREQ("http://lists.example", settings.listServer);
    EXPECT_EQ(longName, std::string(settings.lastChannel)) << "longer than 249 characters";
    EXPECT_EQ(12, settings.satDegree[0]);
    // Element 1 has an empty text and element 2 has no value at all; both keep the default -81.
    // The save then writes that default out, so "Sat Degree 1" is no longer empty.
    EXPECT_EQ(-81, settings.satDegree[1]) << "an empty text changes nothing";
    EXPECT_EQ(-81, settings.satDegree[2]);
    EXPECT_EQ(-45, settings.satDegree[4]);
    EXPECT_EQ(-7, settings.lastSatDegree);
    EXPECT_STREQ("D:\\Shots\\", settings.capturePath);

    settings.Save(WindowPositions{});
    EXPECT_EQ("12", WrittenString("Sat Degree 0"));
    EXPECT_EQ("-81", WrittenString("Sat Degree 1"));
    EXPECT_EQ("-7", WrittenString("Last Sat Degree"));
    EXPECT_EQ(longName, WrittenString("LastChannel"));
}

// The language names a file of the Language folder; a value that could lead
// elsewhere is refused and the default language used, also at the next save.
TEST_F(RegistrySettingsTest, LanguageThatIsAPathIsRefused) {
    // A colon is enough for refusal, as in "D:English", which has no slash yet names another
    // drive. Both kinds of slash are refused too.
    const struct {
        const char* stored;
        const char* loaded;
    } cases[] = {
        {"Deutsch", "Deutsch"},
        {"..\\..\\Windows\\win", ""},
        {"C:\\Users\\Public\\English", ""},
        {"D:English", ""},
        {"Sub/English", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Installed("Language", c.stored);
        RegistrySettings settings = Loaded();
        EXPECT_STREQ(c.loaded, settings.language);
        settings.Save(WindowPositions{});
        EXPECT_EQ(std::string(c.loaded), WrittenString("Language"));
        // With the mirror, the save has just left a user's value that would hide the next
        // installed one: the second round would load "Deutsch" again. Without the mirror there is
        // nothing to delete and the call's failure does no harm.
        RegDeleteTreeA(HKEY_CURRENT_USER, settingsKey_.c_str());
    }
}

TEST_F(RegistrySettingsTest, NumberLists) {
    Installed("PIP Radio", "1,2");
    Installed("Device Signal", "1,2,3,4,5,6,7,8,9,10");
    RegistrySettings settings = Loaded();
    // A list that is too short is filled up with its last number: "1,2" gives 1 and then 31 times
    // 2. One that is too long is cut, so the 9 and 10 of the device signals are dropped.
    EXPECT_EQ(1, settings.pipRadio[0]);
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(2, settings.pipRadio[i]) << i;
    }
    const std::array<int, 8> signal = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(signal, settings.deviceSignal);

    settings.Save(WindowPositions{});
    // The save writes the full list as it stands in memory, not the shorter or longer text that
    // was loaded.
    EXPECT_EQ("1,2,3,4,5,6,7,8", WrittenString("Device Signal"));
    EXPECT_EQ("1,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2",
              WrittenString("PIP Radio"));

    struct Case {
        const char* text;
        std::array<int, 8> values;
    };
    // The last number is repeated only when the text ends right after it. An empty item ends the
    // list and the rest is 0: "3,,4" never reaches the 4, and "1,2,3," does not repeat its 3.
    const Case cases[] = {
        {"7", {7, 7, 7, 7, 7, 7, 7, 7}},
        {",5,6", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"3,,4", {3, 0, 0, 0, 0, 0, 0, 0}},
        {"1,2,3,", {1, 2, 3, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts as zeros, so these cases cannot tell an element set to 0 from one the parser left
        // alone.
        std::array<int, 8> values = {};
        ParseIntList(c.text, values.data(), 8);
        EXPECT_EQ(c.values, values) << c.text;
    }
}

TEST_F(RegistrySettingsTest, WindowPositionsFollowTheFrameState) {
    Installed("PlayWindowPos", "10,500,10,700,0");
    RegistrySettings settings = Loaded();
    EXPECT_STREQ("10,500,10,700,0", settings.playWindowPos);

    WindowPositions windows;
    // A maximised frame keeps the stored rectangle and changes only the flag. Saving 1920 by 1080
    // instead would lose the size the window returns to when restored.
    windows.frameShow = WindowPositions::FrameShow::Maximised;
    windows.frameRect = RECT{0, 0, 1920, 1080};
    settings.Save(windows);
    EXPECT_EQ("10,500,10,700,1", WrittenString("PlayWindowPos"));
    EXPECT_EQ("0,0,0,0,0", WrittenString("PanelPos")) << "no panel";
    EXPECT_EQ("0,0,0,0,0", WrittenString("EpgWindowPos"));

    RECT rect;
    int flag = 0;
    RegistrySettings reloaded = Loaded();
    // ASSERT and not EXPECT, because rect has no values until a parse succeeds and is read right
    // after.
    ASSERT_TRUE(ParseWindowPos(reloaded.playWindowPos, rect, flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(10, rect.top);
    EXPECT_EQ(500, rect.bottom);
    EXPECT_EQ(10, rect.left);
    EXPECT_EQ(700, rect.right);

    // A minimised frame leaves the whole text alone, including the flag, so a window that was
    // maximised before is still recorded as maximised.
    windows.frameShow = WindowPositions::FrameShow::Minimised;
    reloaded.Save(windows);
    EXPECT_EQ("10,500,10,700,1", WrittenString("PlayWindowPos"));

    windows.frameShow = WindowPositions::FrameShow::Normal;
    // Only the normal state takes over the frame's own rectangle: left 40, top 30, right 640,
    // bottom 510 is stored as "30,510,40,640" with flag 0.
    windows.frameRect = RECT{40, 30, 640, 510};
    reloaded.Save(windows);
    EXPECT_EQ("30,510,40,640,0", WrittenString("PlayWindowPos"));

    EXPECT_FALSE(ParseWindowPos("10,500,10", rect, flag));
    EXPECT_FALSE(ParseWindowPos(",1,2,3,4", rect, flag));
    EXPECT_FALSE(ParseWindowPos("", rect, flag));
    // The flag was 1 after the successful parse above, so failed parses do not leave an old value
    // in it.
    EXPECT_EQ(0, flag);
}

TEST_F(RegistrySettingsTest, PlainPasswordOfAnOlderInstallationIsStoredHashed) {
    Installed("PassWord", "1357");
    RegistrySettings settings = Loaded();
    EXPECT_TRUE(settings.password.IsSet());
    EXPECT_EQ(StoredPassword::Form::Legacy, settings.password.StoredForm());

    // No one has to enter the password again: saving what was loaded replaces the plain text with
    // its hashed form.
    settings.Save(WindowPositions{});
    const std::optional<std::string> written = WrittenString("PassWord");
    ASSERT_TRUE(written);
    // Position 0 means that the stored text begins with the prefix, not just that it contains it.
    EXPECT_EQ(0u, written->find(PasswordHash::kPrefix));

    RegistrySettings reloaded = Loaded();
    EXPECT_EQ(StoredPassword::Form::Hashed, reloaded.password.StoredForm());
    EXPECT_TRUE(reloaded.password.Matches("1357"));
}

TEST_F(RegistrySettingsTest, OutsideDecoderValues) {
    // The values contradict each other on purpose: "powerDTV" has both switches off, while the
    // separate video and audio decoder keys have them on. No decoder type is stored, so the
    // default of 2 applies and the separate keys win.
    RawDword(HKEY_CURRENT_USER, Decoder("powerDTV"), "UIUseHVA", 0);
    RawDword(HKEY_CURRENT_USER, Decoder("powerDTV"), "AC3PT", 0);
    RawDword(HKEY_CURRENT_USER, Decoder("powerDTV"), "MaxCPUPlayBack", 1);
    RawDword(HKEY_CURRENT_USER, Decoder("Common\\CLVSD"), "UIUseHVA", 1);
    RawDword(HKEY_CURRENT_USER, Decoder("Common\\CLAUD"), "AuDsInterface", 4);

    RegistrySettings settings = Loaded();
    EXPECT_EQ(1u, settings.maxCpuPlayback);
    EXPECT_EQ(1u, settings.uiUseHva) << "decoder type 2 takes the video decoder's own value";
    EXPECT_EQ(1u, settings.ac3PassThrough) << "audio interface 4 is pass-through";

    settings.ac3PassThrough = 0;
    settings.uiUseHva = 1;
    EXPECT_TRUE(settings.Save(WindowPositions{}));
    // Switching pass-through off turns the audio decoder's 4 into 8, and the load further down
    // reads that 8 as off again.
    EXPECT_EQ(8u, ReadRawDword(HKEY_CURRENT_USER, Decoder("Common\\CLAUD"), "AuDsInterface"));
    // The one member is copied to four subkeys, one of which has the same name as the value
    // itself. All four must agree after a save.
    for (const char* key : {"powerDTV", "Common\\cl264dec\\Lumarq", "UIUseHVA", "Common\\CLVSD"}) {
        EXPECT_EQ(1u, ReadRawDword(HKEY_CURRENT_USER, Decoder(key), "UIUseHVA")) << key;
    }
    EXPECT_EQ(0u, ReadRawDword(HKEY_CURRENT_USER, Decoder("powerDTV"), "AC3PT"));
    EXPECT_EQ(0u, Loaded().ac3PassThrough);

    // With another decoder type Save() returns false but still writes the program's own values:
    // "AC3PT" becomes 1, while the audio decoder's key keeps the 8 from the save before.
    settings.decoderType = 1;
    settings.ac3PassThrough = 1;
    EXPECT_FALSE(settings.Save(WindowPositions{}));
    EXPECT_EQ(8u, ReadRawDword(HKEY_CURRENT_USER, Decoder("Common\\CLAUD"), "AuDsInterface"))
        << "only decoder type 2 drives the outside audio decoder";
    EXPECT_EQ(1u, ReadRawDword(HKEY_CURRENT_USER, Decoder("powerDTV"), "AC3PT"));
}

TEST_F(RegistrySettingsTest, NothingIsWrittenWithoutSave) {
    {
        RegistrySettings settings = Loaded();
        settings.volume = 3;
        settings.firstRun = 2;
    }
    EXPECT_FALSE(WrittenDword("Volume"));
    // Looked up machine-wide as well, since with the mirror the line above sees only the user's
    // key.
    EXPECT_FALSE(ReadRawDword(HKEY_LOCAL_MACHINE, settingsKey_, "Volume"));
}

}  // namespace
