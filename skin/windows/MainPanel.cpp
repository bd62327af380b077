/*
 * Runs the skin's main panel: it shows channel number, times, signal levels and device state by
 * swapping bitmaps, sets the controls' states, and passes slider and button messages on to the
 * frame. Objects are found in the skin group by command identifier and bitmaps by name; a display
 * element that the skin lacks is skipped. OnSkinLoaded has to run first, since it fetches the
 * frame and the digit windows that later calls use. The rules for digits, control states and
 * shapes are plain functions called from here, so the methods mostly gather inputs and apply
 * results.
 */
#include "skin/windows/MainPanel.h"

#include "LanguageFile.h"
#include "lumarq/CommandIds.h"
#include "lumarq/SkinMessages.h"
#include "skin/SkinFile.h"
#include "skin/SkinFrame.h"
#include "skin/SkinObject.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinSliders.h"
#include "skin/windows/PanelRules.h"
#include "skin/windows/SkinControlTable.h"

namespace {

constexpr int kVolumeSlider = ID_SLIDER_VOLUME;
constexpr int kPlaybackSlider = ID_SLIDER_TIME;
// Thousands to units; the times' digits from hour tens to second units.
constexpr int kChannelDigitIds[4] = {ID_DSP_CHANNEL_0, ID_DSP_CHANNEL_1, ID_DSP_CHANNEL_2, ID_DSP_CHANNEL_3};
constexpr int kPlayDigitIds[6] = {ID_DSP_HOUR_1,   ID_DSP_HOUR_2,   ID_DSP_MINUTE_1,
                                  ID_DSP_MINUTE_2, ID_DSP_SECOND_1, ID_DSP_SECOND_2};
constexpr int kShiftDigitIds[6] = {ID_DSP_HOUR_TS_1,   ID_DSP_HOUR_TS_2,   ID_DSP_MINUTE_TS_1,
                                   ID_DSP_MINUTE_TS_2, ID_DSP_SECOND_TS_1, ID_DSP_SECOND_TS_2};
constexpr int kRightSpeakerSecond = 33120;
constexpr int kLeftSpeakerSecond = 33119;
// The FM scan timer's directions.
constexpr int kFmScanBackward = 5;
constexpr int kFmScanForward = 4;

// The picture control is only lent the bitmap, which still belongs to the skin object it came
// from. The previous handle that the message returns must not be deleted here for the same reason.
// Repainting is left to the caller.
void SetPicture(CWnd* picture, HBITMAP image) {
    picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
}

// Keep is a third answer beside On and Off: the matching call is left out, so whatever was set
// before stays. The three settings are independent of each other.
void Apply(CSkinObject* object, const PanelControlState& state) {
    if (state.enable != PanelSwitch::Keep)
        object->Enable(state.enable == PanelSwitch::On);
    if (state.show != PanelSwitch::Keep)
        object->Show(state.show == PanelSwitch::On);
    if (state.check != PanelSwitch::Keep)
        object->SetCheck(state.check == PanelSwitch::On);
}

}  // namespace

BEGIN_MESSAGE_MAP(CMainPanel, CSkinDialog)
    ON_MESSAGE(WM_SKIN_SLIDER, OnSkinSlider)
    ON_MESSAGE(WM_SKIN_BUTTON_DOWN, OnSkinButtonDown)
    ON_MESSAGE(WM_SKIN_BUTTON_UP, OnSkinButtonUp)
END_MESSAGE_MAP()

CMainPanel::CMainPanel(CWnd* parent, CSkinGroup* group) : CSkinDialog(parent, group) {}

CMainPanel::~CMainPanel() {
    if (info_.m_hWnd)
        info_.DestroyWindow();
}

CSkinObject* CMainPanel::ObjectOf(int commandId) const {
    return group_ ? group_->FindObjectById(commandId) : nullptr;
}

CWnd* CMainPanel::PictureOf(int commandId) const {
    CSkinObject* object = ObjectOf(commandId);
    return object ? object->GetPictureWnd() : nullptr;
}

HBITMAP CMainPanel::ImageNamed(const CString& name) const {
    CSkinObject* object = group_ ? group_->FindObjectByName(name) : nullptr;
    return object ? static_cast<HBITMAP>(object->GetBitmap()->m_hObject) : nullptr;
}

// A digit of 7 selects "LCD_NO_7" and kBlankDigit selects "LCD_NO_NULL", while kKeepDigit leaves
// the picture alone. If the skin has no such bitmap, the digit shown before stays.
void CMainPanel::ShowDigit(CWnd* picture, int digit) const {
    if (!picture || digit == kKeepDigit)
        return;
    CString name;
    if (digit == kBlankDigit)
        name = "LCD_NO_NULL";
    else
        name.Format("LCD_NO_%d", digit);
    if (HBITMAP image = ImageNamed(name)) {
        SetPicture(picture, image);
        picture->Invalidate(TRUE);
    }
}

BOOL CMainPanel::ApplySkinItemTable() {
    if (!group_)
        return FALSE;
    BindSkinItemTable(group_, SkinControlTable, SkinControlTableSize);
    return TRUE;
}

void CMainPanel::OnSkinLoaded() {
    // Fetched before ResetSliders below, which reads the volume level through it and would
    // otherwise set the slider to 0.
    frame_ = GetPanelFrame();
    if (ISkinFrame* frame = GetSkinFrame())
        SetAccelerator(frame->GetAcceleratorTable());
    // ShowPlayTime and ShowTimeShiftTime draw through these stored windows instead of looking them
    // up, so this loop has to run again for each loaded skin.
    for (int i = 0; i < 6; ++i) {
        if (CSkinObject* object = ObjectOf(kPlayDigitIds[i]))
            playDigits_[i] = object->GetPictureWnd();
        if (CSkinObject* object = ObjectOf(kShiftDigitIds[i]))
            shiftDigits_[i] = object->GetPictureWnd();
    }
    if (info_.m_hWnd)
        info_.DestroyWindow();
    ResetSliders();
}

void CMainPanel::ShowCamState(BOOL present) {
    if (!group_)
        return;
    CWnd* picture = PictureOf(ID_DSP_CAM);
    HBITMAP image = ImageNamed(present ? "Display_CAM_Enable" : "Display_CAM_Disable");
    // Both are checked before anything changes, so a missing bitmap leaves the old picture in
    // place.
    if (!picture || !image)
        return;
    SetPicture(picture, image);
    picture->Invalidate(FALSE);
}

void CMainPanel::ShowOperateState(int state) {
    CWnd* picture = PictureOf(ID_DSP_STATES);
    if (!picture)
        return;
    const char* name = OperateStateImage(state, frame_ && frame_->IsDiscBurning());
    // Unlike the CAM display, a state without an image, or with one the skin lacks, clears the
    // picture by setting a null bitmap. Without a frame the state counts as not burning.
    SetPicture(picture, name ? ImageNamed(name) : nullptr);
    picture->Invalidate(FALSE);
}

void CMainPanel::ShowChannelNumber(int number) {
    const std::array<int, 4> digits = ChannelNumberDigits(number);
    for (int i = 0; i < 4; ++i)
        ShowDigit(PictureOf(kChannelDigitIds[i]), digits[i]);
}

void CMainPanel::ShowPlayTime(int hours, int minutes, int seconds) {
    if (!group_)
        return;
    const std::array<int, 6> digits = PlayTimeDigits(hours, minutes, seconds);
    for (int i = 0; i < 6; ++i)
        ShowDigit(playDigits_[i], digits[i]);
}

void CMainPanel::ShowTimeShiftTime(int hours, int minutes, int seconds) {
    if (!group_)
        return;
    const std::array<int, 6> digits = TimeShiftDigits(hours, minutes, seconds);
    for (int i = 0; i < 6; ++i)
        ShowDigit(shiftDigits_[i], digits[i]);
}

void CMainPanel::ShowSignalLevels(int strength, int quality) {
    if (!group_)
        return;
    CSkinObject* receptionTip = ObjectOf(ID_DSP_DSP_STRENGTH);
    CSkinObject* qualityTip = ObjectOf(ID_DSP_DSP_QUALITY);
    CWnd* receptionWindow = receptionTip ? receptionTip->GetWindow() : nullptr;
    CWnd* qualityWindow = qualityTip ? qualityTip->GetWindow() : nullptr;
    // The tips are renewed only when both windows exist; with one missing, the other keeps its old
    // text too. The bitmaps below do not depend on this.
    if (tips_ && receptionWindow && qualityWindow) {
        const struct {
            CWnd* window;
            const char* key;
            int value;
        } tips[] = {{receptionWindow, "String184", strength}, {qualityWindow, "String185", quality}};
        for (const auto& tip : tips) {
            CString text;
            text.Format("%s: %d%%", GetLangString(g_strLanguageFile, tip.key).GetString(), tip.value);
            // Removed before it is added again, so that the window has one tool with the new text
            // rather than a second one beside the old. A strength of 75 gives a text ending in ":
            // 75%".
            tips_->DelTool(tip.window);
            tips_->AddTool(tip.window, text);
        }
    }
    CString name;
    if (CWnd* picture = PictureOf(ID_DSP_STRENGTH)) {
        name.Format("Reception_Bitmap_%d", SignalImageIndex(strength));
        if (HBITMAP image = ImageNamed(name)) {
            SetPicture(picture, image);
            picture->Invalidate(FALSE);
        }
    }
    if (CWnd* picture = PictureOf(ID_DSP_QUALITY)) {
        name.Format("Quality_Bitmap_%d", SignalImageIndex(quality));
        if (HBITMAP image = ImageNamed(name)) {
            SetPicture(picture, image);
            picture->Invalidate(FALSE);
        }
    }
}

void CMainPanel::SetChannelName(const CString& name) {
    CSkinObject* object = ObjectOf(ID_DSP_PROGRAM_NAME);
    auto* button = object ? dynamic_cast<CSkinButton*>(object->GetButtonWnd()) : nullptr;
    if (!button)
        return;
    // The group cannot be null here, because the button was found through it. The same colour goes
    // in four times, so the name looks alike whichever of the colours the button uses.
    const COLORREF colour = group_->GetFontColor();
    button->SetCaptionColors(colour, colour, colour, colour);
    button->SetCaption(name, 0);
    button->Invalidate(TRUE);
}

BOOL CMainPanel::Gather(PanelInputs& inputs) const {
    return frame_ && frame_->GatherPanelInputs(inputs);
}

void CMainPanel::UpdateControlStates() {
    PanelInputs inputs;
    // The group is tested before its objects are read. When the frame is missing or cannot supply
    // the inputs, the controls keep their present states.
    if (!group_ || group_->Objects().empty() || !Gather(inputs))
        return;
    for (CSkinObject* object : group_->Objects()) {
        // The decisions in one pass use the same snapshot of inputs, so the controls agree with
        // each other even if the frame's state changes meanwhile.
        Apply(object, DecidePanelControl(object->GetCommandId(), object->GetEnableMask(), inputs));
        if (object->GetCommandId() == ID_CMD_FULL_SCREEN_RESTORE)
            UpdateRestoreTooltip(inputs.frameMaximised);
    }
}

void CMainPanel::UpdateRestoreTooltip(BOOL maximised) {
    CSkinObject* object = ObjectOf(ID_CMD_FULL_SCREEN_RESTORE);
    CWnd* window = object ? object->GetWindow() : nullptr;
    if (!tips_ || !window)
        return;
    // The frame is used unchecked: UpdateControlStates gets here only after Gather succeeded,
    // which needs a frame. Another caller has to ensure the same.
    const CString text = frame_->LoadLangText(ID_CMD_FULL_SCREEN_RESTORE);
    tips_->DelTool(window);
    // One string holds two texts parted by a newline: the second is shown while the frame is
    // maximised, the first otherwise.
    tips_->AddTool(window, maximised ? GetPartAfterNewline(text) : GetPartBeforeNewline(text));
}

void CMainPanel::ResetSliders() {
    SetSliderRange(kVolumeSlider, 0, 25, 0);
    SetSliderPos(kVolumeSlider, frame_ ? frame_->GetVolumeLevel() : 0);
    // The range stays empty, 0 to 0, until InitPlaybackSlider gives it a length.
    SetSliderRange(kPlaybackSlider, 0, 0, 0);
    SetSliderPos(kPlaybackSlider, 0);
}

void CMainPanel::InitPlaybackSlider(int length, int mark, int position) {
    CSkinObject* object = ObjectOf(kPlaybackSlider);
    auto* slider = object ? static_cast<CSLDWND*>(object->GetSliderWnd()) : nullptr;
    if (!slider)
        return;
    slider->SetColors(0, 0);
    slider->SetStyle(1);
    slider->SetRange(0, length, FALSE);
    slider->SetMark(mark);
    slider->SetPos(position);
    slider->Invalidate(TRUE);
}

// Without a slider both values are left untouched, so the caller should set them beforehand.
void CMainPanel::GetPlaybackRange(int& min, int& max) const {
    CSkinObject* object = ObjectOf(kPlaybackSlider);
    if (auto* slider = object ? static_cast<CSLDWND*>(object->GetSliderWnd()) : nullptr)
        slider->GetRange(min, max);
}

// In mode 2 the two buttons take turns: a true flag hides the first and shows the second, a false
// one does the reverse. Mode 1 only checks the first button, and mode 0 shows it unchecked; both
// ignore the flag. Other modes change nothing.
void CMainPanel::UpdateSpeakerButtons(int mode, int first, int second, BOOL flag) {
    CSkinObject* firstButton = ObjectOf(first);
    CSkinObject* secondButton = ObjectOf(second);
    switch (mode) {
    case 2:
        if (firstButton)
            firstButton->Show(!flag);
        if (secondButton)
            secondButton->Show(flag);
        break;
    case 1:
        if (firstButton)
            firstButton->SetCheck(TRUE);
        break;
    case 0:
        if (firstButton) {
            firstButton->Show(TRUE);
            firstButton->SetCheck(FALSE);
        }
        break;
    default:
        break;
    }
}

void CMainPanel::UpdateRightVolumeButtons(BOOL flag) {
    PanelInputs inputs;
    if (!group_ || !frame_)
        return;
    Gather(inputs);
    UpdateSpeakerButtons(inputs.rightSpeakerMode, ID_CMD_RIGHT_SPEAKER, kRightSpeakerSecond, flag);
}

void CMainPanel::UpdateLeftVolumeButtons(BOOL flag) {
    PanelInputs inputs;
    if (!group_ || !frame_)
        return;
    Gather(inputs);
    UpdateSpeakerButtons(inputs.leftSpeakerMode, ID_CMD_LEFT_SPEAKER, kLeftSpeakerSecond, flag);
}

void CMainPanel::ShowVolumeButtons(BOOL flag) {
    for (int id : {ID_CMD_LEFT_SPEAKER, ID_CMD_RIGHT_SPEAKER}) {
        if (CSkinObject* object = ObjectOf(id)) {
            object->Show(flag);
            object->SetCheck(flag);
        }
    }
}

void CMainPanel::SwitchShape() {
    if (!frame_)
        return;
    // The regions are loaded on first use, and loading is tried again on later calls as long as
    // either is missing. The shape changes only when both are there.
    if (!firstShape_.m_hObject || !secondShape_.m_hObject)
        LoadMaskRegions();
    if (firstShape_.m_hObject && secondShape_.m_hObject) {
        const PanelShapeStep step = NextPanelShape(frame_->GetPanelViewState());
        if (step.shape != PanelShapeStep::None) {
            ApplyRegion(step.shape == PanelShapeStep::Second ? &secondShape_ : &firstShape_, TRUE);
            // Stored only together with an applied region, so that the next call steps on from the
            // shape actually shown. With None neither changes.
            frame_->SetPanelViewState(step.viewState);
        }
    }
    Invalidate(TRUE);
}

LRESULT CMainPanel::OnSkinSlider(WPARAM slider, LPARAM position) {
    // The pointer counts only when it is one of this panel's live sliders.
    auto* own = dynamic_cast<CSLDWND*>(FindLiveChild(reinterpret_cast<const void*>(slider)));
    if (!group_ || !frame_ || !own)
        return 1;
    // The low word is the position and the high word a marker. The volume follows each message,
    // but the playback slider seeks only when the marker is 1: 0x0001001E seeks to 30 percent,
    // while 0x0000001E does nothing.
    const int pos = LOWORD(position);
    if (own->GetId() == kVolumeSlider) {
        frame_->SetVolume(pos, FALSE);
        frame_->SetVolumeLevel(pos);
    } else if (own->GetId() == kPlaybackSlider && HIWORD(position) == 1) {
        frame_->SeekByPercent(pos);
    }
    // Moves the keyboard focus to the panel after the slider was used, even when no value was
    // passed on.
    SetFocus();
    return 1;
}

LRESULT CMainPanel::OnSkinButtonDown(WPARAM, LPARAM commandId) {
    if (!frame_)
        return 0;
    // Pressing starts the scan timer and OnSkinButtonUp stops it, so the scan runs while the
    // button is held down.
    if (LOWORD(commandId) == ID_CMD_FM_STEP_SCAN_BACKWARD)
        frame_->StartFmScanTimer(kFmScanBackward);
    else if (LOWORD(commandId) == ID_CMD_FM_STEP_SCAN_FORWARD)
        frame_->StartFmScanTimer(kFmScanForward);
    return 0;
}

LRESULT CMainPanel::OnSkinButtonUp(WPARAM, LPARAM commandId) {
    // Releasing either button makes the same call, as the stop needs no direction.
    if (frame_ && (LOWORD(commandId) == ID_CMD_FM_STEP_SCAN_BACKWARD || LOWORD(commandId) == ID_CMD_FM_STEP_SCAN_FORWARD))
        frame_->StopFmScanTimer();
    return 0;
}
