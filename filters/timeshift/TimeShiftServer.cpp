// The class table of qvts.dll: the filter and its three property pages,
// with the filter's registration data.
#include "dshow/Server.h"
#include "filters/timeshift/TimeShiftFilter.h"
#include "filters/timeshift/TimeShiftIds.h"
#include "filters/timeshift/TimeShiftPages.h"

namespace {

// Below MERIT_DO_NOT_USE (0x00200000), so automatic graph building passes the filter over; an
// application has to add it itself.
constexpr DWORD kTimeShiftMerit = 0x00100050;

// A null subtype stands for any subtype of a byte stream.
const AMOVIESETUP_MEDIATYPE kStreamTypes[] = {{&MEDIATYPE_Stream, &GUID_NULL}};

// The four flags are rendered, output, zero and many; only the output flag differs between the
// pins.
const AMOVIESETUP_PIN kPins[] = {
    {kStreamInPinName, FALSE, FALSE, FALSE, FALSE, &CLSID_TimeShiftFilter, L"Stream 1", 1, kStreamTypes},
    {kStreamOutPinName, FALSE, TRUE, FALSE, FALSE, &CLSID_TimeShiftFilter, L"Input", 1, kStreamTypes},
};

// The 2 must match the number of entries in kPins.
const AMOVIESETUP_FILTER kTimeShiftSetup = {&CLSID_TimeShiftFilter, kTimeShiftFilterName, kTimeShiftMerit, 2, kPins};

}  // namespace

// Only the filter carries setup data; the pages are plain COM classes.
CFactoryTemplate g_Templates[] = {
    {kTimeShiftFilterName, &CLSID_TimeShiftFilter, CTimeShiftFilter::CreateInstance, &kTimeShiftSetup},
    {L"Timeshift PropertyPage Status", &CLSID_TimeShiftStatusPage, CTimeShiftStatusPage::CreateInstance},
    {L"Timeshift PropertyPage Setting", &CLSID_TimeShiftSettingPage, CTimeShiftSettingPage::CreateInstance},
    {L"Timeshift PropertyPage Burn", &CLSID_DvdBurnPage, CDvdBurnPage::CreateInstance},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
