/*
 * Loads and saves the set-up pages, the wizard choices and the program class names as INI files.
 * One table, built by Bindings, ties each file, section and key to the address of a member, and
 * the load and save functions walk that table, so both directions use the same keys. Each of them
 * picks its entries by file, and program classes go separately because their path depends on the
 * language. The constructor's built-in widths and names stand until a load replaces them. Bindings
 * point into the object they were built from and must not outlive it.
 */
#include "app/SetupSettingsFiles.h"

#include <windows.h>

#include "app/IniFile.h"
#include "app/LanguageFile.h"

namespace {

const char kColumnWidthSection[] = "Program list column width";

// In column order, not in the order of the "Width" keys; ColumnOfWidthKey translates between the
// two.
constexpr int kBuiltInColumnWidths[SetupSettingsFiles::kProgramListColumns] = {
    30, 50, 50, 100, 50, 200, 100, 100, 50, 50, 50, 50, 50, 50, 100,
    50, 50, 60, 40, 80, 200, 100, 100, 200};

const char* const kBuiltInProgramClasses[SetupSettingsFiles::kProgramClasses] = {
    "News", "Sports", "Movie", "Music", "Business", "Drama",
    "Variety", "Education", "Adult", "Nature", "Politics", "Vogue"};

// The program list's columns 16 and 17 were added after the keys "Width16" to
// "Width22" were given to the columns behind them.
int ColumnOfWidthKey(int keyNumber) {
    // Keys 1 to 15 give indexes 0 to 14, keys 16 to 22 give 17 to 23, and keys 23 and 24 fill the
    // gap at 15 and 16. Every index from 0 to 23 is hit once, so no two keys share a width.
    // Changing the mapping would put widths already saved on the wrong columns.
    if (keyNumber <= 15) {
        return keyNumber - 1;
    }
    if (keyNumber <= 22) {
        return keyNumber + 1;
    }
    return keyNumber - 8;
}

bool FileExists(const CString& path) {
    const DWORD attributes = GetFileAttributesA(path);
    // A directory of that name does not count as the file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString Numbered(const char* stem, int number) {
    CString key;
    key.Format("%s%d", stem, number);
    return key;
}

// get_if yields a pointer to the stored member pointer, hence the double dereference, and the
// value lands directly in the settings object. The last branch takes whatever is left as a
// CString, and std::get throws for another type, so a new value type needs its own branch here and
// in Write.
void Read(CIniFile& ini, const SettingsFileBinding& binding) {
    const char* section = binding.section;
    const char* key = binding.key;
    if (auto* number = std::get_if<int*>(&binding.value)) {
        ini.ReadInt(section, key, **number);
    } else if (auto* dword = std::get_if<unsigned*>(&binding.value)) {
        ini.ReadDword(section, key, **dword);
    } else if (auto* big = std::get_if<long*>(&binding.value)) {
        ini.ReadLong(section, key, **big);
    } else {
        ini.ReadString(section, key, *std::get<CString*>(binding.value));
    }
}

// The branches mirror those of Read, so that a value is stored in the form it is later read in.
void Write(CIniFile& ini, const SettingsFileBinding& binding) {
    const char* section = binding.section;
    const char* key = binding.key;
    if (auto* number = std::get_if<int*>(&binding.value)) {
        ini.WriteInt(section, key, **number);
    } else if (auto* dword = std::get_if<unsigned*>(&binding.value)) {
        ini.WriteDword(section, key, **dword);
    } else if (auto* big = std::get_if<long*>(&binding.value)) {
        ini.WriteLong(section, key, **big);
    } else {
        ini.WriteString(section, key, *std::get<CString*>(binding.value));
    }
}

// Collects bindings under a current file and section. In has to come before the Adds it is meant
// for, since each Add stamps the file and section set last.
class BindingList {
public:
    explicit BindingList(std::vector<SettingsFileBinding>& out) : out_(out) {}

    void In(SettingsFile file, const char* section) {
        file_ = file;
        section_ = section;
    }
    template <typename T>
    void Add(const CString& key, T& value) {
        // The address is stored, not the value, so the argument has to be a member that lives as
        // long as the binding. Its type selects the alternative that Read and Write later test
        // for.
        out_.push_back({file_, section_, key, &value});
    }
    // An LNB type name followed by its power choice and oscillator frequencies.
    void AddLnb(const CString& name, LnbSetting& lnb) {
        // "LNB0" gives the keys "LNB0", "LNB0Power", "LNB0Freq1" and "LNB0Freq2".
        Add(name, lnb.type);
        Add(name + "Power", lnb.power);
        Add(name + "Freq1", lnb.freq1);
        Add(name + "Freq2", lnb.freq2);
    }
    // Satellite names first, then the LNB of each, named by the labels.
    void AddPorts(const char* labels, CString* satNames, LnbSetting* lnbs) {
        // Each character of labels is one port, and its position is the array index: "AB" binds
        // "SatA" to element 0 and "SatB" to element 1. Both arrays need at least as many elements
        // as labels has characters.
        for (int i = 0; labels[i]; ++i) {
            Add(CString("Sat") + labels[i], satNames[i]);
        }
        for (int i = 0; labels[i]; ++i) {
            AddLnb(CString("LNB") + labels[i], lnbs[i]);
        }
    }

private:
    std::vector<SettingsFileBinding>& out_;
    SettingsFile file_ = SettingsFile::NewPageSetting;
    const char* section_ = "";
};

}  // namespace

// The argument itself is trimmed as well, so the caller's text changes: "  ab " becomes "ab" in
// both places. Only spaces go; tabs stay. Text made up of spaces ends up empty.
CString TrimmedCopy(CString& text) {
    text.TrimLeft(' ');
    if (text.IsEmpty()) {
        return CString();
    }
    text.TrimRight(' ');
    return text;
}

SetupSettingsFiles::SetupSettingsFiles() {
    for (int i = 0; i < kProgramListColumns; ++i) {
        programListColumnWidths[i] = kBuiltInColumnWidths[i];
    }
    for (int i = 0; i < kProgramClasses; ++i) {
        programClassNames[i] = kBuiltInProgramClasses[i];
    }
}

CString SetupSettingsFiles::NewPageSettingPath(const CString& appPath) {
    CString path;
    path.Format("%s\\%s.ini", appPath.GetString(), "NewPageSetting");
    return path;
}

CString SetupSettingsFiles::WizardSetupPath(const CString& appPath) {
    CString path;
    path.Format("%s\\%s.ini", appPath.GetString(), "WizardSetup");
    return path;
}

// The language is part of the file name, so each one keeps its own set of class names: "English"
// gives "Class_English.ini".
CString SetupSettingsFiles::ProgramClassPath(const CString& appPath, const CString& language) {
    CString path;
    path.Format("%s\\Class_%s.ini", appPath.GetString(), language.GetString());
    return path;
}

// The section and key strings are the file format: renaming one cuts off the values users have
// already saved under it. The table is built anew on each call and holds addresses of this
// object's members, so reading through it changes the object.
std::vector<SettingsFileBinding> SetupSettingsFiles::Bindings() {
    std::vector<SettingsFileBinding> bindings;
    BindingList list(bindings);

    list.In(SettingsFile::NewPageSetting, "DSTPagePos");
    list.Add("RadioPos", satelliteMode);

    list.In(SettingsFile::NewPageSetting, "DSTPage0");
    list.Add("SatName", singleSatName);
    // Listed one by one because these keys do not follow the pattern of AddLnb, which would turn
    // "LNBType" into "LNBTypePower" for the power choice.
    list.Add("LNBType", singleLnb.type);
    list.Add("LNBFreq1", singleLnb.freq1);
    list.Add("LNBFreq2", singleLnb.freq2);
    list.Add("LNBPower", singleLnb.power);

    list.In(SettingsFile::NewPageSetting, "DSTPage1");
    // The label "22" has two characters, which AddPorts with its single-character labels cannot
    // express.
    list.Add("Sat0", toneSatNames[0]);
    list.Add("Sat22", toneSatNames[1]);
    list.AddLnb("LNB0", toneLnbs[0]);
    list.AddLnb("LNB22", toneLnbs[1]);

    list.In(SettingsFile::NewPageSetting, "DSTPage2");
    list.AddPorts("AB", simpleDiseqcSatNames, simpleDiseqcLnbs);

    list.In(SettingsFile::NewPageSetting, "DSTPage3");
    list.AddPorts("ABCD", diseqcSatNames, diseqcLnbs);

    list.In(SettingsFile::NewPageSetting, "DSTPage4");
    list.Add("RadioPos", motorRadioPos);
    list.Add("MotorCurPos", motorCurPos);
    list.AddPorts("12345", motorSatNames, motorLnbs);

    list.In(SettingsFile::NewPageSetting, "DCT");
    list.Add("ScanType", cableScanType);
    list.Add("CustomSymbolRate", customSymbolRate);
    list.Add("CustomSymbolRateEnable", customSymbolRateEnable);
    list.Add("FreqFrom", cableFreqFrom);
    list.Add("FreqTo", cableFreqTo);
    list.Add("SymbolRate", cableSymbolRate);
    list.Add("Step", cableStep);
    list.Add("QAMSize", cableQamSize);

    list.In(SettingsFile::NewPageSetting, "DTT");
    list.Add("ScanType", terrestrialScanType);
    list.Add("FreqFrom", terrestrialFreqFrom);
    list.Add("FreqTo", terrestrialFreqTo);
    list.Add("BandWidth", terrestrialBandWidth);
    list.Add("Step", terrestrialStep);
    list.Add("IQ", terrestrialIq);
    list.Add("FFT", terrestrialFft);
    list.Add("Nation", terrestrialNation);
    list.Add("Area", terrestrialArea);

    list.In(SettingsFile::NewPageSetting, "FM");
    list.Add("Step", fmStep);
    list.Add("CurrentFrequence", fmFrequency);

    list.In(SettingsFile::NewPageSetting, "Recording Setup");
    list.Add("RecordToDVDBurn", recordToDvdBurn);
    list.Add("RecordDrive", recordDrive);
    list.Add("RecordFormat", recordFormat);
    list.Add("DiscVolume", discVolume);

    list.In(SettingsFile::NewPageSetting, "OtherData");
    list.Add("ProgramNNN", programNnn);

    list.In(SettingsFile::NewPageSetting, "Schedule Record list column width");
    // Keys count from 1 and the array from 0: "RSWidth1" belongs to element 0. No reordering is
    // needed here, unlike for the program list.
    for (int i = 0; i < kScheduleListColumns; ++i) {
        list.Add(Numbered("RSWidth", i + 1), scheduleColumnWidths[i]);
    }

    list.In(SettingsFile::NewPageSetting, kColumnWidthSection);
    // The loop runs over key numbers, not columns, so that the keys appear in ascending order.
    for (int key = 1; key <= kProgramListColumns; ++key) {
        list.Add(Numbered("Width", key), programListColumnWidths[ColumnOfWidthKey(key)]);
    }

    list.In(SettingsFile::WizardSetup, "EasyWizard");
    list.Add("EasyWizardType", easyWizardType);
    list.In(SettingsFile::WizardSetup, "EasyDST");
    list.Add("Satellite", wizardSatelliteName);

    list.In(SettingsFile::ProgramClass, "Program Class");
    for (int i = 0; i < kProgramClasses; ++i) {
        list.Add(Numbered("Custom Program Class", i + 1), programClassNames[i]);
    }
    return bindings;
}

void SetupSettingsFiles::LoadSetupPages(const CString& appPath) {
    const CString pagePath = NewPageSettingPath(appPath);
    CIniFile pages(pagePath, 0);
    CIniFile wizard(WizardSetupPath(appPath), 0);
    const std::vector<SettingsFileBinding> bindings = Bindings();

    // The first pass leaves out the program list widths, which are read only when the file exists.
    // Without it the widths already in the object stay, which are the built-in ones after
    // construction.
    for (const SettingsFileBinding& binding : bindings) {
        if (binding.file == SettingsFile::NewPageSetting &&
            CString(binding.section) != kColumnWidthSection) {
            Read(pages, binding);
        }
    }
    if (FileExists(pagePath)) {
        for (const SettingsFileBinding& binding : bindings) {
            if (CString(binding.section) == kColumnWidthSection) {
                Read(pages, binding);
            }
        }
    } else {
        // Start values for a first run without a settings file. They are set after the first pass,
        // which has already gone over these same members and would otherwise have the last word.
        terrestrialScanType = 1;
        fmStep = 100000;
        fmFrequency = 88000000;
    }

    // A name the wizard page chose before this load is kept.
    const bool keepWizardSatellite = !wizardSatelliteName.IsEmpty();
    for (const SettingsFileBinding& binding : bindings) {
        CString* const* text = std::get_if<CString*>(&binding.value);
        // The entry is recognised by the address of its member, not by its key. get_if gives null
        // for the numeric bindings, so text is tested before it is dereferenced.
        const bool isWizardSatellite = text && *text == &wizardSatelliteName;
        if (binding.file == SettingsFile::WizardSetup && !(isWizardSatellite && keepWizardSatellite)) {
            Read(wizard, binding);
        }
    }
}

void SetupSettingsFiles::SaveSetupPages(const CString& appPath) {
    CIniFile pages(NewPageSettingPath(appPath), 0);
    CIniFile wizard(WizardSetupPath(appPath), 0);
    // The program list widths are written with the other page settings, without the special case
    // of the load. Program class entries match neither branch and are left to SaveProgramClasses.
    for (const SettingsFileBinding& binding : Bindings()) {
        if (binding.file == SettingsFile::NewPageSetting) {
            Write(pages, binding);
        } else if (binding.file == SettingsFile::WizardSetup) {
            Write(wizard, binding);
        }
    }
}

void SetupSettingsFiles::LoadProgramClasses(const CString& appPath, const CString& language,
                                            const CString& languageFile) {
    const CString path = ProgramClassPath(appPath, language);
    // Without a class file for this language the names come from the language file, under
    // "Xlass1", "Xlass2" and so on, and replace whatever names the object held. Nothing is written
    // here; once the class file exists, its names are used instead.
    if (!FileExists(path)) {
        for (int i = 0; i < kProgramClasses; ++i) {
            programClassNames[i] = GetLangString(languageFile, Numbered("Xlass", i + 1));
        }
        return;
    }
    CIniFile classes(path, 0);
    // The table covers all three files, so the filter keeps this load from touching the page and
    // wizard settings.
    for (const SettingsFileBinding& binding : Bindings()) {
        if (binding.file == SettingsFile::ProgramClass) {
            Read(classes, binding);
        }
    }
}

// The language passed here should be the one the names were loaded for, because it alone decides
// which file receives them.
void SetupSettingsFiles::SaveProgramClasses(const CString& appPath, const CString& language) {
    CIniFile classes(ProgramClassPath(appPath, language), 0);
    for (const SettingsFileBinding& binding : Bindings()) {
        if (binding.file == SettingsFile::ProgramClass) {
            Write(classes, binding);
        }
    }
}
