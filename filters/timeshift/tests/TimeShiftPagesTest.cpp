// The three property pages of qvts.dll in real windows: titles, what each
// shows from the filter, and what its buttons change.
#include <gtest/gtest.h>

#include <cstdlib>

#include <windows.h>

#include <commctrl.h>
#include <ocidl.h>
#include <strmif.h>

#include <string>

#include "filters/timeshift/TimeShiftIds.h"
#include "filters/timeshift/TimeShiftResource.h"
#include "lumarq/ComRef.h"
#include "lumarq/TimeShiftInterfaces.h"

namespace {

constexpr LONGLONG MiB = 1024 * 1024;

// A time-shift control whose answers the test sets, recording the calls
// the Status page makes.
class FakeControl : public ITimeShiftControl {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_ITimeShiftControl) {
            *ppv = static_cast<ITimeShiftControl*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack, so the count only records who holds a reference; reaching zero
    // deletes nothing. It starts at 1 for the test itself, which makes any reference a page keeps
    // show up as 2.
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP SetPath(const char*) override { return S_OK; }
    STDMETHODIMP GetPath(char* path) override {
        lstrcpyA(path, "c:\\timeshift");
        return S_OK;
    }
    STDMETHODIMP GetFreeSpace(const char*, ULONGLONG* freeBytes) override {
        *freeBytes = 0;
        return E_FAIL;
    }
    STDMETHODIMP SetPosition(LONGLONG offset) override {
        lastPosition = offset;
        return S_OK;
    }
    STDMETHODIMP GetPlayPosition(LONGLONG* offset) override {
        *offset = played;
        return S_OK;
    }
    STDMETHODIMP GetAvailableLength(LONGLONG* length) override {
        *length = available;
        return S_OK;
    }
    STDMETHODIMP GetBufferSize(LONGLONG* value) override {
        *value = size;
        return S_OK;
    }
    STDMETHODIMP SetBufferSize(LONGLONG) override { return S_OK; }
    STDMETHODIMP GetState(int* value) override {
        *value = state;
        return S_OK;
    }
    STDMETHODIMP Rerender() override {
        ++rerenders;
        return S_OK;
    }
    STDMETHODIMP StartPushForward(int) override { return S_OK; }
    // Restarts the poll count, so every push begins with its full run of "still pushing" answers
    // whatever an earlier push left behind.
    STDMETHODIMP SetForward() override {
        pushPolls = 0;
        return S_OK;
    }
    STDMETHODIMP StartPushBackward(int) override { return S_OK; }
    STDMETHODIMP SetBackward() override {
        pushPolls = 0;
        return S_OK;
    }
    STDMETHODIMP EndPushForward(int live) override {
        endedForward = live;
        return S_OK;
    }
    STDMETHODIMP EndPushBackward(int oldest) override {
        endedBackward = oldest;
        return S_OK;
    }
    // Each call counts as one poll: the first four after a reset answer 1 and the fifth answers 0.
    // A caller that stops at the first 0 therefore leaves pushPolls at exactly 5.
    STDMETHODIMP IsPushing(int* pushing) override {
        *pushing = ++pushPolls < 5 ? 1 : 0;
        return S_OK;
    }
    STDMETHODIMP SetRenderFlag(int) override { return S_OK; }

    ULONG references = 1;
    int state = 1;
    LONGLONG size = 100 * MiB;
    LONGLONG available = 60 * MiB;
    LONGLONG played = 30 * MiB;
    // -1 here and in the two ended fields means "not called yet", a value distinct from the
    // arguments the tests expect.
    LONGLONG lastPosition = -1;
    int rerenders = 0;
    int pushPolls = 0;
    int endedForward = -1;
    int endedBackward = -1;
};

// A missing control yields an empty string, because the buffer starts zeroed; text over 255
// characters would be cut.
std::string Text(HWND dialog, int id) {
    char text[256] = {};
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// Sends the notification a real button would send its dialog. The call returns only when the
// page's handler has finished, so a handler that waits blocks the test. It does not look at
// whether the button is enabled.
void Click(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

struct PageFixture : ::testing::Test {
    HMODULE module = nullptr;
    HWND parent = nullptr;

    void SetUp() override {
        CoInitialize(nullptr);
        module = LoadLibraryA("qvts.dll");
        ASSERT_NE(nullptr, module);
        // STATIC is a system class, so nothing needs registering, and without WS_VISIBLE the
        // window stays off the screen.
        parent = CreateWindowExA(0, "STATIC", "Pages", WS_OVERLAPPEDWINDOW, 0, 0, 520, 320, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, parent);
    }
    // Runs after the test body's ComRefs are gone. The library goes last because the pages' and
    // the filter's code lives in it.
    void TearDown() override {
        DestroyWindow(parent);
        CoUninitialize();
        FreeLibrary(module);
    }
    ComRef<IPropertyPage> Page(REFCLSID clsid) {
        using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        auto getClassObject =
            reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        ComRef<IClassFactory> factory;
        ComRef<IPropertyPage> page;
        EXPECT_EQ(S_OK, getClassObject(clsid, IID_IClassFactory, factory.putVoid()));
        // EXPECT does not stop the test, so a failed factory request must be caught here; the
        // caller then gets an empty reference.
        if (factory.get()) {
            EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IPropertyPage, page.putVoid()));
        }
        return page;
    }
    ComRef<IBaseFilter> Filter() {
        using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
        auto getClassObject =
            reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
        ComRef<IClassFactory> factory;
        ComRef<IBaseFilter> filter;
        EXPECT_EQ(S_OK, getClassObject(CLSID_TimeShiftFilter, IID_IClassFactory, factory.putVoid()));
        EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid()));
        return filter;
    }
    std::wstring Title(IPropertyPage* page) {
        PROPPAGEINFO info = {};
        EXPECT_EQ(S_OK, page->GetPageInfo(&info));
        std::wstring title = info.pszTitle ? info.pszTitle : L"";
        EXPECT_GT(info.size.cx, 0);
        EXPECT_GT(info.size.cy, 0);
        // The page allocates the title and the caller owns it, so it is freed here, after the copy
        // into the wstring.
        CoTaskMemFree(info.pszTitle);
        return title;
    }
    // Connects the page to the object and shows it; returns its window.
    HWND Open(IPropertyPage* page, IUnknown* object) {
        // The object has to be set before Activate, since the tests expect filter values in the
        // controls as soon as the dialog is up.
        IUnknown* objects[] = {object};
        EXPECT_EQ(S_OK, page->SetObjects(1, objects));
        RECT rect = {0, 0, 500, 300};
        EXPECT_EQ(S_OK, page->Activate(parent, &rect, FALSE));
        // With no class or title given this finds the parent's first child, which is the page only
        // as long as one page is open at a time. It returns null if no dialog was created.
        return FindWindowExA(parent, nullptr, nullptr, nullptr);
    }
    // Deactivating comes first, so the dialog is gone before the page is told to drop its object.
    void Close(IPropertyPage* page) {
        EXPECT_EQ(S_OK, page->Deactivate());
        EXPECT_EQ(S_OK, page->SetObjects(0, nullptr));
    }
};

TEST_F(PageFixture, PagesCarryTheirTitlesAndRefuseObjectsWithoutTheirInterface) {
    ComRef<IPropertyPage> status = Page(CLSID_TimeShiftStatusPage);
    ComRef<IPropertyPage> setting = Page(CLSID_TimeShiftSettingPage);
    ComRef<IPropertyPage> burn = Page(CLSID_DvdBurnPage);
    ASSERT_TRUE(status.get() && setting.get() && burn.get());
    EXPECT_EQ(L"Satus", Title(status.get()));
    EXPECT_EQ(L"Setting", Title(setting.get()));
    EXPECT_EQ(L"DVD Burn", Title(burn.get()));

    FakeControl control;  // no IDvdBurnControl
    IUnknown* objects[] = {&control};
    EXPECT_EQ(E_NOINTERFACE, burn->SetObjects(1, objects));
    // The refused page must not have kept a reference.
    EXPECT_EQ(1u, control.references);
    EXPECT_EQ(S_OK, status->SetObjects(1, objects));
    EXPECT_EQ(2u, control.references);
    EXPECT_EQ(S_FALSE, status->IsPageDirty());
    // The control is declared after the pages and so is destroyed before them; a page still
    // holding it would later release a dead object.
    EXPECT_EQ(S_OK, status->SetObjects(0, nullptr));
    EXPECT_EQ(1u, control.references);
}

TEST_F(PageFixture, StatusShowsTheRingAndDrivesTrickPlay) {
    ComRef<IPropertyPage> page = Page(CLSID_TimeShiftStatusPage);
    FakeControl control;
    HWND dialog = Open(page.get(), &control);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("100Mb", Text(dialog, IDC_BUFFER_SIZE_TEXT));

    HWND slider = GetDlgItem(dialog, IDC_POSITION_SLIDER);
    HWND progress = GetDlgItem(dialog, IDC_FILL_PROGRESS);
    // Sent by hand, so the refresh happens now, without a message loop or a wait for the real
    // timer.
    SendMessageA(dialog, WM_TIMER, 1, 0);
    EXPECT_EQ(std::to_string(60 * 1024) + "k", Text(dialog, IDC_AVAILABLE_TEXT));
    EXPECT_EQ(std::to_string(30 * 1024) + "K", Text(dialog, IDC_PLAY_POSITION_TEXT));
    // With a 100 MiB buffer one slider step is 1 MiB, so 30 MiB played reads as 30 and 60 MiB
    // stored as 60.
    EXPECT_EQ(30, SendMessageA(slider, TBM_GETPOS, 0, 0));
    EXPECT_EQ(60, SendMessageA(progress, PBM_GETPOS, 0, 0));

    // More stored than the ring's size shows a full bar.
    control.available = 120 * MiB;
    SendMessageA(dialog, WM_TIMER, 1, 0);
    EXPECT_EQ(100, SendMessageA(progress, PBM_GETPOS, 0, 0));

    // ">>" pushes until the filter says the push ended, then goes live.
    Click(dialog, IDC_FORWARD);
    // Five polls show that the page asked until the first 0 and not once more.
    EXPECT_EQ(5, control.pushPolls);
    EXPECT_EQ(1, control.endedForward);
    Click(dialog, IDC_BACKWARD);
    EXPECT_EQ(1, control.endedBackward);
    Click(dialog, IDC_REAL_MODE);
    EXPECT_EQ(1, control.rerenders);

    // Dropping the slider seeks to that hundredth of the buffer.
    SendMessageA(slider, TBM_SETPOS, TRUE, 40);
    SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(slider));
    // Position 40 of 100 gives 1 MiB * 40 = 41943040 bytes.
    EXPECT_EQ(100 * MiB / 100 * 40, control.lastPosition);
    EXPECT_EQ(100, SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));

    // The fake still reports 120 MiB stored and 30 MiB played, so the cleared display has to come
    // from the state alone.
    control.state = 0;
    SendMessageA(dialog, WM_TIMER, 1, 0);
    EXPECT_EQ("N/A", Text(dialog, IDC_AVAILABLE_TEXT));
    EXPECT_EQ("N/A", Text(dialog, IDC_PLAY_POSITION_TEXT));
    EXPECT_EQ(0, SendMessageA(slider, TBM_GETPOS, 0, 0));
    EXPECT_EQ(0, SendMessageA(progress, PBM_GETPOS, 0, 0));
    Close(page.get());
    EXPECT_EQ(1u, control.references);
}

TEST_F(PageFixture, StatusDoesNotWaitForAPushThatCannotEnd) {
    // The real filter, not time shifting: a push never runs, so ">>" must
    // not wait for its end.
    ComRef<IBaseFilter> filter = Filter();
    ComRef<IPropertyPage> page = Page(CLSID_TimeShiftStatusPage);
    HWND dialog = Open(page.get(), filter.get());
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("95Mb", Text(dialog, IDC_BUFFER_SIZE_TEXT));
    // A click that waited for the push would never return: the test's
    // time-out catches that, not a guess at how long a click may take.
    Click(dialog, IDC_FORWARD);
    ComRef<ITimeShiftControl> control;
    ASSERT_EQ(S_OK, filter->QueryInterface(IID_ITimeShiftControl, control.putVoid()));
    // Starts at 1, so a call that left it unwritten would fail the check.
    int pushing = 1;
    control->IsPushing(&pushing);
    EXPECT_EQ(0, pushing);
    EXPECT_EQ("N/A", Text(dialog, IDC_AVAILABLE_TEXT));
    Close(page.get());
}

TEST_F(PageFixture, SettingShowsPathSizeAndDrivesAndAppliesThem) {
    ComRef<IBaseFilter> filter = Filter();
    ComRef<ITimeShiftControl> control;
    ASSERT_EQ(S_OK, filter->QueryInterface(IID_ITimeShiftControl, control.putVoid()));
    ComRef<IPropertyPage> page = Page(CLSID_TimeShiftSettingPage);
    HWND dialog = Open(page.get(), filter.get());
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("c:\\timeshift", Text(dialog, IDC_PATH_EDIT));
    EXPECT_EQ("95", Text(dialog, IDC_BUFFER_SIZE_EDIT));

    // Drive c: is a fixed disk here: listed with its free space, and chosen
    // because the path is on it.
    HWND combo = GetDlgItem(dialog, IDC_DRIVE_COMBO);
    ASSERT_GE(SendMessageA(combo, CB_GETCOUNT, 0, 0), 1);
    char entry[256] = {};
    SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    ULONGLONG freeBytes = 0;
    control->GetFreeSpace("c:", &freeBytes);
    // "c:   <MiB free>Mb  "; other tests write to the disk meanwhile.
    const std::string shown(entry);
    ASSERT_EQ(0u, shown.find("c:   "));
    // Five characters of prefix and four of suffix make nine; without this check size() - 9 could
    // wrap round. For "c:   1234Mb  " the size is 13 and substr(5, 4) gives "1234".
    ASSERT_GE(shown.size(), 9u);
    EXPECT_EQ("Mb  ", shown.substr(shown.size() - 4));
    const double shownMiB = std::atof(shown.substr(5, shown.size() - 9).c_str());
    // The two readings are taken at different moments, so up to 64 MiB of drift is accepted.
    EXPECT_NEAR(static_cast<double>(freeBytes / MiB), shownMiB, 64.0);
    EXPECT_EQ(0, SendMessageA(combo, CB_GETCURSEL, 0, 0));

    SetDlgItemTextA(dialog, IDC_BUFFER_SIZE_EDIT, "50");
    SetDlgItemTextA(dialog, IDC_PATH_EDIT, "d:\\shift\\ring");
    Click(dialog, IDC_APPLY);
    LONGLONG size = 0;
    control->GetBufferSize(&size);
    EXPECT_EQ(50 * MiB, size);
    // GetPath is given no length, so the buffer itself must be large enough for the stored path.
    char path[260] = {};
    control->GetPath(path);
    EXPECT_STREQ("d:\\shift\\ring", path);

    // A size of 0 is refused and changes nothing.
    SetDlgItemTextA(dialog, IDC_BUFFER_SIZE_EDIT, "0");
    Click(dialog, IDC_APPLY);
    control->GetBufferSize(&size);
    EXPECT_EQ(50 * MiB, size);
    // Even after edits and a refused size the page reports itself unchanged; its values go to the
    // filter through its own Apply button.
    EXPECT_EQ(S_FALSE, page->IsPageDirty());
    Close(page.get());
}

TEST_F(PageFixture, BurnOffersStartOnlyAndFindsNoDrive) {
    ComRef<IBaseFilter> filter = Filter();
    ComRef<IPropertyPage> page = Page(CLSID_DvdBurnPage);
    HWND dialog = Open(page.get(), filter.get());
    ASSERT_NE(nullptr, dialog);
    // This holds only on a machine where the page finds no burner.
    EXPECT_EQ("Not Detected", Text(dialog, IDC_DEVICE_TEXT));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_START_BURN)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_STOP_BURN)));
    // The burn cannot start: the buttons stay as they are.
    Click(dialog, IDC_START_BURN);
    // A failed start must not switch the pair over to Stop, or the user would be left unable to
    // try again.
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_START_BURN)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_STOP_BURN)));
    Close(page.get());
}

}  // namespace
