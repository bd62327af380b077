// The viewer's resources: menu 128 in its six languages, the keys, the
// texts, the dialogs, the toolbar with its picture, the icon and the hand.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Geometry.h"
#include "framework/ToolBar.h"
#include "teletext/resource.h"

namespace {

// One line of a menu flattened into a list. Depth 0 is the menu bar itself, and the text is UTF-8
// with its ampersand and its tab before the key name kept, so a moved mnemonic counts as a
// difference.
struct MenuEntry {
    int depth;
    UINT id;   // 0 separators, -1 submenus
    std::string text;
    bool operator==(const MenuEntry& other) const {
        return depth == other.depth && id == other.id && text == other.text;
    }
};

// Appends the menu in reading order: an entry first, then, if it opens a submenu, that submenu's
// entries one level deeper. "&Save" at depth 1 is thus followed by its three choices at depth 2,
// and depth with position is enough to tell the tree.
void Walk(HMENU menu, int depth, std::vector<MenuEntry>& out) {
    const int count = GetMenuItemCount(menu);
    for (int index = 0; index < count; ++index) {
        wchar_t text[128] = {};
        // The wide call keeps Russian, Polish and Turkish letters whatever the system code page
        // is. A separator has no text, so its buffer stays empty.
        GetMenuStringW(menu, static_cast<UINT>(index), text, 128, MF_BYPOSITION);
        char utf8[512] = {};
        // A UTF-16 unit needs at most 3 bytes in UTF-8, so 127 of them and the terminator take at
        // most 382 of the 512 bytes. The length -1 makes the call convert the terminator too.
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        HMENU sub = GetSubMenu(menu, index);
        out.push_back({depth, sub != nullptr ? static_cast<UINT>(-1) : GetMenuItemID(menu, index), utf8});
        if (sub != nullptr)
            Walk(sub, depth + 1, out);
    }
}

// Asks for the menu by language, where LoadMenu would leave the choice to the user's settings. A
// menu that is not found gives an empty list.
std::vector<MenuEntry> MenuOfLanguage(WORD language) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(4) /* RT_MENU */, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                  language);
    std::vector<MenuEntry> entries;
    if (found == nullptr)
        return entries;
    // The menu is built from the template in memory and belongs to no window, so it has to be
    // destroyed here. DestroyMenu takes the submenus with it, hence the walk comes first.
    HMENU menu = LoadMenuIndirectW(LockResource(LoadResource(module, found)));
    Walk(menu, 0, entries);
    DestroyMenu(menu);
    return entries;
}

// The reference language: its menu is checked entry by entry, and the other five are then compared
// with it.
const WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

TEST(PagoraResourcesTest, EnglishMenuHasThePartsTextsWithPageUpForNext) {
    // Order counts, since entries are compared by position. 57601, 57607, 57636 and 57665 are
    // expected again from the accelerator table below, so a number changed here must change there
    // too.
    const std::vector<MenuEntry> expected = {
        {0, UINT(-1), "&File"},
        {1, 57601, "&Open...\tCtrl+O"},
        {1, UINT(-1), "&Save"},
        {2, 32774, "Current SubPage"},
        {2, 32775, "Current Page"},
        {2, 32776, "Magazine"},
        {1, 32784, "Save &As ..."},
        {1, 0, ""},
        {1, 57607, "&Print...\tCtrl+P"},
        {1, 57609, "Print Pre&view"},
        {1, 57606, "P&rint Setup..."},
        {1, 0, ""},
        {1, 57616, "Recent File"},
        {1, 0, ""},
        {1, 57665, "E&xit"},
        {0, UINT(-1), "&Edit"},
        {1, 57636, "&Find ...\tCtrl+F"},
        {0, UINT(-1), "&View"},
        {1, 32781, "&Hold\tHome"},
        {1, 32782, "&Flash\tEnd"},
        {1, 32778, "&GoTo ...\tCtrl+G"},
        {1, 32779, "&Previous\tPage Down"},
        {1, 32780, "&Next\tPage Up"},
        {0, UINT(-1), "&Window"},
        {1, 32777, "&Full Screen"},
        {0, UINT(-1), "&Help"},
        {1, 57664, "&About TeleText Viewer..."},
    };
    const std::vector<MenuEntry> english = MenuOfLanguage(kEnglish);
    // Must stop the test on a mismatch, because the loop indexes both lists by the expected size.
    ASSERT_EQ(english.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(english[index].depth, expected[index].depth) << index;
        EXPECT_EQ(english[index].id, expected[index].id) << index;
        EXPECT_EQ(english[index].text, expected[index].text) << index;
    }
}

TEST(PagoraResourcesTest, EveryLanguageHasTheSameCommandsTranslated) {
    const std::vector<MenuEntry> english = MenuOfLanguage(kEnglish);
    const struct {
        WORD language;
        // The text of the first menu, which shows that the wanted language was really loaded. It
        // also labels the failures. Walk gives UTF-8, so these literals must be compiled as UTF-8
        // as well.
        const char* file;
    } languages[] = {
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), "&Datei"},
        {MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT), "&Plik"},
        {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), "&Файл"},
        {MAKELANGID(LANG_TURKISH, SUBLANG_DEFAULT), "&Dosya"},
        {MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN), "&Arquivo"},
    };
    for (const auto& language : languages) {
        const std::vector<MenuEntry> translated = MenuOfLanguage(language.language);
        ASSERT_EQ(translated.size(), english.size()) << language.file;
        EXPECT_EQ(translated[0].text, language.file);
        for (size_t index = 0; index < english.size(); ++index) {
            EXPECT_EQ(translated[index].id, english[index].id) << language.file << " " << index;
            EXPECT_EQ(translated[index].depth, english[index].depth) << language.file << " " << index;
            // Separators have id 0 and an empty text in each language, so they cannot differ.
            // Submenus carry -1 and are therefore compared.
            if (english[index].id != 0) {
                EXPECT_NE(translated[index].text, english[index].text) << language.file << " " << index;
            }
        }
    }
}

TEST(PagoraResourcesTest, KeysGiveTheirCommands) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    ACCEL keys[64];
    const int count = CopyAcceleratorTableA(table, keys, 64);
    // A control character may come as itself or as Ctrl and its letter.
    auto command = [&](WORD key, BYTE virtualKey) -> int {
        // Returns the command of the first entry that fits, or -1 if none does, so a missing key
        // shows up as a wrong number. A nonzero virtualKey asks for a virtual key code, zero for a
        // character.
        for (int index = 0; index < count; ++index) {
            const bool isVirtual = (keys[index].fVirt & FVIRTKEY) != 0;
            const bool control = (keys[index].fVirt & FCONTROL) != 0;
            // Ctrl must be off here, so Ctrl+Home would not pass for Home. Shift and Alt are not
            // looked at.
            if (isVirtual == (virtualKey != 0) && !control && keys[index].key == key)
                return keys[index].cmd;
            // Adding 0x40 turns a control character into its letter: 5 + 0x40 is 0x45, 'E'. An
            // entry stored as virtual key E with Ctrl thus answers to 5 as well.
            if (virtualKey == 0 && key < 0x20 && isVirtual && control && keys[index].key == key + 0x40)
                return keys[index].cmd;
        }
        return -1;
    };
    EXPECT_EQ(command(5 /* Ctrl+E */, 0), 57665);
    EXPECT_EQ(command(VK_ESCAPE, 1), 57665);
    // Character accelerators tell capitals from small letters, so both forms need an entry of
    // their own.
    for (char c : {'A', 'a', 'Q', 'q'})
        EXPECT_EQ(command(static_cast<WORD>(c), 0), 57665) << c;
    EXPECT_EQ(command(6 /* Ctrl+F */, 0), 57636);
    EXPECT_EQ(command(7 /* Ctrl+G */, 0), ID_GOTO_PAGE);
    EXPECT_EQ(command(15 /* Ctrl+O */, 0), 57601);
    EXPECT_EQ(command(16 /* Ctrl+P */, 0), 57607);
    // 57603 does not occur in the expected menu, where "&Save" only opens a submenu; this test
    // reaches it by key alone.
    EXPECT_EQ(command(19 /* Ctrl+S */, 0), 57603);
    EXPECT_EQ(command(VK_HOME, 1), ID_HOLD);
    EXPECT_EQ(command(VK_END, 1), ID_FLASH);
    // VK_PRIOR is Page Up and VK_NEXT is Page Down, so VK_NEXT rightly goes with the previous
    // page, as the menu texts say.
    EXPECT_EQ(command(VK_PRIOR, 1), ID_NEXT_PAGE);
    EXPECT_EQ(command(VK_NEXT, 1), ID_PREVIOUS_PAGE);
    for (char c : {'W', 'w', 'Y', 'y', 'Z', 'z'})
        EXPECT_EQ(command(static_cast<WORD>(c), 0), ID_FULL_SCREEN) << c;
    DestroyAcceleratorTable(table);
}

TEST(PagoraResourcesTest, TextsAreThePartsOwn) {
    const struct {
        UINT id;
        // The first string holds seven fields split by newlines, three of them empty. Dropping a
        // newline would shift the fields behind it.
        const char* text;
    } strings[] = {
        {IDR_MAINFRAME, "Pagora\n\nPagora\n\n\nPagora.Document\nPagora Document"},
        {61446, "OK"},
        {61447, "Can't open file for reading :\n"},
        {61448, "Read Error!"},
        {61449, "Not a valid BMP File"},
        {61450, "This is a compressed file."},
        {61451, "Out of memory"},
        {61452, "Corrupt palette"},
        {61453, "Memory alloc Failed"},
        {61460, "Page"},
        {61461, "Sub Page"},
        {61462, "Status : Detecting ..."},
        {61463, "Teletext Viewer"},
        {61464, "DVB Teletext File(*.ttx)|*.ttx|"},
        {61465, "BMP File(*.bmp)|*.bmp|"},
    };
    for (const auto& string : strings) {
        // Cleared for each string, so an id that is not in the resources compares as an empty text
        // and fails.
        char text[256] = {};
        LoadStringA(GetModuleHandleA(nullptr), string.id, text, sizeof text);
        EXPECT_STREQ(text, string.text) << string.id;
    }
}

// A control that the template must contain. A null text means that the caption is not compared, as
// for the combo boxes, the edit field and the list.
struct DialogControl {
    int id;
    const char* className;
    const char* text;
};

// FALSE leaves each message to the default handling, so the template is tested without the
// program's own dialog code.
INT_PTR CALLBACK IgnoreDialogMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Creates the dialog modeless, so no message loop or click is needed to get past it. Controls
// beyond the listed ones go unnoticed. A failed ASSERT leaves only this helper, and the caller
// goes on to its next dialog.
void ExpectDialog(UINT templateId, const char* caption, const std::vector<DialogControl>& controls) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), nullptr,
                                     IgnoreDialogMessage, 0);
    ASSERT_NE(dialog, nullptr) << templateId;
    char text[128] = {};
    GetWindowTextA(dialog, text, sizeof text);
    EXPECT_STREQ(text, caption);
    for (const DialogControl& control : controls) {
        HWND item = GetDlgItem(dialog, control.id);
        ASSERT_NE(item, nullptr) << templateId << " " << control.id;
        char className[64] = {};
        GetClassNameA(item, className, sizeof className);
        // The comparison is case-sensitive and expects the spelling under which Windows registers
        // its classes, such as "ListBox".
        EXPECT_STREQ(className, control.className) << control.id;
        if (control.text != nullptr) {
            GetWindowTextA(item, text, sizeof text);
            EXPECT_STREQ(text, control.text) << control.id;
        }
    }
    DestroyWindow(dialog);
}

TEST(PagoraResourcesTest, DialogsHoldTheirControls) {
    ExpectDialog(IDD_ABOUTBOX, "About TeleText Viewer", {{IDOK, "Button", "OK"}});
    ExpectDialog(IDD_GOTO_PAGE, "Goto Page/SubPage",
                 {{IDC_PAGE_COMBO, "ComboBox", nullptr}, {IDC_SUBPAGE_COMBO, "ComboBox", nullptr},
                  {IDOK, "Button", "OK"}, {IDCANCEL, "Button", "Cancel"}});
    ExpectDialog(IDD_FIND_STRING, "Find String ...",
                 {{IDC_FIND_TEXT, "Edit", nullptr}, {IDC_HIT_LIST, "ListBox", nullptr}, {IDC_FIND, "Button", "Find"},
                  {IDOK, "Button", "OK"}, {IDCANCEL, "Button", "Cancel"}, {IDC_FIND_EXIT, "Button", "Exit"}});
}

TEST(PagoraResourcesTest, ToolbarIconAndHandAreMade) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDR_TOOLBAR), MAKEINTRESOURCEA(241));
    ASSERT_NE(found, nullptr);
    fw::ToolBarResource toolbar;
    ASSERT_TRUE(fw::ParseToolBarResource(static_cast<const BYTE*>(LockResource(LoadResource(module, found))),
                                         SizeofResource(module, found), toolbar));
    EXPECT_EQ(toolbar.width, 16);
    EXPECT_EQ(toolbar.height, 15);
    int buttons = 0;
    // Command 0 is a separator and has no picture, so only the others count towards the width of
    // the bitmap: ten buttons would need 160 pixels.
    for (WORD command : toolbar.commands)
        buttons += command != 0 ? 1 : 0;
    EXPECT_EQ(toolbar.commands.front(), 0) << "room for the page boxes first";

    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(IDR_TOOLBAR));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 16 * buttons) << "one picture a button";
    EXPECT_EQ(info.bmHeight, 15);
    DeleteObject(bitmap);

    // LoadIcon and LoadCursor give shared handles that must not be destroyed, unlike the bitmap
    // above.
    EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(IDR_MAINFRAME)), nullptr);
    EXPECT_NE(LoadCursorA(module, MAKEINTRESOURCEA(IDC_LINK_HAND)), nullptr);
}

TEST(PagoraResourcesTest, ToolbarLoadsWithRoomForThePageBoxes) {
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "toolbar frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300), nullptr, 0));
    CToolBar bar;
    ASSERT_TRUE(bar.CreateEx(&frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
    ASSERT_TRUE(bar.LoadToolBar(IDR_TOOLBAR));
    // The count includes separators. Index 0 is the leading one, which puts the first button,
    // 57601, at index 1.
    EXPECT_EQ(bar.GetCount(), 14);
    EXPECT_EQ(bar.GetItemID(1), 57601u);
    EXPECT_EQ(bar.CommandToIndex(ID_NEXT_PAGE), 8);
    // For a separator the last argument is its width in pixels, as the rectangle read back below
    // confirms.
    bar.SetButtonInfo(0, ID_SEPARATOR, TBBS_SEPARATOR, 224);
    CRect room;
    bar.GetItemRect(0, &room);
    EXPECT_EQ(room.Width(), 224);
    // The bar has to be taller than its 15 pixel pictures when laid out at the frame's width of
    // 500.
    EXPECT_GT(bar.CalcHeight(500), 15);
}

}  // namespace
