// A skinned window of the tests: binds a table given by the test and keeps
// the private messages and commands that reach it.
#pragma once

#include <vector>

#include "SkinTestSupport.h"
#include "skin/SkinFile.h"
#include "skin/SkinObject.h"
#include "skin/windows/SkinDialog.h"

class TestSkinDialog : public CSkinDialog {
public:
    TestSkinDialog(CSkinGroup* group, std::vector<CSkinItemInfo> rows = {})
        : CSkinDialog(nullptr, group), rows_(std::move(rows)) {}

    void SwitchShape() override {}
    BOOL ApplySkinItemTable() override {
        if (!GetSkinGroup())
            return FALSE;
        BindSkinItemTable(GetSkinGroup(), rows_.data(), static_cast<int>(rows_.size()));
        return TRUE;
    }
    void Reserved() override {}
    void PaintHook1() override {}
    void OnSkinLoaded() override { ++loads; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(LOWORD(wParam));
        return CSkinDialog::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER && message < 0x8000) {
            MSG msg = {};
            msg.hwnd = m_hWnd;
            msg.message = message;
            msg.wParam = wParam;
            msg.lParam = lParam;
            messages.push_back(msg);
        }
        return CSkinDialog::WindowProc(message, wParam, lParam);
    }
    std::vector<MSG> Messages(UINT message) const {
        std::vector<MSG> found;
        for (const MSG& msg : messages)
            if (msg.message == message)
                found.push_back(msg);
        return found;
    }

    int loads = 0;
    std::vector<UINT> commands;
    std::vector<MSG> messages;

private:
    std::vector<CSkinItemInfo> rows_;
};

// A small skin in the folder: group "Player", 200 x 100, a mask whose
// top-left 10 x 10 is black, button "Play" with its own pictures and a mask,
// a button cut from the group state bitmaps with a checked face from the
// named bitmap "StopDU", a slider, a picture area, an edit box.
inline void WriteFixtureSkin(const SkinFolderFixture& folder, const std::string& extraGroupKeys = "") {
    folder.WritePicture("Player_Base_Normal", SolidPixels(200, 100, 0x808080));
    SkinPixels mask = SolidPixels(200, 100, 0xFFFFFF);
    PaintPixels(mask, 0, 0, 10, 10, 0x000000);
    folder.WritePicture("Player_Base_Mask", mask);
    SkinPixels second = SolidPixels(200, 100, 0xFFFFFF);
    PaintPixels(second, 190, 90, 200, 100, 0x000000);
    folder.WritePicture("Player_Base_Mask_Second", second);
    for (const char* state : {"U", "D", "H", "X", "DU"})
        folder.WritePicture(std::string("Play") + state, SolidPixels(30, 20, 0x00FF00));
    folder.WritePicture("Player_Base_MouseDown", SolidPixels(200, 100, 0x0000FF));
    folder.WritePicture("Volume", SolidPixels(10, 10, 0xFF0000));
    folder.WritePicture("StopDU", SolidPixels(30, 20, 0x00FFFF));
    SkinPixels playMask = SolidPixels(30, 20, 0xFFFFFF);
    PaintPixels(playMask, 0, 0, 5, 20, 0xFF00FF);
    folder.WritePicture("Play_Mask", playMask);
    folder.WriteText("Player.SKN",
                     "[GROUP]\nGROUP_NUM=1\n[GROUP_0]\nGROUP_NAME=Player\nGROUP_SIZE=7\nBTN_SIZE=2\nSLD_SIZE=1\n"
                     "INFO_SIZE=1\nEDIT_SIZE=1\nBMP_SIZE=1\n" + extraGroupKeys +
                     "[GROUP_0_BASE]\nBASE_0=Player_Base_Normal\nBASE_1=Player_Base_Mask\n"
                     "BASE_2=Player_Base_Mask_Second\n"
                     "[GROUP_0_BMP]\nBMP_0=StopDU[0,0,30,20]\n"
                     "[GROUP_0_BTN]\nBTN_0=Play[10,10,40,30]\nBTN_1=Stop[50,10,80,30]\n"
                     "[GROUP_0_SLD]\nSLD_0=Volume[10,50,120,70]\nSLD_0_SLDTYPE=0\n"
                     "[GROUP_0_INFO]\nINFO_0=Display[130,50,190,70]\n"
                     "[GROUP_0_EDIT]\nEDIT_0=Name[130,10,190,30]\n");
}
