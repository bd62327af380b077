/*
 * Carries the viewer's settings between the members of RegistrySettings and the registry, driven
 * by one shared table of entries. The constructor walks the table to set defaults, Load walks it
 * to read, and Save walks it to write, with the kind and flags of an entry choosing the
 * conversion. The walks follow table order, and that matters: the program folder comes first
 * because later path defaults are built from it. Load and Save pass over the table twice, once for
 * the settings key and once for the powerDTV key, and then treat a few further decoder keys by
 * hand when decoderType is 2.
 */
#include "app/RegistrySettings.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "app/LanguageFile.h"
#include "app/RegistryKey.h"

namespace {

using RS = RegistrySettings;
namespace F = RegistryFlag;

// Gives an entry a plain function pointer to the first number of an array member. The member is a
// template argument, so each array gets its own function and the table needs no captured state.
template <auto Member>
int* IntsOf(RS& settings) {
    return std::data(settings.*Member);
}

// The counterpart of IntsOf for a single int, which lets a lone number go through the same code as
// an array with a count of 1.
template <auto Member>
int* IntOf(RS& settings) {
    return &(settings.*Member);
}

// The braces value-initialise the entry, so member pointers, writtenName and textFallback start
// null and flags and count start at 0. The other helpers fill in just what their kind uses. The
// password entry is used as it comes from here, since its kind alone leads to the password member.
RegistryEntry Blank(const char* name, RegistryKind kind) {
    RegistryEntry entry{};
    entry.name = name;
    entry.store = RegistryStore::Settings;
    entry.kind = kind;
    entry.textDefault = "";
    return entry;
}

// The default is given as the registry would hold it, not as the member does, because ApplyDefault
// passes it through FromStored. "SelectBurnDevice" with default 1 and CountedFromOne therefore
// starts with the member at 0.
RegistryEntry Dword(const char* name, DWORD RS::*member, DWORD value, unsigned flags = 0,
                    const char* writtenName = nullptr) {
    RegistryEntry entry = Blank(name, RegistryKind::Dword);
    entry.dword = member;
    entry.dwordDefault = value;
    entry.flags = flags;
    entry.writtenName = writtenName;
    return entry;
}

// Differs from Dword in the store, which keeps the entry out of the settings pass and puts it into
// the powerDTV pass of Load and Save. The default is 0.
RegistryEntry DecoderDword(const char* name, DWORD RS::*member) {
    RegistryEntry entry = Dword(name, member, 0);
    entry.store = RegistryStore::PowerDtv;
    return entry;
}

// With DefaultInFolder the default is a format for InFolder and must contain one "%s". The
// fallback is a format too, and is used just for entries flagged EmptyMeansInFolder.
RegistryEntry Text(const char* name, CString RS::*member, const char* value, unsigned flags = 0,
                   const char* fallback = nullptr) {
    RegistryEntry entry = Blank(name, RegistryKind::Text);
    entry.text = member;
    entry.textDefault = value;
    entry.flags = flags;
    entry.textFallback = fallback;
    return entry;
}

// The entry keeps the pointer to the defaults and does not copy them, so the array must outlive
// the table and hold at least count numbers. For IntText with a count above 1 the name must
// contain "%d", which NumberedName fills in.
RegistryEntry Numbers(const char* name, RegistryKind kind, int* (*ints)(RS&), int count,
                      const int* values) {
    RegistryEntry entry = Blank(name, kind);
    entry.ints = ints;
    entry.count = count;
    entry.intDefaults = values;
    return entry;
}

// No default text is needed, as ApplyDefault empties the member. The window tells PositionText
// which rectangle to turn into text on saving.
RegistryEntry Position(const char* name, CString RS::*member, WindowOf window) {
    RegistryEntry entry = Blank(name, RegistryKind::Position);
    entry.text = member;
    entry.window = window;
    return entry;
}

// The sizes of these arrays must match the counts passed to Numbers below and the sizes of the
// members they fill, because ApplyDefault copies count numbers without a further check.
const int kSatDegreeDefaults[5] = {-81, -81, -81, -81, -81};
const int kLastSatDegreeDefault[1] = {0};
const int kPipRadioDefaults[32] = {0, 3, 0, 3, 1, 3, 1, 3, 2, 3, 0, 3, 1, 3, 1, 3,
                                   0, 3, 2, 3, 1, 3, 1, 3, 2, 3, 2, 3, 1, 3, 1, 3};
const int kDeviceSignalDefaults[8] = {100, 100, 100, 100, 100, 100, 100, 100};

// "PATH" has to stay ahead of the entries flagged DefaultInFolder or EmptyMeansInFolder, since
// those build their text from appPath while the table is being walked. A new setting needs a
// member and one entry here; the constructor, Load and Save then pick it up.
std::vector<RegistryEntry> MakeEntries() {
    return {
        Text("PATH", &RS::appPath, "", F::ProgramFolder),
        Dword("ProListAscend", &RS::proListAscend, 1, F::OnlyOneCounts),
        Dword("DisEqCPosition", &RS::disEqcPosition, 0, F::OnlyOneCounts),
        Dword("HaveRecPassW", &RS::haveRecPassword, 1, F::OnlyOneCounts),
        Dword("SelectBurnDevice", &RS::selectBurnDevice, 1, F::CountedFromOne),
        Dword("EasyWizardSatellite", &RS::easyWizardSatellite, 999),
        Dword("WizardCable", &RS::wizardCable, 0),
        Dword("WizardScanDigital", &RS::wizardScanDigital, 1),
        Dword("WizardScanAnalog", &RS::wizardScanAnalog, 1),
        Dword("WizardOpenCable", &RS::wizardOpenCable, 0),
        Dword("WizardCableLCN", &RS::wizardCableLcn, 0),
        Dword("ScanOpenCByCoun", &RS::scanOpenCByCountry, 0),
        Dword("ScanOpenCFreMin", &RS::scanOpenCFreqMin, 75000),
        Dword("ScanOpenCFreMax", &RS::scanOpenCFreqMax, 585000),
        Dword("ScanOpenCQAMSize", &RS::scanOpenCQamSize, 0),
        Dword("PlayAnaproPos", &RS::playAnalogProgramPos, 0),
        Dword("RepeatPlay", &RS::repeatPlay, 0),
        Dword("PowerMgr", &RS::powerMgr, 0),
        Dword("AnalogTVInput", &RS::analogTvInput, 1),
        Dword("AVVideoStandard", &RS::avVideoStandard, 999),
        Dword("SVedio Standard Value", &RS::sVideoStandardValue, 0),
        Dword("AVAudioInput", &RS::avAudioInput, 999),
        Dword("AVAudioSelect", &RS::avAudioSelect, 4),
        Dword("FMAudioSelect", &RS::fmAudioSelect, 999),
        Dword("DTTSelectCountry", &RS::dttSelectCountry, 1000),
        Dword("Analog Record Quality", &RS::analogRecordQuality, 1),
        Dword("EPG Style", &RS::epgStyle, 0),
        // Names a file of the Language folder: a path is refused.
        Text("Language", &RS::language, "", F::LanguageName),
        Text("SKIN", &RS::skin, "default"),
        Dword("Play Start", &RS::playStart, 0),
        Dword("Top Most", &RS::topMost, 0),
        Dword("Show Panel", &RS::showPanel, 1),
        Dword("Show Panel_FullScreen", &RS::showPanelFullScreen, 0),
        // Value names ignore case: both spellings name one value.
        Dword("Enable Capture picture", &RS::enableCapturePicture, 0, 0, "Enable Capture Picture"),
        Dword("Enable Teletext", &RS::enableTeletext, 1),
        Dword("Volume", &RS::volume, 15),
        Position("PlayWindowPos", &RS::playWindowPos, WindowOf::Frame),
        Position("PanelPos", &RS::panelPos, WindowOf::Panel),
        Dword("AtuFrequent", &RS::atuFrequency, 530000),
        Dword("AtuBandWidth", &RS::atuBandWidth, 8),
        Dword("AppPriority", &RS::appPriority, 1),
        Dword("RecordToHD", &RS::recordToHd, 1),
        Dword("RemoteControlDelay", &RS::remoteControlDelay, 3),
        Dword("LcnSelect", &RS::lcnSelect, 0),
        Dword("RecFavListAscend", &RS::recFavListAscend, 0),
        Text("LastChannel", &RS::lastChannel, ""),
        Text("Motor Longitude", &RS::motorLongitude, "11.9"),
        Text("Motor Latitude", &RS::motorLatitude, "45.0"),
        Text("Motor Degree", &RS::motorDegree, "-8.1"),
        Text("Motor Elevation", &RS::motorElevation, "38.2"),
        Dword("Motor Limit", &RS::motorLimit, 0),
        Numbers("Sat Degree %d", RegistryKind::IntText, IntsOf<&RS::satDegree>, 5,
                kSatDegreeDefaults),
        Numbers("Last Sat Degree", RegistryKind::IntText, IntOf<&RS::lastSatDegree>, 1,
                kLastSatDegreeDefault),
        Dword("Enable FM Play", &RS::enableFmPlay, 0, F::ReadOnly),
        // The installer's first-run marks are read once; 1 stays while the
        // frame still owes the first sheet.
        Dword("FirstRun", &RS::firstRun, 0, F::WrittenAsZeroUnlessOne),
        Dword("H264DecoderType", &RS::h264DecoderType, 2, F::ReadOnly),
        Dword("AnaRecCountryIndex", &RS::anaRecCountryIndex, 0),
        Dword("AnaScanChannelNum", &RS::anaScanChannelNum, 0),
        Dword("SaveCountryCode", &RS::saveCountryCode, 0),
        Dword("DAYLIGHTZONEINFO", &RS::daylightZoneInfo, 0),
        Dword("TerRecCountryIndex", &RS::terRecCountryIndex, 0),
        Dword("NewEPGOrder", &RS::newEpgOrder, 2),
        Dword("NewEpgAscend", &RS::newEpgAscend, 1),
        Dword("Auto TimeShift", &RS::autoTimeShift, 0),
        Dword("Ana Answer", &RS::anaAnswer, 1),
        Dword("Ana Holdpage", &RS::anaHoldPage, 1),
        Dword("Ana Opaque", &RS::anaOpaque, 1),
        Dword("Aspect Radio", &RS::aspectRatio, 1),
        Dword("FullScreen Ratio", &RS::fullScreenRatio, 0),
        Dword("SelectWeakSignal", &RS::selectWeakSignal, 0),
        Dword("Teletext Language", &RS::teletextLanguage, 0),
        Dword("Preview AutoScroll", &RS::previewAutoScroll, 1),
        Dword("Program Position", &RS::programPosition, 0),
        Dword("BroadcastMode", &RS::broadcastMode, 2),
        Text("Latest Open File Name", &RS::latestOpenFileName, "%s\\List\\default.lst",
             F::DefaultInFolder),
        Text("Favorite List File Name", &RS::favoriteListFileName, "%s\\Favorite List\\Temp.lst",
             F::DefaultInFolder),
        Text("Record Directory", &RS::recordDirectory, "%s\\Gallery", F::DefaultInFolder),
        Text("SaveRecFileName", &RS::saveRecFileName, ""),
        Text("Version Information", &RS::versionInformation, "", F::ReadOnly),
        // The base URL of the list files the Links menu updates; set by the
        // installation, never written by the viewer.
        Text("ListServer", &RS::listServer, "", F::ReadOnly),
        Text("Capture Path", &RS::capturePath, "", F::EmptyMeansInFolder, "%s\\Capture\\"),
        Dword("Multi Capture Time", &RS::multiCaptureTime, 10),
        Dword("Enable Multi Capture", &RS::enableMultiCapture, 0),
        Dword("MultiCapture Number", &RS::multiCaptureNumber, 10),
        Dword("Brightness", &RS::brightness, 0),
        Dword("ColorBlue", &RS::colorBlue, 0),
        Dword("ColorRed", &RS::colorRed, 0),
        Dword("Contrast", &RS::contrast, 0),
        Dword("Saturation", &RS::saturation, 0),
        Dword("AnaBrightness", &RS::anaBrightness, 0),
        Dword("AnaColorBlue", &RS::anaColorBlue, 0),
        Dword("AnaColorRed", &RS::anaColorRed, 0),
        Dword("AnaContrast", &RS::anaContrast, 0),
        Dword("AnaSaturation", &RS::anaSaturation, 0),
        Dword("AnaSharpness", &RS::anaSharpness, 0),
        Dword("DecoderType", &RS::decoderType, 2),
        // OSD texts are always on at start; the value is kept for the record.
        Dword("OSD", &RS::osd, 1, F::WriteOnly),
        Dword("FM Audio Card ID", &RS::fmAudioCardId, 999),
        Dword("AV Audio Card ID", &RS::avAudioCardId, 0),
        Dword("Turning Step", &RS::tuningStep, 100000),
        Dword("WizardAudioCard", &RS::wizardAudioCard, 999),
        Dword("Analog TV Standard", &RS::analogTvStandard, 999),
        Dword("ANALOG Audio Card ID", &RS::analogAudioCardId, 999),
        Dword("AnaAudioInputType", &RS::anaAudioInputType, 100),
        Dword("FM TunerStep Select", &RS::fmTunerStepSelect, 0),
        Dword("FM Sensitivity", &RS::fmSensitivity, 2),
        Dword("Sort Order", &RS::sortOrder, 0),
        Dword("AscendTimes", &RS::ascendTimes, 1, F::ZeroReadsAsOne),
        Dword("Ascend", &RS::ascend, 1, F::ZeroReadsAsOne),
        Dword("Max TimeShift Span", &RS::maxTimeShiftSpan, 10),
        Dword("EPG Time Zone", &RS::epgTimeZone, 0),
        Dword("DAYLIGHTSAVINGTIME", &RS::daylightSavingTime, 1, 0, "DAYLIGHTSAVINGTime"),
        Dword("DAYLIGHTSAVING", &RS::daylightSaving, 0),
        Dword("MarkVideo", &RS::markVideo, 0),
        Dword("ShowSubtitle", &RS::showSubtitle, 0),
        Dword("FullMode", &RS::fullMode, 0),
        Dword("MuteMinimize", &RS::muteMinimize, 0),
        Dword("TMainFre", &RS::tMainFre, 999),
        Dword("TLCN", &RS::tLcn, 999),
        Dword("ShowProgramInfo", &RS::showProgramInfo, 0),
        Dword("ShowProgramInfoTime", &RS::showProgramInfoTime, 5),
        Dword("SetBurnWay", &RS::setBurnWay, 1, F::ReadOnly),
        Dword("RecSetTime", &RS::recSetTime, 0),
        Dword("RecSetLen", &RS::recSetLen, 0),
        Dword("NativeFormat", &RS::nativeFormat, 2),
        Dword("StrengthLimit", &RS::strengthLimit, 0),
        Dword("QualityLimit", &RS::qualityLimit, 0),
        Blank("PassWord", RegistryKind::Password),
        Dword("AV Device", &RS::avDevice, 0),
        Dword("Ana Device", &RS::anaDevice, 0),
        Dword("Cab Device", &RS::cabDevice, 0),
        Dword("OpenC Device", &RS::openCDevice, 0),
        Dword("Wizard Device", &RS::wizardDevice, 0),
        Dword("FM Device", &RS::fmDevice, 0),
        Dword("Sat Device", &RS::satDevice, 0),
        Dword("Ter Device", &RS::terDevice, 0),
        Dword("Sat0 Device", &RS::sat0Device, 0),
        Dword("Sat1 Device", &RS::sat1Device, 0),
        Dword("Sat2 Device", &RS::sat2Device, 0),
        Dword("Sat3 Device", &RS::sat3Device, 0),
        Dword("Sat4 Device", &RS::sat4Device, 0),
        Dword("CI Device", &RS::ciDevice, 0),
        Numbers("PIP Radio", RegistryKind::IntList, IntsOf<&RS::pipRadio>, 32, kPipRadioDefaults),
        Numbers("Device Signal", RegistryKind::IntList, IntsOf<&RS::deviceSignal>, 8,
                kDeviceSignalDefaults),
        Dword("VMR9RendType", &RS::vmr9RendType, 1, F::WriteOnly),
        Position("EpgWindowPos", &RS::epgWindowPos, WindowOf::Guide),

        DecoderDword("UIUseHVA", &RS::uiUseHva),
        DecoderDword("DTVForceDecode", &RS::dtvForceDecode),
        DecoderDword("DTVFDPercentage", &RS::dtvFdPercentage),
        DecoderDword("AC3PT", &RS::ac3PassThrough),
        DecoderDword("MaxCPUPlayBack", &RS::maxCpuPlayback),
        DecoderDword("AutoClose", &RS::autoClose),
    };
}

// The member's value for a value as the registry holds it, and back.
DWORD FromStored(const RegistryEntry& entry, DWORD stored) {
    // A stored 2 counts as off here and is written back as 0 by the next Save.
    if (entry.flags & F::OnlyOneCounts) {
        return stored == 1 ? 1 : 0;
    }
    // The subtraction is unsigned: a stored 3 gives 2, while a stored 0 wraps to 0xFFFFFFFF, which
    // ToStored turns back into 0.
    if (entry.flags & F::CountedFromOne) {
        return stored - 1;
    }
    if ((entry.flags & F::ZeroReadsAsOne) && stored == 0) {
        return 1;
    }
    return stored;
}

// The inverse of FromStored for ordinary values. ZeroReadsAsOne has no branch here: a member of 0
// is written as 0 and comes back as 1 on the next Load. WrittenAsZeroUnlessOne is handled in
// SaveEntry, so that LoadEntry can use this function without it.
DWORD ToStored(const RegistryEntry& entry, DWORD member) {
    if (entry.flags & F::OnlyOneCounts) {
        return member != 0 ? 1 : 0;
    }
    if (entry.flags & F::CountedFromOne) {
        return member + 1;
    }
    return member;
}

// A series gets one value name per number, "Sat Degree 0" to "Sat Degree 4" for a count of 5. With
// a count of 1 the name is taken as it stands, because "Last Sat Degree" has no place for an
// index.
CString NumberedName(const RegistryEntry& entry, int index) {
    if (entry.count == 1) {
        return entry.name;
    }
    CString name;
    name.Format(entry.name, index);
    return name;
}

// The folder formats bring their own backslash after "%s", so the folder must not end in one.
// "C:\" becomes "C:", from which "%s\Gallery" gives "C:\Gallery". The test for an empty path keeps
// the index from becoming -1.
void DropTrailingBackslash(CString& path) {
    if (!path.IsEmpty() && path[path.GetLength() - 1] == '\\') {
        path = path.Left(path.GetLength() - 1);
    }
}

CString CurrentDirectory() {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    // GetCurrentDirectoryA returns 0 on failure, and the needed size when the buffer is too small,
    // so just a length between these limits means that the buffer holds the path. Otherwise the
    // result is empty.
    return length > 0 && length < MAX_PATH ? CString(buffer) : CString();
}

}  // namespace

void ParseIntList(const char* text, int* values, int count) {
    CString rest(text);
    for (int i = 0; i < count; ++i) {
        const int comma = rest.Find(',');
        // Stops at a missing comma and also at one in first place, and gives the number read there
        // to the remaining places. With a count of 5, "3,7,5" gives 3, 7, 5, 5, 5. With a count of
        // 4, "1,,4" gives 1, 0, 0, 0, since the text left after the 1 begins with a comma and atoi
        // makes 0 of it. An empty text gives zeros throughout.
        if (comma <= 0) {
            const int value = std::atoi(rest);
            // Goes on with the outer index, so the numbers already stored stay as they are.
            for (; i < count; ++i) {
                values[i] = value;
            }
            return;
        }
        values[i] = std::atoi(rest.Left(comma));
        // Numbers beyond count are left unread, because the loop ends before it looks at the
        // remaining text.
        rest = rest.Mid(comma + 1);
    }
}

CString FormatIntList(const int* values, int count) {
    CString text;
    for (int i = 0; i < count; ++i) {
        // The comma goes before each number but the first, so the text has none at the end.
        // ParseIntList would read a trailing comma as a final 0 if places were left to fill.
        text.AppendFormat(i == 0 ? "%d" : ",%d", values[i]);
    }
    return text;
}

RegistrySettings::RegistrySettings(const char* keyPath, const char* cyberLinkPath)
    : keyPath_(keyPath), cyberLinkPath_(cyberLinkPath) {
    // Table order makes appPath the current directory before the folder-based defaults are
    // formatted. The registry is not touched, so an object is usable before Load.
    for (const RegistryEntry& entry : Entries()) {
        ApplyDefault(entry);
    }
}

// The table is built on the first call and then shared. Its entries hold pointers to members and
// not to an object, so one table serves any number of RegistrySettings objects.
const std::vector<RegistryEntry>& RegistrySettings::Entries() {
    static const std::vector<RegistryEntry> entries = MakeEntries();
    return entries;
}

// Uses appPath as it is at the time of the call. Text made earlier does not follow a later change
// of the folder, which is why LoadEntry formats such defaults again.
CString RegistrySettings::InFolder(const char* format) const {
    CString text;
    text.Format(format, appPath.GetString());
    return text;
}

CString RegistrySettings::CyberLinkKey(const char* subKey) const {
    return cyberLinkPath_ + "\\" + subKey;
}

void RegistrySettings::ApplyDefault(const RegistryEntry& entry) {
    switch (entry.kind) {
    case RegistryKind::Dword:
        this->*entry.dword = FromStored(entry, entry.dwordDefault);
        break;
    case RegistryKind::Text:
        // The program folder has no fixed default: the current directory at construction stands in
        // until Load finds a "PATH" value. The entry's textDefault is not used in this case.
        if (entry.flags & F::ProgramFolder) {
            appPath = CurrentDirectory();
            DropTrailingBackslash(appPath);
        } else if (entry.flags & F::DefaultInFolder) {
            this->*entry.text = InFolder(entry.textDefault);
        } else {
            this->*entry.text = entry.textDefault;
        }
        break;
    case RegistryKind::IntText:
    case RegistryKind::IntList:
        std::copy(entry.intDefaults, entry.intDefaults + entry.count, entry.ints(*this));
        break;
    case RegistryKind::Position:
        (this->*entry.text).Empty();
        break;
    case RegistryKind::Password:
        password.Clear();
        break;
    }
}

// The settings pass comes first because it loads decoderType, on which the last part depends. A
// value that is missing leaves the default or the earlier value in place, so the results of
// opening these two keys are not tested.
void RegistrySettings::Load() {
    {
        CRegistryKey key;
        key.Open(HKEY_LOCAL_MACHINE, keyPath_, KEY_READ);
        for (const RegistryEntry& entry : Entries()) {
            if (entry.store == RegistryStore::Settings) {
                LoadEntry(key, entry);
            }
        }
    }
    {
        CRegistryKey key;
        key.Open(HKEY_CURRENT_USER, CyberLinkKey("powerDTV"), KEY_READ);
        for (const RegistryEntry& entry : Entries()) {
            if (entry.store == RegistryStore::PowerDtv) {
                LoadEntry(key, entry);
            }
        }
    }
    // With decoderType 2 the values read below take precedence over the "UIUseHVA" and "AC3PT"
    // values that the powerDTV pass has just loaded, so this part must stay after that pass.
    if (decoderType != 2) {
        return;
    }
    CRegistryKey videoDecoder;
    if (videoDecoder.Open(HKEY_CURRENT_USER, CyberLinkKey("Common\\CLVSD"), KEY_READ) ==
        ERROR_SUCCESS) {
        videoDecoder.ReadDword("UIUseHVA", &uiUseHva);
    }
    CRegistryKey audioDecoder;
    DWORD audioInterface = 0;
    // Both the opening and the reading must succeed before ac3PassThrough changes. Otherwise the
    // initial 0 of audioInterface would be taken for a real value and switch off what "AC3PT" had
    // set.
    if (audioDecoder.Open(HKEY_CURRENT_USER, CyberLinkKey("Common\\CLAUD"), KEY_READ) ==
            ERROR_SUCCESS &&
        audioDecoder.ReadDword("AuDsInterface", &audioInterface) == ERROR_SUCCESS) {
        // 4 is read as 1 and any other number as 0. Save writes 4 or 8, so its own output reads
        // back unchanged.
        ac3PassThrough = audioInterface == 4 ? 1 : 0;
    }
}

void RegistrySettings::LoadEntry(CRegistryKey& key, const RegistryEntry& entry) {
    // The member keeps its present value, which after construction is the default, so "OSD" starts
    // as 1 whatever the registry holds.
    if (entry.flags & F::WriteOnly) {
        return;
    }
    CString text;
    switch (entry.kind) {
    case RegistryKind::Dword: {
        // Starts from the member in its registry form, because FromStored is applied below whether
        // or not a value was found. For "SelectBurnDevice" a member of 0 becomes 1 here and 0
        // again after the conversion; starting from the bare member would shift it by one each
        // time the value is missing.
        DWORD stored = ToStored(entry, this->*entry.dword);
        key.ReadDword(entry.name, &stored);
        this->*entry.dword = FromStored(entry, stored);
        break;
    }
    case RegistryKind::Text: {
        CString& member = this->*entry.text;
        // The constructor built this default from the current directory, but "PATH" may have
        // changed appPath since. If it held "D:\TV\", a missing "Record Directory" must now give
        // "D:\TV\Gallery".
        if (entry.flags & F::DefaultInFolder) {
            member = InFolder(entry.textDefault);
        }
        // Reading goes into a local text first, so the member changes only after a successful
        // read. A refused language name gives the entry's default and not the member's earlier
        // value.
        if (key.ReadString(entry.name, text) == ERROR_SUCCESS) {
            const bool refused = (entry.flags & F::LanguageName) && !IsLanguageName(text);
            member = refused ? CString(entry.textDefault) : text;
        }
        // Done before the next entry is loaded, so the folder formats that follow see appPath
        // without its final backslash.
        if (entry.flags & F::ProgramFolder) {
            DropTrailingBackslash(member);
        }
        // Stands outside the test for a successful read, so it covers both an empty stored value
        // and a missing one that left the member empty.
        if ((entry.flags & F::EmptyMeansInFolder) && member.IsEmpty()) {
            member = InFolder(entry.textFallback);
        }
        break;
    }
    case RegistryKind::IntText:
        for (int i = 0; i < entry.count; ++i) {
            // Each number of a series stands alone: one missing or empty value leaves its own
            // element as it was and does not stop the others from being read.
            if (key.ReadString(NumberedName(entry, i), text) == ERROR_SUCCESS && !text.IsEmpty()) {
                entry.ints(*this)[i] = std::atoi(text);
            }
        }
        break;
    case RegistryKind::IntList:
        // Unlike IntText, an empty text that is read successfully is not skipped: ParseIntList
        // then sets the whole list to 0. A missing value leaves the list alone.
        if (key.ReadString(entry.name, text) == ERROR_SUCCESS) {
            ParseIntList(text, entry.ints(*this), entry.count);
        }
        break;
    case RegistryKind::Position:
        // The text is kept unparsed. PositionText may need it later, when the frame is saved while
        // minimised or maximised.
        if (key.ReadString(entry.name, text) == ERROR_SUCCESS) {
            this->*entry.text = text;
        }
        break;
    case RegistryKind::Password:
        password.Load(key, entry.name);
        break;
    }
}

// Not a pure output step: saving a Position entry also renews the member that holds its text. The
// result speaks only of the audio decoder value at the end; failures of the other writes do not
// show in it.
bool RegistrySettings::Save(const WindowPositions& windows) {
    {
        CRegistryKey key;
        key.Open(HKEY_LOCAL_MACHINE, keyPath_, KEY_WRITE);
        for (const RegistryEntry& entry : Entries()) {
            if (entry.store == RegistryStore::Settings) {
                SaveEntry(key, entry, windows);
            }
        }
    }
    // These two keys get the same uiUseHva whatever decoderType is. The powerDTV pass below writes
    // it once more through its table entry, and the CLVSD key follows when decoderType is 2.
    for (const char* subKey : {"Common\\cl264dec\\Lumarq", "UIUseHVA"}) {
        CRegistryKey key;
        if (key.Open(HKEY_CURRENT_USER, CyberLinkKey(subKey), KEY_WRITE) == ERROR_SUCCESS) {
            key.WriteDword("UIUseHVA", uiUseHva);
        }
    }
    {
        CRegistryKey key;
        key.Open(HKEY_CURRENT_USER, CyberLinkKey("powerDTV"), KEY_WRITE);
        for (const RegistryEntry& entry : Entries()) {
            if (entry.store == RegistryStore::PowerDtv) {
                SaveEntry(key, entry, windows);
            }
        }
    }
    if (decoderType != 2) {
        return false;
    }
    // Opening for writing creates a missing key.
    CRegistryKey videoDecoder;
    if (videoDecoder.Open(HKEY_CURRENT_USER, CyberLinkKey("Common\\CLVSD"), KEY_WRITE) ==
        ERROR_SUCCESS) {
        videoDecoder.WriteDword("UIUseHVA", uiUseHva);
    }
    CRegistryKey audioDecoder;
    // The write is tried only if the key was opened, and true needs both to succeed. Any nonzero
    // ac3PassThrough is written as 4, and 0 as 8.
    return audioDecoder.Open(HKEY_CURRENT_USER, CyberLinkKey("Common\\CLAUD"), KEY_WRITE) ==
               ERROR_SUCCESS &&
           audioDecoder.WriteDword("AuDsInterface", ac3PassThrough ? 4 : 8) == ERROR_SUCCESS;
}

void RegistrySettings::SaveEntry(CRegistryKey& key, const RegistryEntry& entry,
                                 const WindowPositions& windows) {
    // Returns before any conversion, so changes made to such a member while the program runs are
    // not kept for the next start.
    if (entry.flags & F::ReadOnly) {
        return;
    }
    // The series under IntText does not use this name: NumberedName builds its names from
    // entry.name, so a writtenName would have no effect there.
    const char* name = entry.NameForWriting();
    switch (entry.kind) {
    case RegistryKind::Dword:
        // The condition covers both tests joined by &&. A firstRun of 2 is written as 0 and a
        // firstRun of 1 as 1; entries without the flag go through ToStored.
        key.WriteDword(name, (entry.flags & F::WrittenAsZeroUnlessOne) && this->*entry.dword != 1
                                 ? 0
                                 : ToStored(entry, this->*entry.dword));
        break;
    case RegistryKind::Text:
        key.WriteString(name, this->*entry.text);
        break;
    case RegistryKind::IntText:
        for (int i = 0; i < entry.count; ++i) {
            CString number;
            number.Format("%d", entry.ints(*this)[i]);
            key.WriteString(NumberedName(entry, i), number);
        }
        break;
    case RegistryKind::IntList:
        key.WriteString(name, FormatIntList(entry.ints(*this), entry.count));
        break;
    case RegistryKind::Position:
        // The member is renewed together with the registry. A later Save with the frame minimised
        // or maximised then starts from the last normal rectangle, not from the one read at Load.
        this->*entry.text = PositionText(entry.window, windows);
        key.WriteString(name, this->*entry.text);
        break;
    case RegistryKind::Password:
        password.Save(key, name);
        break;
    }
}

// Makes the text for one window. The second argument of FormatWindowPos is 1 for a maximised
// window and 0 otherwise.
CString RegistrySettings::PositionText(WindowOf window, const WindowPositions& windows) const {
    switch (window) {
    case WindowOf::Frame:
        switch (windows.frameShow) {
        case WindowPositions::FrameShow::Minimised:
            // The frame rectangle is meaningful only while the frame is normal, so the last known
            // text is kept, with whatever maximised mark it had.
            return playWindowPos;
        case WindowPositions::FrameShow::Maximised: {
            // The normal rectangle saved before maximising stays.
            RECT normal;
            int flag = 0;
            // Only the rectangle is taken from the old text. The flag it held is ignored, since
            // the frame is known to be maximised now and 1 is written.
            ParseWindowPos(playWindowPos, normal, flag);
            return FormatWindowPos(normal, 1);
        }
        case WindowPositions::FrameShow::Normal:
            break;
        }
        return FormatWindowPos(windows.frameRect, 0);
    case WindowOf::Panel:
        // Without a panel an all-zero rectangle is written, which replaces the position saved
        // before.
        return FormatWindowPos(windows.hasPanel ? windows.panelRect : RECT{}, 0);
    case WindowOf::Guide:
        break;
    }
    // Reached for the guide alone, as the other cases return above. Its last rectangle is written
    // even when it is maximised, with the flag telling the two states apart.
    return FormatWindowPos(windows.guideRect, windows.guideMaximised ? 1 : 0);
}
