// The stand-ins as the device layer meets them through COM: registered
// among the DirectShow filters with their names, created by class
// identifier, with their pins and the interfaces of their class.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lumarq/SourceFilterInterfaces.h"
#include "lumarq/SplitterInterfaces.h"
#include "sim/sourcefilters/SimFilterIds.h"
#include "sim/sourcefilters/tests/FilterTestSupport.h"

namespace {

using namespace filtertest;
using simtest::ComInit;
using simtest::Pins;

struct StandIn {
    const CLSID* clsid;
    const wchar_t* name;
    std::vector<std::wstring> pins;  // in enumeration order, before any connection
    std::vector<IID> exposed;
    std::vector<IID> hidden;
};

const IID kAudioLanguage = __uuidof(IAudioDecoderLanguage);
const IID kVideoOptions = __uuidof(IH264PostDecoderControl);

const std::vector<StandIn>& StandIns() {
    static const std::vector<IID> decoderHidden = {kAudioLanguage, kVideoOptions, IID_IAudioDecoderControl,
                                                   IID_IDvbSourceControl, IID_ITsSplitterControl};
    static const std::vector<StandIn> standIns = {
        {&CLSID_DvbSource, L"DVB Source", {L"Stream 1"},
         {IID_IDvbSourceControl, IID_IDvbSourceAux, IID_IDvbSourceSwitch, IID_IDvbSourcePower,
          IID_IDvbSourceToneBurst, IID_IDvbSourcePositioner, IID_IDvbSourceCI, IID_IDvbSourceCAData,
          IID_IDvbSourceSubtitle, IID_IDvbSourceTeletext, IID_IDvbSourceAudio},
         {IID_DvbSourceExtra1, IID_DvbSourceExtra2, IID_DvbSourceExtra3, IID_DvbSourceExtra4, IID_ITsSplitterControl,
          IID_IAsyncReader}},
        {&CLSID_DvbSplitter, L"DVB Splitter", {L"Input"},
         {IID_ITsVideoOutput, IID_ITsSplitterControl, IID_ITsSplitterPreview, IID_ITsTrickControl},
         {IID_ITsFilterMode, IID_IDvbSourceControl, IID_IAudioDecoderControl}},
        {&CLSID_VideoDecoderSet2, L"Video Decoder", {L"Input", L"Output"}, {}, decoderHidden},
        {&CLSID_VideoDecoderSet7, L"HyperVideoFilter", {L"Input", L"Output"}, {}, decoderHidden},
        {&CLSID_H264DecoderSet2, L"Cyberlink H.264 Deocder", {L"Input", L"Output"}, {}, decoderHidden},
        {&CLSID_H264DecoderSet5, L"NewSoft H.264 Deocder", {L"Input", L"Output"}, {}, decoderHidden},
        {&CLSID_H264PostDecoderSet5, L"Video Decoder", {L"Input", L"Output"}, {kVideoOptions},
         {kAudioLanguage, IID_IAudioDecoderControl}},
        {&CLSID_H264DecoderSet6, L"MainConcept H.264 Deocder", {L"Input", L"Output"}, {},
         decoderHidden},
        {&CLSID_AudioDecoderSet1, L"Audio Decoder", {L"Input", L"Output"}, {}, decoderHidden},
        {&CLSID_AudioDecoderSet2, L"Audio Deocder", {L"Input", L"Output"}, {IID_IAudioDecoderControl},
         {kAudioLanguage, kVideoOptions}},
        {&CLSID_AudioDecoderSet3, L"Audio Decoder", {L"Input", L"Output"}, {}, decoderHidden},
        {&CLSID_AudioDecoderSet4, L"Audio Decoder", {L"Input", L"Output"}, {}, decoderHidden},
        {&CLSID_AudioDecoderSet5, L"Audio Decoder", {L"Input", L"Output"}, {kAudioLanguage},
         {IID_IAudioDecoderControl, kVideoOptions}},
        {&CLSID_AudioDecoderSet7, L"HyperAudioFilter", {L"Input", L"Output"}, {}, decoderHidden},
    };
    return standIns;
}

std::wstring ClsidText(REFCLSID clsid) {
    WCHAR text[40];
    StringFromGUID2(clsid, text, 40);
    return text;
}

// Class identifier (as text) and friendly name of every filter of the
// DirectShow filters category, as the system device enumerator lists them.
std::map<std::wstring, std::wstring> ListedFilters() {
    std::map<std::wstring, std::wstring> listed;
    for (const simtest::Device& device : simtest::ListDevices(CLSID_LegacyAmFilterCategory)) {
        ComRef<IPropertyBag> bag;
        if (FAILED(device.moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid())))
            continue;
        VARIANT value;
        VariantInit(&value);
        if (SUCCEEDED(bag->Read(L"CLSID", &value, nullptr)) && value.vt == VT_BSTR)
            listed[value.bstrVal] = device.friendlyName;
        VariantClear(&value);
    }
    return listed;
}

TEST(FilterServer, EveryStandInIsListedUnderItsNameAndMadeByItsClass) {
    ComInit com;
    const std::map<std::wstring, std::wstring> listed = ListedFilters();
    for (const StandIn& standIn : StandIns()) {
        const std::wstring clsid = ClsidText(*standIn.clsid);
        const std::string label(clsid.begin(), clsid.end());
        ASSERT_TRUE(listed.count(clsid)) << label;
        EXPECT_EQ(standIn.name, listed.at(clsid)) << label;

        ComRef<IBaseFilter> filter = CreateFilter(*standIn.clsid);
        ASSERT_TRUE(filter) << label;
        CLSID reported = GUID_NULL;
        EXPECT_EQ(S_OK, filter->GetClassID(&reported));
        EXPECT_TRUE(IsEqualCLSID(*standIn.clsid, reported)) << label;
        std::vector<std::wstring> pins;
        for (const ComRef<IPin>& pin : Pins(filter.get())) {
            PIN_INFO info = {};
            pin->QueryPinInfo(&info);
            if (info.pFilter)
                info.pFilter->Release();
            pins.push_back(info.achName);
        }
        EXPECT_EQ(standIn.pins, pins) << label;
    }
}

TEST(FilterServer, InterfacesAreThoseOfTheClassAndShareTheFiltersCount) {
    ComInit com;
    for (const StandIn& standIn : StandIns()) {
        const std::wstring clsid = ClsidText(*standIn.clsid);
        const std::string label(clsid.begin(), clsid.end());
        ComRef<IBaseFilter> filter = CreateFilter(*standIn.clsid);
        ASSERT_TRUE(filter) << label;
        ComRef<IUnknown> identity;
        ASSERT_EQ(S_OK, filter->QueryInterface(IID_IUnknown, identity.putVoid()));
        const ULONG before = RefCount(filter.get());
        for (const IID& iid : standIn.exposed) {
            ComRef<IUnknown> exposed;
            ASSERT_EQ(S_OK, filter->QueryInterface(iid, exposed.putVoid())) << label;
            EXPECT_EQ(before + 1, RefCount(filter.get())) << label;
            ComRef<IUnknown> back;
            ASSERT_EQ(S_OK, exposed->QueryInterface(IID_IUnknown, back.putVoid()));
            EXPECT_EQ(identity.get(), back.get()) << label;
            back.Reset();
            ComRef<IBaseFilter> filterAgain;
            EXPECT_EQ(S_OK, exposed->QueryInterface(IID_IBaseFilter, filterAgain.putVoid())) << label;
        }
        EXPECT_EQ(before, RefCount(filter.get())) << label;
        for (const IID& iid : standIn.hidden) {
            void* hidden = reinterpret_cast<void*>(1);
            EXPECT_EQ(E_NOINTERFACE, filter->QueryInterface(iid, &hidden)) << label;
            EXPECT_EQ(nullptr, hidden) << label;
        }
        EXPECT_EQ(before, RefCount(filter.get())) << label;
    }
}

TEST(FilterServer, TheSourcePinReadsAsynchronouslyAndADecoderOffersNoOutputBeforeItsInput) {
    ComInit com;
    ComRef<IBaseFilter> source = CreateFilter(CLSID_DvbSource);
    ComRef<IPin> stream = simtest::FindPin(source.get(), L"Stream 1");
    ASSERT_TRUE(stream);
    ComRef<IAsyncReader> reader = stream.As<IAsyncReader>(IID_IAsyncReader);
    ASSERT_TRUE(reader);
    LONGLONG total = 0;
    LONGLONG available = 0;
    EXPECT_EQ(S_OK, reader->Length(&total, &available));
    EXPECT_EQ(0xD600000000LL, total);
    BYTE buffer[188];
    EXPECT_EQ(VFW_E_TIMEOUT, reader->SyncRead(0, sizeof(buffer), buffer)) << "nothing tuned, nothing to read";
    ComRef<IEnumMediaTypes> types;
    ASSERT_EQ(S_OK, stream->EnumMediaTypes(types.put()));
    AM_MEDIA_TYPE* type = nullptr;
    ASSERT_EQ(S_OK, types->Next(1, &type, nullptr));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Stream, type->majortype));
    EXPECT_TRUE(IsEqualGUID(MEDIASUBTYPE_MPEG2_TRANSPORT, type->subtype));
    DeleteMediaType(type);

    ComRef<IBaseFilter> decoder = CreateFilter(CLSID_VideoDecoderSet2);
    ComRef<IEnumMediaTypes> outputTypes;
    ASSERT_EQ(S_OK, simtest::FindPin(decoder.get(), L"Output")->EnumMediaTypes(outputTypes.put()));
    AM_MEDIA_TYPE* none = nullptr;
    EXPECT_NE(S_OK, outputTypes->Next(1, &none, nullptr));
}

}  // namespace
