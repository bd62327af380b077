// "Record list": the recordings of the record catalogue with a picture of
// each TV recording, their details, import, play, rename and delete, and the
// play list, which can be played, saved to and loaded from ".rfl" files.
// The third page of the frame's Record List sheet.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"
#include "recordings/RecordFileCatalog.h"
#include "recordings/RecordingFrames.h"

class CRecordFileListDlg : public CPropertyPage {
public:
    enum { IDD = IDD_RECORD_LIST };

    CRecordFileListDlg();
    ~CRecordFileListDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    // Without a main window the page stays empty.
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // The file dialogs of Import, Save and Load: the chosen path, "" when
    // none was chosen.
    virtual CString ChooseFile(BOOL open, const char* title, const char* filter, const char* folder);

    CString m_strDetails;
    BOOL m_bRepeatForever = FALSE;

private:
    afx_msg void OnImport();
    afx_msg void OnPlay();
    afx_msg void OnRename();
    afx_msg void OnDelete();
    afx_msg void OnDeleteAll();
    afx_msg void OnAdd();
    afx_msg void OnAddAll();
    afx_msg void OnRemove();
    afx_msg void OnRemoveAll();
    afx_msg void OnSave();
    afx_msg void OnLoad();
    afx_msg void OnBurn();
    afx_msg void OnRepeat();
    afx_msg void OnExit();
    afx_msg void OnDestroy();
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result);

    void FillRecordList();
    // Inserts item index for the entry with its picture; false when the
    // entry's file is gone or cannot be read.
    bool AddPictureItem(CRecordFileInfo* entry, int index);
    void ShowDetails(int index);
    int SelectedIndex() const;
    void FillPlayList();
    void AddToPlayList(CRecordFileInfo* entry);
    bool PlaysFile(const CRecordFileInfo* entry);
    // Deletes the recording's file; reports a failure and answers false.
    bool DeleteRecordedFile(const CRecordFileInfo* entry);
    int Ask(const char* key);
    void Message(const char* key, UINT icon = 0);
    void EndSheet(int result);

    IRecordListFrame* m_pFrame = nullptr;
    CRecordFileCatalog* m_pRecords = nullptr;
    CRecordFileCatalog* m_pPlayList = nullptr;
    CListCtrl m_recordList;
    CListCtrl m_playList;
    CImageList m_imageList;

    DECLARE_MESSAGE_MAP()
};
