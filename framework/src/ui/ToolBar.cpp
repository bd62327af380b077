// Control bars and the toolbar.
#include "framework/ToolBar.h"

#include <cstring>

#include "framework/App.h"
#include "framework/Frame.h"
#include "Internal.h"

namespace {

// The resource type of toolbar resources.
const char* const kToolBarResourceType = MAKEINTRESOURCEA(241);

// A button's state query answered on the toolbar.
class ToolButtonState : public CCmdUI {
public:
    // Only the toolbar is fixed here; m_nID, set anew by the update loop, picks the button that
    // each call reaches.
    explicit ToolButtonState(HWND toolBar) : toolBar_(toolBar) {}
    void Enable(BOOL on) override {
        ::SendMessageA(toolBar_, TB_ENABLEBUTTON, m_nID, MAKELONG(on ? TRUE : FALSE, 0));
        m_bEnableChanged = TRUE;
    }
    // A toolbar button is either checked or not, so the third check state, 2, shows as checked.
    void SetCheck(int check) override { ::SendMessageA(toolBar_, TB_CHECKBUTTON, m_nID, MAKELONG(check != 0, 0)); }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    // Ignored, so an update handler that also serves a menu item can set text without harm to the
    // button.
    void SetText(const char*) override {}

private:
    HWND toolBar_;
};

}  // namespace

namespace fw {

bool ParseToolBarResource(const BYTE* data, size_t size, ToolBarResource& parsed) {
    auto word = [data](size_t at) { return static_cast<WORD>(data[at] | (data[at + 1] << 8)); };
    // The order matters: word reads two bytes when called, so the null and size tests must come
    // before word(0). Words are stored low byte first, so bytes 0x10 0x00 read as 16.
    if (data == nullptr || size < 8 || word(0) != 1)
        return false;
    parsed.width = word(2);
    parsed.height = word(4);
    const size_t count = word(6);
    // Four header words are followed by one word for each button, so 3 buttons need at least 8 + 6
    // = 14 bytes.
    if (parsed.width == 0 || parsed.height == 0 || size < 8 + 2 * count)
        return false;
    // Cleared only once the checks have passed; after a failure the old commands remain, though
    // width and height may have changed.
    parsed.commands.clear();
    for (size_t i = 0; i < count; ++i)
        parsed.commands.push_back(word(8 + 2 * i));
    return true;
}

}  // namespace fw

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BOOL CControlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A notification of the bar itself (its tool tips) stays with the bar.
    const bool fromChild = (message == WM_COMMAND && lParam != 0 && reinterpret_cast<HWND>(lParam) != m_hWnd) ||
                           (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->hwndFrom != m_hWnd &&
                            ::GetParent(reinterpret_cast<NMHDR*>(lParam)->hwndFrom) == m_hWnd);
    if (fromChild) {
        // The bar's own handlers come first. What they leave goes to the parent window, so a combo
        // box placed in the bar reports to the frame as if it were the frame's child.
        if (CWnd::OnWndMsg(message, wParam, lParam, result))
            return TRUE;
        if (HWND owner = ::GetParent(m_hWnd)) {
            *result = ::SendMessageA(owner, message, wParam, lParam);
            return TRUE;
        }
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BOOL CToolBar::CreateEx(CWnd* parent, DWORD toolStyle, DWORD style, UINT id) {
    // The low word holds the control bar flags and the high word the window styles: 0x50002034
    // splits into 0x2034 and 0x50000000.
    m_dwStyle = style & 0xFFFF;
    // The CCS flags stop the control from sizing and placing itself, which is left to its parent's
    // layout.
    DWORD windowStyle = (style & ~0xFFFF) | toolStyle | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
    if (m_dwStyle & CBRS_TOOLTIPS)
        windowStyle |= TBSTYLE_TOOLTIPS;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, windowStyle | WS_CHILD, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    // The control needs the structure size before any bitmap or button is added.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
    HINSTANCE resources = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(resources, MAKEINTRESOURCEA(resourceId), kToolBarResourceType);
    HGLOBAL loaded = found != nullptr ? ::LoadResource(resources, found) : nullptr;
    const auto* data = loaded != nullptr ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    fw::ToolBarResource parsed;
    // SizeofResource is reached only when the resource was found, because the null test comes
    // first.
    if (data == nullptr || !fw::ParseToolBarResource(data, ::SizeofResource(resources, found), parsed))
        return FALSE;
    // The pictures are in a bitmap with the same id; its absence is noticed before the control is
    // changed.
    if (::FindResourceA(resources, MAKEINTRESOURCEA(resourceId), MAKEINTRESOURCEA(2) /* RT_BITMAP */) == nullptr)
        return FALSE;
    m_sizeImage = {parsed.width, parsed.height};
    // The picture size must be set before the bitmap is added.
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(parsed.width, parsed.height));
    int pictures = 0;
    // Command 0 is a separator and has no picture in the bitmap.
    for (WORD command : parsed.commands)
        pictures += command != 0 ? 1 : 0;
    TBADDBITMAP bitmap{resources, resourceId};
    if (pictures > 0 && SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(pictures), reinterpret_cast<LPARAM>(&bitmap)) < 0)
        return FALSE;
    std::vector<TBBUTTON> buttons;
    // Counts pictures, not buttons: commands 100, 0, 101 get pictures 0 and 1, with the separator
    // between them using none. For a separator iBitmap is a width, and 0 leaves it at the default.
    int picture = 0;
    for (WORD command : parsed.commands) {
        TBBUTTON button{};
        button.idCommand = command;
        button.fsState = TBSTATE_ENABLED;
        button.fsStyle = command != 0 ? TBSTYLE_BUTTON : TBSTYLE_SEP;
        button.iBitmap = command != 0 ? picture++ : 0;
        buttons.push_back(button);
    }
    if (!buttons.empty() &&
        !SendMessage(TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())))
        return FALSE;
    // The new buttons can change the bar's height, so a frame parent lays itself out again; other
    // parents are left alone.
    if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->RecalcLayout();
    return TRUE;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int imageOrWidth) {
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    // The last argument is a width for a separator and a picture index otherwise, and the mask
    // names just the field that is filled in.
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | (style & TBSTYLE_SEP ? TBIF_SIZE : TBIF_IMAGE);
    info.idCommand = static_cast<int>(id);
    info.fsStyle = static_cast<BYTE>(style);
    if (style & TBSTYLE_SEP)
        info.cx = static_cast<WORD>(imageOrWidth);
    else
        info.iImage = imageOrWidth;
    SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

int CToolBar::GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }

UINT CToolBar::GetItemID(int index) const {
    // Zeroed so that an index the control rejects gives id 0, the same as a separator.
    TBBUTTON button{};
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
    return static_cast<UINT>(button.idCommand);
}

void CToolBar::GetItemRect(int index, RECT* rect) const {
    SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

int CToolBar::CommandToIndex(UINT id) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, id)); }

int CToolBar::CalcHeight(int) {
    // The button height and the toolbar's own margins, as the control sizes
    // itself when left to its own.
    const DWORD buttonSize = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
    // The high word is the button height, so buttons 22 high give a bar of 28.
    return HIWORD(buttonSize) + 6;
}

void CToolBar::OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler) {
    ToolButtonState state(m_hWnd);
    const int count = GetCount();
    state.m_nIndexMax = static_cast<UINT>(count);
    for (int index = 0; index < count; ++index) {
        const UINT id = GetItemID(index);
        // Separators have no command to ask about, but they still count in the index.
        if (id == 0)
            continue;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(index);
        state.DoUpdate(target, disableIfNoHandler);
    }
}

BOOL CToolBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_IDLEUPDATECMDUI) {
        // The parent is the first target asked, and wParam says whether buttons without a handler
        // are to be disabled.
        if (CWnd* frame = GetParent())
            OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
        *result = 0;
        return TRUE;
    }
    // A button's tip is the second line of the string of its command.
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        // The tip control may ask in either character set, so both forms are answered from the
        // same ANSI string.
        if (header->code == TTN_GETDISPINFOA || header->code == TTN_GETDISPINFOW) {
            char text[256] = {};
            ::LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(header->idFrom), text, sizeof text);
            // A string "Save the file\nSave" gives the tip "Save"; one without a line feed is
            // shown whole, and a missing one gives an empty tip.
            const char* lineFeed = std::strchr(text, '\n');
            const char* tipText = lineFeed != nullptr ? lineFeed + 1 : text;
            if (header->code == TTN_GETDISPINFOA) {
                lstrcpynA(reinterpret_cast<NMTTDISPINFOA*>(lParam)->szText, tipText, 80);
            } else {
                auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lParam);
                ::MultiByteToWideChar(CP_ACP, 0, tipText, -1, tip->szText, 80);
                // The conversion writes no terminator when the text does not fit in 80 characters,
                // so the last one is set by hand.
                tip->szText[79] = L'\0';
            }
            *result = 0;
            return TRUE;
        }
    }
    return CControlBar::OnWndMsg(message, wParam, lParam, result);
}
