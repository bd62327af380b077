// The viewer's skinned control panel: the "Player" group of the skin in a
// top-level window beside the video. Its buttons are commands that reach the
// frame through the dialog's command routing; the frame drives every display
// through the operations below. The panel decides nothing about playback.
#pragma once

#include <array>

#include "skin/windows/DspInfoWnd.h"
#include "skin/windows/SkinDialog.h"

class CSkinObject;
class IPanelFrame;
struct PanelInputs;

class CMainPanel : public CSkinDialog {
public:
    CMainPanel(CWnd* parent, CSkinGroup* group);
    ~CMainPanel() override;

    // The CAM picture: enabled or disabled image.
    void ShowCamState(BOOL present);
    // The operate-state picture of a play state; unknown states clear it.
    void ShowOperateState(int state);
    void ShowChannelNumber(int number);
    void ShowPlayTime(int hours, int minutes, int seconds);
    // Blank for 0:00:00.
    void ShowTimeShiftTime(int hours, int minutes, int seconds);
    // Percentages: the bar pictures and the two tooltips.
    void ShowSignalLevels(int strength, int quality);
    void SetChannelName(const CString& name);
    // Enables, shows and checks the buttons by the frame's state.
    void UpdateControlStates();
    // Volume 0 to 25 at the frame's level; the playback slider empty.
    void ResetSliders();
    void InitPlaybackSlider(int length, int mark, int position);
    // Untouched when the slider is missing.
    void GetPlaybackRange(int& min, int& max) const;
    // By the frame's speaker mode (2: the flag picks one of two buttons,
    // 1: the first is checked, 0: it is shown unchecked).
    void UpdateRightVolumeButtons(BOOL flag);
    void UpdateLeftVolumeButtons(BOOL flag);
    // Both speaker buttons shown and checked, or hidden and unchecked.
    void ShowVolumeButtons(BOOL flag);

    // Toggles between the first and the second shape (the drawer).
    void SwitchShape() override;
    BOOL ApplySkinItemTable() override;
    void Reserved() override {}
    void PaintHook1() override {}
    void OnSkinLoaded() override;

    afx_msg LRESULT OnSkinSlider(WPARAM slider, LPARAM position);
    afx_msg LRESULT OnSkinButtonDown(WPARAM button, LPARAM commandId);
    afx_msg LRESULT OnSkinButtonUp(WPARAM button, LPARAM commandId);

private:
    CSkinObject* ObjectOf(int commandId) const;
    // The picture window of an object, null when it or its window is missing.
    CWnd* PictureOf(int commandId) const;
    // The bitmap of the named image object; null when there is none.
    HBITMAP ImageNamed(const CString& name) const;
    // Sets a digit picture: "LCD_NO_<digit>" or the blank "LCD_NO_NULL";
    // a digit without an image object keeps its picture.
    void ShowDigit(CWnd* picture, int digit) const;
    // Gathers what the frame knows; FALSE without a frame or its devices.
    BOOL Gather(PanelInputs& inputs) const;
    void UpdateSpeakerButtons(int mode, int first, int second, BOOL flag);
    void UpdateRestoreTooltip(BOOL maximised);

    IPanelFrame* frame_ = nullptr;
    CDspInfoWnd info_;
    std::array<CWnd*, 6> playDigits_{};
    std::array<CWnd*, 6> shiftDigits_{};

    DECLARE_MESSAGE_MAP()
};
