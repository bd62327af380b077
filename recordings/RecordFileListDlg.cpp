/*
 * Runs the property page on which the user browses recordings, builds a play list and starts
 * playback. Both catalogues come from the main frame, and the page mirrors them in two list
 * controls. A picture row carries its entry's pointer as item data, while a play list row matches
 * its catalogue by position, so a change to a catalogue needs the matching change in its control.
 * OnInitDialog has to find the frame first; without it m_pFrame is null and the handlers that need
 * the frame return early.
 */
#include "recordings/RecordFileListDlg.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/DialogTextApplier.h"
#include "app/LanguageFile.h"
#include "lumarq/QvDec.h"
#include "lumarq/WindowMessages.h"
#include "recordings/RecordListRules.h"

namespace {

constexpr int kPictureSize = 80;
constexpr int kLoadedPictureSize = 82;
constexpr DWORD kPictureBytes = 2 * 1024 * 1024;
constexpr char kRecordFilter[] = "record files(*.m2s,*.m2a,*.mpg)|*.m2s;*.m2a;*.mpg||";
constexpr char kPlayListFilter[] = "record files list(*.rfl)|*.rfl||";

bool FileExists(const CString& path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString TempFolder() {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(sizeof folder, folder);
    // On success the length leaves out the terminator; a larger value than MAX_PATH means the path
    // did not fit, and the caller gets "".
    return length == 0 || length > MAX_PATH ? CString() : CString(folder);
}

// Up to kPictureBytes from the start of the file; false when it cannot be read.
bool ReadStart(const CString& path, std::vector<unsigned char>& data) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool read = ::GetFileSizeEx(file, &size) != FALSE;
    if (read) {
        const DWORD wanted = static_cast<DWORD>(std::min<LONGLONG>(size.QuadPart, kPictureBytes));
        // One zero byte follows the file's data, so the vector is never empty, even for an empty
        // file. Callers take size() - 1 as the real length.
        data.assign(wanted + 1, 0);
        DWORD got = 0;
        // A short read counts as failure, so the decoder is not handed a buffer padded with zeros.
        read = ::ReadFile(file, data.data(), wanted, &got, nullptr) && got == wanted;
    }
    ::CloseHandle(file);
    return read;
}

bool WriteWhole(const CString& path, const unsigned char* data, int length) {
    HANDLE file = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool whole = ::WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr) &&
                       written == static_cast<DWORD>(length);
    ::CloseHandle(file);
    // A partly written file is removed here, because the caller deletes only a file that was
    // reported whole.
    if (!whole)
        ::DeleteFileA(path);
    return whole;
}

CString FileTitleOf(const CString& path) {
    // Without a backslash ReverseFind gives -1 and Mid(0) keeps the whole text. "C:\rec\news.mpg"
    // gives "news.mpg" here and "news" once the extension is cut.
    CString name = path.Mid(path.ReverseFind('\\') + 1);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

}  // namespace

BEGIN_MESSAGE_MAP(CRecordFileListDlg, CPropertyPage)
    ON_BN_CLICKED(IDC_RECLIST_IMPORT, OnImport)
    ON_BN_CLICKED(IDC_RECLIST_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_RECLIST_RENAME, OnRename)
    ON_BN_CLICKED(IDC_RECLIST_DELETE, OnDelete)
    ON_BN_CLICKED(IDC_RECLIST_DELETE_ALL, OnDeleteAll)
    ON_BN_CLICKED(IDC_RECLIST_ADD, OnAdd)
    ON_BN_CLICKED(IDC_RECLIST_ADD_ALL, OnAddAll)
    ON_BN_CLICKED(IDC_RECLIST_REMOVE, OnRemove)
    ON_BN_CLICKED(IDC_RECLIST_REMOVE_ALL, OnRemoveAll)
    ON_BN_CLICKED(IDC_RECLIST_SAVE, OnSave)
    ON_BN_CLICKED(IDC_RECLIST_LOAD, OnLoad)
    ON_BN_CLICKED(IDC_RECLIST_BURN, OnBurn)
    ON_BN_CLICKED(IDC_RECLIST_REPEAT, OnRepeat)
    ON_BN_CLICKED(IDC_RECLIST_EXIT, OnExit)
    ON_WM_DESTROY()
    ON_NOTIFY(NM_CLICK, IDC_RECLIST_LIST, OnListClick)
    ON_NOTIFY(NM_DBLCLK, IDC_RECLIST_LIST, OnListDoubleClick)
    ON_NOTIFY(LVN_ENDLABELEDITA, IDC_RECLIST_LIST, OnEndLabelEdit)
END_MESSAGE_MAP()

CRecordFileListDlg::CRecordFileListDlg() : CPropertyPage(IDD) {}

CRecordFileListDlg::~CRecordFileListDlg() = default;

void CRecordFileListDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_RECLIST_LIST, m_recordList);
    DDX_Control(dx, IDC_RECLIST_PLAY_LIST, m_playList);
    DDX_Text(dx, IDC_RECLIST_DETAILS, m_strDetails);
    DDX_Check(dx, IDC_RECLIST_REPEAT, m_bRepeatForever);
}

BOOL CRecordFileListDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    ApplyDialogTexts(m_hWnd, "Dialog18");
    // The main window must implement IRecordListFrame. If it does not, the page stays open with
    // empty lists and the catalogue pointers are not set.
    m_pFrame = dynamic_cast<IRecordListFrame*>(AfxGetMainWnd());
    if (m_pFrame == nullptr)
        return FALSE;
    m_pRecords = m_pFrame->GetRecordFileCatalog();
    m_pPlayList = m_pFrame->GetPlayList();
    m_bRepeatForever = m_pFrame->GetRepeatPlay() == 1;
    FillRecordList();
    m_playList.InsertColumn(0, GetLangString(g_strLanguageFile, "String141"), LVCFMT_LEFT, 520);
    m_playList.SetExtendedStyle(m_playList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    FillPlayList();
    if (m_recordList.GetItemCount() > 0) {
        m_recordList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        ShowDetails(0);
    }
    // Runs last because it copies m_strDetails and the repeat flag to the controls; ShowDetails
    // has already put the first entry's text into the member, so that text survives.
    UpdateData(FALSE);
    return TRUE;
}

CString CRecordFileListDlg::ChooseFile(BOOL open, const char* title, const char* filter, const char* folder) {
    CFileDialog dialog(open, nullptr, nullptr,
                       open ? OFN_HIDEREADONLY | OFN_FILEMUSTEXIST : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       this);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.lpstrInitialDir = folder;
    // Cancelling gives "", which callers treat as nothing chosen.
    return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CRecordFileListDlg::FillRecordList() {
    m_recordList.DeleteAllItems();
    // The control lets go of the image list before it is destroyed and created anew, so it does
    // not draw from a dead handle.
    m_recordList.SetImageList(nullptr, LVSIL_NORMAL);
    m_imageList.DeleteImageList();
    m_imageList.Create(kPictureSize, kPictureSize, ILC_COLOR32, 0, 4);
    m_recordList.SetImageList(m_imageList, LVSIL_NORMAL);
    // Makes room for one image per entry up front, since AddPictureItem replaces the image at the
    // row's index rather than appending one.
    m_imageList.SetImageCount(m_pRecords->GetCount());
    int index = 0;
    for (int position = 0; position < m_pRecords->GetCount();) {
        CRecordFileInfo* entry = m_pRecords->GetAt(position);
        if (AddPictureItem(entry, index)) {
            ++index;
            ++position;
        } else {
            // An entry that cannot be shown, for example because its file is gone, leaves the
            // catalogue for good. The position stays put because the next entry moves into it:
            // with A, B and C where B is missing, A gets row 0 and C gets row 1, each with the
            // image of the same number.
            m_pRecords->Remove(entry);
        }
    }
    // Drops the images set aside for entries that were removed.
    m_imageList.SetImageCount(m_pRecords->GetCount());
}

// Adds one row whose picture is the recording's first decoded frame. False means that no row
// remains, and both callers then remove the entry from the catalogue, so a row and its entry exist
// together or not at all.
bool CRecordFileListDlg::AddPictureItem(CRecordFileInfo* entry, int index) {
    CString path = entry->GetPath();
    // "?" is what GetCreateTimeText answers when there is no file at the path.
    if (path.IsEmpty() || entry->GetCreateTimeText() == "?")
        return false;
    if (m_recordList.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, index, entry->FileName(), 0, 0, index,
                                reinterpret_cast<LPARAM>(entry)) < 0)
        return false;
    // Other kinds keep their row without a decode; only "TV" goes on to get a picture.
    if (entry->DetectFileType() != "TV")
        return true;
    path.TrimLeft(' ');
    path.TrimRight(' ');
    std::vector<unsigned char> data;
    if (!ReadStart(path, data)) {
        // The row was inserted before the read, so it is taken back to keep the promise that false
        // leaves no row.
        m_recordList.DeleteItem(index);
        return false;
    }
    unsigned char* image = nullptr;
    int imageLength = 0;
    int info1 = 0;
    int info2 = 0;
    const int decoded =
        Dec_I_FrameToBuf(data.data(), static_cast<int>(data.size() - 1), &image, &imageLength, &info1, &info2);
    // The decoder's picture goes to the temporary folder, which can be
    // written where the recording's folder may not; a failed decode writes
    // nothing and shows the skin's picture.
    CString picture;
    CString temp;
    if (decoded == 0 && image != nullptr && imageLength > 0) {
        temp = PictureTempPath(TempFolder(), path);
        if (!TempFolder().IsEmpty() && WriteWhole(temp, image, imageLength))
            picture = temp;
        else
            temp.Empty();
    } else {
        ::OutputDebugStringA("*** 08-20 Decoder return get I_frame picture ***");
    }
    // Also reached when the frame was decoded but could not be written. If the skin's picture is
    // missing too, the row stays and its image is left unset.
    if (picture.IsEmpty()) {
        const CString skinPicture = m_pFrame->GetSkinPicturePath();
        if (FileExists(skinPicture))
            picture = skinPicture;
    }
    if (!picture.IsEmpty()) {
        auto bitmap = static_cast<HBITMAP>(
            ::LoadImageA(nullptr, picture, IMAGE_BITMAP, kLoadedPictureSize, kLoadedPictureSize,
                         LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (bitmap != nullptr) {
            ::ImageList_Replace(m_imageList, index, bitmap, bitmap);
            ::DeleteObject(bitmap);
        }
    }
    // LoadImageA has copied the pixels into the bitmap by now, so the file is no longer needed.
    if (!temp.IsEmpty())
        ::DeleteFileA(temp);
    // Waits until the image bytes have been written out, and runs only after a decode that
    // returned 0.
    if (decoded == 0)
        Free_Buf();
    return true;
}

int CRecordFileListDlg::SelectedIndex() const { return m_recordList.GetNextItem(-1, LVNI_SELECTED); }

void CRecordFileListDlg::ShowDetails(int index) {
    // No selection (-1) gives a null entry, and the text shown before stays.
    auto* entry = reinterpret_cast<CRecordFileInfo*>(index < 0 ? 0 : m_recordList.GetItemData(index));
    if (entry == nullptr)
        return;
    const CString labels[5] = {GetLangString(g_strLanguageFile, "String186"),
                               GetLangString(g_strLanguageFile, "String187"),
                               GetLangString(g_strLanguageFile, "String188"),
                               GetLangString(g_strLanguageFile, "String189"),
                               GetLangString(g_strLanguageFile, "String190")};
    RecordDetails details;
    details.name = entry->FileName();
    details.created = entry->GetCreateTimeText();
    details.lengthSeconds = entry->GetLength();
    // Reads the file again, so showing an entry can also update the kind it stores.
    details.kind = entry->DetectFileType();
    details.path = entry->GetPath();
    m_strDetails = RecordDetailsText(labels, details);
    ::SetDlgItemTextA(m_hWnd, IDC_RECLIST_DETAILS, m_strDetails);
}

BOOL CRecordFileListDlg::PreTranslateMessage(MSG* msg) {
    if (m_pFrame != nullptr && msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_LEFT || msg->wParam == VK_UP || msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN))
        ShowDetails(SelectedIndex());
    return CPropertyPage::PreTranslateMessage(msg);
}

void CRecordFileListDlg::OnListClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (m_pFrame != nullptr)
        ShowDetails(SelectedIndex());
}

void CRecordFileListDlg::OnListDoubleClick(NMHDR*, LRESULT* result) {
    *result = 0;
    if (m_pFrame == nullptr)
        return;
    const int index = SelectedIndex();
    if (index < 0)
        return;
    auto* entry = reinterpret_cast<CRecordFileInfo*>(m_recordList.GetItemData(index));
    m_pFrame->SetPlayListMode(FALSE);
    // The sheet closes only when playback started; otherwise the user stays in the list.
    if (m_pFrame->PlayFile(entry->GetPath()))
        EndSheet(IDOK);
}

void CRecordFileListDlg::Message(const char* key, UINT icon) {
    AfxMessageBox(GetLangString(g_strLanguageFile, key), MB_OK | icon);
}

int CRecordFileListDlg::Ask(const char* key) { return AfxMessageBox(GetLangString(g_strLanguageFile, key), MB_YESNO); }

void CRecordFileListDlg::EndSheet(int result) {
    if (CPropertySheet* sheet = GetSheet())
        sheet->EndDialog(result);
}

// Adds an existing file to the record list without copying or moving it. The checks run from cheap
// to costly, and the entry belongs to the unique_ptr until the catalogue has taken it.
void CRecordFileListDlg::OnImport() {
    if (m_pFrame == nullptr)
        return;
    const CString path = ChooseFile(TRUE, "Select import file", kRecordFilter, m_pFrame->GetRecordFolder());
    if (path.IsEmpty())
        return;
    if (IsNetworkPath(path)) {
        Message("String204");
        return;
    }
    auto entry = std::make_unique<CRecordFileInfo>();
    const CString title = FileTitleOf(path);
    entry->FileName(&title);
    entry->FilePath(&path);
    const int length = entry->ProbePlayLength(&path);
    // These two probe codes each have their own message and end the import before anything is
    // added.
    if (length == -1 || length == -2) {
        Message(length == -1 ? "String81" : "String82", MB_ICONWARNING);
        return;
    }
    entry->SetLength(length);
    CRecordFileInfo* added = entry.get();
    if (!m_pRecords->Add(added))
        return;
    // Add returned 1, so the catalogue owns the entry now; keeping it here as well would delete it
    // twice. The raw pointer added stays valid for the row.
    entry.release();
    // The new row needs an image at its index before AddPictureItem can replace it.
    m_imageList.SetImageCount(m_pRecords->GetCount());
    if (!AddPictureItem(added, m_recordList.GetItemCount()))
        m_pRecords->Remove(added);
}

void CRecordFileListDlg::OnPlay() {
    if (m_pFrame == nullptr)
        return;
    // With an empty play list the button plays the selected recording; otherwise the whole play
    // list is played and the selection is ignored.
    if (m_pPlayList->GetCount() == 0) {
        const int index = SelectedIndex();
        if (index < 0)
            return;
        auto* entry = reinterpret_cast<CRecordFileInfo*>(m_recordList.GetItemData(index));
        m_pFrame->SetPlayListMode(FALSE);
        if (m_pFrame->PlayFile(entry->GetPath()))
            EndSheet(IDOK);
        return;
    }
    UpdateData(TRUE);
    ::OutputDebugStringA("*** 08-22 play file is recode list file ****");
    m_pFrame->SetPlayListMode(TRUE);
    m_pFrame->SetRepeatPlay(m_bRepeatForever ? 1 : 0);
    // Posted rather than sent, so this handler goes on to end the sheet without waiting for
    // playback.
    AfxGetMainWnd()->PostMessage(WM_APP_PLAY_FILE_LIST, 0, m_bRepeatForever ? 1 : 0);
    EndSheet(IDOK);
}

void CRecordFileListDlg::OnRename() {
    const int index = SelectedIndex();
    if (m_pFrame == nullptr || index < 0)
        return;
    m_recordList.SetFocus();
    m_recordList.EditLabel(index);
}

// Renames the file on disk first and the entry after it, so a failure at any step leaves name,
// path and row as they were. The result stays 0, which makes the control reject the typed label;
// SetItemText sets it once the move has worked.
void CRecordFileListDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFOA*>(header);
    // The text is null when the user cancelled the edit.
    if (m_pFrame == nullptr || info->item.pszText == nullptr)
        return;
    auto* entry = reinterpret_cast<CRecordFileInfo*>(m_recordList.GetItemData(info->item.iItem));
    if (entry == nullptr)
        return;
    const CString newName = info->item.pszText;
    const CString oldPath = entry->GetPath();
    const RenamePlan plan = PlanRename(oldPath, entry->GetFolderPath(), newName);
    if (plan.verdict == RenameVerdict::kBadName) {
        Message("String85", MB_ICONWARNING);
        return;
    }
    if (plan.verdict == RenameVerdict::kUnchanged)
        return;
    if (FileExists(plan.newPath)) {
        Message("String86");
        return;
    }
    // Tries out whether the planned probe file can be created, and removes it again, before the
    // recording itself is touched. CREATE_NEW fails on an existing file, so none is overwritten.
    HANDLE probe = ::CreateFileA(plan.probePath, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        Message("String85");
        return;
    }
    ::CloseHandle(probe);
    ::DeleteFileA(plan.probePath);
    if (!::MoveFileA(oldPath, plan.newPath)) {
        Message("String87");
        return;
    }
    entry->FileName(&newName);
    entry->FilePath(&plan.newPath);
    m_recordList.SetItemText(info->item.iItem, 0, newName);
    ShowDetails(info->item.iItem);
}

bool CRecordFileListDlg::PlaysFile(const CRecordFileInfo* entry) {
    return m_pFrame->IsPlayingFile() && entry->GetPath().CompareNoCase(m_pFrame->GetPlayingFilePath()) == 0;
}

bool CRecordFileListDlg::DeleteRecordedFile(const CRecordFileInfo* entry) {
    const CString path = entry->GetPath();
    // A file that was already gone counts as deleted, so its entry can still be removed.
    if (::DeleteFileA(path) || !FileExists(path))
        return true;
    return false;
}

void CRecordFileListDlg::OnDelete() {
    const int index = SelectedIndex();
    if (m_pFrame == nullptr || index < 0)
        return;
    auto* entry = reinterpret_cast<CRecordFileInfo*>(m_recordList.GetItemData(index));
    // Tested before the questions, so a recording that is playing is refused without asking.
    if (PlaysFile(entry)) {
        Message("String83");
        return;
    }
    if (Ask("String165") != IDYES)
        return;
    // A file that cannot be deleted keeps its entry, so it is not lost from
    // the list while it stays on the disk.
    if (Ask("String164") == IDYES && !DeleteRecordedFile(entry)) {
        Message("String214", MB_ICONWARNING);
        return;
    }
    m_pRecords->Remove(entry);
    // Rebuilds the rows because the deleted entry's row still carried its pointer, and later rows
    // need new image numbers.
    FillRecordList();
    m_strDetails.Empty();
    ::SetDlgItemTextA(m_hWnd, IDC_RECLIST_DETAILS, "");
}

void CRecordFileListDlg::OnDeleteAll() {
    if (m_pFrame == nullptr)
        return;
    // Any playing file blocks this, even one that is not in the list.
    if (m_pFrame->IsPlayingFile()) {
        Message("String84");
        return;
    }
    if (m_pRecords->GetCount() == 0 || Ask("String191") != IDYES)
        return;
    const bool files = Ask("String192") == IDYES;
    std::vector<CRecordFileInfo*> kept;
    // Files go first while the catalogue stays unchanged, so positions hold during this pass and
    // entries whose file remains are collected in kept.
    for (int i = 0; i < m_pRecords->GetCount(); ++i) {
        CRecordFileInfo* entry = m_pRecords->GetAt(i);
        if (files && !DeleteRecordedFile(entry))
            kept.push_back(entry);
    }
    // Goes backwards because removing entry i moves later ones down, and those have been visited
    // already.
    for (int i = m_pRecords->GetCount() - 1; i >= 0; --i) {
        CRecordFileInfo* entry = m_pRecords->GetAt(i);
        if (std::find(kept.begin(), kept.end(), entry) == kept.end())
            m_pRecords->Remove(entry);
    }
    if (!kept.empty())
        Message("String214", MB_ICONWARNING);
    FillRecordList();
    m_strDetails.Empty();
    ::SetDlgItemTextA(m_hWnd, IDC_RECLIST_DETAILS, "");
}

void CRecordFileListDlg::FillPlayList() {
    m_playList.DeleteAllItems();
    for (int i = 0; i < m_pPlayList->GetCount(); ++i)
        m_playList.InsertItem(i, m_pPlayList->GetAt(i)->GetPath());
}

void CRecordFileListDlg::AddToPlayList(CRecordFileInfo* entry) {
    // The play list gets an entry of its own: each catalogue deletes what it holds, so a shared
    // one would be deleted twice. Its name is the full path.
    auto added = std::make_unique<CRecordFileInfo>();
    const CString path = entry->GetPath();
    added->FileName(&path);
    added->FilePath(&path);
    // A negative probe code is stored as length 0, so a file that cannot be measured is still
    // added.
    added->SetLength(std::max(0, added->ProbePlayLength(&path)));
    // When Add refuses a path already in the play list, the unique_ptr frees the copy.
    if (m_pPlayList->Add(added.get()))
        added.release();
}

void CRecordFileListDlg::OnAdd() {
    const int index = SelectedIndex();
    if (m_pFrame == nullptr || index < 0)
        return;
    AddToPlayList(reinterpret_cast<CRecordFileInfo*>(m_recordList.GetItemData(index)));
    FillPlayList();
}

void CRecordFileListDlg::OnAddAll() {
    if (m_pFrame == nullptr)
        return;
    for (int i = 0; i < m_pRecords->GetCount(); ++i)
        AddToPlayList(m_pRecords->GetAt(i));
    FillPlayList();
}

void CRecordFileListDlg::OnRemove() {
    if (m_pFrame == nullptr || m_playList.GetSelectedCount() == 0 || Ask("String56") != IDYES)
        return;
    // Row i shows entry i, and going from the end keeps that true for the rows still to be
    // visited: with rows 1 and 3 selected, removing 3 leaves 1 in place.
    for (int i = m_playList.GetItemCount() - 1; i >= 0; --i) {
        if (m_playList.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED) {
            m_pPlayList->Remove(m_pPlayList->GetAt(i));
            m_playList.DeleteItem(i);
        }
    }
}

void CRecordFileListDlg::OnRemoveAll() {
    if (m_pFrame == nullptr || m_pPlayList->GetCount() == 0 || Ask("String59") != IDYES)
        return;
    m_pPlayList->RemoveAll();
    m_playList.DeleteAllItems();
}

void CRecordFileListDlg::OnSave() {
    if (m_pFrame == nullptr)
        return;
    const CString chosen = ChooseFile(FALSE, nullptr, kPlayListFilter, nullptr);
    if (chosen.IsEmpty())
        return;
    const CString path = PlayListFilePath(chosen);
    // Limits the name to 259 characters, which with a terminator fills MAX_PATH; the save itself
    // uses the full path.
    m_pFrame->SetSaveRecFileName(path.Left(MAX_PATH - 1));
    m_pPlayList->SaveOrLoad(path, 1);
}

void CRecordFileListDlg::OnLoad() {
    if (m_pFrame == nullptr)
        return;
    const CString path = ChooseFile(TRUE, nullptr, kPlayListFilter, nullptr);
    if (path.IsEmpty())
        return;
    m_playList.DeleteAllItems();
    // Loading appends, so the old entries go first; otherwise both lists would be joined.
    m_pPlayList->RemoveAll();
    m_pPlayList->SaveOrLoad(path, 0);
    FillPlayList();
}

void CRecordFileListDlg::OnBurn() {}

void CRecordFileListDlg::OnRepeat() { UpdateData(TRUE); }

void CRecordFileListDlg::OnExit() { EndSheet(IDCANCEL); }

void CRecordFileListDlg::OnDestroy() {
    if (m_pFrame != nullptr) {
        // The controls still exist at this point, so the repeat box can be read and handed to the
        // frame however the sheet was closed.
        UpdateData(TRUE);
        m_pFrame->SetRepeatPlay(m_bRepeatForever ? 1 : 0);
    }
    // A list view may destroy an image list it still holds when it goes away; detaching leaves
    // that to m_imageList alone.
    m_recordList.SetImageList(nullptr, LVSIL_NORMAL);
    CPropertyPage::OnDestroy();
}
