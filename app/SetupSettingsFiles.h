// Values of the setup pages, the wizard and the user's program class names,
// kept in INI files of the program folder: NewPageSetting.ini,
// WizardSetup.ini and "Class_<language>.ini".
#pragma once

#include <variant>
#include <vector>

#include "framework/String.h"

// Removes blanks (spaces only) from both ends of the string itself and returns
// a copy of it; "" when nothing is left.
CString TrimmedCopy(CString& text);

struct LnbSetting {
    CString type;
    int power = 0;
    int freq1 = 0;
    int freq2 = 0;
};

enum class SettingsFile { NewPageSetting, WizardSetup, ProgramClass };

// One key of one of the files, bound to the value of one object.
struct SettingsFileBinding {
    SettingsFile file;
    const char* section;
    CString key;
    // int "%d", unsigned and long "%u", text unchanged.
    std::variant<int*, unsigned*, long*, CString*> value;
};

class SetupSettingsFiles {
public:
    static constexpr int kProgramListColumns = 24;
    static constexpr int kScheduleListColumns = 7;
    static constexpr int kProgramClasses = 12;

    SetupSettingsFiles();

    // Satellite setup page: the switching mode, then one group per mode.
    int satelliteMode = 0;                 // 0 single LNB, 1 tone, 2 simple DiSEqC, 3 DiSEqC A-D, 4 motor
    CString singleSatName;
    LnbSetting singleLnb;
    CString toneSatNames[2];               // tone off, tone on (22 kHz)
    LnbSetting toneLnbs[2];
    CString simpleDiseqcSatNames[2];       // ports A, B
    LnbSetting simpleDiseqcLnbs[2];
    CString diseqcSatNames[4];             // ports A to D
    LnbSetting diseqcLnbs[4];
    int motorRadioPos = 0;
    unsigned motorCurPos = 0;
    CString motorSatNames[5];
    LnbSetting motorLnbs[5];

    // Cable setup page.
    int cableScanType = 0;
    unsigned customSymbolRate = 0;
    int customSymbolRateEnable = 0;
    unsigned cableFreqFrom = 0;
    unsigned cableFreqTo = 0;
    unsigned cableSymbolRate = 0;
    CString cableStep;
    CString cableQamSize;

    // Terrestrial setup page.
    int terrestrialScanType = 0;
    unsigned terrestrialFreqFrom = 0;
    unsigned terrestrialFreqTo = 0;
    CString terrestrialBandWidth;
    CString terrestrialStep;
    CString terrestrialIq;
    CString terrestrialFft;
    CString terrestrialNation;
    CString terrestrialArea;

    // FM tuning, in Hz.
    unsigned fmStep = 0;
    unsigned fmFrequency = 0;

    // Recording setup.
    int recordToDvdBurn = 0;
    int recordDrive = 0;
    int recordFormat = 0;
    CString discVolume;

    long programNnn = 1;

    int scheduleColumnWidths[kScheduleListColumns] = {};
    int programListColumnWidths[kProgramListColumns];  // by column, first column at 0

    // WizardSetup.ini
    int easyWizardType = 0;
    CString wizardSatelliteName;

    CString programClassNames[kProgramClasses];

    // NewPageSetting.ini and WizardSetup.ini in the program folder. Without
    // NewPageSetting.ini the column widths stay and the terrestrial scan type,
    // FM step and FM frequency take their first-start values. The wizard
    // satellite is read only while it is empty.
    void LoadSetupPages(const CString& appPath);
    void SaveSetupPages(const CString& appPath);

    // "Class_<language>.ini"; without that file the names come from the
    // language file's texts "Xlass1" to "Xlass12".
    void LoadProgramClasses(const CString& appPath, const CString& language,
                            const CString& languageFile);
    void SaveProgramClasses(const CString& appPath, const CString& language);

    static CString NewPageSettingPath(const CString& appPath);
    static CString WizardSetupPath(const CString& appPath);
    static CString ProgramClassPath(const CString& appPath, const CString& language);

    // Every key of the three files, bound to this object, in file order.
    std::vector<SettingsFileBinding> Bindings();
};
