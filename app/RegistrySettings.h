// The viewer's registry settings: one value per member, read once at start
// and written back when the frame asks. Every value's name, type, default and
// read and write rule is one entry of RegistrySettings::Entries(). Nothing is
// read or written implicitly: only Load and Save touch the registry.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "app/PasswordHash.h"
#include "app/WindowPlacement.h"
#include "framework/String.h"

class CRegistryKey;
class RegistrySettings;

// The window rectangles that Save turns into "PlayWindowPos", "PanelPos" and
// "EpgWindowPos".
struct WindowPositions {
    enum class FrameShow { Normal, Minimised, Maximised };
    FrameShow frameShow = FrameShow::Normal;
    RECT frameRect = {};      // the frame's window rectangle while it is normal
    bool hasPanel = false;
    RECT panelRect = {};
    RECT guideRect = {};      // the skinned guide's last rectangle
    bool guideMaximised = false;
};


// Integer lists ("PIP Radio", "Device Signal"): numbers separated by commas.
// When no comma is left, the rest of the text gives every remaining number.
void ParseIntList(const char* text, int* values, int count);
CString FormatIntList(const int* values, int count);

enum class RegistryKind {
    Dword,
    Text,
    IntText,   // a number kept as decimal text; an empty text changes nothing
    IntList,   // "PIP Radio", "Device Signal"
    Position,  // "PlayWindowPos", "PanelPos", "EpgWindowPos"
    Password,  // "PassWord", see StoredPassword
};

// Where a value lives: the settings key, or the outside MPEG decoder's key
// under HKEY_CURRENT_USER.
enum class RegistryStore { Settings, PowerDtv };

enum class WindowOf { Frame, Panel, Guide };

namespace RegistryFlag {
constexpr unsigned ReadOnly = 1u << 0;
constexpr unsigned WriteOnly = 1u << 1;
constexpr unsigned OnlyOneCounts = 1u << 2;       // read: 1 is on, all else off; written as 1 or 0
constexpr unsigned CountedFromOne = 1u << 3;      // the registry counts from 1, the member from 0
constexpr unsigned ZeroReadsAsOne = 1u << 4;
constexpr unsigned WrittenAsZeroUnlessOne = 1u << 5;  // written as 0 unless the member is 1
constexpr unsigned ProgramFolder = 1u << 6;       // one trailing backslash is dropped
constexpr unsigned DefaultInFolder = 1u << 7;     // the default is a "%s" format of the program folder
constexpr unsigned EmptyMeansInFolder = 1u << 8;  // read empty: the fallback format of the folder
constexpr unsigned LanguageName = 1u << 9;        // read: a value that is no language name gives the default
}  // namespace RegistryFlag

struct RegistryEntry {
    const char* name;          // with "%d" for a numbered series ("Sat Degree %d")
    const char* writtenName;   // null: written under name
    RegistryStore store;
    RegistryKind kind;
    unsigned flags;
    DWORD RegistrySettings::*dword;     // Dword
    CString RegistrySettings::*text;    // Text, Position
    int* (*ints)(RegistrySettings&);    // IntText, IntList: the first of count numbers
    int count;
    DWORD dwordDefault;
    const char* textDefault;
    const char* textFallback;           // EmptyMeansInFolder
    const int* intDefaults;             // count numbers
    WindowOf window;                    // Position

    const char* NameForWriting() const { return writtenName ? writtenName : name; }
};

class RegistrySettings {
public:
    static constexpr const char* kDefaultKeyPath = "Software\\Nerova\\Solvane";
    static constexpr const char* kDefaultCyberLinkPath = "Software\\Cyberlink";

    // The settings key lives under HKEY_LOCAL_MACHINE, the outside decoders'
    // keys under HKEY_CURRENT_USER. Sets every member to its default.
    explicit RegistrySettings(const char* keyPath = kDefaultKeyPath,
                              const char* cyberLinkPath = kDefaultCyberLinkPath);

    static const std::vector<RegistryEntry>& Entries();
    // The settings key under HKEY_LOCAL_MACHINE.
    const CString& KeyPath() const { return keyPath_; }

    // Reads every value; a value that cannot be read keeps the member.
    void Load();
    // Writes every value. Returns true when the outside audio decoder's
    // interface value was written ("DecoderType" 2); the frame then passes
    // "AC3PT" on to CDeviceManager::SetSpdifPassThrough, which needs a device
    // manager this class does not know.
    bool Save(const WindowPositions& windows);

    // The program folder without a trailing backslash.
    CString appPath;
    DWORD proListAscend{};
    DWORD disEqcPosition{};
    DWORD haveRecPassword{};
    DWORD selectBurnDevice{};               // counted from 0
    DWORD easyWizardSatellite{};
    DWORD wizardCable{};
    DWORD wizardScanDigital{};
    DWORD wizardScanAnalog{};
    DWORD wizardOpenCable{};
    DWORD wizardCableLcn{};
    DWORD scanOpenCByCountry{};
    DWORD scanOpenCFreqMin{};
    DWORD scanOpenCFreqMax{};
    DWORD scanOpenCQamSize{};
    DWORD playAnalogProgramPos{};
    DWORD repeatPlay{};
    DWORD powerMgr{};
    DWORD analogTvInput{};
    DWORD avVideoStandard{};
    DWORD sVideoStandardValue{};
    DWORD avAudioInput{};
    DWORD avAudioSelect{};
    DWORD fmAudioSelect{};
    DWORD dttSelectCountry{};
    DWORD analogRecordQuality{};
    DWORD epgStyle{};
    CString language;
    CString skin;
    DWORD playStart{};
    DWORD topMost{};
    DWORD showPanel{};
    DWORD showPanelFullScreen{};
    DWORD enableCapturePicture{};
    DWORD enableTeletext{};
    DWORD volume{};
    CString playWindowPos;
    CString panelPos;
    DWORD atuFrequency{};
    DWORD atuBandWidth{};
    DWORD appPriority{};
    DWORD recordToHd{};
    DWORD remoteControlDelay{};
    DWORD lcnSelect{};
    DWORD recFavListAscend{};
    CString lastChannel;
    CString motorLongitude;
    CString motorLatitude;
    CString motorDegree;
    CString motorElevation;
    DWORD motorLimit{};
    std::array<int, 5> satDegree{};
    int lastSatDegree{};
    DWORD enableFmPlay{};
    DWORD firstRun{};
    DWORD h264DecoderType{};
    DWORD anaRecCountryIndex{};
    DWORD anaScanChannelNum{};
    DWORD saveCountryCode{};
    DWORD daylightZoneInfo{};
    DWORD terRecCountryIndex{};
    DWORD newEpgOrder{};
    DWORD newEpgAscend{};
    DWORD autoTimeShift{};
    DWORD anaAnswer{};
    DWORD anaHoldPage{};
    DWORD anaOpaque{};
    DWORD aspectRatio{};
    DWORD fullScreenRatio{};
    DWORD selectWeakSignal{};
    DWORD teletextLanguage{};
    DWORD previewAutoScroll{};
    DWORD programPosition{};
    DWORD broadcastMode{};
    CString latestOpenFileName;
    CString favoriteListFileName;
    CString recordDirectory;
    CString saveRecFileName;
    CString versionInformation;
    CString listServer;
    CString capturePath;
    DWORD multiCaptureTime{};
    DWORD enableMultiCapture{};
    DWORD multiCaptureNumber{};
    DWORD brightness{};
    DWORD colorBlue{};
    DWORD colorRed{};
    DWORD contrast{};
    DWORD saturation{};
    DWORD anaBrightness{};
    DWORD anaColorBlue{};
    DWORD anaColorRed{};
    DWORD anaContrast{};
    DWORD anaSaturation{};
    DWORD anaSharpness{};
    DWORD decoderType{};
    DWORD osd{};
    DWORD fmAudioCardId{};
    DWORD avAudioCardId{};
    DWORD tuningStep{};
    DWORD wizardAudioCard{};
    DWORD analogTvStandard{};
    DWORD analogAudioCardId{};
    DWORD anaAudioInputType{};
    DWORD fmTunerStepSelect{};
    DWORD fmSensitivity{};
    DWORD sortOrder{};
    DWORD ascendTimes{};
    DWORD ascend{};
    DWORD maxTimeShiftSpan{};
    DWORD epgTimeZone{};
    DWORD daylightSavingTime{};
    DWORD daylightSaving{};
    DWORD markVideo{};
    DWORD showSubtitle{};
    DWORD fullMode{};
    DWORD muteMinimize{};
    DWORD tMainFre{};
    DWORD tLcn{};
    DWORD showProgramInfo{};
    DWORD showProgramInfoTime{};
    DWORD setBurnWay{};
    DWORD recSetTime{};
    DWORD recSetLen{};
    DWORD nativeFormat{};
    DWORD strengthLimit{};
    DWORD qualityLimit{};
    StoredPassword password;
    DWORD avDevice{};
    DWORD anaDevice{};
    DWORD cabDevice{};
    DWORD openCDevice{};
    DWORD wizardDevice{};
    DWORD fmDevice{};
    DWORD satDevice{};
    DWORD terDevice{};
    DWORD sat0Device{};
    DWORD sat1Device{};
    DWORD sat2Device{};
    DWORD sat3Device{};
    DWORD sat4Device{};
    DWORD ciDevice{};
    std::array<int, 32> pipRadio{};
    std::array<int, 8> deviceSignal{};      // 4 rows of 2
    DWORD vmr9RendType{};
    CString epgWindowPos;

    // Outside MPEG decoder (powerDTV).
    DWORD uiUseHva{};
    DWORD dtvForceDecode{};
    DWORD dtvFdPercentage{};
    DWORD ac3PassThrough{};
    DWORD maxCpuPlayback{};
    DWORD autoClose{};

private:
    void LoadEntry(CRegistryKey& key, const RegistryEntry& entry);
    void SaveEntry(CRegistryKey& key, const RegistryEntry& entry, const WindowPositions& windows);
    void ApplyDefault(const RegistryEntry& entry);
    CString InFolder(const char* format) const;
    CString PositionText(WindowOf window, const WindowPositions& windows) const;
    CString CyberLinkKey(const char* subKey) const;

    CString keyPath_;
    CString cyberLinkPath_;
};
