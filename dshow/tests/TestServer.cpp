// A COM server on the base classes for the server tests: a filter
// registered among the DirectShow filters, the same filter in a category of
// its own under an instance name, and a class that is not a filter.
#include "dshow/Streams.h"
#include "dshow/tests/TestServerIds.h"

namespace {

class TestFilter : public CBaseFilter {
public:
    TestFilter(LPUNKNOWN outer, HRESULT* phr)
        : CBaseFilter(TEXT("Test filter"), outer, &m_lock, CLSID_DshowTestFilter, phr) {}
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr) { return new TestFilter(outer, phr); }
    int GetPinCount() override { return 0; }
    CBasePin* GetPin(int) override { return nullptr; }

private:
    CCritSec m_lock;
};

class TestObject : public CUnknown {
public:
    explicit TestObject(LPUNKNOWN outer) : CUnknown(TEXT("Test object"), outer) {}
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT*) { return new TestObject(outer); }
};

const AMOVIESETUP_MEDIATYPE kPinTypes[] = {{&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_TRANSPORT}};
const AMOVIESETUP_PIN kPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kPinTypes},
};
const AMOVIESETUP_FILTER kFilter = {&CLSID_DshowTestFilter, L"Dshow Test Filter", MERIT_DO_NOT_USE, 1, kPins};
const AMOVIESETUP_FILTER kDevice = {&CLSID_DshowTestDevice, L"Dshow Test Device", MERIT_DO_NOT_USE, 0, nullptr};

}  // namespace

CFactoryTemplate g_Templates[] = {
    {L"Dshow Test Filter", &CLSID_DshowTestFilter, TestFilter::CreateInstance, &kFilter},
    {L"Dshow Test Device", &CLSID_DshowTestDevice, TestFilter::CreateInstance, &kDevice,
     &CLSID_DshowTestCategory, kDshowTestInstance},
    {L"Dshow Test Object", &CLSID_DshowTestObject, TestObject::CreateInstance},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
