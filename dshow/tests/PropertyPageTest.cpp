// The base property page on a dialog of this program: connection to its
// object, page information, activation, dirty state and apply.
#include <gtest/gtest.h>

#include "dshow/tests/TestFilters.h"

using namespace dshow_test;

namespace {

// The counters record which hooks the base page ran and how often, so the test can tell a call
// that reached the page from one the base answered itself.
class TestPage : public CBasePropertyPage {
public:
    TestPage() : CBasePropertyPage(TEXT("Test page"), nullptr, 100, 1) {}

    IUnknown* object = nullptr;
    int initDialogs = 0;
    int applied = 0;
    int activated = 0;
    int deactivated = 0;

protected:
    HRESULT OnConnect(IUnknown* connected) override {
        object = connected;
        object->AddRef();
        return S_OK;
    }
    // Gives back the reference taken in OnConnect and clears the pointer, so a second disconnect
    // without a connect fails instead of releasing twice.
    HRESULT OnDisconnect() override {
        if (!object)
            return E_UNEXPECTED;
        object->Release();
        object = nullptr;
        return S_OK;
    }
    HRESULT OnActivate() override {
        ++activated;
        return S_OK;
    }
    HRESULT OnDeactivate() override {
        ++deactivated;
        return S_OK;
    }
    HRESULT OnApplyChanges() override {
        ++applied;
        return S_OK;
    }
    // Returns TRUE for the two messages it handles; the rest go to the base class, whose default
    // handling the page still needs.
    INT_PTR OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITDIALOG) {
            ++initDialogs;
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == 1001) {
            SetDirty();
            return TRUE;
        }
        return CBasePropertyPage::OnReceiveMessage(hwnd, message, wParam, lParam);
    }
};

// Lives on the test's stack, so Release only counts and never deletes. The count starts at 1 for
// the test itself, which makes each reference held by the page show up as one more.
class RecordingSite : public IPropertyPageSite {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++count; }
    STDMETHODIMP_(ULONG) Release() override { return --count; }
    STDMETHODIMP OnStatusChange(DWORD flags) override {
        lastStatus = flags;
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }
    ULONG count = 1;
    DWORD lastStatus = 0;
};

TEST(PropertyPage, ConnectsActivatesTracksChangesAndApplies) {
    CoInitialize(nullptr);
    auto* pageObject = new TestPage;
    ComRef<IPropertyPage> page(pageObject);
    RecordingSite site;
    ComRef<IBaseFilter> filter(new CountingSink);

    ASSERT_EQ(S_OK, page->SetPageSite(&site));
    EXPECT_EQ(2u, site.count);
    // A page that already has a site refuses another one; the old site must first be cleared with
    // null.
    EXPECT_EQ(E_UNEXPECTED, page->SetPageSite(&site));

    PROPPAGEINFO info = {};
    ASSERT_EQ(S_OK, page->GetPageInfo(&info));
    // The capital P matters: the constructor was given "Test page" as the object name, so that
    // name cannot pass for the title.
    EXPECT_STREQ(L"Test Page", info.pszTitle);
    EXPECT_GT(info.size.cx, 0);
    EXPECT_GT(info.size.cy, 0);
    // The title is task memory that GetPageInfo hands over to the caller.
    CoTaskMemFree(info.pszTitle);

    HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(nullptr, parent);
    RECT rect = {0, 0, 200, 100};
    EXPECT_EQ(E_UNEXPECTED, page->Activate(parent, &rect, FALSE)) << "no object yet";

    IUnknown* objects[] = {filter.get()};
    ASSERT_EQ(S_OK, page->SetObjects(1, objects));
    EXPECT_EQ(filter.get(), pageObject->object);
    // One reference is held by filter, the other was taken in OnConnect.
    EXPECT_EQ(2u, RefCount(filter.get()));

    ASSERT_EQ(S_OK, page->Activate(parent, &rect, FALSE));
    EXPECT_EQ(1, pageObject->initDialogs);
    EXPECT_EQ(1, pageObject->activated);
    // With no class or title given, this finds the first child of the parent, which is the page's
    // dialog.
    HWND dialog = FindWindowExA(parent, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, dialog);
    // Reads the style bit because IsWindowVisible also requires visible parents and would report
    // false here.
    auto shown = [dialog] { return (GetWindowLongA(dialog, GWL_STYLE) & WS_VISIBLE) != 0; };
    EXPECT_TRUE(shown());  // the parent itself stays hidden

    EXPECT_EQ(S_FALSE, page->IsPageDirty());
    EXPECT_EQ(S_OK, page->Apply());
    EXPECT_EQ(0, pageObject->applied) << "nothing changed";
    // SendMessage returns after the page has handled the click, so the dirty state can be checked
    // at once.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
    EXPECT_EQ(S_OK, page->IsPageDirty());
    EXPECT_EQ(static_cast<DWORD>(PROPPAGESTATUS_DIRTY), site.lastStatus);
    EXPECT_EQ(S_OK, page->Apply());
    EXPECT_EQ(1, pageObject->applied);
    EXPECT_EQ(S_FALSE, page->IsPageDirty());

    EXPECT_EQ(S_OK, page->Show(SW_HIDE));
    EXPECT_FALSE(shown());
    ASSERT_EQ(S_OK, page->Deactivate());
    EXPECT_EQ(1, pageObject->deactivated);
    EXPECT_FALSE(IsWindow(dialog));
    // The dialog is already gone, so a second call has nothing to deactivate.
    EXPECT_EQ(E_UNEXPECTED, page->Deactivate());

    // A count of zero disconnects the page, which runs OnDisconnect and drops its reference to the
    // filter.
    ASSERT_EQ(S_OK, page->SetObjects(0, nullptr));
    EXPECT_EQ(nullptr, pageObject->object);
    EXPECT_EQ(1u, RefCount(filter.get()));
    ASSERT_EQ(S_OK, page->SetPageSite(nullptr));
    EXPECT_EQ(1u, site.count);

    DestroyWindow(parent);
    // The page is released here, while COM is still initialised on this thread, and not at the end
    // of the scope.
    page.Reset();
    CoUninitialize();
}

}  // namespace
