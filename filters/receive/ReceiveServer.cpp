// The class table of qvRcv and the filter's registration data.
#include "dshow/Server.h"
#include "filters/receive/ReceiveFilter.h"
#include "filters/receive/ReceivePage.h"

namespace {

// GUID_NULL as the subtype leaves it open: the pin is registered for streams of whatever subtype.
const AMOVIESETUP_MEDIATYPE kOutputTypes[] = {{&MEDIATYPE_Stream, &GUID_NULL}};

const AMOVIESETUP_PIN kPins[] = {
    {L"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, L"Input", 1, kOutputTypes},
};

const AMOVIESETUP_FILTER kReceiveFilter = {&CLSID_ReceiveFilter, L"DVB Receive Filter", 0x00100050, 1, kPins};

}  // namespace

// Only the filter's entry carries registration data; the page is just a class that can be created.
CFactoryTemplate g_Templates[] = {
    {L"DVB Receive Filter", &CLSID_ReceiveFilter, CReceiveFilter::CreateInstance, &kReceiveFilter},
    {L"Marbrel Receive PropertyPage", &CLSID_ReceivePage, CReceivePage::CreateInstance},
};
// Taken from the array, so a new entry is counted by itself.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);
