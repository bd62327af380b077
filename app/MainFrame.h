// The main window. Its object exists before its window: start-up loads the
// registry settings into it, then creates the window, which loads the
// settings files; closing saves both again.
#pragma once

#include <windows.h>

#include "app/RegistrySettings.h"
#include "app/SetupSettingsFiles.h"
#include "framework/Ui.h"
#include "skin/SkinFrame.h"

// The class library's frame style that adds the document name to the title.
#ifndef FWS_ADDTOTITLE
#define FWS_ADDTOTITLE 0x00008000L
#endif

class CMainFrame : public CFrameWnd, public ISkinFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    static constexpr const char* kClassName = "SolvaneClass";

    // Every setting at its default.
    CMainFrame();
    ~CMainFrame() override;

    // Registers "SolvaneClass" with the class library's window procedure;
    // a class that exists already counts as registered.
    static BOOL RegisterFrameClass();

    void LoadSettings();
    void SaveSettings();
    // 0 loads, 1 saves "Class_<language>.ini".
    void LoadSaveProgramClasses(int save);
    // 0 loads, 1 saves NewPageSetting.ini and WizardSetup.ini.
    void LoadSaveSetupPages(int save);

    // The language file's text of the number, else the string resource of it.
    CString LoadLangText(int id) const;

    RegistrySettings& GetSettings() { return m_settings; }
    SetupSettingsFiles& GetSetupSettingsFiles() { return m_setupFiles; }
    // The program folder without a trailing backslash.
    CString GetAppPath() const { return m_settings.appPath; }
    DWORD GetAllDeviceKinds() const { return m_nAllDeviceKinds; }
    // The user pressed OK in the unsupported-card dialog.
    void SetUserGaveUp() { m_bUserGaveUp = TRUE; }

    // The first-run sheets. FALSE when the sheet could not be shown.
    BOOL RunChannelScanSheet();
    BOOL RunPropertiesSheet();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // What the skinned windows use of the frame.
    void HandleChannelKey(UINT key) override;
    HACCEL GetAcceleratorTable() const override { return m_hAccelTable; }
    BOOL IsParentalPasswordSet() const override { return m_settings.password.IsSet(); }
    void NoteSortColumn(int column) override;
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bSortAscending; }

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg LRESULT OnSortColumn(WPARAM column, LPARAM);

private:
    WindowPositions CurrentWindowPositions() const;

    RegistrySettings m_settings;
    SetupSettingsFiles m_setupFiles;
    DWORD m_nAllDeviceKinds = 0;
    BOOL m_bUserGaveUp = FALSE;
    // The skinned guide window's last place, kept from "EpgWindowPos".
    RECT m_rcGuide = {};
    BOOL m_bGuideMaximised = FALSE;
    // The list column sorted last and its order.
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;

    DECLARE_MESSAGE_MAP()
};
