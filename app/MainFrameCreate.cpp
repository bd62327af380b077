// Creation of the main window: the frame's children, settings files, device
// manager, lists, record files, panel and placement.

#include <algorithm>
#include <cstdlib>

#include "app/DeviceKindGroups.h"
#include "app/MainFrame.h"
#include "recordings/PowerGuard.h"
#include "recordings/ProfileStore.h"
#include "app/RegistryKey.h"
#include "app/StartupDialogs.h"
#include "app/ViewerApp.h"
#include "app/ViewerWindows.h"
#include "device/ChannelList.h"
#include "skin/SkinFile.h"
#include "skin/SkinFolder.h"
#include "skin/windows/MainPanel.h"
#include "skin/windows/SplashWnd.h"

namespace {

// The data program of the same family; the viewer does not run beside it.
constexpr const char* kFernlinkClass = "FernlinkClass";
constexpr const char* kFernlinkRunning = "Fernlink is running in your system, please close it first!";

constexpr const char* kProgramName = "Lumarq";


// "FirstRun": a fresh installation.
constexpr DWORD kFreshInstallation = 2;

// Receivers that work through the outside source filter alone.
bool IsSingleOutsideSourceKind(DWORD kinds) {
    // The whole mask is compared, not one bit: 0x200 alone gives true, while 0x600, two of these
    // kinds together, gives false.
    return kinds == 0x200 || kinds == 0x400 || kinds == 0x2000 || kinds == 0x4000;
}

// Only the size is returned, so callers that judge a stored rectangle against it get no desktop
// origin.
DesktopSize Desktop() {
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    return DesktopSize{desktop.right - desktop.left, desktop.bottom - desktop.top};
}

}  // namespace

// The order matters: the video windows exist before CreateDeviceManager hands over their handles,
// and the device kinds are known before LoadLists chooses what to load. Returning -1 makes Windows
// destroy the frame. OnDestroy then still stops the workers, the monitor and the splash, but goes
// no further because m_bClosing was never set.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    ::OutputDebugStringA("CMainFrame::OnCreate begin\n");
    if (CFrameWnd::OnCreate(cs) == -1) {
        return -1;
    }
    if (::FindWindowA(kFernlinkClass, nullptr) != nullptr) {
        MessageBox(kFernlinkRunning, nullptr, MB_ICONEXCLAMATION | MB_OK);
        // The message box blocks until it is answered, and the user may have closed the other
        // program meanwhile. The second look lets the start go on in that case.
        if (::FindWindowA(kFernlinkClass, nullptr) != nullptr) {
            // OnClose reads this flag and then skips writing the setup pages, record files,
            // current program and lists, so a start that loaded nothing cannot overwrite them.
            g_bCreateFailed = 1;
            return -1;
        }
    }
    m_nOsVersionCode = CRegistryKey::GetOsVersionCode();
    // OnClose makes the matching call with false; the two belong together because Windows keeps
    // added fonts until they are removed.
    InstallTeletextFonts(true);

    CString splashPath;
    splashPath.Format("%s\\Skins\\%s\\Splash.bmp", m_settings.appPath.GetString(), m_settings.skin.GetString());
    m_hSplashPicture = static_cast<HBITMAP>(::LoadImageA(nullptr, splashPath, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    m_bSplashShown = CSplashWnd::ShowSplashScreen(0, m_hSplashPicture, this);
    // With m_bSplashShown false, EndSplash hides nothing and only frees the bitmap, if one was
    // loaded.
    if (!m_bSplashShown) {
        EndSplash();
    }

    // A slot whose window or dialog cannot be created is skipped and the start goes on, so later
    // users of these arrays test for null.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        CreateVideoWindow(slot);
        CreateSubPlayDialog(slot);
    }
    if (CVideoWnd* active = m_pVideoWnd[m_nActiveWindow]) {
        // The frame has its size already, and a start that only centres it
        // sizes nothing again: the active picture covers the client area now.
        RECT client{};
        GetClientRect(&client);
        active->MoveWindow(&client, FALSE);
        active->ShowWindow(SW_SHOW);
        active->SetShowFrame(FALSE);
    }

    SetWindowText(kProgramName);
    AfxGetApp()->SetAppName(kProgramName);
    // The 0 means load; OnClose calls the same two methods with 1 to save.
    LoadSaveProgramClasses(0);
    LoadSaveSetupPages(0);

    if (!CreateDeviceManager()) {
        // The card retry tick tries again every second and closes the
        // dialog once a receiver shows up.
        m_nCardRetryTimer = SetTimer(kTimerCardRetry, 1000);
        // DoModal runs its own message loop, so the retry timer set above keeps ticking while the
        // dialog is open.
        CUnsupportedCardDlg dialog(this);
        // The pointer lets code outside this function reach the open dialog. It is cleared right
        // after DoModal because the dialog lives on this stack frame.
        m_pUnsupportedCardDlg = &dialog;
        dialog.DoModal();
        m_pUnsupportedCardDlg = nullptr;
        // The id may already be 0 if the timer was ended while the dialog was up, so it is killed
        // only when still set.
        if (m_nCardRetryTimer != 0) {
            KillTimer(m_nCardRetryTimer);
            m_nCardRetryTimer = 0;
        }
        // What counts is whether a receiver was found, not how the dialog was closed; DoModal's
        // result is ignored.
        if (!m_bDeviceFound) {
            // Refusing the creation destroys the window; a close sent from
            // here would destroy it (and this object) under the creation.
            g_bCreateFailed = 1;
            return -1;
        }
    }

    // This mask decides which lists LoadLists reads and which ones SaveAndFreeLists writes and
    // frees at close, so it must be set before the lists are loaded.
    m_nAllDeviceKinds = m_pDeviceManager->GetAllDeviceKinds();
    m_bOutsideSource = (m_nAllDeviceKinds & kOutsideSourceKinds) != 0;
    if (m_nAllDeviceKinds == 0) {
        g_bCreateFailed = 1;
        MessageBox(LangText("String69"), nullptr, MB_ICONSTOP | MB_OK);
        return -1;
    }

    const int currentKind = m_pDeviceManager->GetDeviceKind(-1);
    if (m_settings.disEqcPosition && (currentKind == 2 || currentKind == 1 || currentKind == 256)) {
        // Taken before lastSatDegree is cleared below. The stored degree can be negative, so -19
        // and 19 both give a distance of 19.
        const int distance = std::abs(m_settings.lastSatDegree);
        m_pDeviceManager->SetSatelliteSelector(1);
        // The selector switches before the dish may move.
        ::Sleep(2000);
        m_pDeviceManager->MotorGotoReference(-2);
        // The dish has been sent to its reference, so the remembered position becomes 0 and the
        // next start measures from there.
        m_settings.lastSatDegree = 0;
        if (distance > 0) {
            // Missing: the motor countdown dialog (CDrivingMotorDlg) comes
            // with the dish set-up pages; the dish moves without it.
            ::OutputDebugStringA("CMainFrame::OnCreate: no motor countdown dialog\n");
        }
    }
    g_nTunerCount = m_pDeviceManager->GetTunerCount();
    ApplyFrameAspect(static_cast<int>(m_settings.fullScreenRatio));

    // Raised before the thread is created, because the new thread may run at once and must not
    // find it still 0. A failed creation takes it back.
    m_bMonitorRunning = 1;
    m_hMonitorThread = ::CreateThread(nullptr, 0, MonitorThreadStart, this, 0, nullptr);
    if (m_hMonitorThread == nullptr) {
        m_bMonitorRunning = 0;
    }
    m_nSecondTimer = SetTimer(kTimerSecond, 1000);
    StartScheduleCheck();

    LoadLists();
    CreateMainPanel();

    // A file that is not a store of its kind is neither read nor written.
    const CString recordCatalog = InProgramFolder("Record.rcd");
    const CString recordFileList = InProgramFolder("RecordFile.rcd");
    // The && skips the load when the check fails, and the flag stays false. OnClose saves a store
    // only when its flag is true, so a foreign file under this name is left alone.
    m_bRecordCatalogLoaded =
        IsStoreOrMissing(recordCatalog, "FILE_NUM") && m_RecordCatalog.SaveOrLoad(recordCatalog, 0);
    m_bRecordFileListLoaded =
        IsStoreOrMissing(recordFileList, "FILE_NUM") && m_RecordFileList.SaveOrLoad(recordFileList, 0);
    // The chosen path is kept in a member so that OnClose writes the schedule back to the same
    // file it was read from.
    m_strSchedulePath = ChooseScheduleFile();
    m_bScheduleLoaded =
        IsStoreOrMissing(m_strSchedulePath, "RECORD_NUM") && m_RecordTaskList.SaveOrLoad(m_strSchedulePath, 0);

    int guideFlag = 0;
    // A position that cannot be parsed leaves an empty rectangle rather than a half-filled one.
    if (!ParseWindowPos(m_settings.epgWindowPos, m_rcGuide, guideFlag)) {
        m_rcGuide = RECT{};
    }
    m_bGuideMaximised = guideFlag >= 1;
    PlaceFrame();

    m_bRecordStartRequest = {};
    StopOtherDevices();

    CreateOsdWindows();
    EndSplash();

    // As the command does it, without inverting the stored value first and
    // back: a value other than 0 and 1 stays as it is.
    ApplyTopMost();
    InitSystemCountry();

    // It must follow LoadLists and the tuner count, since it decides by the list pointers and
    // g_nTunerCount.
    RunFirstUseCheck();

    // The stored numbers are not in order of urgency: 1 is normal, 0 is high and 2 is realtime.
    // Any other value leaves the process priority as it was.
    switch (m_settings.appPriority) {
    case 0:
        ::SetPriorityClass(::GetCurrentProcess(), HIGH_PRIORITY_CLASS);
        break;
    case 1:
        ::SetPriorityClass(::GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        break;
    case 2:
        ::SetPriorityClass(::GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
        break;
    default:
        break;
    }

    if (m_pDeviceManager->GetDvdBurnDeviceCount() > 0) {
        char name[257] = {};
        if (SUCCEEDED(m_pDeviceManager->GetDvdBurnDeviceName(0, name))) {
            m_strBurnerName = name;
        }
    } else {
        // Without a burner, recording to disc is switched off, whatever was chosen before.
        m_bRecordToDisc = FALSE;
    }
    if (m_settings.fullMode == 1) {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
    }
    // Automatic play needs a program read by LoadLists and at least one satellite, cable,
    // terrestrial or analog list. FM and favourite lists alone do not start it.
    if (m_settings.playStart && m_bCurrentProgramRead &&
        (m_pSatelliteLists || m_pCableList || m_pTerrestrialList || m_pAnalogList)) {
        m_pDeviceManager->GetSignalStatus(&m_bSignalLocked, &m_nSignalStrength, &m_nSignalQuality, -1);
        KillTimer(kTimerPlayStart);
        // Playback is left to a timer tick a second later, and the id is kept so that
        // KillFrameTimers can cancel it at close.
        m_nPlayStartTimer = SetTimer(kTimerPlayStart, 1000);
    }
    RegisterRemoteInput();
    // The last run ended while guarding: the user's power settings go back.
    if (m_settings.powerMgr != 0) {
        CPowerGuard().SetPowerMode(1, TRUE);
        m_settings.powerMgr = 0;
    }
    m_nMultiCaptureLeft = m_nMultiCaptureCount = static_cast<int>(m_settings.multiCaptureNumber);
    m_nCaptureInterval = static_cast<int>(m_settings.multiCaptureTime);
    SetSnapshotMode(static_cast<int>(m_settings.nativeFormat));
    m_pDeviceManager->SetFMFrequency(m_nFmFrequency);
    m_pDeviceManager->SetFMStep(m_nFmStep);
    m_pDeviceManager->SetFMScanLevels(m_nFmScanLevel1, m_nFmScanLevel2);
    if (m_settings.teletextLanguage == 10) {
        InitTeletextLanguage();
    }
    // Timer messages arrive through the message loop, so this tick comes only after the creation
    // has returned.
    SetTimer(kTimerCreated, 1000);
    ::OutputDebugStringA("CMainFrame::OnCreate end\n");
    return 0;
}

// The pointer is stored only once the window exists. From then on the frame owns it, and
// DestroyChildren destroys the window before deleting the object.
void CMainFrame::CreateVideoWindow(int slot) {
    auto* window = new CVideoWnd(this, slot);
    if (!window->CreateFor(this)) {
        delete window;
        return;
    }
    m_pVideoWnd[slot] = window;
}

// Same ownership as the video windows: a failed dialog is deleted here, a stored one by
// DestroyChildren.
void CMainFrame::CreateSubPlayDialog(int slot) {
    auto* dialog = new CSubPlayDlg(this, slot);
    if (!dialog->CreateFor(this)) {
        delete dialog;
        return;
    }
    m_pSubPlayDlg[slot] = dialog;
}

// Adding and removing both walk the folder as it is at that moment, so a font file deleted during
// the run is not found again for removal.
void CMainFrame::InstallTeletextFonts(bool install) {
    CString pattern;
    pattern.Format("%s\\Teletext\\Fonts\\*.FON", m_settings.appPath.GetString());
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        // FindFirstFileA has already delivered the first match, so the body runs once before
        // FindNextFileA is asked for another.
        do {
            CString path;
            path.Format("%s\\Teletext\\Fonts\\%s", m_settings.appPath.GetString(), found.cFileName);
            if (install) {
                ::AddFontResourceA(path);
            } else {
                ::RemoveFontResourceA(path);
            }
        } while (::FindNextFileA(search, &found));
        ::FindClose(search);
    }
    SendMessage(WM_FONTCHANGE);
}

// Safe to repeat after a failure: the manager is made by the factory once and kept, so a retry
// only sets its options again and calls Initshow. Everything after Initshow runs only on success.
BOOL CMainFrame::CreateDeviceManager() {
    if (!m_pDeviceManager) {
        m_pDeviceManager = m_deviceManagerFactory();
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    HWND videoWindows[kSlotCount] = {};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A slot without a window passes a null handle, which keeps array index and slot number
        // the same.
        videoWindows[slot] = m_pVideoWnd[slot] != nullptr ? m_pVideoWnd[slot]->m_hWnd : nullptr;
    }
    devices.SetWindows(m_hWnd, videoWindows, kSlotCount);
    devices.SetOverlayEnabled(m_settings.vmr9RendType != 0 ? 1 : 0);
    devices.SetDecoderOptions(static_cast<int>(m_settings.decoderType), static_cast<int>(m_settings.h264DecoderType));
    devices.SetTunerInputMap(m_settings.deviceSignal.data(), 4, 2);
    if (!devices.Initshow()) {
        return FALSE;
    }
    devices.SetScanLockCheck(static_cast<int>(m_settings.selectWeakSignal), 0, 0);
    devices.SetAudioMixerId(static_cast<int>(m_settings.avAudioInput));
    devices.SetVolumeSettings(static_cast<int>(m_settings.volume), m_nLeftSpeaker, m_nRightSpeaker);
    devices.SetWindowsVersion(m_nOsVersionCode);
    // A first entry of 100 means the stored map gives way to the device's defaults, provided these
    // exist and do not begin with 0. The copy takes as many values as deviceSignal holds, so the
    // default array must be at least that long.
    if (m_settings.deviceSignal[0] == 100) {
        const int* defaults = devices.GetDefaultTunerInputMap();
        if (defaults != nullptr && defaults[0] != 0) {
            std::copy(defaults, defaults + m_settings.deviceSignal.size(), m_settings.deviceSignal.begin());
        }
    }
    // One unnamed event per slot: a shared named event would let one
    // slot's subtitles wake every other slot.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // Closes the event of an earlier pass, so that a repeated call does not leak a handle.
        if (g_hSubtitleEvents[slot] != nullptr) {
            ::CloseHandle(g_hSubtitleEvents[slot]);
        }
        // Manual reset and initially unsignalled: once set, it stays set until reset explicitly.
        // OnDestroy closes the handles.
        g_hSubtitleEvents[slot] = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        devices.SetSplitterCallback(kSubtitleCallbacks[slot], slot);
    }
    SetPictureAdjust();
    // Component 4: speakers; control 0x50030001: volume.
    devices.OpenMixerControl(m_hWnd, 4, -1, 0x50030001);
    return TRUE;
}

// The kind tests here must match those in SaveAndFreeLists. Analog, FM and favourite lists are
// loaded whatever the receivers are, and are likewise saved without a test.
void CMainFrame::LoadLists() {
    m_pChannelListStore = std::make_unique<CChannelList>();
    m_pAnalogList = LoadChannelList(kAnalogListKind, false);
    if (m_nAllDeviceKinds & kSatelliteKinds) {
        m_pSatelliteLists = LoadSatelliteLists();
    }
    if (m_nAllDeviceKinds & kCableKinds) {
        m_pCableList = LoadChannelList(kCableListKind, false);
    }
    if (m_nAllDeviceKinds & kTerrestrialKinds) {
        m_pTerrestrialList = LoadChannelList(kTerrestrialListKind, false);
    }
    m_pFmList = LoadChannelList(kFmListKind, false);
    m_pFavoriteList = LoadChannelList(kFavoriteListKind, true);
    FindHighestChannelNumber();
    CountFavoritePrograms();
    // Read into a local record first, so a failed read leaves m_CurrentProgram and its flag
    // untouched.
    ChannelRecord current{};
    if (LoadCurrentProgramFile(&current)) {
        m_CurrentProgram = current;
        m_bCurrentProgramRead = TRUE;
    }
}

void CMainFrame::CountFavoritePrograms() {
    // The static flag limits the count to once per process; later calls return without counting
    // again, even if the favourites have changed.
    static bool counted = false;
    if (counted) {
        return;
    }
    counted = true;
    m_ProgramCounts = CountPrograms(m_pFavoriteList);
}

// The pictures and the skin folder are set before the first early return, so they are available
// even when no skin file, group or panel is found.
void CMainFrame::CreateMainPanel() {
    const CString folder = m_settings.appPath + "\\Skins\\" + m_settings.skin;
    // The current directory never changes: every skin file is named by its
    // full path.
    CString mainPicture = folder + "\\Main.bmp";
    if (::GetFileAttributesA(mainPicture) == INVALID_FILE_ATTRIBUTES) {
        // The second name is not checked. If it is missing too, the load gives a null bitmap,
        // which OnClose skips when it frees the pictures.
        mainPicture = folder + "\\Solvane.bmp";
    }
    const auto loadPicture = [](const CString& path) {
        return static_cast<HBITMAP>(
            ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    };
    m_hMainPicture = loadPicture(mainPicture);
    m_hDigitalRadioPicture = loadPicture(folder + "\\DigitalRadio.bmp");
    m_hFmRadioPicture = loadPicture(folder + "\\FMRadio.bmp");
    g_strSkinFolder = folder + "\\";
    // The skin objects read their pictures from the skin loaded last.
    SkinFolderPath = g_strSkinFolder;

    WIN32_FIND_DATAA found{};
    // Only the first match is used. Its name stays in the local structure after the search handle
    // is closed.
    const HANDLE search = ::FindFirstFileA(folder + "\\*.SKN", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    ::FindClose(search);
    // A second call replaces the old skin instead of leaking it; the last one is deleted in
    // OnDestroy.
    delete m_pSkinFile;
    m_pSkinFile = new CSkinFile;
    m_pSkinFile->Load(folder + "\\" + found.cFileName);
    CSkinGroup* group = m_pSkinFile->FindGroup("Player");
    if (group == nullptr) {
        group = m_pSkinFile->FindGroup("Telmora_Player");
    }
    if (group == nullptr) {
        return;
    }
    CreatePanelWindow(group);
    // CreatePanelWindow reports its outcome through this member, so a null here means there is no
    // panel to place.
    if (m_pMainPanel == nullptr) {
        return;
    }
    // A stored place that still lies on the desktop wins over the skin's
    // bottom-centre default.
    RECT stored{};
    int flag = 0;
    if (ParseWindowPos(m_settings.panelPos, stored, flag) && IsPlaceableOnDesktop(stored, Desktop())) {
        // Only the stored corner is used: SWP_NOSIZE makes Windows ignore the two zeros and keep
        // the panel's own size.
        m_pMainPanel->SetWindowPos(nullptr, stored.left, stored.top, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetVolume(static_cast<int>(m_settings.volume), FALSE);
}

void CMainFrame::PlaceFrame() {
    const FramePlacement placement = ChooseFramePlacement(m_settings.playWindowPos, Desktop());
    switch (placement.kind) {
    // MoveWindow wants a width and a height, so a rectangle from left 100 to right 740 is passed
    // as 640 wide. The move comes before the maximise, which would otherwise start from the wrong
    // normal size.
    case FramePlacement::Kind::Maximise:
        // Full screen keeps the rectangle the frame has as its normal one.
        MoveWindow(placement.rect.left, placement.rect.top, placement.rect.right - placement.rect.left,
                   placement.rect.bottom - placement.rect.top);
        m_rcNormal = placement.rect;
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
        break;
    case FramePlacement::Kind::Move:
        MoveWindow(placement.rect.left, placement.rect.top, placement.rect.right - placement.rect.left,
                   placement.rect.bottom - placement.rect.top);
        break;
    case FramePlacement::Kind::Centre:
        // Centring changes only the position; the frame keeps the size it was created with.
        CenterWindow();
        break;
    }
}

CString CMainFrame::ChooseScheduleFile() const {
    const CString programFolderCopy = InProgramFolder("Schedule.sch");
    const CString virtualStore = VirtualStoreFolder();
    const CString virtualStoreCopy = virtualStore + "\\Schedule.sch";
    // The empty test matters because the path would otherwise be "\Schedule.sch", in the root of
    // the current drive. An existing copy in the virtual store wins over the program folder;
    // without one, the program folder's path is returned whether or not the file exists.
    if (!virtualStore.IsEmpty() && ::GetFileAttributesA(virtualStoreCopy) != INVALID_FILE_ATTRIBUTES) {
        return virtualStoreCopy;
    }
    return programFolderCopy;
}

void CMainFrame::StopOtherDevices() {
    const int last = m_pDeviceManager->GetLastActiveDevice();
    // The last index is included, and a negative one means no pass at all.
    for (int device = 0; device <= last; ++device) {
        if (device == m_nActiveWindow) {
            continue;
        }
        int state = m_pDeviceManager->GetDeviceState(device);
        // One stop may only bring a device to another state, so the loop goes on while the state
        // changes. A device going from recording to live to stopped takes two passes.
        while (state != kStateStopped && state != kStateNotSetUp) {
            StopDevicePlay(device);
            const int after = m_pDeviceManager->GetDeviceState(device);
            if (after == state) {
                break;   // a device that does not change is given up
            }
            state = after;
        }
    }
}

void CMainFrame::RunFirstUseCheck() {
    // Any one of these five lists, or a tuner count other than 1, means this is no first use. The
    // FM list is not considered.
    if (m_pFavoriteList || m_pCableList || m_pTerrestrialList || m_pSatelliteLists || m_pAnalogList ||
        g_nTunerCount != 1) {
        return;
    }
    m_bNoListAtStart = TRUE;
    const DWORD kinds = m_pDeviceManager->GetAllDeviceKinds();
    if (kinds & kWizardCableKinds) {
        g_bWizardCableTuner = 1;
    }
    if (kinds != 0) {
        // At most one of these three flags is set, with analog before satellite before
        // terrestrial: a mask with analog and satellite bits marks only analog. The cable flag
        // above is independent and can be set as well.
        if (kinds & kAnalogKinds) {
            g_bWizardAnalogTuner = 1;
        } else if (kinds & kSatelliteKinds) {
            g_bWizardSatelliteTuner = 1;
        } else if (kinds & kTerrestrialKinds) {
            g_bWizardTerrestrialTuner = 1;
        }
    }
    if (m_settings.firstRun == kFreshInstallation && !IsSingleOutsideSourceKind(kinds)) {
        // Missing: the setup wizard (CSetupWizardDlg) comes with the setup
        // pages; "FirstRun" stays for a start that can show it.
        ::OutputDebugStringA("CMainFrame::OnCreate: no setup wizard\n");
    }
    // Either the scan sheet is marked to open first or the setup wizard step runs, never both.
    if ((kinds & kScanFirstKinds) || IsSingleOutsideSourceKind(kinds)) {
        g_bOpenScanSheetFirst = 1;
    } else {
        RunSetupWizard();
    }
}

// Can be called repeatedly, since each part clears its own mark; OnDestroy relies on this to cover
// the early exits of OnCreate. The splash is hidden before its bitmap is deleted, so that it does
// not draw from a freed picture.
void CMainFrame::EndSplash() {
    if (m_bSplashShown) {
        CSplashWnd::HideSplashScreen();
        m_bSplashShown = FALSE;
    }
    if (m_hSplashPicture != nullptr) {
        ::DeleteObject(m_hSplashPicture);
        m_hSplashPicture = nullptr;
    }
}
