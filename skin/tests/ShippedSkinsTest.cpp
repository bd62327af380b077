// The shipped skins in skinned windows: a preview of every group of both
// skins (the panel in both shapes) and of the splash, written as pictures to
// the build tree; and seeded mutations of the default description, each
// loaded and shown without a crash.
#include "SkinTestDialog.h"

#include <fstream>
#include <random>
#include <sstream>

#include "skin/SkinFolder.h"
#include "skin/windows/SkinControlTable.h"
#include "skin/windows/SplashWnd.h"

namespace {

// The build tree as the program sees it (drive Z: is the root of the host).
std::string WindowsPath(std::string path) {
    // The path comes in by value, so the caller's string stays as it was: "/home/x" gives
    // "Z:\home\x".
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

const std::string kSkins = WindowsPath(LUMARQ_SKINS_DIR);
const std::string kPreviews = WindowsPath(LUMARQ_PREVIEW_DIR);

// The trailing backslash is part of the folder path: the splash test appends "Splash.bmp" straight
// to it.
void UseSkinFolder(const std::string& skin) { SkinFolderPath = CString((kSkins + "\\" + skin + "\\").c_str()); }

// The name is compared without regard to case. A group with another name gets an empty table, so
// its dialog is built with no control entries.
std::vector<CSkinItemInfo> TableFor(const CString& group) {
    if (group.CompareNoCase("Player") == 0)
        return std::vector<CSkinItemInfo>(SkinControlTable, SkinControlTable + SkinControlTableSize);
    return {};
}

// What the screen shows of a window, written as a 24-bit BMP.
void Screenshot(HWND window, const std::string& name) {
    // The picture is copied from the screen, not from the window, so the window has to be visible
    // and painted before the call. A failed assertion in here ends this helper only; the calling
    // test goes on.
    RECT r;
    ::GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // The bitmap is made for the screen DC: a new memory DC holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP shot = ::CreateCompatibleBitmap(screen, w, h);
    // The first bitmap is kept to be selected back, because GDI does not delete a bitmap that is
    // still selected into a DC.
    HGDIOBJ old = ::SelectObject(memory, shot);
    ::BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    const SkinPixels pixels = ReadSkinPixels(shot);
    ::DeleteObject(shot);
    ASSERT_GT(pixels.width, 0) << name;
    std::ofstream(kPreviews + "\\" + name + ".bmp", std::ios::binary) << BmpBytes(pixels);
}

class ShippedSkins : public ::testing::Test {
protected:
    void SetUp() override { InitSkinTestApp(); }
    // The folder path is global and would carry over into the next test. TearDown also runs after
    // a failed assertion.
    void TearDown() override { SkinFolderPath = ""; }
    FakeFrame frame;
};

TEST_F(ShippedSkins, PreviewOfEveryGroupAndTheSplash) {
    for (const std::string skin : {"default", "EPG"}) {
        UseSkinFolder(skin);
        const CString description = FirstSkinDescription(SkinFolderPath);
        ASSERT_FALSE(description.IsEmpty()) << skin;
        // The file owns the groups that the dialogs below point to, so it is declared outside the
        // group loop and outlives each dialog.
        CSkinFile file;
        ASSERT_EQ(1, file.Load(description));
        ASSERT_GT(file.GetGroupCount(), 0) << skin;
        for (int i = 0; i < file.GetGroupCount(); ++i) {
            CSkinGroup* group = file.GetGroup(i);
            TestSkinDialog dialog(group, TableFor(group->Name()));
            // The zoom type is set before the window exists, so it is already in place for
            // whatever Create sets off.
            dialog.SetZoomType(group->GetZoomType());
            ASSERT_TRUE(dialog.Create(IDD_SKIN_DIALOG, &frame));
            dialog.ShowWindow(SW_SHOW);
            // UpdateWindow paints at once and PumpMessages handles what is still queued; without
            // them the screenshot could catch a half-drawn window.
            dialog.UpdateWindow();
            PumpMessages();
            const std::string name = skin + "_" + group->Name().GetString();
            Screenshot(dialog.m_hWnd, name);
            // The region handle is null when the group has no second shape. Otherwise the same
            // dialog is reshaped and pictured again under the name with "_second" added.
            if (dialog.SecondShape().m_hObject) {
                dialog.ApplyRegion(&dialog.SecondShape(), TRUE);
                PumpMessages();
                Screenshot(dialog.m_hWnd, name + "_second");
            }
            // Showing, painting and changing the shape must not load the skin again.
            EXPECT_EQ(1, dialog.loads);
            dialog.DestroyWindow();
        }
    }
    // The loop left the folder at the EPG skin, and the splash picture is read from the default
    // one.
    UseSkinFolder("default");
    CSkinBitmap splash;
    ASSERT_TRUE(splash.LoadFromFile(SkinFolderPath + "Splash.bmp"));
    // The switch belongs to the class, not to a window, so it is turned off again below to leave
    // later tests unaffected.
    CSplashWnd::EnableSplashScreen(TRUE);
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(100, static_cast<HBITMAP>(splash.m_hObject), nullptr));
    PumpMessages();
    Screenshot(CSplashWnd::Current()->m_hWnd, "default_Splash");
    CSplashWnd::HideSplashScreen();
    CSplashWnd::EnableSplashScreen(FALSE);
    PumpMessages();
}

// Splits the text into lines, damages one to eight of them in place and joins them again. The
// generator is passed by reference, so successive calls continue one sequence and a fixed seed
// repeats the whole run.
std::string Mutate(const std::string& text, std::mt19937& random) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Only the line feed is removed here; a carriage return stays as the last character of its
    // line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const char* values[] = {"-1", "0", "2147483647", "-2147483648", "99999999999", "Play[10,20", "[1,2,3,4]",
                            "x[40,50,10,20]", "..\\..\\x", "C:\\windows", std::string(300, 'N').c_str(), "",
                            "\x01\xff", "17"};
    const int changes = 1 + static_cast<int>(random() % 8);
    // The number of lines does not change in this loop, and the empty check keeps the modulo below
    // from dividing by zero. One line may be hit more than once.
    for (int c = 0; c < changes && !lines.empty(); ++c) {
        std::string& line = lines[random() % lines.size()];
        switch (random() % 6) {
        case 0: {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                line = line.substr(0, equals + 1) + values[random() % (sizeof values / sizeof values[0])];
            break;
        }
        case 1: line.clear(); break;
        // The copy makes a duplicate and loses the line it replaces; the two picks may also be the
        // same line.
        case 2: line = lines[random() % lines.size()]; break;
        // The new byte can be zero or a line feed, which splits the line in the output.
        case 3: if (!line.empty()) line[random() % line.size()] = static_cast<char>(random() % 256); break;
        // The new length runs from 0 to one less than the old, so at least one character is lost.
        case 4: if (!line.empty()) line.resize(random() % line.size()); break;
        default: {
            const size_t equals = line.find('=');
            if (equals != std::string::npos)
                line = line.substr(0, equals + 1) + std::to_string(static_cast<int>(random() % 2000) - 1000);
            break;
        }
        }
    }
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

TEST_F(ShippedSkins, SeededMutationsOfTheDefaultSkinLoadAndShow) {
    UseSkinFolder("default");
    const CString description = FirstSkinDescription(SkinFolderPath);
    std::ifstream in(description.GetString(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that did
    // not open gives an empty text, which the next assertion catches.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    std::mt19937 random(20261218);
    // Every mutation is loaded and bound; every fifth is also shown. A load
    // reads every picture of the skin through the Wine server that all the
    // tests share, a good part of a second each: the reader's own fuzzer
    // covers far more descriptions than a window test can.
    const int rounds = 60;
    const int showEvery = 5;
    int shown = 0;
    for (int round = 0; round < rounds; ++round) {
        MemorySkinProfile profile(Mutate(text, random));
        CSkinFile file;
        // The result is not checked, since a damaged description may be refused; the file may then
        // hold no groups and the loops below do nothing.
        file.LoadFrom(profile);
        for (int i = 0; i < file.GetGroupCount(); ++i)
            BindSkinItemTable(file.GetGroup(i), SkinControlTable, SkinControlTableSize);
        // Rounds 0, 5, up to 55 get past this line: 12 rounds with at most two windows each.
        if (round % showEvery != 0)
            continue;
        for (int i = 0; i < file.GetGroupCount() && i < 2; ++i) {
            CSkinGroup* group = file.GetGroup(i);
            TestSkinDialog dialog(group, TableFor(group->Name()));
            dialog.SetZoomType(group->GetZoomType());
            ASSERT_TRUE(dialog.Create(IDD_SKIN_DIALOG, &frame)) << round;
            dialog.ShowWindow(SW_SHOWNOACTIVATE);
            // The resize makes the window lay itself out at a size the skin did not choose; the
            // position zeros are ignored because of SWP_NOMOVE.
            dialog.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
            PumpMessages();
            dialog.DestroyWindow();
            ++shown;
        }
    }
    // With 60 rounds this asks for more than 6 windows, so the test cannot pass when the mutations
    // leave almost nothing to show.
    EXPECT_GT(shown, rounds / showEvery / 2);
}

}  // namespace
