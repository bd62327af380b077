// The built viewer in processes of its own, on the pages the simulated
// broadcast writes: the page lists, the main program's messages, the
// subtitle image, the stored placement and a screenshot of page 150.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lumarq/WindowMessages.h"
#include "teletext/BmpReader.h"
#include "teletext/GlyphCanvas.h"
#include "teletext/TeletextPage.h"
#include "teletext/TeletextRenderer.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::WaitFor;

// Starts the built viewer as a separate process and drives it from outside, through window
// messages, the registry, files and shared memory. Each test gets its own program folder with
// freshly written pages, starts a process on it, waits for the frame and then asks its controls
// what they show. What the viewer does in its own time is polled with WaitFor, while an effect of
// a sent message can be checked at once. The registry key is shared by the tests, so it is deleted
// before each one.
const char kPlacementKey[] = "SOFTWARE\\Nerova\\Teletext";

// Puts a host path on drive Z: and turns its slashes round, so that /a/b becomes Z:\a\b.
std::string WindowsPath(const char* hostPath) {
    std::string path = "Z:";
    for (const char* c = hostPath; *c != '\0'; ++c)
        path += *c == '/' ? '\\' : *c;
    return path;
}

// True only when the program started and ended with code 0. One still running at the time limit
// reports STILL_ACTIVE, which is not 0, and so counts as failed too.
bool RunToEnd(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcess takes a writable command line, so the constant string is copied first.
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    WaitForSingleObject(info.hProcess, lumarq::test::kHangLimitMs);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code == 0;
}

// A program folder with Pagora, its fonts and the pages of the first
// satellite mux in both page folders.
class ProgramFolder {
public:
    // Copies the viewer and its fonts, then has the page writer fill both Data folders. A failed
    // copy is not reported here; it shows later when the viewer does not start or draw as
    // expected.
    ProgramFolder() {
        const std::string built = WindowsPath(PAGORA_BUILD_DIR);
        for (const char* name : {"Pagora.exe", "English.b", "German.b", "Swedish.b", "Turkish.b"})
            CopyFileA((built + "\\" + name).c_str(), folder_.File(name).c_str(), FALSE);
        written_ = true;
        for (const char* sub : {"TeleText", "Subtitle"}) {
            const std::string data = folder_.File(sub);
            CreateDirectoryA(data.c_str(), nullptr);
            CreateDirectoryA((data + "\\Data").c_str(), nullptr);
            // The run stands before the && so that the second folder is written even when the
            // first failed, while one failure still keeps the result false.
            written_ = RunToEnd("\"" + WindowsPath(SIM_TTXPAGES_EXE) + "\" \"" + WindowsPath(SIM_BROADCAST) +
                                "\" 11778000 4 \"" + data + "\\Data\"") &&
                       written_;
        }
    }
    bool Written() const { return written_; }
    std::string Exe() const { return folder_.File("Pagora.exe"); }
    std::string Path() const { return folder_.Path(); }

private:
    lumarq::test::TempFolder folder_{"pagora_e2e_"};
    bool written_ = false;
};

// Owns the process and its two handles for the length of a scope, so a test that stops at a failed
// assertion leaves no viewer behind to be found by the next one.
class PagoraProcess {
public:
    PagoraProcess(const std::string& exe, const std::string& arguments) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // The path is quoted because it may contain spaces; the arguments follow as they are.
        std::string line = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
        started_ = CreateProcessA(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                  &info_) != FALSE;
    }
    ~PagoraProcess() {
        if (!started_)
            return;
        // A timeout of 0 only asks for the state. TerminateProcess returns before the process is
        // gone, so its end is waited for, as it may still hold files in the program folder.
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, lumarq::test::kHangLimitMs);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    bool HasExited() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

    // The visible frame of class "Pagora" with the title.
    HWND WaitForFrame(const char* title) const {
        HWND frame = nullptr;
        // An early exit of the viewer ends the wait as well, so a crash does not cost the whole
        // time limit. The result may then be null, which callers must check.
        WaitFor([&] {
            frame = FindWindowA("Pagora", title);
            return (frame != nullptr && IsWindowVisible(frame)) || HasExited();
        });
        return frame;
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION info_{};
};

// Carries the wanted id into the enumeration callback and the found window back out, through the
// callback's one LPARAM.
struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<ChildSearch*>(context);
    if (GetDlgCtrlID(window) == search->id) {
        search->found = window;
        // FALSE ends the enumeration, so the first window with the id is kept.
        return FALSE;
    }
    return TRUE;
}

// EnumChildWindows also visits children of children, so a control inside a bar of the frame is
// found, which GetDlgItem on the frame would miss. Null when no window has the id.
HWND Child(HWND frame, int id) {
    ChildSearch search{id, nullptr};
    EnumChildWindows(frame, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<std::string> Items(HWND box) {
    std::vector<std::string> items;
    // A failed call gives CB_ERR, which is -1, and the loop then adds nothing.
    const int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
    // Wide texts: the system hands them across processes whole.
    for (int index = 0; index < count; ++index) {
        wchar_t text[32] = {};
        SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
        char narrow[32] = {};
        // The length -1 converts up to and including the terminating zero, so the narrow text is
        // ended properly.
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        items.emplace_back(narrow);
    }
    return items;
}

// A control's text, asked of the control itself (another process's).
std::string Text(HWND window) {
    wchar_t text[64] = {};
    // GetWindowText does not fetch the text of a control in another process, so the message is
    // sent directly.
    SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    char narrow[64] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items)
        joined += item + " ";
    return joined;
}

// Compares whole texts, so "10" is not found in a list that only has "100".
bool Contains(const std::vector<std::string>& items, const char* item) {
    for (const std::string& entry : items) {
        if (entry == item)
            return true;
    }
    return false;
}

// Creates the key when it is missing, which it is after SetUp. The assertion leaves only this
// function, and the calling test goes on.
void WriteDword(const char* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPlacementKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// False when the key or the value is missing, so a test can tell a value that was never stored
// from a stored 0.
bool ReadDword(const char* name, DWORD& value) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPlacementKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = sizeof value;
    const bool found = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
                       ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

// Whether the screen shows yellow in the view's second row of cells.
bool ShowsYellowInRowOne(HWND view) {
    RECT client;
    GetClientRect(view, &client);
    POINT origin{0, 0};
    ClientToScreen(view, &origin);
    HDC screen = GetDC(nullptr);
    bool yellow = false;
    // Samples the columns 4 to 8 at three heights within the cell row. With a client area of 400 x
    // 300 the second row starts at y 12, and the samples lie at y 15, 18 and 21. Several points
    // are needed because a single one may fall on the background between strokes.
    for (int column = 4; column < 9 && !yellow; ++column) {
        for (int part = 1; part < 4 && !yellow; ++part) {
            const int x = origin.x + column * client.right / 40;
            const int y = origin.y + client.bottom / 25 + part * client.bottom / 100;
            yellow = GetPixel(screen, x, y) == RGB(255, 255, 0);
        }
    }
    ReleaseDC(nullptr, screen);
    return yellow;
}

// The client area of the window, as the screen shows it, as a 24-bit BMP
// file.
void WriteScreenshot(HWND window, const std::string& path) {
    RECT client;
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC source = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    // A positive height makes the section bottom row first, the usual order of a BMP file, so the
    // bits can be written out unchanged.
    info.bmiHeader.biHeight = client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, client.right, client.bottom, source, origin.x, origin.y, SRCCOPY);
    // The copy may still be batched, and the bits are read from memory below, so GDI has to finish
    // first.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: 401 pixels take 1203 bytes and are stored as 1204.
    const DWORD imageBytes = ((client.right * 3 + 3) & ~3) * client.bottom;
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    // The two headers take 14 + 40 = 54 bytes, and at 24 bits no colour table comes between them
    // and the pixels.
    header.bfOffBits = sizeof header + sizeof info.bmiHeader;
    header.bfSize = header.bfOffBits + imageBytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, &header, sizeof header, &written, nullptr);
    WriteFile(file, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr);
    WriteFile(file, bits, imageBytes, &written, nullptr);
    CloseHandle(file);
    // The old bitmap goes back first, since the picture cannot be deleted while selected.
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(nullptr, source);
}

class PagoraEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A placement stored by an earlier test would otherwise move this test's frame. The result
        // is not checked, since the key may not exist yet.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kPlacementKey);
        ASSERT_TRUE(folder.Written()) << "sim_ttxpages wrote no pages";
    }
    ProgramFolder folder;
};

TEST_F(PagoraEndToEndTest, ListsThePagesFollowsTheMainProgramAndSavesItsPlacementOnExit) {
    PagoraProcess pagora(folder.Exe(), "");
    const HWND frame = pagora.WaitForFrame("Teletext Viewer");
    ASSERT_NE(frame, nullptr);
    const HWND pages = Child(frame, 1008);
    const HWND subPages = Child(frame, 1010);
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(subPages, nullptr);
    // The frame can be visible before its page list is filled, so the list is read again until the
    // three pages are there.
    ASSERT_TRUE(WaitFor([&] {
        const auto items = Items(pages);
        return Contains(items, "100") && Contains(items, "101") && Contains(items, "150");
    })) << "pages listed: " << Joined(Items(pages));

    // SendMessage returns once the frame has handled the message, so page 101 is asked for after
    // page 100 and must be the one left showing.
    SendMessageA(frame, WM_APP_TTX_SHOW_PAGE, 100, 0);
    SendMessageA(frame, WM_APP_TTX_SHOW_PAGE, 101, 0);
    EXPECT_TRUE(WaitFor([&] { return Text(pages) == "101" && Items(subPages).size() == 3; }))
        << Text(pages) << " with " << Items(subPages).size() << " sub-pages";

    // The screenshot of page 150 for the issue, in the build tree.
    SendMessageA(frame, WM_APP_TTX_SHOW_PAGE, 150, 0);
    ASSERT_TRUE(WaitFor([&] { return Text(pages) == "150"; }));
    const HWND view = Child(frame, 0xE900);
    ASSERT_NE(view, nullptr);
    // Drawn once its second row shows the yellow of page 150's title.
    EXPECT_TRUE(WaitFor([&] { return ShowsYellowInRowOne(view); }));
    WriteScreenshot(view, WindowsPath(PAGORA_BUILD_DIR) + "\\pagora_page150.bmp");

    // The lists are checked right after the sent messages without polling, so the reset has to
    // empty them before it returns.
    SendMessageA(frame, WM_APP_TTX_STOP, 0, 0);
    SendMessageA(frame, WM_APP_TTX_RESET, 0, 0);
    EXPECT_EQ(Items(pages).size(), 0u);
    EXPECT_EQ(Items(subPages).size(), 0u);

    RECT placed;
    // Taken before the exit, because the window is gone by the time the stored values can be read.
    GetWindowRect(frame, &placed);
    // Posted, so that the test does not wait inside a call to a frame that is being destroyed.
    PostMessageA(frame, WM_COMMAND, 57665, 0);
    ASSERT_TRUE(WaitFor([&] { return pagora.HasExited(); }));
    // The mode starts at 7, a value the test does not expect, so that the 0 checked below must
    // have come from the registry.
    DWORD left = 0, top = 0, right = 0, bottom = 0, mode = 7;
    ASSERT_TRUE(ReadDword("WndLeft", left));
    ASSERT_TRUE(ReadDword("WndTop", top));
    ASSERT_TRUE(ReadDword("WndRight", right));
    ASSERT_TRUE(ReadDword("WndBottom", bottom));
    ASSERT_TRUE(ReadDword("WndMode", mode));
    // The registry holds unsigned values; the cast back to LONG restores a negative coordinate.
    EXPECT_EQ(static_cast<LONG>(left), placed.left);
    EXPECT_EQ(static_cast<LONG>(top), placed.top);
    EXPECT_EQ(static_cast<LONG>(right), placed.right);
    EXPECT_EQ(static_cast<LONG>(bottom), placed.bottom);
    EXPECT_EQ(mode, 0u);
}

// Only the top is out of range here: the other edges would be accepted, and a top of -19 would be
// too. The frame must therefore drop the whole stored rectangle and not just its top.
TEST_F(PagoraEndToEndTest, AStoredTopOfMinusTwentyCentresTheFrame) {
    WriteDword("WndLeft", 10);
    WriteDword("WndTop", static_cast<DWORD>(-20));
    WriteDword("WndRight", 600);
    WriteDword("WndBottom", 500);
    WriteDword("WndMode", 0);
    PagoraProcess pagora(folder.Exe(), "");
    const HWND frame = pagora.WaitForFrame("Teletext Viewer");
    ASSERT_NE(frame, nullptr);
    RECT rect;
    GetWindowRect(frame, &rect);
    EXPECT_NE(rect.left, 10);
    EXPECT_NE(rect.top, -20);
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // The midpoints are compared with a tolerance of 2 because halving odd sums loses a pixel.
    EXPECT_NEAR((rect.left + rect.right) / 2, (area.left + area.right) / 2, 2);
    EXPECT_NEAR((rect.top + rect.bottom) / 2, (area.top + area.bottom) / 2, 2);
    PostMessageA(frame, WM_COMMAND, 57665, 0);
    EXPECT_TRUE(WaitFor([&] { return pagora.HasExited(); }));
}

// The first visible file dialog of the process.
HWND WaitForFileDialog(const PagoraProcess& pagora) {
    HWND dialog = nullptr;
    // Ends early when the viewer exits, so the returned window may be null.
    WaitFor([&] {
        dialog = FindWindowA("#32770", nullptr);
        return (dialog != nullptr && IsWindowVisible(dialog)) || pagora.HasExited();
    });
    return dialog;
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
    // The last byte is made unsigned before its shift, as a value from 0x80 up would run into the
    // sign bit of an int. Four bytes must exist from the offset on.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Saves page 100 through the real dialog, then draws the same page file with the same font in this
// process and compares the two pictures pixel by pixel.
TEST_F(PagoraEndToEndTest, SaveAsWritesTheShownPageAsTheFontDrawsIt) {
    PagoraProcess pagora(folder.Exe(), "");
    const HWND frame = pagora.WaitForFrame("Teletext Viewer");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitFor([&] { return Text(Child(frame, 1008)) == "100"; }));

    // The command opens a modal dialog, so a sent message would not return until the dialog
    // closed, and the test could not fill it in.
    PostMessageA(frame, WM_COMMAND, 32784, 0);
    const HWND dialog = WaitForFileDialog(pagora);
    ASSERT_NE(dialog, nullptr);
    const std::string saved = folder.Path() + "\\page100.bmp";
    // Widens each char by itself, which is right for a path of plain ASCII characters.
    std::wstring wide(saved.begin(), saved.end());
    // The name box of the explorer-style dialog (a combo box, or an edit),
    // which the dialog may still be making when its window is found.
    HWND name = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        name = GetDlgItem(dialog, 1148);
        if (name == nullptr)
            name = GetDlgItem(dialog, 1152);
        return name != nullptr;
    }));
    SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    std::vector<uint8_t> file;
    // The file exists before it is complete, so it is read anew until its size field matches the
    // bytes present. More than 54 bytes are required first, which also keeps the reads of the
    // header fields inside the file.
    ASSERT_TRUE(WaitFor([&] {
        std::ifstream in(saved, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return file.size() > 54 && Le32(file, 2) == file.size();
    })) << "the size field counts the whole file";
    ASSERT_EQ(file[0], 'B');
    const int width = static_cast<int>(Le32(file, 18));
    const int height = static_cast<int>(Le32(file, 22));
    const int depth = file[28] | file[29] << 8;
    // The saved picture may be larger than the page; only the top left 400 x 300 pixels are
    // compared.
    ASSERT_GE(width, 400);
    ASSERT_GE(height, 300);
    ASSERT_TRUE(depth == 24 || depth == 32) << depth;

    // The page as the model draws it with English.b from the same file.
    teletext::CBmpReader reader;
    const std::vector<uint32_t> font = reader.ReadBmpFile((WindowsPath(PAGORA_BUILD_DIR) + "\\English.b").c_str());
    ASSERT_FALSE(font.empty());
    teletext::CTeletextRenderer renderer(font.data(), reader.Width(), reader.Height());
    teletext::CTeletextPage page(&renderer);
    ASSERT_EQ(page.LoadPageFile((folder.Path() + "\\TeleText\\Data\\100_00.dat").c_str()), 1);
    teletext::CMemoryCanvas expected(400, 300);
    page.DrawCells(expected, 0, teletext::kCells, 0);

    // Rows are rounded up to whole 32-bit units: 400 pixels at 24 bits are 9600 bits, or 1200
    // bytes.
    const size_t rowBytes = ((static_cast<size_t>(width) * depth + 31) / 32) * 4;
    const size_t bits = Le32(file, 10);
    int differing = 0;
    // Rows 1 to 23: row 0 holds the running clock.
    for (int y = 12; y < 288; ++y) {
        for (int x = 0; x < 400; ++x) {
            // The file has its bottom row first, so with a height of 300 the picture's y 12 is row
            // 287 of the file.
            const size_t at = bits + static_cast<size_t>(height - 1 - y) * rowBytes + static_cast<size_t>(x) * depth / 8;
            // Only blue, green and red are joined, so the fourth byte of a 32-bit picture does not
            // count as a difference.
            const uint32_t pixel = file[at] | file[at + 1] << 8 | static_cast<uint32_t>(file[at + 2]) << 16;
            // Differences are counted and checked once, so a wrong picture gives one failure with
            // its extent and not thousands.
            differing += pixel != expected.Pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    PostMessageA(frame, WM_COMMAND, 57665, 0);
    EXPECT_TRUE(WaitFor([&] { return pagora.HasExited(); }));
}

// Global because the window procedure has no link to the test's locals; it is cleared before the
// viewer starts.
std::vector<std::pair<WPARAM, LPARAM>> g_notices;

LRESULT CALLBACK MainProgramProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP_TTX_NOTIFY) {
        g_notices.emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Plays the main program: a window of the class "SolvaneClass" collects the viewer's notices, and
// the image is then read from the shared memory while the viewer still runs.
TEST_F(PagoraEndToEndTest, SubtitleModeAnnouncesEachImageInTheSharedMemory) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MainProgramProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "SolvaneClass";
    RegisterClassA(&windowClass);
    // Made before the viewer starts, so that there is a window to receive even its first notice.
    HWND main = CreateWindowA("SolvaneClass", "main program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 640, 480,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(main, nullptr);
    g_notices.clear();
    {
        // The inner scope ends the process before the last check, while the main window lives on
        // to receive the closing notice.
        PagoraProcess pagora(folder.Exe(), "150");
        const HWND frame = pagora.WaitForFrame("Subtitle Viewer");
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            for (const auto& notice : g_notices) {
                if (notice.first == 9)
                    return true;
            }
            return pagora.HasExited();
        }));
        LPARAM size = 0;
        // A later notice replaces an earlier one, so the size belongs to the newest image seen.
        for (const auto& notice : g_notices) {
            if (notice.first == 9)
                size = notice.second;
        }
        // A named mapping lasts only while some process holds it, so it is opened before the
        // viewer is told to exit.
        HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "Teletext_Subtitle");
        ASSERT_NE(mapping, nullptr);
        const auto* image = static_cast<const BYTE*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image[0], 'B');
        EXPECT_EQ(image[1], 'M');
        DWORD fileSize = 0;
        LONG width = 0;
        LONG height = 0;
        // The fields lie at offsets 2, 18 and 22, none a multiple of 4, so they are copied out and
        // not read through a pointer.
        memcpy(&fileSize, image + 2, 4);
        memcpy(&width, image + 18, 4);
        memcpy(&height, image + 22, 4);
        EXPECT_EQ(static_cast<LPARAM>(fileSize), size);
        EXPECT_EQ(width, 400);
        EXPECT_EQ(height, 300);
        UnmapViewOfFile(image);
        CloseHandle(mapping);
        PostMessageA(frame, WM_COMMAND, 57665, 0);
        EXPECT_TRUE(WaitFor([&] { return pagora.HasExited(); }));
    }
    // The frame's end is announced (posted, so this window's queue has it).
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& notice : g_notices) {
            if (notice.first == 1)
                return true;
        }
        return false;
    }));
    DestroyWindow(main);
}

}  // namespace
