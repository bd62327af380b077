// The receive filter's property page on a filter that records the calls it
// gets: load, seek by the slider, fast forward, output type.
#include <windows.h>
#include <commctrl.h>
#include <ocidl.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "lumarq/ReceiveInterfaces.h"
#include "testsupport/WaitFor.h"

using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrEq;

namespace {

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

// Both interfaces live in one object, and the overrides of QueryInterface, AddRef and Release
// serve the vtables of both bases, so references taken through either one land in the same
// counter.
class MockReceiver : public IReceiveGraph, public IReceivePlayback {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        // IUnknown is answered through the IReceiveGraph base, so a caller gets the same identity
        // pointer each time; a direct cast to IUnknown would be ambiguous with two COM bases.
        if (riid == IID_IUnknown || riid == IID_IReceiveGraph)
            *ppv = static_cast<IReceiveGraph*>(this);
        else if (riid == IID_IReceivePlayback && playback)
            *ppv = static_cast<IReceivePlayback*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    // Nothing is deleted at zero: the object is a member of the fixture, and tests still read the
    // counter after the page has let go.
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    // Calltype gives the generated methods the COM calling convention, which an override must
    // match on 32-bit x86. A call without an expectation returns 0, which is S_OK, and leaves
    // output parameters unwritten.
    MOCK_METHOD(HRESULT, SetWriteIndex, (int), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, GetBuffer, (BYTE**), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, SetStreamType, (int), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, SetSplitterOption, (int), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, ResetGraph, (), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, LoadFile, (const char*), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, GetPosition, (LONGLONG*), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, SetPosition, (LONGLONG), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, GetLength, (LONGLONG*), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, GetState, (int*), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, CloseFile, (), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, StartFastForward, (), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, StopFastForward, (int), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, StartRewind, (), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, StopRewind, (int), (Calltype(STDMETHODCALLTYPE), override));
    MOCK_METHOD(HRESULT, SetRenderFlag, (int), (Calltype(STDMETHODCALLTYPE), override));

    // Starts with the fixture's own reference, so a value of 1 means that the page holds none.
    ULONG references = 1;
    // When false, QueryInterface refuses IReceivePlayback, which makes an object that offers only
    // half of what the page needs.
    bool playback = true;
};

// Closes the message box that shows this text, from a thread of its own.
class MessageBoxCloser {
public:
    // Watching begins at construction, so a closer has to exist before the call that opens the
    // box.
    explicit MessageBoxCloser(const char* text) : m_text(text), m_thread([this] { Run(); }) {}
    // m_stop lets the thread end when no box ever appeared; the join keeps it from using members
    // that are being destroyed.
    ~MessageBoxCloser() {
        m_stop = true;
        m_thread.join();
    }
    bool Closed() const { return m_closed; }

private:
    // The label must equal the text exactly. Returning TRUE keeps the enumeration going through
    // the remaining children, and the result comes back in m_found.
    static BOOL CALLBACK HasText(HWND child, LPARAM self) {
        auto* closer = reinterpret_cast<MessageBoxCloser*>(self);
        char label[64] = {};
        GetWindowTextA(child, label, sizeof label);
        if (closer->m_text == label)
            closer->m_found = true;
        return TRUE;
    }
    // EnumWindows visits the top-level windows of other programs too. A window is closed only if
    // it has the system's dialog class, which message boxes share, and a child with the wanted
    // text; other windows return TRUE and the search goes on.
    static BOOL CALLBACK CloseIfShowing(HWND window, LPARAM self) {
        auto* closer = reinterpret_cast<MessageBoxCloser*>(self);
        char className[64] = {};
        GetClassNameA(window, className, sizeof className);
        if (lstrcmpA(className, "#32770") != 0)
            return TRUE;
        closer->m_found = false;
        EnumChildWindows(window, HasText, self);
        if (!closer->m_found)
            return TRUE;
        // Posting doesn't wait for the thread that owns the box. IDOK acts like a press of its OK
        // button, so m_closed says that the command was posted, not that the box is already gone.
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        closer->m_closed = true;
        return FALSE;
    }
    void Run() {
        lumarq::test::WaitFor([this] {
            if (!m_stop)
                EnumWindows(CloseIfShowing, reinterpret_cast<LPARAM>(this));
            return m_stop || m_closed;
        });
    }

    std::string m_text;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    // Not atomic, unlike the two flags above: the enumeration callbacks run synchronously on the
    // closer's own thread, and no other thread touches it.
    bool m_found = false;
    // Declared last so that the text and flags are initialised before the thread starts to read
    // them.
    std::thread m_thread;
};

// Each test gets a fresh page, made by the DLL's own class factory without a registry lookup, and
// a host window for it. A test attaches m_receiver through Activate or by calling SetObjects
// itself.
class ReceivePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitialize(nullptr);
        // Registers the trackbar class that the page's slider uses.
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
        InitCommonControlsEx(&classes);
        m_module = LoadLibraryW(L"qvRcv.dll");
        ASSERT_NE(nullptr, m_module);
        auto getClassObject = reinterpret_cast<GetClassObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
        ASSERT_NE(nullptr, getClassObject);
        IClassFactory* factory = nullptr;
        ASSERT_EQ(S_OK, getClassObject(CLSID_ReceivePage, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&m_page)));
        factory->Release();
        // The predefined STATIC class saves registering one. The window lacks WS_VISIBLE, so the
        // page is driven by messages alone.
        m_parent = CreateWindowExA(0, "STATIC", "Page host", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(nullptr, m_parent);
    }
    // Also runs after a failed assertion in SetUp, hence the null checks. The page must drop the
    // receiver and be released before FreeLibrary unmaps its code.
    void TearDown() override {
        if (m_page) {
            m_page->Deactivate();
            m_page->SetObjects(0, nullptr);
            m_page->Release();
        }
        if (m_parent)
            DestroyWindow(m_parent);
        if (m_module)
            FreeLibrary(m_module);
        CoUninitialize();
    }
    // Returns the host's first child window, which is the page's dialog, or null if none was made.
    // EXPECT is used because ASSERT can't leave a function that returns a value; callers assert on
    // the handle instead.
    HWND Activate() {
        IUnknown* object = static_cast<IReceiveGraph*>(&m_receiver);
        EXPECT_EQ(S_OK, m_page->SetObjects(1, &object));
        RECT rect = {0, 0, 400, 200};
        EXPECT_EQ(S_OK, m_page->Activate(m_parent, &rect, FALSE));
        return FindWindowExA(m_parent, nullptr, nullptr, nullptr);
    }
    // Sends the notification a real button would send to its parent. SendMessage returns only
    // after the page has handled it, so the resulting calls on the mock are complete by then.
    static void Click(HWND dialog, int id) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    HMODULE m_module = nullptr;
    IPropertyPage* m_page = nullptr;
    HWND m_parent = nullptr;
    MockReceiver m_receiver;
};

TEST_F(ReceivePageTest, ShowsItsControlsUnderItsTitle) {
    PROPPAGEINFO info = {};
    ASSERT_EQ(S_OK, m_page->GetPageInfo(&info));
    EXPECT_STREQ(L"Receive Set", info.pszTitle);
    EXPECT_GT(info.size.cx, 0);
    // The title was allocated for the caller, who has to free it with the COM task allocator.
    CoTaskMemFree(info.pszTitle);

    HWND dialog = Activate();
    ASSERT_NE(nullptr, dialog);
    const struct {
        int id;
        const char* text;
    } controls[] = {{1004, "&Load"}, {1009, "&Start"}, {1010, "&Stop"}, {1011, "&Video"}, {1012, "&Audio"}};
    for (const auto& control : controls) {
        char text[32] = {};
        GetDlgItemTextA(dialog, control.id, text, sizeof text);
        EXPECT_STREQ(control.text, text) << control.id;
    }
    char className[32] = {};
    GetClassNameA(GetDlgItem(dialog, 1006), className, sizeof className);
    EXPECT_STREQ(TRACKBAR_CLASSA, className);
    GetClassNameA(GetDlgItem(dialog, 1008), className, sizeof className);
    EXPECT_STREQ("Edit", className);
    // With a maximum of 100, a slider position can be read directly as a percentage.
    EXPECT_EQ(100, SendMessageA(GetDlgItem(dialog, 1006), TBM_GETRANGEMAX, 0, 0));
    EXPECT_EQ(S_FALSE, m_page->IsPageDirty());
}

TEST_F(ReceivePageTest, ButtonsDriveTheFilter) {
    HWND dialog = Activate();
    ASSERT_NE(nullptr, dialog);
    ::testing::InSequence order;
    // The sequence makes order count: the clicks below must produce these five calls one after the
    // other. Video selects stream type 1 and audio 0.
    EXPECT_CALL(m_receiver, StartFastForward()).WillOnce(Return(S_OK));
    EXPECT_CALL(m_receiver, StopFastForward(0)).WillOnce(Return(S_OK));
    EXPECT_CALL(m_receiver, SetStreamType(1)).WillOnce(Return(S_OK));
    EXPECT_CALL(m_receiver, SetStreamType(0)).WillOnce(Return(S_OK));
    EXPECT_CALL(m_receiver, LoadFile(StrEq("C:\\recordings\\show.mpg"))).WillOnce(Return(S_OK));
    Click(dialog, 1009);
    Click(dialog, 1010);
    Click(dialog, 1011);
    Click(dialog, 1012);
    // The text has to be in the edit field before Load is clicked, since it is the path LoadFile
    // is expected to receive.
    SetDlgItemTextA(dialog, 1008, "C:\\recordings\\show.mpg");
    Click(dialog, 1004);
    EXPECT_EQ(S_FALSE, m_page->IsPageDirty());
}

TEST_F(ReceivePageTest, FailedLoadSaysFail) {
    HWND dialog = Activate();
    ASSERT_NE(nullptr, dialog);
    EXPECT_CALL(m_receiver, LoadFile(_)).WillOnce(Return(E_FAIL));
    // Started before the click because the message box is modal: Click doesn't return until
    // somebody dismisses it.
    MessageBoxCloser closer("Fail");
    Click(dialog, 1004);
    EXPECT_TRUE(closer.Closed());
}

// Releasing the slider seeks to that share of the length; at 100 per cent
// that is the whole length, which the filter takes as the end.
TEST_F(ReceivePageTest, SliderSeeksByPercent) {
    HWND dialog = Activate();
    ASSERT_NE(nullptr, dialog);
    HWND slider = GetDlgItem(dialog, 1006);
    const LONGLONG length = 123456789;
    EXPECT_CALL(m_receiver, GetLength(_)).WillRepeatedly(DoAll(SetArgPointee<0>(length), Return(S_OK)));
    // The division comes first and drops the remainder: 123456789 / 100 is 1234567, so 40 per cent
    // expects 49382680 and 100 per cent expects 123456700. Multiplying first would give other
    // values and miss the expectation.
    EXPECT_CALL(m_receiver, SetPosition(length / 100 * 40)).WillOnce(Return(S_OK));
    EXPECT_CALL(m_receiver, SetPosition(length / 100 * 100)).WillOnce(Return(S_OK));
    for (int percent : {40, 100}) {
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll messages are sent
        // by hand. Each position is expected once, so a page that sought on both the tracking and
        // the release message would fail.
        SendMessageA(slider, TBM_SETPOS, TRUE, percent);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, percent), reinterpret_cast<LPARAM>(slider));
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
    }
}

TEST_F(ReceivePageTest, NeedsBothInterfacesAndReleasesThem) {
    m_receiver.playback = false;
    IUnknown* object = static_cast<IReceiveGraph*>(&m_receiver);
    EXPECT_EQ(E_NOINTERFACE, m_page->SetObjects(1, &object));
    // A refused SetObjects must give back whatever it had already obtained, leaving just the
    // fixture's reference.
    EXPECT_EQ(1u, m_receiver.references);
    m_receiver.playback = true;
    ASSERT_EQ(S_OK, m_page->SetObjects(1, &object));
    // One reference is the fixture's own and two are the page's, matching the two interfaces it
    // needs.
    EXPECT_EQ(3u, m_receiver.references);
    ASSERT_EQ(S_OK, m_page->SetObjects(0, nullptr));
    EXPECT_EQ(1u, m_receiver.references);
}

}  // namespace
