// The made skins as the viewer meets them: every picture loads as a DIB
// section of the size its header gives, every cursor loads, and the
// platform's own profile functions read the descriptions.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kSkins = LUMARQ_SKINS_DIR;

// Gives bare file names without the folder, in the order the search finds them. No match and a
// missing folder both give an empty list, so callers must check the count before they rely on a
// loop over it.
std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first match, so the name is taken before the search
    // moves on.
    do {
        names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// Joins four bytes with the lowest first: 40 01 00 00 in hex gives 320. The buffer starts at zero,
// so a file that cannot be opened gives 0.
int32_t HeaderInt(const std::string& path, std::streamoff at) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(at);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    // The top byte is made unsigned before its shift, as a value of 0x80 or more would not fit a
    // signed int.
    return static_cast<int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
}

TEST(SkinFilesLoadTest, EveryPictureLoadsAtTheSizeOfItsHeader) {
    for (const char* skin : {"default", "EPG"}) {
        const std::string folder = kSkins + "\\" + skin;
        const auto pictures = FilesIn(folder, "*.bmp");
        // Without this a folder with no pictures would pass, since the loop would check nothing.
        EXPECT_GT(pictures.size(), 20u) << skin;
        for (const std::string& name : pictures) {
            const std::string path = folder + "\\" + name;
            // LR_CREATEDIBSECTION keeps the file's own colour depth instead of converting to the
            // display's, which the check for 24 bits needs.
            HBITMAP bitmap = static_cast<HBITMAP>(
                LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE));
            ASSERT_NE(nullptr, bitmap) << path;
            BITMAP info{};
            ASSERT_NE(0, GetObjectA(bitmap, sizeof info, &info));
            // The 14-byte file header and the 4-byte size field put the width at offset 18 and the
            // height at 22.
            EXPECT_EQ(HeaderInt(path, 18), info.bmWidth) << path;
            EXPECT_EQ(HeaderInt(path, 22), info.bmHeight) << path;
            EXPECT_EQ(24, info.bmBitsPixel) << path;
            DeleteObject(bitmap);
        }
    }
}

TEST(SkinFilesLoadTest, TheThreeCursorsLoad) {
    for (const char* name : {"Hand.cur", "Hand_H.cur", "Hand_V.cur"}) {
        const std::string path = kSkins + "\\default\\" + name;
        HCURSOR cursor = LoadCursorFromFileA(path.c_str());
        ASSERT_NE(nullptr, cursor) << path;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(11u, info.xHotspot);
        EXPECT_EQ(1u, info.yHotspot);
        // GetIconInfo makes new bitmaps that the caller must delete; a black and white cursor has
        // no colour bitmap.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyCursor(cursor);
    }
}

TEST(SkinFilesLoadTest, ProfileFunctionsReadTheDescriptions) {
    struct Case {
        const char* skin;
        const char* pattern;
        int groups;
        const char* firstGroup;
        int firstZoomType;
    };
    // Each pattern must match exactly one file.
    for (const Case& c : {Case{"default", "*.SKN", 2, "Player", 0}, Case{"EPG", "EPG.SKN", 1, "Player", 8}}) {
        const std::string folder = kSkins + "\\" + c.skin;
        const auto found = FilesIn(folder, c.pattern);
        ASSERT_EQ(1u, found.size()) << c.skin;
        const std::string path = folder + "\\" + found[0];
        // The default of -1 tells a missing key from a real 0. The function returns an unsigned
        // value, and the cast brings the -1 back. The path is a full one because a bare name would
        // be looked for in the Windows folder.
        EXPECT_EQ(c.groups, static_cast<int>(GetPrivateProfileIntA("GROUP", "GROUP_NUM", -1, path.c_str())));
        char name[256] = {};
        GetPrivateProfileStringA("GROUP_0", "GROUP_NAME", "", name, sizeof name, path.c_str());
        EXPECT_STREQ(c.firstGroup, name);
        EXPECT_EQ(c.firstZoomType, static_cast<int>(GetPrivateProfileIntA("GROUP_0", "GROUP_ZOOM_TYPE", -1, path.c_str())));
        char button[256] = {};
        GetPrivateProfileStringA("GROUP_0_BTN", "BTN_0", "", button, sizeof button, path.c_str());
        EXPECT_NE(nullptr, std::strchr(button, '[')) << button;
    }
}

}  // namespace
