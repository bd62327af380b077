// The registered stand-ins as the device layer finds them through Wine's
// system device enumerator: categories, identifiers in the display names,
// friendly names, and binding to a filter.
#include <gtest/gtest.h>

#include "lumarq/DecoderInterfaces.h"
#include "sim/receivers/ReceiverIds.h"
#include "sim/tests/ReceiverTestSupport.h"

namespace {

using namespace simtest;

// Friendly-name texts for which the device layer skips a device.
const wchar_t* const kSkipWords[] = {L"ASUS",
                                     L"MCE DVBT",
                                     L"ECAM Virtual Video Capture Source",
                                     L"Virtual",
                                     L"{a385da0a-9190-4f34-bc18-9f1433bf97ce}",
                                     L"Korrin Virtual",
                                     L"{d0543381-19f7-412a-99d6-652d586a2cf7}"};

// One more than the number of separators: "a#b#c" gives 3, and empty text gives 1.
int CountPieces(const std::wstring& text, wchar_t separator) {
    int pieces = 1;
    for (wchar_t c : text)
        pieces += c == separator ? 1 : 0;
    return pieces;
}

// The result points into `devices` and is valid only as long as that vector is unchanged. Only the
// display name is lowered, so `id` must already be in lower case. The first match wins; no match
// gives null.
const Device* FindDevice(const std::vector<Device>& devices, const std::string& id) {
    for (const Device& device : devices) {
        if (Lower(device.displayName).find(Wide(id)) != std::wstring::npos)
            return &device;
    }
    return nullptr;
}

// A BDA device's instance name has the shape of a device path.
void ExpectListedAndBound(const std::vector<Device>& devices, const std::string& id, const wchar_t* friendlyName,
                          REFCLSID clsid, bool bdaDevice = true) {
    // A failed ASSERT leaves only this helper, and the calling test carries on. The trace adds the
    // identifier to each failure message, since the same checks run for many devices.
    SCOPED_TRACE(id);
    const Device* device = FindDevice(devices, id);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(friendlyName, device->friendlyName);
    for (const wchar_t* word : kSkipWords)
        EXPECT_EQ(std::wstring::npos, device->friendlyName.find(word)) << word;
    // The device layer takes the third piece at '#' as the instance part.
    if (bdaDevice) {
        EXPECT_GE(CountPieces(device->displayName, L'#'), 3);
    }

    ComRef<IBaseFilter> filter;
    // Binding creates the filter, and its class identifier then shows that the moniker leads to
    // the expected class and not merely to some filter.
    ASSERT_EQ(S_OK, device->moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.putVoid()));
    CLSID bound = CLSID_NULL;
    ASSERT_EQ(S_OK, filter->GetClassID(&bound));
    EXPECT_EQ(clsid, bound);
}

TEST(ReceiverDiscovery, EveryTunerIsListedUnderItsIdentifierAndBinds) {
    // Declared first, so it is destroyed last, after the monikers in the list have been released.
    ComInit com;
    const std::vector<Device> tuners = ListDevices(kCategoryBdaNetworkTuner);
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        ExpectListedAndBound(tuners, profile.deviceId, profile.tunerName, *profile.tunerClsid);
        // No tuner's name carries another tuner's identifier.
        const Device* device = FindDevice(tuners, profile.deviceId);
        ASSERT_NE(nullptr, device);
        for (const sim::TunerProfile& other : sim::kTunerProfiles) {
            // Both loops refer to elements of the same array, so comparing addresses tells whether
            // they are at the same profile. FindDevice searches for a substring; a name with two
            // identifiers in it could be taken for the wrong tuner.
            if (&other != &profile) {
                EXPECT_EQ(std::wstring::npos, Lower(device->displayName).find(Wide(other.deviceId)));
            }
        }
    }
}

TEST(ReceiverDiscovery, EveryReceiverComponentIsListedUnderItsIdentifierAndBinds) {
    ComInit com;
    const std::vector<Device> receivers = ListDevices(kCategoryBdaReceiverComponent);
    for (const sim::TunerProfile& profile : sim::kTunerProfiles)
        ExpectListedAndBound(receivers, profile.receiverId, profile.receiverName, *profile.receiverClsid);
}

TEST(ReceiverDiscovery, TheDumpIsADirectShowFilterWithItsPrivateInterface) {
    ComInit com;
    const std::vector<Device> filters = ListDevices(CLSID_LegacyAmFilterCategory);
    // The dump is looked up in the general DirectShow category, not in a BDA one, so the check for
    // the '#' pieces is switched off.
    ExpectListedAndBound(filters, "{20e66186-e276-4e04-9aa8-e82b5955aca2}", L"DVB TS Dump", CLSID_DvbTsDump,
                         false);

    ComRef<IBaseFilter> dump = CreateDump();
    ASSERT_TRUE(dump);
    ComRef<IDvbTsDumpLink> stream = dump.As<IDvbTsDumpLink>(IID_IDvbTsDumpLink);
    ASSERT_TRUE(stream);
    // The graph tests use this value as the number under which they open the dump's stream.
    EXPECT_GT(stream->GetLinkValue(), 0);
    EXPECT_TRUE(FindPin(dump.get(), L"Input"));
}

}  // namespace
