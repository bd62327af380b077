// The record list page in a sheet on the viewer's template, driven by
// messages on a fixture catalogue: missing files drop out, deleting a file
// that cannot go is reported and keeps its entry, renames keep the
// extension, play lists save under one ".rfl", and playing asks the frame.
#include "recordings/RecordFileListDlg.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "recordings/tests/RecordingDialogTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

// Plays the part of the main frame: a window that answers the page's questions from public fields.
// Tests set those fields beforehand and read back what the page did to them.
class ListFrame : public CWnd, public IRecordListFrame {
public:
    CRecordFileCatalog* GetRecordFileCatalog() override { return &records; }
    CRecordFileCatalog* GetPlayList() override { return &playList; }
    CString GetRecordFolder() override { return folder; }
    BOOL PlayFile(const char* path) override {
        // Records the request even when the answer is going to be a refusal, so tests can count
        // the attempts.
        played.emplace_back(path);
        return playAnswer;
    }
    void SetPlayListMode(BOOL on) override { playListMode = on; }
    int GetRepeatPlay() const override { return repeat; }
    void SetRepeatPlay(int value) override { repeat = value; }
    // Follows from the path, so a test only has to set playingPath to make a recording count as
    // playing.
    BOOL IsPlayingFile() override { return !playingPath.IsEmpty(); }
    CString GetPlayingFilePath() const override { return playingPath; }
    void SetSaveRecFileName(const CString& path) override { savedName = path; }
    // Joins without a separator, so folder has to end in a backslash, as SetUp arranges.
    CString GetSkinPicturePath() const override { return folder + "Main.bmp"; }

    CRecordFileCatalog records;
    CRecordFileCatalog playList;
    CString folder;
    std::vector<std::string> played;
    BOOL playAnswer = TRUE;
    // Starts at -1, which is neither TRUE nor FALSE, so a test can tell that SetPlayListMode was
    // not called.
    BOOL playListMode = -1;
    int repeat = 0;
    CString playingPath;
    CString savedName;
};

// Answers with a preset path where a file would be chosen, for opening and saving alike, so no
// dialog has to be operated.
class TestPage : public CRecordFileListDlg {
public:
    CString ChooseFile(BOOL, const char*, const char*, const char*) override { return chosen; }
    CString chosen;
};

using Page = rectest::Scripted<TestPage>;

// A program stream that starts with an MPEG-2 video header (TV) or with
// audio only (radio), with a PTS at each end.
std::vector<unsigned char> Stream(bool video) {
    // The pack header takes 14 bytes and so does the PES header after it, which puts the first
    // payload byte at offset 28.
    std::vector<unsigned char> data = {0x00, 0x00, 0x01, 0xBA, 0x44, 0, 4, 0, 4, 1, 0, 0, 3, 0xF8};
    const unsigned char id = video ? 0xE0 : 0xC0;
    const unsigned char pes[] = {0x00, 0x00, 0x01, id, 0x00, 0x0A, 0x80, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01};
    data.insert(data.end(), pes, pes + sizeof pes);
    // Fills up to offset 4000 with 0xFF, which cannot form a start code, so the second PES header
    // is the next one found. It repeats the first one's bytes and so carries the same time stamp.
    data.resize(4000, 0xFF);
    data.insert(data.end(), pes, pes + sizeof pes);
    return data;
}

// A TV stream whose video starts with a sequence header of 64 x 48 and an
// I-picture, which the stand-in decoder turns into a picture.
std::vector<unsigned char> StreamWithPicture() {
    std::vector<unsigned char> data = Stream(true);
    // The bytes 04 00 30 after the sequence start code hold two 12-bit numbers, 0x040 = 64 and
    // 0x030 = 48. In the picture header, 1 << 3 puts the value 1, an I-picture, into the three
    // bits of the coding type.
    const unsigned char picture[] = {0, 0, 1, 0xB3, 0x04, 0x00, 0x30, 0x13, 0xFF, 0xFF, 0xE0, 0x18,
                                     0, 0, 1, 0x00, 0x00, 1 << 3, 0xFF, 0xF8};
    // Offset 28 is just behind the first PES header, so the pictures start at the beginning of its
    // payload.
    data.insert(data.begin() + 28, picture, picture + sizeof picture);
    return data;
}

// A 2 x 2 24-bit picture file of one colour.
std::vector<unsigned char> BitmapFile(unsigned char blue, unsigned char green, unsigned char red) {
    // 54 bytes of headers plus 16 of pixels: two pixels take 6 bytes, and each of the two rows is
    // padded to 8 because bitmap rows end on a multiple of 4.
    std::vector<unsigned char> file(54 + 16, 0);
    // Writes the lowest byte first, as the format requires, whatever the byte order of the
    // machine.
    auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    // The pixels start behind both headers, 14 + 40 = 54; the next value is the size of the info
    // header itself.
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    file[26] = 1;
    file[28] = 24;
    for (size_t row = 0; row < 2; ++row)
        for (size_t x = 0; x < 2; ++x) {
            // Bitmap pixels are stored as blue, green, red.
            file[54 + row * 8 + x * 3] = blue;
            file[54 + row * 8 + x * 3 + 1] = green;
            file[54 + row * 8 + x * 3 + 2] = red;
        }
    return file;
}

// The middle pixel of the item's picture as the list draws it.
COLORREF PictureMiddle(HWND list, int index) {
    HIMAGELIST images = ListView_GetImageList(list, LVSIL_NORMAL);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made from the screen and not from the memory context, which starts out with a monochrome
    // bitmap and would give a canvas without colour.
    HBITMAP canvas = ::CreateCompatibleBitmap(screen, 80, 80);
    HGDIOBJ old = ::SelectObject(memory, canvas);
    // The canvas is painted black first, so a picture that draws nothing leaves black in the
    // middle.
    RECT all{0, 0, 80, 80};
    ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::ImageList_Draw(images, index, memory, 0, 0, ILD_NORMAL);
    // Must be read while the canvas is still selected into the memory context.
    const COLORREF middle = ::GetPixel(memory, 40, 40);
    ::SelectObject(memory, old);
    ::DeleteObject(canvas);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return middle;
}

void WriteFile(const std::string& path, const std::vector<unsigned char>& data) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                 static_cast<std::streamsize>(data.size()));
}

// True for folders as well, since only the presence of attributes is checked.
bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class RecordFileListDlgTest : public ::testing::Test {
protected:
    // Enters three recordings but writes files for just two, so "Gone" is the one the page has to
    // drop. The radio's length of 3725 seconds is long enough to show hours.
    void SetUp() override {
        main.frame.folder = (folder.Path() + "\\").c_str();
        WriteFile(folder.File("News.mpg"), Stream(true));
        WriteFile(folder.File("Radio.m2a"), Stream(false));
        Add("News", folder.File("News.mpg"), 59);
        Add("Gone", folder.File("Gone.mpg"), 10);
        Add("Radio", folder.File("Radio.m2a"), 3725);
    }
    // Does not delete the entry, which the catalogue holds from here on. The paths differ, so none
    // of the fixture's entries is refused as a duplicate.
    void Add(const char* name, const std::string& path, int length) {
        auto* entry = new CRecordFileInfo;
        const CString text = name;
        const CString file = path.c_str();
        entry->FileName(&text);
        entry->FilePath(&file);
        entry->SetLength(length);
        main.frame.records.Add(entry);
    }
    // Runs the page in a sheet; the script ends it unless the page does.
    INT_PTR Run(Page& page) {
        // DoModal returns only after the sheet has ended, so checks on the page belong in the
        // script and checks on the frame may follow Run.
        CPropertySheet sheet("Record List");
        sheet.AddPage(&page);
        return sheet.DoModal();
    }
    // Ends with IDABORT, so that a sheet closed by the script can be told from one the page ended
    // itself with IDOK.
    static void Close(Page& page) { page.GetSheet()->EndDialog(IDABORT); }
    static CListCtrl& List(Page& page) {
        return *static_cast<CListCtrl*>(CWnd::FromHandle(rectest::Item(page, IDC_RECLIST_LIST)));
    }
    static void Select(Page& page, int index) {
        List(page).SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // Sends the notification a list view sends after its label was edited, so no edit box has to
    // be opened. The text is only passed along, which is why the const can be cast away.
    static void EndLabelEdit(Page& page, int index, const char* text) {
        NMLVDISPINFOA info{};
        info.hdr.hwndFrom = rectest::Item(page, IDC_RECLIST_LIST);
        info.hdr.idFrom = IDC_RECLIST_LIST;
        info.hdr.code = LVN_ENDLABELEDITA;
        info.item.iItem = index;
        info.item.pszText = const_cast<char*>(text);
        page.SendMessage(WM_NOTIFY, IDC_RECLIST_LIST, reinterpret_cast<LPARAM>(&info));
    }

    rectest::MainWindow<ListFrame> main;
    lumarq::test::TempFolder folder{"lumarq_reclist_"};
};

}  // namespace

TEST_F(RecordFileListDlgTest, OpeningDropsMissingFilesAndShowsTheDetails) {
    Page page;
    page.script = [&](Page& p) {
        EXPECT_EQ(List(p).GetItemCount(), 2);
        EXPECT_STREQ(List(p).GetItemText(1, 0), "Radio");
        const std::string details = rectest::Text(p, IDC_RECLIST_DETAILS);
        // rfind with position 0 can match only at the very start, so the details must begin with
        // the name.
        EXPECT_EQ(details.rfind(rectest::English("String186") + ": News\n", 0), 0u) << details;
        EXPECT_NE(details.find(rectest::English("String188") + ": 0:00:59\n"), std::string::npos);
        EXPECT_NE(details.find(rectest::English("String189") + ": TV\n"), std::string::npos);
        Select(p, 1);
        // Changing the selection by code produces no mouse click, so the click notification is
        // sent separately before the details are read.
        NMHDR click{rectest::Item(p, IDC_RECLIST_LIST), IDC_RECLIST_LIST, static_cast<UINT>(NM_CLICK)};
        p.SendMessage(WM_NOTIFY, IDC_RECLIST_LIST, reinterpret_cast<LPARAM>(&click));
        const std::string radio = rectest::Text(p, IDC_RECLIST_DETAILS);
        // 3725 seconds are 1 hour, 2 minutes and 5 seconds.
        EXPECT_NE(radio.find(": 1:02:05\n"), std::string::npos) << radio;
        EXPECT_NE(radio.find(": RADIO\n"), std::string::npos) << radio;
        Close(p);
    };
    Run(page);
    // The missing file is gone from the catalogue too and not just from the list on the page.
    ASSERT_EQ(main.frame.records.GetCount(), 2);
    EXPECT_STREQ(main.frame.records.GetAt(1)->FileName(), "Radio");
}

TEST_F(RecordFileListDlgTest, PicturesComeFromTheDecoderThroughTheTempFolderElseFromTheSkin) {
    const struct {
        const char* name;
        bool decodable, skin;
        bool drawn;
    } cases[] = {
        {"a decoded picture", true, false, true},
        {"the skin's picture when the decoder fails", false, true, true},
        {"a blank picture without either", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewritten for each case, so that a picture the decoder could use does not carry over
        // into the next one.
        WriteFile(folder.File("News.mpg"), c.decodable ? StreamWithPicture() : Stream(true));
        ::DeleteFileA(folder.File("Main.bmp").c_str());
        if (c.skin)
            WriteFile(folder.File("Main.bmp"), BitmapFile(0x20, 0xC0, 0x40));
        // The temporary picture has the recording's base name and lies in the system's temp
        // folder.
        const CString tempPicture = (lumarq::test::JoinPath(std::filesystem::temp_directory_path().string(),
                                                            "News.bmp")).c_str();
        Page page;
        page.script = [&](Page& p) {
            // Index 0 is News, the only recording whose content changes between the cases.
            const COLORREF middle = PictureMiddle(rectest::Item(p, IDC_RECLIST_LIST), 0);
            // Only black against not black is checked, as the exact colour depends on the decoder
            // and on scaling.
            EXPECT_EQ(middle != RGB(0, 0, 0), c.drawn) << std::hex << middle;
            Close(p);
        };
        Run(page);
        // The picture file is gone again, and nothing was written beside the
        // recordings.
        EXPECT_FALSE(Exists(static_cast<const char*>(tempPicture)));
        // Two recordings, plus Main.bmp when the case wrote one.
        EXPECT_EQ(folder.FileNames().size(), c.skin ? 3u : 2u);
    }
}

TEST_F(RecordFileListDlgTest, ImportsRefuseNetworkPathsAndFilesThatAreNoRecordings) {
    // A hundred letters contain no MPEG start code, so the file exists but is no recording.
    WriteFile(folder.File("notes.mpg"), std::vector<unsigned char>(100, 'x'));
    WriteFile(folder.File("Extra.mpg"), Stream(true));
    // The counts build on each other because the catalogue lives on between cases: the fourth path
    // brings it to 3, and the fifth, the same file in capitals, adds nothing and shows no message.
    // The network path gets a message of its own, not the one for a missing file.
    const struct {
        std::string path;
        const char* message;  // null: imported without one
        int count;
    } cases[] = {
        {"\\\\server\\share\\a.mpg", "String204", 2},
        {folder.File("notes.mpg"), "String81", 2},
        {folder.File("missing.mpg"), "String82", 2},
        {folder.File("Extra.mpg"), nullptr, 3},
        {folder.File("EXTRA.MPG"), nullptr, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Made anew for each case, so that only this import's messages are counted.
        rectest::MessageBoxes boxes;
        Page page;
        page.chosen = c.path.c_str();
        page.script = [&](Page& p) {
            rectest::Command(p, IDC_RECLIST_IMPORT);
            EXPECT_EQ(List(p).GetItemCount(), c.count);
            Close(p);
        };
        Run(page);
        ASSERT_EQ(boxes.texts.size(), c.message != nullptr ? 1u : 0u);
        if (c.message != nullptr) {
            EXPECT_EQ(boxes.texts[0], rectest::English(c.message));
        }
        EXPECT_EQ(main.frame.records.GetCount(), c.count);
    }
    // The name of an imported entry is its file name without the extension.
    EXPECT_STREQ(main.frame.records.GetAt(2)->FileName(), "Extra");
}

TEST_F(RecordFileListDlgTest, AFileThatCannotBeDeletedKeepsItsEntry) {
    // Answers in the order the boxes appear: two questions and the failure notice for the first
    // attempt, then two questions for the second.
    rectest::MessageBoxes boxes({IDYES, IDYES, IDOK, IDYES, IDYES});
    // The handle does not share delete access, so Windows refuses to delete the file as long as it
    // is open.
    HANDLE held = ::CreateFileA(folder.File("News.mpg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Page page;
    page.script = [&](Page& p) {
        Select(p, 0);
        rectest::Command(p, IDC_RECLIST_DELETE);
        ASSERT_EQ(boxes.texts.size(), 3u);
        // The first two boxes are the questions; the third reports that the file could not go.
        EXPECT_EQ(boxes.texts[2], rectest::English("String214"));
        EXPECT_EQ(main.frame.records.GetCount(), 2);
        EXPECT_EQ(List(p).GetItemCount(), 2);
        ::CloseHandle(held);
        // The same steps again with the handle closed, which shows that the kept entry is still
        // usable.
        Select(p, 0);
        rectest::Command(p, IDC_RECLIST_DELETE);
        // Three boxes from before plus the two questions, so no failure is reported this time.
        EXPECT_EQ(boxes.texts.size(), 5u);
        EXPECT_EQ(List(p).GetItemCount(), 1);
        Close(p);
    };
    Run(page);
    EXPECT_FALSE(Exists(folder.File("News.mpg")));
    ASSERT_EQ(main.frame.records.GetCount(), 1);
    EXPECT_STREQ(main.frame.records.GetAt(0)->FileName(), "Radio");
}

TEST_F(RecordFileListDlgTest, TheRecordingPlayingIsNotDeleted) {
    rectest::MessageBoxes boxes;
    // Written in capitals, so the page has to compare paths without regard to case to see that
    // News is playing.
    main.frame.playingPath = folder.File("NEWS.MPG").c_str();
    Page page;
    page.script = [&](Page& p) {
        Select(p, 0);
        rectest::Command(p, IDC_RECLIST_DELETE);
        // Deleting all is refused as well when one of the files is playing.
        rectest::Command(p, IDC_RECLIST_DELETE_ALL);
        Close(p);
    };
    Run(page);
    // One message for each command and no question before it; the entries stay.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], rectest::English("String83"));
    EXPECT_EQ(boxes.texts[1], rectest::English("String84"));
    EXPECT_EQ(main.frame.records.GetCount(), 2);
}

TEST_F(RecordFileListDlgTest, RenamesKeepTheExtensionAndRefuseTakenNames) {
    rectest::MessageBoxes boxes;
    // In no catalogue, only on disk, so it is the file's existence that makes the name taken.
    WriteFile(folder.File("Taken.m2a"), {1});
    Page page;
    page.script = [&](Page& p) {
        // Row 1 is Radio.m2a. The text has no extension, so the clash with Taken.m2a arises only
        // once the old one is added.
        EndLabelEdit(p, 1, "Taken");
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], rectest::English("String86"));
        // A backslash would move the file into another folder, so such a name is refused with a
        // message of its own.
        EndLabelEdit(p, 1, "sub\\Music");
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[1], rectest::English("String85"));
        EndLabelEdit(p, 1, "Music");
        // Still two boxes, so the successful rename showed no message.
        EXPECT_EQ(boxes.texts.size(), 2u);
        EXPECT_STREQ(List(p).GetItemText(1, 0), "Music");
        Close(p);
    };
    Run(page);
    EXPECT_TRUE(Exists(folder.File("Music.m2a")));
    EXPECT_FALSE(Exists(folder.File("Radio.m2a")));
    EXPECT_FALSE(Exists(folder.File("Music.abc")));
    CRecordFileInfo* renamed = main.frame.records.GetAt(1);
    EXPECT_STREQ(renamed->FileName(), "Music");
    // The entry's path has to follow the rename, or the next opening would drop it as missing.
    EXPECT_STREQ(renamed->GetPath(), folder.File("Music.m2a").c_str());
}

TEST_F(RecordFileListDlgTest, PlayListsSaveUnderOneRflAndLoadBack) {
    rectest::MessageBoxes boxes({IDYES});
    Page page;
    page.script = [&](Page& p) {
        rectest::Command(p, IDC_RECLIST_ADD_ALL);
        // The second pass adds nothing, since both paths are already in the play list.
        rectest::Command(p, IDC_RECLIST_ADD_ALL);
        EXPECT_EQ(main.frame.playList.GetCount(), 2);
        // The name contains ".rfl" but does not end in it, so one is appended, giving
        // "evening.rfl.old.rfl".
        p.chosen = folder.File("evening.rfl.old").c_str();
        rectest::Command(p, IDC_RECLIST_SAVE);
        rectest::Command(p, IDC_RECLIST_REMOVE_ALL);
        EXPECT_EQ(main.frame.playList.GetCount(), 0);
        // Loading under the full name proves where the save put the list; emptying it before makes
        // sure that the two rows come from the file.
        p.chosen = folder.File("evening.rfl.old.rfl").c_str();
        rectest::Command(p, IDC_RECLIST_LOAD);
        EXPECT_EQ(::SendMessageA(rectest::Item(p, IDC_RECLIST_PLAY_LIST), LVM_GETITEMCOUNT, 0, 0), 2);
        Close(p);
    };
    Run(page);
    // The frame is told the name with the extension added, not the one that was chosen.
    EXPECT_STREQ(main.frame.savedName, folder.File("evening.rfl.old.rfl").c_str());
    ASSERT_EQ(main.frame.playList.GetCount(), 2);
    EXPECT_STREQ(main.frame.playList.GetAt(1)->GetPath(), folder.File("Radio.m2a").c_str());
}

TEST_F(RecordFileListDlgTest, PlayAsksTheFrameAndEndsOnlyWhenItPlays) {
    const struct {
        const char* name;
        bool select;
        BOOL answer;
        size_t plays;
        bool ends;
    } cases[] = {
        {"no selection does nothing", false, TRUE, 0, false},
        {"a refused file keeps the sheet", true, FALSE, 1, false},
        {"a played file ends it", true, TRUE, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main.frame.played.clear();
        main.frame.playAnswer = c.answer;
        Page page;
        page.script = [&](Page& p) {
            // Opening the page may have selected an item, so the selection is cleared first to
            // make the case without one real.
            for (int i = 0; i < List(p).GetItemCount(); ++i)
                List(p).SetItemState(i, 0, LVIS_SELECTED);
            if (c.select)
                Select(p, 0);
            rectest::Command(p, IDC_RECLIST_PLAY);
            // Where the page is expected to end the sheet itself, closing it here would hide a
            // failure to do so.
            if (!c.ends)
                Close(p);
        };
        EXPECT_EQ(Run(page), c.ends ? IDOK : IDABORT);
        EXPECT_EQ(main.frame.played.size(), c.plays);
        if (c.plays != 0) {
            EXPECT_EQ(main.frame.played[0], folder.File("News.mpg"));
        }
        // Play list mode is switched off even when the frame then refuses the file; without a
        // selection it is not touched and stays at -1.
        EXPECT_EQ(main.frame.playListMode, c.plays != 0 ? FALSE : -1);
        // The frame is shared by the cases, so the marker has to be put back for the next one.
        main.frame.playListMode = -1;
    }
}
