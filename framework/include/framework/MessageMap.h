// Message dispatch tables. Each class that handles messages declares
// DECLARE_MESSAGE_MAP() and lists its handlers between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP; a table is searched top to bottom for the first entry that
// matches, then the base class's table. Every entry holds a small function,
// made by a template for the handler, that unpacks the message parameters and
// calls the member, so a handler of the wrong shape fails to compile.
#pragma once

#include <windows.h>

#include "framework/Geometry.h"

// Builds static tables that connect window messages, commands and notifications to member
// functions. Each ON_ macro adds a MessageEntry whose invoke pointer is a thunk instantiated for
// one handler; the thunk casts the target to the handler's class, unpacks the Invocation and calls
// the member. BEGIN_MESSAGE_MAP and END_MESSAGE_MAP wrap the entries in a function-local table
// linked to the base class's table. GetMessageMap is virtual and so yields the table of the
// object's real class, from which a search can follow the base links. Entry order matters, because
// the first match wins.
class CCmdTarget;
class CCmdUI;
class CDC;
class CMenu;
class CScrollBar;
class CWnd;

// Marks message handlers in class declarations; it expands to nothing.
#define afx_msg

namespace fw {

// The kind tells how an entry's message field is to be read, as a window message or as a
// notification code, and whether its identifier range has a meaning.
enum class EntryKind : unsigned char {
    End,
    Message,            // a window message by number
    RegisteredMessage,  // a message whose number is read from a variable at run time
    Command,            // WM_COMMAND: notification code and identifier range
    UpdateUi,           // command state query for an identifier range
    Notify,             // WM_NOTIFY: notification code and identifier range
    NotifyEx,           // as Notify; the handler says whether it handled it
    ReflectCommand,     // a control's own WM_COMMAND notification, sent back to it
    ReflectNotify,      // a control's own WM_NOTIFY notification, sent back to it
};

// What a handler gets: the message, the identifier the entry matched, and for
// command-state and notification entries the CCmdUI or NMHDR and result slot.
struct Invocation {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT id;
    void* extra;
    // Where notification handlers put their answer to the control. It is separate from the thunk's
    // return value, which for NotifyEx says whether the notification was handled.
    LRESULT* result;
};

using Invoker = LRESULT (*)(CCmdTarget* target, const Invocation& call);

struct MessageEntry {
    EntryKind kind;
    UINT message;   // window message, or the notification code for the other kinds
    UINT firstId;
    UINT lastId;
    // Points at the variable, not at its value, because RegisterWindowMessage hands out the number
    // at run time. Null in the other kinds of entry.
    const UINT* registered;
    Invoker invoke;
};

struct MessageMap {
    // A function instead of a table pointer, so the base table is built when it is first asked for
    // and the link does not depend on initialization order between source files.
    const MessageMap* (*base)();
    const MessageEntry* entries;
};

// These lookups let the thunks turn raw handles into wrapper pointers while the wrapper classes
// are merely forward declared here.
CWnd* WndFromHandle(HWND hwnd);
CDC* DcFromHandle(HDC hdc);
CMenu* MenuFromHandle(HMENU menu);
CScrollBar* ScrollBarFromHandle(HWND hwnd);

// Left undefined on purpose of the match: a handler that is not a plain non-const member function
// finds no specialization and stops the compile.
template <class F>
struct HandlerClass;
template <class C, class R, class... A>
struct HandlerClass<R (C::*)(A...)> {
    using type = C;
};

template <auto F>
auto* Target(CCmdTarget* target) {
    // C is the class that declares the handler, which may be a base of the class owning the table.
    // The cast is not checked at run time, so the target must really be an object of that class.
    return static_cast<typename HandlerClass<decltype(F)>::type*>(target);
}

// One unpacker per handler shape.
namespace thunk {

// For handlers without parameters or result. The 0 returned is the usual answer for a processed
// message.
template <auto F> LRESULT Plain(CCmdTarget* t, const Invocation&) { (Target<F>(t)->*F)(); return 0; }
template <auto F> LRESULT WithId(CCmdTarget* t, const Invocation& c) { (Target<F>(t)->*F)(c.id); return 0; }
template <auto F> LRESULT Update(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<CCmdUI*>(c.extra));
    return 0;
}
// The handler answers through c.result; the 0 returned here is not the notification's result.
template <auto F> LRESULT Notify(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<NMHDR*>(c.extra), c.result);
    return 0;
}
template <auto F> LRESULT NotifyRange(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(c.id, static_cast<NMHDR*>(c.extra), c.result);
    return 0;
}
// Turns the handler's BOOL into 1 or 0, so that a handler can decline and the search can continue.
template <auto F> LRESULT NotifyEx(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(c.id, static_cast<NMHDR*>(c.extra), c.result) ? 1 : 0;
}
template <auto F> LRESULT Message(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(c.wParam, c.lParam);
}
// The handler's result is passed on because it decides the outcome: for WM_CREATE, -1 makes window
// creation fail and 0 lets it go on.
template <auto F> LRESULT Create(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(reinterpret_cast<LPCREATESTRUCT>(c.lParam));
}
template <auto F> LRESULT Size(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<short>(LOWORD(c.lParam)),
                       static_cast<short>(HIWORD(c.lParam)));
    return 0;
}
// The handler gets the system's own drag rectangle and may change it in place. TRUE reports the
// message as processed.
template <auto F> LRESULT Sizing(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), reinterpret_cast<LPRECT>(c.lParam));
    return TRUE;
}
template <auto F> LRESULT Move(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<short>(LOWORD(c.lParam)), static_cast<short>(HIWORD(c.lParam)));
    return 0;
}
template <auto F> LRESULT Timer(CCmdTarget* t, const Invocation& c) { (Target<F>(t)->*F)(c.wParam); return 0; }
template <auto F> LRESULT Mouse(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), CPoint(c.lParam));
    return 0;
}
// The low word is the repeat count and the high word holds the scan code and key flags: an lParam
// of 0x001E0001 arrives as 1 and 0x1E.
template <auto F> LRESULT Key(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<UINT>(LOWORD(c.lParam)),
                       static_cast<UINT>(HIWORD(c.lParam)));
    return 0;
}
// The command is passed whole. Windows uses its low four bits internally, so a handler must mask
// with 0xFFF0 before comparing it with an SC_ constant.
template <auto F> LRESULT SysCommand(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), c.lParam);
    return 0;
}
template <auto F> LRESULT WindowPos(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(reinterpret_cast<WINDOWPOS*>(c.lParam));
    return 0;
}
// The point is in screen coordinates. When the menu is opened from the keyboard, lParam is -1 and
// both words unpack to -1, so the handler must choose a place itself.
template <auto F> LRESULT ContextMenu(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)), CPoint(c.lParam));
    return 0;
}
// The result goes back to Windows: nonzero says the background has been erased, zero leaves it
// marked for erasing.
template <auto F> LRESULT EraseBkgnd(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(DcFromHandle(reinterpret_cast<HDC>(c.wParam)));
}
template <auto F> LRESULT MinMaxInfo(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(reinterpret_cast<MINMAXINFO*>(c.lParam));
    return 0;
}
template <auto F> LRESULT NcHitTest(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(CPoint(c.lParam));
}
// The low word is the hit-test code and the high word the mouse message that caused the call.
// Returning TRUE stops further cursor processing.
template <auto F> LRESULT SetCursor(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)),
                              static_cast<UINT>(LOWORD(c.lParam)), static_cast<UINT>(HIWORD(c.lParam)));
}
// The wheel distance is signed and must go through short: a high word of 0xFF88 is -120, one notch
// toward the user, and would otherwise read as 65416.
template <auto F> LRESULT MouseWheel(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)), static_cast<short>(HIWORD(c.wParam)),
                              CPoint(c.lParam));
}
// The position has 16 bits here, so it cannot express values above 65535; GetScrollInfo gives the
// full one. For a window's own scroll bars lParam is null, so the lookup is made with a null
// handle.
template <auto F> LRESULT Scroll(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)), static_cast<UINT>(HIWORD(c.wParam)),
                       ScrollBarFromHandle(reinterpret_cast<HWND>(c.lParam)));
    return 0;
}
template <auto F> LRESULT ShowWindow(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
    return 0;
}
// Serves the whole WM_CTLCOLOR family. Subtracting the first message gives the CTLCOLOR_ type,
// since the numbers are consecutive: WM_CTLCOLORSTATIC (0x0138) minus WM_CTLCOLORMSGBOX (0x0132)
// is 6, CTLCOLOR_STATIC.
template <auto F> LRESULT CtlColor(CCmdTarget* t, const Invocation& c) {
    HBRUSH brush = (Target<F>(t)->*F)(DcFromHandle(reinterpret_cast<HDC>(c.wParam)),
                                      WndFromHandle(reinterpret_cast<HWND>(c.lParam)),
                                      c.message - WM_CTLCOLORMSGBOX);
    // Windows paints the control's background with this brush and does not delete it, so the brush
    // must outlive the call and stays the handler's to free.
    return reinterpret_cast<LRESULT>(brush);
}
template <auto F> LRESULT DrawItem(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<int>(c.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(c.lParam));
    return TRUE;
}
template <auto F> LRESULT MeasureItem(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<int>(c.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(c.lParam));
    return TRUE;
}
template <auto F> LRESULT Activate(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)), WndFromHandle(reinterpret_cast<HWND>(c.lParam)),
                       static_cast<BOOL>(HIWORD(c.wParam)));
    return 0;
}
template <auto F> LRESULT Focus(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)));
    return 0;
}
template <auto F> LRESULT Enable(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(static_cast<BOOL>(c.wParam));
    return 0;
}
template <auto F> LRESULT Returning(CCmdTarget* t, const Invocation&) {
    return static_cast<LRESULT>((Target<F>(t)->*F)());
}
// lParam is kept pointer-sized because for some events it is the address of a device structure.
// The result is passed on, as query events can be refused with it.
template <auto F> LRESULT DeviceChange(CCmdTarget* t, const Invocation& c) {
    return (Target<F>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<DWORD_PTR>(c.lParam));
}
template <auto F> LRESULT InitMenuPopup(CCmdTarget* t, const Invocation& c) {
    (Target<F>(t)->*F)(MenuFromHandle(reinterpret_cast<HMENU>(c.wParam)), static_cast<UINT>(LOWORD(c.lParam)),
                       static_cast<BOOL>(HIWORD(c.lParam)));
    return 0;
}

}  // namespace thunk
}  // namespace fw

// In the class declaration.
#define DECLARE_MESSAGE_MAP()                                         \
protected:                                                            \
    static const ::fw::MessageMap* GetThisMessageMap();               \
                                                                      \
public:                                                               \
    const ::fw::MessageMap* GetMessageMap() const override;           \
                                                                      \
private:

// Name the direct base as baseClass: the link goes straight to its table, so a class left out in
// between would have its handlers skipped. ThisClass is the name the entry macros use, which is
// why they work nowhere but between this macro and END_MESSAGE_MAP. The sizeof check requires the
// full class definition.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                        \
    const ::fw::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const ::fw::MessageMap* theClass::GetThisMessageMap() {           \
        using ThisClass = theClass;                                   \
        using TheBaseClass = baseClass;                               \
        static_assert(sizeof(ThisClass) > 0, "complete class");       \
        static const ::fw::MessageEntry entries[] = {

// Adds the End entry that marks where the table stops, as no length is stored. Both tables are
// static, so the returned pointer stays valid after the call.
#define END_MESSAGE_MAP()                                             \
            {::fw::EntryKind::End, 0, 0, 0, nullptr, nullptr}         \
        };                                                            \
        static const ::fw::MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                  \
    }

// Ends with a comma, so entries are written one after another without separators. The casts let
// signed constants into the braces, where a negative int would be a narrowing error: an identifier
// of -1 becomes 0xFFFFFFFF.
#define FW_ENTRY(kind, message, first, last, registered, invoker)     \
    {::fw::EntryKind::kind, static_cast<UINT>(message), static_cast<UINT>(first), \
     static_cast<UINT>(last), registered, invoker},
// The shape argument names the thunk, so it must agree with both the message's parameters and the
// handler's signature. A wrong signature fails to compile, a wrong shape with a fitting signature
// does not.
#define FW_MSG(message, shape, fn) FW_ENTRY(Message, message, 0, 0, nullptr, &::fw::thunk::shape<&ThisClass::fn>)

// Messages by number: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, fn) FW_MSG(message, Message, fn)
// Takes the variable's address, so it must be a UINT that lives as long as the static table.
#define ON_REGISTERED_MESSAGE(variable, fn) \
    FW_ENTRY(RegisteredMessage, 0, 0, 0, &variable, &::fw::thunk::Message<&ThisClass::fn>)

// Commands from menus, accelerators and buttons: void fn(), or void fn(UINT id) for ranges.
#define ON_COMMAND(id, fn) FW_ENTRY(Command, 0, id, id, nullptr, &::fw::thunk::Plain<&ThisClass::fn>)
#define ON_COMMAND_RANGE(first, last, fn) \
    FW_ENTRY(Command, 0, first, last, nullptr, &::fw::thunk::WithId<&ThisClass::fn>)
// Command state: void fn(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(id, fn) FW_ENTRY(UpdateUi, 0, id, id, nullptr, &::fw::thunk::Update<&ThisClass::fn>)
// Uses the same thunk as the single form: the handler receives no separate identifier parameter,
// just the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn) \
    FW_ENTRY(UpdateUi, 0, first, last, nullptr, &::fw::thunk::Update<&ThisClass::fn>)

// Control notifications through WM_COMMAND: void fn(), or void fn(UINT id) for ranges.
#define ON_CONTROL(code, id, fn) FW_ENTRY(Command, code, id, id, nullptr, &::fw::thunk::Plain<&ThisClass::fn>)
#define ON_CONTROL_RANGE(code, first, last, fn) \
    FW_ENTRY(Command, code, first, last, nullptr, &::fw::thunk::WithId<&ThisClass::fn>)
// BN_CLICKED is 0, the code ON_COMMAND also stores, so both macros produce the same entry for the
// same identifier and the upper one in the table wins.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
// EN_UPDATE comes before the edit control redraws changed text, EN_CHANGE after it.
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
// Static controls send this notification when they have the SS_NOTIFY style.
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)

// WM_NOTIFY: void fn(NMHDR*, LRESULT*); ranges: void fn(UINT id, NMHDR*, LRESULT*);
// the _EX range form returns BOOL, FALSE to let the search go on.
#define ON_NOTIFY(code, id, fn) FW_ENTRY(Notify, code, id, id, nullptr, &::fw::thunk::Notify<&ThisClass::fn>)
#define ON_NOTIFY_RANGE(code, first, last, fn) \
    FW_ENTRY(Notify, code, first, last, nullptr, &::fw::thunk::NotifyRange<&ThisClass::fn>)
#define ON_NOTIFY_EX_RANGE(code, first, last, fn) \
    FW_ENTRY(NotifyEx, code, first, last, nullptr, &::fw::thunk::NotifyEx<&ThisClass::fn>)

// A control's own notifications, sent back to its object by the parent:
// void fn(NMHDR*, LRESULT*) and void fn(). Owner-draw goes to the control's
// DrawItem and MeasureItem.
#define ON_NOTIFY_REFLECT(code, fn) \
    FW_ENTRY(ReflectNotify, code, 0, 0, nullptr, &::fw::thunk::Notify<&ThisClass::fn>)
// The identifier fields stay 0 because the control handles its own notification and needs no
// identifier to tell senders apart.
#define ON_CONTROL_REFLECT(code, fn) \
    FW_ENTRY(ReflectCommand, code, 0, 0, nullptr, &::fw::thunk::Plain<&ThisClass::fn>)

// Window messages with unpacked parameters, by the handler's usual name.
#define ON_WM_CREATE() FW_MSG(WM_CREATE, Create, OnCreate)
// From here on the handler name is fixed by the macro, so the class must have a member of exactly
// that name and of the shape given.
#define ON_WM_DESTROY() FW_MSG(WM_DESTROY, Plain, OnDestroy)
#define ON_WM_NCDESTROY() FW_MSG(WM_NCDESTROY, Plain, OnNcDestroy)
#define ON_WM_CLOSE() FW_MSG(WM_CLOSE, Plain, OnClose)
#define ON_WM_PAINT() FW_MSG(WM_PAINT, Plain, OnPaint)
#define ON_WM_SIZE() FW_MSG(WM_SIZE, Size, OnSize)
#define ON_WM_SIZING() FW_MSG(WM_SIZING, Sizing, OnSizing)
#define ON_WM_MOVE() FW_MSG(WM_MOVE, Move, OnMove)
#define ON_WM_TIMER() FW_MSG(WM_TIMER, Timer, OnTimer)
#define ON_WM_LBUTTONDOWN() FW_MSG(WM_LBUTTONDOWN, Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() FW_MSG(WM_LBUTTONUP, Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() FW_MSG(WM_LBUTTONDBLCLK, Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() FW_MSG(WM_RBUTTONDOWN, Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() FW_MSG(WM_RBUTTONUP, Mouse, OnRButtonUp)
#define ON_WM_MOUSEMOVE() FW_MSG(WM_MOUSEMOVE, Mouse, OnMouseMove)
// For the non-client messages the Mouse shape delivers a hit-test code as first argument, not key
// flags, and the point is in screen coordinates.
#define ON_WM_NCLBUTTONDOWN() FW_MSG(WM_NCLBUTTONDOWN, Mouse, OnNcLButtonDown)
#define ON_WM_NCLBUTTONDBLCLK() FW_MSG(WM_NCLBUTTONDBLCLK, Mouse, OnNcLButtonDblClk)
#define ON_WM_MOUSEWHEEL() FW_MSG(WM_MOUSEWHEEL, MouseWheel, OnMouseWheel)
#define ON_WM_KEYDOWN() FW_MSG(WM_KEYDOWN, Key, OnKeyDown)
#define ON_WM_KEYUP() FW_MSG(WM_KEYUP, Key, OnKeyUp)
#define ON_WM_CHAR() FW_MSG(WM_CHAR, Key, OnChar)
#define ON_WM_SYSCOMMAND() FW_MSG(WM_SYSCOMMAND, SysCommand, OnSysCommand)
#define ON_WM_WINDOWPOSCHANGED() FW_MSG(WM_WINDOWPOSCHANGED, WindowPos, OnWindowPosChanged)
#define ON_WM_WINDOWPOSCHANGING() FW_MSG(WM_WINDOWPOSCHANGING, WindowPos, OnWindowPosChanging)
#define ON_WM_CONTEXTMENU() FW_MSG(WM_CONTEXTMENU, ContextMenu, OnContextMenu)
#define ON_WM_ERASEBKGND() FW_MSG(WM_ERASEBKGND, EraseBkgnd, OnEraseBkgnd)
#define ON_WM_GETMINMAXINFO() FW_MSG(WM_GETMINMAXINFO, MinMaxInfo, OnGetMinMaxInfo)
#define ON_WM_NCHITTEST() FW_MSG(WM_NCHITTEST, NcHitTest, OnNcHitTest)
#define ON_WM_SETCURSOR() FW_MSG(WM_SETCURSOR, SetCursor, OnSetCursor)
#define ON_WM_HSCROLL() FW_MSG(WM_HSCROLL, Scroll, OnHScroll)
#define ON_WM_VSCROLL() FW_MSG(WM_VSCROLL, Scroll, OnVScroll)
#define ON_WM_SHOWWINDOW() FW_MSG(WM_SHOWWINDOW, ShowWindow, OnShowWindow)
#define ON_WM_DRAWITEM() FW_MSG(WM_DRAWITEM, DrawItem, OnDrawItem)
#define ON_WM_MEASUREITEM() FW_MSG(WM_MEASUREITEM, MeasureItem, OnMeasureItem)
#define ON_WM_ACTIVATE() FW_MSG(WM_ACTIVATE, Activate, OnActivate)
#define ON_WM_SETFOCUS() FW_MSG(WM_SETFOCUS, Focus, OnSetFocus)
#define ON_WM_KILLFOCUS() FW_MSG(WM_KILLFOCUS, Focus, OnKillFocus)
// Windows sends this after a TrackMouseEvent request, and one request yields one message, so
// tracking must be asked for again when the mouse returns.
#define ON_WM_MOUSELEAVE() FW_MSG(WM_MOUSELEAVE, Plain, OnMouseLeave)
#define ON_WM_ENABLE() FW_MSG(WM_ENABLE, Enable, OnEnable)
#define ON_WM_GETDLGCODE() FW_MSG(WM_GETDLGCODE, Returning, OnGetDlgCode)
#define ON_WM_DEVICECHANGE() FW_MSG(WM_DEVICECHANGE, DeviceChange, OnDeviceChange)
#define ON_WM_INITMENUPOPUP() FW_MSG(WM_INITMENUPOPUP, InitMenuPopup, OnInitMenuPopup)
// Expands to seven entries sharing OnCtlColor, one per control colour message; the CtlColor thunk
// tells them apart by message number.
#define ON_WM_CTLCOLOR()                                              \
    FW_MSG(WM_CTLCOLORMSGBOX, CtlColor, OnCtlColor) FW_MSG(WM_CTLCOLOREDIT, CtlColor, OnCtlColor) \
    FW_MSG(WM_CTLCOLORLISTBOX, CtlColor, OnCtlColor) FW_MSG(WM_CTLCOLORBTN, CtlColor, OnCtlColor) \
    FW_MSG(WM_CTLCOLORDLG, CtlColor, OnCtlColor) FW_MSG(WM_CTLCOLORSCROLLBAR, CtlColor, OnCtlColor) \
    FW_MSG(WM_CTLCOLORSTATIC, CtlColor, OnCtlColor)
