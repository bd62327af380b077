// The stand-ins' COM server: the network tuners and their receiver
// components in the BDA device categories, and "DVB TS Dump" among the
// DirectShow filters. Registration puts each under its instance name, where
// the system device enumerator lists it. A second satellite tuner with its
// receiver component is served and registered only when the configuration
// asks for two ("SatelliteTuners" 2 when the server is loaded).
#include "dshow/Streams.h"
#include "sim/receivers/ReceiverComponent.h"
#include "sim/receivers/ReceiverConfig.h"
#include "sim/receivers/ReceiverIds.h"
#include "sim/receivers/TsDumpFilter.h"
#include "sim/receivers/TunerFilter.h"
#include "sim/receivers/TunerProfiles.h"

namespace {

// The class factory calls a plain function with no room for a profile, so the index is a template
// argument and each profile gets a function of its own.
template <int Profile>
CUnknown* CreateTuner(LPUNKNOWN outer, HRESULT* phr) {
    return CSimTunerFilter::CreateInstance(sim::kTunerProfiles[Profile], outer, phr);
}

// Must be given the same index as the tuner it follows, since the profile is all that tells the
// receiver component which device it belongs to.
template <int Profile>
CUnknown* CreateReceiver(LPUNKNOWN outer, HRESULT* phr) {
    return CSimReceiverFilter::CreateInstance(sim::kTunerProfiles[Profile], outer, phr);
}

// The second satellite device has a profile outside kTunerProfiles, so no index reaches it and the
// template above cannot serve it.
CUnknown* CreateSecondSatelliteTuner(LPUNKNOWN outer, HRESULT* phr) {
    return CSimTunerFilter::CreateInstance(sim::kSecondSatelliteProfile, outer, phr);
}

CUnknown* CreateSecondSatelliteReceiver(LPUNKNOWN outer, HRESULT* phr) {
    return CSimReceiverFilter::CreateInstance(sim::kSecondSatelliteProfile, outer, phr);
}

// Devices are picked by the program, never by the graph's automatic
// connection.
constexpr DWORD kDeviceMerit = MERIT_DO_NOT_USE;

// The fields are CLSID, name, merit, number of pins and pin list. With 0 pins and a null list the
// registration describes no pins; a program learns of them from the filter itself. The profile
// index must be matched to the CLSID by hand: 0 is satellite, 1 cable, 2 terrestrial, 3 ATSC and 4
// clear QAM.
const AMOVIESETUP_FILTER kSatelliteTuner = {&CLSID_SimSatelliteTuner, sim::kTunerProfiles[0].tunerName,
                                            kDeviceMerit, 0, nullptr};
const AMOVIESETUP_FILTER kCableTuner = {&CLSID_SimCableTuner, sim::kTunerProfiles[1].tunerName, kDeviceMerit, 0,
                                        nullptr};
const AMOVIESETUP_FILTER kTerrestrialTuner = {&CLSID_SimTerrestrialTuner, sim::kTunerProfiles[2].tunerName,
                                              kDeviceMerit, 0, nullptr};
const AMOVIESETUP_FILTER kAtscTuner = {&CLSID_SimAtscTuner, sim::kTunerProfiles[3].tunerName, kDeviceMerit, 0,
                                       nullptr};
const AMOVIESETUP_FILTER kSatelliteReceiver = {&CLSID_SimSatelliteReceiver, sim::kTunerProfiles[0].receiverName,
                                               kDeviceMerit, 0, nullptr};
const AMOVIESETUP_FILTER kCableReceiver = {&CLSID_SimCableReceiver, sim::kTunerProfiles[1].receiverName,
                                           kDeviceMerit, 0, nullptr};
const AMOVIESETUP_FILTER kTerrestrialReceiver = {&CLSID_SimTerrestrialReceiver,
                                                 sim::kTunerProfiles[2].receiverName, kDeviceMerit, 0, nullptr};
const AMOVIESETUP_FILTER kAtscReceiver = {&CLSID_SimAtscReceiver, sim::kTunerProfiles[3].receiverName,
                                          kDeviceMerit, 0, nullptr};
const AMOVIESETUP_FILTER kClearQamTuner = {&CLSID_SimClearQamTuner, sim::kTunerProfiles[4].tunerName, kDeviceMerit,
                                           0, nullptr};
const AMOVIESETUP_FILTER kClearQamReceiver = {&CLSID_SimClearQamReceiver, sim::kTunerProfiles[4].receiverName,
                                              kDeviceMerit, 0, nullptr};

// Defined in every case, but registered only if g_cTemplates reaches the optional entries at the
// end of the table.
const AMOVIESETUP_FILTER kSecondSatelliteTuner = {&CLSID_SimSecondSatelliteTuner,
                                                  sim::kSecondSatelliteProfile.tunerName, kDeviceMerit, 0, nullptr};
const AMOVIESETUP_FILTER kSecondSatelliteReceiver = {&CLSID_SimSecondSatelliteReceiver,
                                                     sim::kSecondSatelliteProfile.receiverName, kDeviceMerit, 0,
                                                     nullptr};

// Describes the pin to the registry only; the pin itself accepts any media type when it is
// connected.
const AMOVIESETUP_MEDIATYPE kDumpTypes[] = {{&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_TRANSPORT}};
// The four flags say that the pin is not rendered, is no output, cannot be absent and cannot occur
// more than once; the 1 counts the entries of kDumpTypes.
const AMOVIESETUP_PIN kDumpPins[] = {
    {L"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, kDumpTypes},
};
const AMOVIESETUP_FILTER kDump = {&CLSID_DvbTsDump, L"DVB TS Dump", MERIT_DO_NOT_USE, 1, kDumpPins};

}  // namespace

// Each entry joins name, CLSID, creating function and setup data, and for the devices also
// category and instance name; all of them must speak of the same filter. The dump gives no
// category or instance name and so keeps the defaults of those two fields. The DirectShow base
// classes find the table and its count by the names g_Templates and g_cTemplates, so neither can
// be renamed or made static.
CFactoryTemplate g_Templates[] = {
    {sim::kTunerProfiles[0].tunerName, &CLSID_SimSatelliteTuner, CreateTuner<0>,
     &kSatelliteTuner, &kCategoryBdaNetworkTuner, sim::kTunerProfiles[0].tunerInstance},
    {sim::kTunerProfiles[1].tunerName, &CLSID_SimCableTuner, CreateTuner<1>, &kCableTuner,
     &kCategoryBdaNetworkTuner, sim::kTunerProfiles[1].tunerInstance},
    {sim::kTunerProfiles[2].tunerName, &CLSID_SimTerrestrialTuner, CreateTuner<2>,
     &kTerrestrialTuner, &kCategoryBdaNetworkTuner, sim::kTunerProfiles[2].tunerInstance},
    {sim::kTunerProfiles[3].tunerName, &CLSID_SimAtscTuner, CreateTuner<3>, &kAtscTuner,
     &kCategoryBdaNetworkTuner, sim::kTunerProfiles[3].tunerInstance},
    {sim::kTunerProfiles[0].receiverName, &CLSID_SimSatelliteReceiver,
     CreateReceiver<0>, &kSatelliteReceiver, &kCategoryBdaReceiverComponent,
     sim::kTunerProfiles[0].receiverInstance},
    {sim::kTunerProfiles[1].receiverName, &CLSID_SimCableReceiver, CreateReceiver<1>,
     &kCableReceiver, &kCategoryBdaReceiverComponent, sim::kTunerProfiles[1].receiverInstance},
    {sim::kTunerProfiles[2].receiverName, &CLSID_SimTerrestrialReceiver,
     CreateReceiver<2>, &kTerrestrialReceiver, &kCategoryBdaReceiverComponent,
     sim::kTunerProfiles[2].receiverInstance},
    {sim::kTunerProfiles[3].receiverName, &CLSID_SimAtscReceiver, CreateReceiver<3>,
     &kAtscReceiver, &kCategoryBdaReceiverComponent, sim::kTunerProfiles[3].receiverInstance},
    {sim::kTunerProfiles[4].tunerName, &CLSID_SimClearQamTuner, CreateTuner<4>, &kClearQamTuner,
     &kCategoryBdaNetworkTuner, sim::kTunerProfiles[4].tunerInstance},
    {sim::kTunerProfiles[4].receiverName, &CLSID_SimClearQamReceiver, CreateReceiver<4>, &kClearQamReceiver,
     &kCategoryBdaReceiverComponent, sim::kTunerProfiles[4].receiverInstance},
    {L"DVB TS Dump", &CLSID_DvbTsDump, CSimTsDumpFilter::CreateInstance, &kDump},
    // Optional entries last: the count below leaves them out unless asked for.
    {sim::kSecondSatelliteProfile.tunerName, &CLSID_SimSecondSatelliteTuner, CreateSecondSatelliteTuner,
     &kSecondSatelliteTuner, &kCategoryBdaNetworkTuner, sim::kSecondSatelliteProfile.tunerInstance},
    {sim::kSecondSatelliteProfile.receiverName, &CLSID_SimSecondSatelliteReceiver, CreateSecondSatelliteReceiver,
     &kSecondSatelliteReceiver, &kCategoryBdaReceiverComponent, sim::kSecondSatelliteProfile.receiverInstance},
};

namespace {

// Has to equal the number of optional entries at the end of the table; an entry added there
// without raising it would let an optional one be served in every case.
constexpr int kOptionalTemplates = 2;

// With 13 entries in all, a configured 2 yields 13, and any other or absent value yields 11, which
// cuts off exactly the last two.
int ServedTemplates() {
    const int all = sizeof(g_Templates) / sizeof(g_Templates[0]);
    return sim::ConfiguredSatelliteTuners(HKEY_LOCAL_MACHINE, sim::kReceiverConfigKey) == 2
               ? all
               : all - kOptionalTemplates;
}

}  // namespace

// Set once while the module loads, so a changed setting takes effect only when the server is
// loaded again.
int g_cTemplates = ServedTemplates();
