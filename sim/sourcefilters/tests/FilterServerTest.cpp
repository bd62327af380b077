// The stand-ins as the device layer meets them through COM: registered
// among the DirectShow filters with their names, created by class
// identifier, with their pins and the interfaces of their class.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// One row of expectations for one registered class, walked by the first two tests. The listing
// test uses the name and the pins. The interface test asks the filter for each identifier in
// exposed and hidden, so an interface named in neither list goes unchecked.
struct StandIn {
    const CLSID* clsid;
    const wchar_t* name;
    std::vector<std::wstring> pins;  // in enumeration order, before any connection
    std::vector<IID> exposed;
    std::vector<IID> hidden;
};

const IID kAudioLanguage = __uuidof(IAudioDecoderLanguage);
const IID kVideoOptions = __uuidof(IH264PostDecoderControl);
const IID kPictureLevels = IID_IDecoderPictureControl;
const IID kVideoLevels = IID_IDecoderColourControl;
const IID kOutputSettings = IID_IDecoderOutputSettings;
const IID kCallLog = __uuidof(ISimCallLog);

// The table is built at the first call, which comes from a test body, so the identifier constants
// above are set by then. Later calls return the same vector.
const std::vector<StandIn>& StandIns() {
    // Every decoder control some decoder has; each decoder hides those it
    // does not list.
    const auto hiddenBut = [](std::initializer_list<IID> exposed) {
        // The source's and the splitter's main controls start the list without a condition, so no
        // decoder may expose them.
        std::vector<IID> hidden = {IID_IDvbSourceControl, IID_ITsSplitterControl};
        // The call log is left out of these seven because each decoder row exposes it. With
        // nothing exposed, the result holds 2 + 7 = 9 identifiers; with kPictureLevels exposed it
        // holds 2 + 6 = 8. A control newly given to one decoder belongs in this list too, or the
        // others are not checked for its absence.
        for (const IID& control : {kAudioLanguage, kVideoOptions, IID_IAudioDecoderControl, kPictureLevels,
                                   kVideoLevels, kOutputSettings, IID_IKsPropertySet}) {
            if (std::find(exposed.begin(), exposed.end(), control) == exposed.end())
                hidden.push_back(control);
        }
        return hidden;
    };
    // Names are compared letter by letter with what the system lists, so their spelling is part of
    // the expectation and can change only together with the registration. Several rows share a
    // name such as "Audio Decoder"; a class is told apart by its identifier alone.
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
        {&CLSID_VideoDecoderSet2, L"Video Decoder", {L"Input", L"Output"}, {kPictureLevels, kCallLog},
         hiddenBut({kPictureLevels})},
        {&CLSID_VideoDecoderSet7, L"HyperVideoFilter", {L"Input", L"Output"}, {kCallLog}, hiddenBut({})},
        {&CLSID_H264DecoderSet2, L"Cyberlink H.264 Deocder", {L"Input", L"Output"}, {kPictureLevels, kCallLog},
         hiddenBut({kPictureLevels})},
        {&CLSID_H264DecoderSet5, L"NewSoft H.264 Deocder", {L"Input", L"Output"}, {kCallLog}, hiddenBut({})},
        {&CLSID_H264PostDecoderSet5, L"Video Decoder", {L"Input", L"Output"}, {kVideoOptions, kCallLog},
         hiddenBut({kVideoOptions})},
        {&CLSID_H264DecoderSet6, L"MainConcept H.264 Deocder", {L"Input", L"Output"}, {kCallLog}, hiddenBut({})},
        {&CLSID_AudioDecoderSet1, L"Audio Decoder", {L"Input", L"Output"}, {kCallLog}, hiddenBut({})},
        {&CLSID_AudioDecoderSet2, L"Audio Deocder", {L"Input", L"Output"}, {IID_IAudioDecoderControl, kCallLog},
         hiddenBut({IID_IAudioDecoderControl})},
        {&CLSID_AudioDecoderSet3, L"Audio Decoder", {L"Input", L"Output"}, {kCallLog}, hiddenBut({})},
        {&CLSID_AudioDecoderSet4, L"Audio Decoder", {L"Input", L"Output"}, {IID_IKsPropertySet, kCallLog},
         hiddenBut({IID_IKsPropertySet})},
        {&CLSID_AudioDecoderSet5, L"Audio Decoder", {L"Input", L"Output"},
         {kAudioLanguage, kVideoLevels, kOutputSettings, kCallLog},
         hiddenBut({kAudioLanguage, kVideoLevels, kOutputSettings})},
        {&CLSID_AudioDecoderSet7, L"HyperAudioFilter", {L"Input", L"Output"}, {kCallLog}, hiddenBut({})},
    };
    return standIns;
}

std::wstring ClsidText(REFCLSID clsid) {
    // The text form with braces and hyphens takes 38 characters and a terminator, 39 in all, so 40
    // is enough. A shorter buffer would make the conversion fail and leave no text to return.
    WCHAR text[40];
    StringFromGUID2(clsid, text, 40);
    return text;
}

// Class identifier (as text) and friendly name of every filter of the
// DirectShow filters category, as the system device enumerator lists them.
std::map<std::wstring, std::wstring> ListedFilters() {
    std::map<std::wstring, std::wstring> listed;
    // A device whose property bag does not open, or whose bag holds no textual class identifier,
    // is left out rather than failing the walk, since the category also holds filters that have
    // nothing to do with these tests.
    for (const simtest::Device& device : simtest::ListDevices(CLSID_LegacyAmFilterCategory)) {
        ComRef<IPropertyBag> bag;
        if (FAILED(device.moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.putVoid())))
            continue;
        VARIANT value;
        // The variant must be initialised before Read, and it must be valid for VariantClear even
        // when Read fails.
        VariantInit(&value);
        if (SUCCEEDED(bag->Read(L"CLSID", &value, nullptr)) && value.vt == VT_BSTR)
            listed[value.bstrVal] = device.friendlyName;
        VariantClear(&value);
    }
    return listed;
}

// Looks at each class from two sides: what the system's enumerator says of it, and what the
// created object says of itself. The label in each message tells which row of the table failed.
TEST(FilterServer, EveryStandInIsListedUnderItsNameAndMadeByItsClass) {
    ComInit com;
    const std::map<std::wstring, std::wstring> listed = ListedFilters();
    for (const StandIn& standIn : StandIns()) {
        const std::wstring clsid = ClsidText(*standIn.clsid);
        // Narrowing character by character loses nothing here, because the text holds only
        // hexadecimal digits, hyphens and braces.
        const std::string label(clsid.begin(), clsid.end());
        // This has to end the test when the entry is absent, since at() below would throw for a
        // missing key.
        ASSERT_TRUE(listed.count(clsid)) << label;
        EXPECT_EQ(standIn.name, listed.at(clsid)) << label;

        ComRef<IBaseFilter> filter = CreateFilter(*standIn.clsid);
        ASSERT_TRUE(filter) << label;
        // Starting from the null identifier makes a GetClassID that writes nothing fail the
        // comparison.
        CLSID reported = GUID_NULL;
        EXPECT_EQ(S_OK, filter->GetClassID(&reported));
        EXPECT_TRUE(IsEqualCLSID(*standIn.clsid, reported)) << label;
        std::vector<std::wstring> pins;
        for (const ComRef<IPin>& pin : Pins(filter.get())) {
            PIN_INFO info = {};
            pin->QueryPinInfo(&info);
            // QueryPinInfo hands out a counted reference to the filter along with the name.
            // Without this release each pin asked would keep the filter alive after the test.
            if (info.pFilter)
                info.pFilter->Release();
            pins.push_back(info.achName);
        }
        // Comparing whole vectors checks number, names and order of the pins at once, so an extra
        // pin fails as well as a missing one.
        EXPECT_EQ(standIn.pins, pins) << label;
    }
}

// Holds each filter to the COM rules for one object with many interfaces: one identity, one
// reference count, and a way back from each interface to the filter.
TEST(FilterServer, InterfacesAreThoseOfTheClassAndShareTheFiltersCount) {
    ComInit com;
    for (const StandIn& standIn : StandIns()) {
        const std::wstring clsid = ClsidText(*standIn.clsid);
        const std::string label(clsid.begin(), clsid.end());
        ComRef<IBaseFilter> filter = CreateFilter(*standIn.clsid);
        ASSERT_TRUE(filter) << label;
        // Whichever interface is asked for IUnknown, COM demands the same pointer, so this one
        // serves as the object's identity in the loop below.
        ComRef<IUnknown> identity;
        ASSERT_EQ(S_OK, filter->QueryInterface(IID_IUnknown, identity.putVoid()));
        // Taken while filter and identity are both held, so that the loop sees just what its own
        // queries add.
        const ULONG before = RefCount(filter.get());
        for (const IID& iid : standIn.exposed) {
            ComRef<IUnknown> exposed;
            ASSERT_EQ(S_OK, filter->QueryInterface(iid, exposed.putVoid())) << label;
            // Exactly one more reference on the filter itself. An interface living in a separate
            // object with its own count would leave this number unchanged.
            EXPECT_EQ(before + 1, RefCount(filter.get())) << label;
            ComRef<IUnknown> back;
            ASSERT_EQ(S_OK, exposed->QueryInterface(IID_IUnknown, back.putVoid()));
            EXPECT_EQ(identity.get(), back.get()) << label;
            back.Reset();
            ComRef<IBaseFilter> filterAgain;
            EXPECT_EQ(S_OK, exposed->QueryInterface(IID_IBaseFilter, filterAgain.putVoid())) << label;
        }
        // The references taken in the loop ended with their scopes, so a higher count here means
        // that a query added more than its release took away.
        EXPECT_EQ(before, RefCount(filter.get())) << label;
        for (const IID& iid : standIn.hidden) {
            // The pointer starts as a value that is not null, so the check below proves that a
            // refused query clears it and does not merely leave it alone.
            void* hidden = reinterpret_cast<void*>(1);
            EXPECT_EQ(E_NOINTERFACE, filter->QueryInterface(iid, &hidden)) << label;
            EXPECT_EQ(nullptr, hidden) << label;
        }
        // A refused query must not add a reference either.
        EXPECT_EQ(before, RefCount(filter.get())) << label;
    }
}

TEST(FilterServer, TheSourcePinReadsAsynchronouslyAndADecoderOffersNoOutputBeforeItsInput) {
    ComInit com;
    ComRef<IBaseFilter> source = CreateFilter(CLSID_DvbSource);
    ComRef<IPin> stream = simtest::FindPin(source.get(), L"Stream 1");
    ASSERT_TRUE(stream);
    // The reader belongs to the pin: the table above lists IID_IAsyncReader among the interfaces
    // the source filter itself must refuse.
    ComRef<IAsyncReader> reader = stream.As<IAsyncReader>(IID_IAsyncReader);
    ASSERT_TRUE(reader);
    LONGLONG total = 0;
    LONGLONG available = 0;
    EXPECT_EQ(S_OK, reader->Length(&total, &available));
    // The length is reported although nothing is tuned, so it does not depend on received data. It
    // needs more than 32 bits, hence the suffix of the constant.
    EXPECT_EQ(0xD600000000LL, total);
    BYTE buffer[188];
    // One transport packet is 188 bytes. A read that gets no data ends with a time-out instead of
    // waiting on or returning a short count.
    EXPECT_EQ(VFW_E_TIMEOUT, reader->SyncRead(0, sizeof(buffer), buffer)) << "nothing tuned, nothing to read";
    ComRef<IEnumMediaTypes> types;
    ASSERT_EQ(S_OK, stream->EnumMediaTypes(types.put()));
    AM_MEDIA_TYPE* type = nullptr;
    ASSERT_EQ(S_OK, types->Next(1, &type, nullptr));
    EXPECT_TRUE(IsEqualGUID(MEDIATYPE_Stream, type->majortype));
    EXPECT_TRUE(IsEqualGUID(MEDIASUBTYPE_MPEG2_TRANSPORT, type->subtype));
    // The enumerator hands the caller both the structure and its format block, and this frees the
    // two together.
    DeleteMediaType(type);

    ComRef<IBaseFilter> decoder = CreateFilter(CLSID_VideoDecoderSet2);
    ComRef<IEnumMediaTypes> outputTypes;
    ASSERT_EQ(S_OK, simtest::FindPin(decoder.get(), L"Output")->EnumMediaTypes(outputTypes.put()));
    AM_MEDIA_TYPE* none = nullptr;
    // With its input unconnected the decoder has no type to propose, so the enumerator ends at
    // once and there is nothing to free.
    EXPECT_NE(S_OK, outputTypes->Next(1, &none, nullptr));
}

std::string CallLog(IBaseFilter* filter) {
    ComRef<ISimCallLog> log;
    // A filter without the log gives a text that no expected log equals, so the caller's
    // comparison fails with a readable reason.
    if (FAILED(filter->QueryInterface(__uuidof(ISimCallLog), log.putVoid())))
        return "no log";
    char text[512];
    int length = 0;
    // EXPECT is used because the function returns a value; the ASSERT macros return without one
    // and would not compile here.
    EXPECT_EQ(S_OK, log->GetCallLog(text, sizeof(text), &length));
    // The reported length leaves out the terminating zero.
    EXPECT_EQ(static_cast<int>(std::strlen(text)), length);
    return text;
}

// The bitmap a handle holds, checked against kSimDecoderPicture; the bytes
// before its info header are skipped.
void ExpectPicture(HGLOBAL handle, std::size_t headerBytes) {
    ASSERT_TRUE(handle);
    const SIZE_T size = GlobalSize(handle);
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(handle));
    ASSERT_TRUE(bytes);
    // The size is checked before the copy so that a block too small for a header is not read past
    // its end.
    ASSERT_GE(size, headerBytes + sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER info;
    // The header is copied out because behind a 14-byte file header it does not lie on a 4-byte
    // boundary.
    std::memcpy(&info, bytes + headerBytes, sizeof(info));
    EXPECT_EQ(kSimDecoderPicture.width, info.biWidth);
    EXPECT_EQ(kSimDecoderPicture.height, info.biHeight);
    EXPECT_EQ(24, info.biBitCount);
    // A 24-bit bitmap has no colour table, so the pixels follow the 40-byte header directly. The
    // block must end with them: 14 + 40 + biSizeImage with a file header, 40 + biSizeImage
    // without.
    ASSERT_EQ(headerBytes + sizeof(info) + info.biSizeImage, size);
    const BYTE* pixel = bytes + headerBytes + sizeof(info);
    // Bitmap pixels are stored blue, green, red, while RGB takes red first, so the indices run
    // backwards. Only the first pixel is compared.
    EXPECT_EQ(kSimDecoderPicture.colour, RGB(pixel[2], pixel[1], pixel[0]));
    GlobalUnlock(handle);
}

// Each block below creates a decoder of its own, so its log starts empty and the expected text
// covers exactly the calls of that block. A call added to a block needs its line in the log text.
TEST(FilterServer, DecoderPictureControlsKeepTheirValuesAndLogTheirCalls) {
    ComInit com;
    {
        ComRef<IBaseFilter> decoder = CreateFilter(CLSID_VideoDecoderSet2);
        ComRef<IDecoderPictureControl> levels;
        ASSERT_EQ(S_OK, decoder->QueryInterface(IID_IDecoderPictureControl, levels.putVoid()));
        // The last argument is a bit mask of the values to take: 31 has the five lowest bits set,
        // so all five are stored. The fourth, 300, is limited to 255.
        EXPECT_EQ(0, levels->SetPictureLevels(-255, 10, 20, 300, 40, 31));
        // The mask 2 has only the second bit set, so 10 becomes 2 while the other four keep what
        // the first call gave them, which leaves -255, 2, 20, 255, 40.
        EXPECT_EQ(0, levels->SetPictureLevels(1, 2, 3, 4, 5, 2));  // hue only
        int values[5] = {};
        EXPECT_EQ(0, levels->GetPictureLevels(&values[0], &values[1], &values[2], &values[3], &values[4]));
        EXPECT_EQ((std::vector<int>{-255, 2, 20, 255, 40}), std::vector<int>(values, values + 5));
        // The log shows the arguments as they were passed, 300 and not 255, and includes the
        // values the mask left out.
        EXPECT_EQ("509C4001.12 -255 10 20 300 40 31\n509C4001.12 1 2 3 4 5 2\n509C4001.10\n",
                  CallLog(decoder.get()));
    }
    {
        ComRef<IBaseFilter> decoder = CreateFilter(CLSID_AudioDecoderSet4);
        ComRef<IKsPropertySet> properties;
        ASSERT_EQ(S_OK, decoder->QueryInterface(IID_IKsPropertySet, properties.putVoid()));
        int set[4] = {-128, 0, 64, 127};
        EXPECT_EQ(S_OK, properties->Set(kPropSetDecoderSet4, kPropIdDecoderSet4Picture, nullptr, 0, set,
                                        sizeof(set)));
        int read[4] = {};
        DWORD returned = 0;
        EXPECT_EQ(S_OK, properties->Get(kPropSetDecoderSet4, kPropIdDecoderSet4Picture, nullptr, 0, read,
                                        sizeof(read), &returned));
        EXPECT_EQ(sizeof(read), returned);
        EXPECT_EQ(0, std::memcmp(set, read, sizeof(set)));
        // Eight bytes cannot hold the four values, and the property refuses them rather than
        // filling a part. The refused call still appears in the log, as the line ending in 8.
        EXPECT_EQ(E_INVALIDARG, properties->Get(kPropSetDecoderSet4, kPropIdDecoderSet4Picture, nullptr, 0, read,
                                                8, &returned));
        DWORD handle = 0;
        ASSERT_EQ(S_OK, properties->Get(kPropSetDecoderSet4, kPropIdDecoderSet4Snapshot, nullptr, 0, &handle,
                                        sizeof(handle), &returned));
        // The property carries the memory handle as a 32-bit number. Going through UINT_PTR widens
        // it to pointer size before the cast, which matters in a 64-bit build.
        HGLOBAL picture = reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(handle));
        const BYTE* file = static_cast<const BYTE*>(GlobalLock(picture));
        ASSERT_TRUE(file);
        EXPECT_EQ('B', file[0]);
        EXPECT_EQ('M', file[1]);
        DWORD sizeField = 0;
        // The file size stands at offset 2 of a bitmap file, off a 4-byte boundary, hence the
        // copy.
        std::memcpy(&sizeField, file + 2, 4);
        EXPECT_EQ(GlobalSize(picture), sizeField);
        // The lock taken here is given back before ExpectPicture takes and releases its own.
        GlobalUnlock(picture);
        ExpectPicture(picture, 14);
        // This snapshot belongs to the caller, who frees it directly, unlike the picture of the
        // last block, which goes back through the decoder.
        GlobalFree(picture);
        // Each line ends with the buffer size of its call: 16 for four integers, 8 for the refused
        // read and 4 for the handle.
        EXPECT_EQ("3C78B8E2.set.3 16\n3C78B8E2.get.3 16\n3C78B8E2.get.3 8\n3C78B8E2.get.4 4\n",
                  CallLog(decoder.get()));
    }
    {
        ComRef<IBaseFilter> decoder = CreateFilter(CLSID_AudioDecoderSet5);
        ComRef<IDecoderColourControl> levels;
        ComRef<IDecoderOutputSettings> output;
        ASSERT_EQ(S_OK, decoder->QueryInterface(IID_IDecoderColourControl, levels.putVoid()));
        ASSERT_EQ(S_OK, decoder->QueryInterface(IID_IDecoderOutputSettings, output.putVoid()));
        EXPECT_EQ(0, levels->SetColour(-100, 0, 100));
        EXPECT_EQ(0, levels->SetPicture(1, 2, 3, 255));
        int colour[3] = {};
        int picture[4] = {};
        EXPECT_EQ(0, levels->GetColour(&colour[0], &colour[1], &colour[2]));
        EXPECT_EQ(0, levels->GetPicture(&picture[0], &picture[1], &picture[2], &picture[3]));
        EXPECT_EQ((std::vector<int>{-100, 0, 100}), std::vector<int>(colour, colour + 3));
        EXPECT_EQ((std::vector<int>{1, 2, 3, 255}), std::vector<int>(picture, picture + 4));
        // Starting from -1 shows that the zeros read next were written by the decoder.
        DecoderOutputSettings settings = {-1, -1};
        EXPECT_EQ(0, output->GetOutputSettings(&settings));
        EXPECT_EQ(0, settings.useEvr);
        EXPECT_EQ(0, settings.options);
        settings.useEvr = 1;
        settings.options = 6;
        EXPECT_EQ(0, output->SetOutputSettings(&settings));
        // Cleared so that the 1 and 6 read back must come from the decoder and not from what the
        // test left in the structure.
        settings = {};
        EXPECT_EQ(0, output->GetOutputSettings(&settings));
        EXPECT_EQ(1, settings.useEvr);
        EXPECT_EQ(6, settings.options);
        // Both interfaces write to one log in the order of the calls, each line beginning with the
        // interface it came through.
        EXPECT_EQ("D27AFE1D.2 -100 0 100\nD27AFE1D.9 1 2 3 255\nD27AFE1D.1\nD27AFE1D.10\n"
                  "E1893DE6.20\nE1893DE6.21 1 6\nE1893DE6.20\n",
                  CallLog(decoder.get()));
    }
    {
        ComRef<IBaseFilter> decoder = CreateFilter(CLSID_H264PostDecoderSet5);
        ComRef<IH264PostDecoderControl> control;
        ASSERT_EQ(S_OK, decoder->QueryInterface(__uuidof(IH264PostDecoderControl), control.putVoid()));
        HGLOBAL picture = nullptr;
        ASSERT_EQ(S_OK, control->GetPicture(&picture));
        // This picture begins with the info header itself, so no bytes are skipped, whereas the
        // property snapshot above has a file header in front.
        ExpectPicture(picture, 0);
        // The decoder that gave out the picture takes it back, and logs that as a call of its own.
        EXPECT_EQ(S_OK, control->FreePicture(picture));
        EXPECT_EQ("D8E60C96.15\nD8E60C96.16\n", CallLog(decoder.get()));
    }
}

}  // namespace
