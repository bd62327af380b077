// Audio of the device layer on the registered simulated receivers and
// Wine's sound devices (ALSA's null output): the renderer's volume, mute and
// balance through the audio operations, the system mixer through the
// manager, and the capture-card names found by instance entries of the
// test's own.
#include <objbase.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include <string>

#include "device/AudioRules.h"
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "sim/receivers/TunerProfiles.h"
#include "sim/tests/ReceiverTestSupport.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"

namespace {

using lumarq::test::ComInit;

// One terrestrial network with a single mux and service. The playing test repeats its frequency,
// bandwidth, service id and the video and audio PIDs, so they have to change together.
constexpr char kDescription[] =
    "network id=3 name=\"Audio Terra\"\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=301\n"
    "service id=3011 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n";
constexpr uint32_t kTerrestrialKhz = 522000;

// Finds the DirectSound renderer by class id among the graph's filters. The reference stays empty
// for a null graph, a failed enumeration or a graph without that renderer, which is why the tests
// assert it before use.
ComRef<IBasicAudio> SoundRendererOf(IGraphBuilder* graph) {
    ComRef<IBasicAudio> audio;
    ComRef<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.put())))
        return audio;
    ComRef<IBaseFilter> filter;
    while (filters->Next(1, filter.put(), nullptr) == S_OK) {
        CLSID clsid = GUID_NULL;
        filter->GetClassID(&clsid);
        if (IsEqualCLSID(clsid, kClsidDSoundRender))
            QueryInto(filter.get(), IID_IBasicAudio, audio);
    }
    return audio;
}

// The manager and the simulated receivers are shared by the whole suite, because starting them is
// the costly part. Volume, mute, balance and mode therefore carry over from one test to the next,
// and a test has to set what it checks.
class AudioDevice : public ::testing::Test {
protected:
    // The order matters: COM is needed by everything after it, and the simulated receivers must be
    // in place before Initshow looks for devices. The result is kept because SetUp asserts it for
    // each test.
    static void SetUpTestSuite() {
        s_com = new ComInit;
        s_setup = new lumarq::test::SimReceiverSetup(kDescription, 50);
        s_manager = new CDeviceManager;
        s_initshow = s_manager->Initshow();
    }
    // Takes things down in reverse, so that devices and manager release their COM objects while
    // COM is still running.
    static void TearDownTestSuite() {
        s_manager->CloseDevices();
        delete s_manager;
        delete s_setup;
        delete s_com;
    }
    void SetUp() override { ASSERT_EQ(1, s_initshow); }

    CDeviceManager& manager() { return *s_manager; }
    long Volume() {
        // 1 lies outside the range of IBasicAudio volumes, -10000 to 0, so a failed read cannot
        // pass for full volume.
        long volume = 1;
        EXPECT_EQ(S_OK, renderer->get_Volume(&volume));
        return volume;
    }
    long Balance() {
        long balance = 1;
        EXPECT_EQ(S_OK, renderer->get_Balance(&balance));
        return balance;
    }

    // GoogleTest builds a new fixture object for each test, so the renderer is looked up again
    // each time in the shared graph.
    ComRef<IBasicAudio> renderer = SoundRendererOf(s_manager->GetGraph(0)->GetPlaybackGraph());

    static ComInit* s_com;
    static lumarq::test::SimReceiverSetup* s_setup;
    static CDeviceManager* s_manager;
    static int s_initshow;
};

ComInit* AudioDevice::s_com = nullptr;
lumarq::test::SimReceiverSetup* AudioDevice::s_setup = nullptr;
CDeviceManager* AudioDevice::s_manager = nullptr;
int AudioDevice::s_initshow = 0;

TEST_F(AudioDevice, VolumeMuteAndBalanceReachTheSoundRenderer) {
    ASSERT_TRUE(renderer) << "Wine's DirectSound renderer on the null output";
    // The same level for both channels in the two 16-bit halves: 12 of 25 steps of 65535 is 31456,
    // or 0x7AE0. The calls with steps 40 and -4 pass the same value yet change the volume, so the
    // renderer follows the step.
    const DWORD v = 0x7AE07AE0;
    EXPECT_EQ(0, manager().AudioControl(kAudioOpVolume, v, 12, 0));
    // The renderer counts in hundredths of a decibel, so this is 10.4 dB below full volume.
    EXPECT_EQ(-1040, Volume());
    EXPECT_EQ(0, manager().AudioControl(kAudioOpMute, 1, 0, 0));
    EXPECT_EQ(kSilentVolume, Volume());
    EXPECT_TRUE(manager().GetGraph(0)->IsMuted());
    EXPECT_EQ(0, manager().AudioControl(kAudioOpMute, 0, 0, 0));
    EXPECT_EQ(-1040, Volume()) << "unmute restores the saved volume";

    manager().AudioControl(kAudioOpVolume, v, 40, 0);
    EXPECT_EQ(0, Volume()) << "steps above 25 are 25";
    manager().AudioControl(kAudioOpVolume, v, -4, 0);
    EXPECT_EQ(kSilentVolume, Volume());

    // The order is part of the test. Each return to both channels follows a one-sided setting, so
    // that 0 is a real change, and the unknown operation 77 comes after the right-only one to show
    // that it centres the balance.
    const std::pair<int, long> balances[] = {{kAudioOpLeftOnly, -10000}, {kAudioOpRightOnly, 10000},
                                             {kAudioOpBothLeft, 0},      {kAudioOpLeftOnly, -10000},
                                             {kAudioOpBothRight, 0},     {kAudioOpRightOnly, 10000},
                                             {77, 0}};
    for (const auto& c : balances) {
        manager().AudioControl(c.first, 0, 0, 0);
        EXPECT_EQ(c.second, Balance()) << "operation " << c.first;
    }
}

// The cases build on each other through the shared renderer. The last one mutes after the right
// speaker mode and still expects a balance of 10000, which shows that muting leaves the balance
// alone. The normal mode follows a muted one, so it also checks that the sound comes back.
TEST_F(AudioDevice, ApplyVolumeSetsTheStepThenTheAudioMode) {
    ASSERT_TRUE(renderer);
    manager().SetVolumeSettings(12, 0, 0);
    struct Case {
        int mode;
        long volume, balance;
        bool muted;
    } cases[] = {{kAudioModeMuted, kSilentVolume, 0, true},
                 {kAudioModeNormal, -1040, 0, false},
                 {kAudioModeLeftSpeaker, -1040, -10000, false},
                 {kAudioModeRightSpeaker, -1040, 10000, false},
                 {kAudioModeMuted, kSilentVolume, 10000, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.mode, manager().SetAudioChannelMode(c.mode, 0));
        EXPECT_EQ(c.mode, manager().GetAudioChannelMode(0));
        EXPECT_EQ(0, manager().ApplyVolume(0));
        EXPECT_EQ(c.volume, Volume()) << "mode " << c.mode;
        EXPECT_EQ(c.balance, Balance()) << "mode " << c.mode;
        // IsMuted gives a BOOL; comparing it with FALSE makes a bool of it that can be matched
        // with the expected value.
        EXPECT_EQ(c.muted, manager().GetGraph(0)->IsMuted() != FALSE) << "mode " << c.mode;
    }
    // Puts the shared graph back to normal mode, unmuted and centred, for the tests that follow.
    manager().SetAudioChannelMode(kAudioModeNormal, 0);
    manager().ApplyVolume(0);
}

// The null output shows two mixers, one for output and one for input. Asking for a name clamps the
// id to them, whereas opening a mixer by an index outside 0 and 1 is refused.
TEST_F(AudioDevice, TheSystemMixerHasTheNullOutputsMixers) {
    EXPECT_TRUE(manager().HasAudioOutput());
    EXPECT_STREQ("Out: default", manager().GetMixerName(0));
    EXPECT_STREQ("In: default", manager().GetMixerName(99)) << "ids clamp to the last mixer";
    EXPECT_EQ(1, manager().OpenMixerControl(nullptr, CMixerHelper::kComponentSpeakers, -1,
                                            CMixerHelper::kControlVolume));
    manager().CloseMixer();

    // A second helper with its own mixer access reads the level back, so the check does not rely
    // on what the manager remembers.
    CWinmmMixerApi winmm;
    CMixerHelper reader(winmm);
    // The speaker level belongs to the system and would outlast the test, so it is saved here and
    // written back after the checks.
    DWORD before = 0;
    ASSERT_TRUE(reader.GetSpeakerVolume(before));
    // 0x30003000 holds 0x3000 for each of the two channels; the checks below read the halves
    // separately and allow a difference of one unit for rounding.
    EXPECT_EQ(1, manager().MixerCommand(0, 0x30003000, 0, 0));
    DWORD after = 0;
    EXPECT_TRUE(reader.GetSpeakerVolume(after));
    EXPECT_NEAR(0x3000, static_cast<int>(after & 0xFFFF), 1);
    EXPECT_NEAR(0x3000, static_cast<int>(after >> 16), 1);
    manager().MixerCommand(0, before, 0, 0);

    EXPECT_EQ(1, manager().OpenMixer(nullptr, 0, 0, 0, 1, -1));
    EXPECT_EQ(0, manager().GetMixerSourceCount()) << "one source line counts as none";
    // With a mixer open the missing name is an empty string; the manager without devices answers
    // null instead.
    EXPECT_STREQ("", manager().GetMixerSourceName(0));
    EXPECT_EQ(0, manager().OpenMixer(nullptr, 0, 0, 0, 2, -1)) << "beyond the mixers";
    EXPECT_EQ(0, manager().OpenMixer(nullptr, 0, 0, 0, -1, -1));
    EXPECT_EQ(0, manager().MixerCommand(3, 100, 5, 0)) << "a recording line beyond the device";
}

// An instance entry of a device category, removed again at the end.
class InstanceEntry {
public:
    // Creates the key under the category's Instance branch, where DirectShow's device enumeration
    // finds it; the key name carries the card's id. A refused key leaves made() false, and the
    // caller must check it.
    InstanceEntry(REFGUID category, const std::wstring& name) {
        // A GUID in braces takes 38 characters and the terminating null, so 40 is enough.
        wchar_t guid[40] = {};
        StringFromGUID2(category, guid, 40);
        m_key = std::wstring(L"CLSID\\") + guid + L"\\Instance\\" + name;
        HKEY key = nullptr;
        m_made = RegCreateKeyExW(HKEY_CLASSES_ROOT, m_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                 nullptr) == ERROR_SUCCESS;
        if (m_made) {
            const wchar_t friendly[] = L"Lumarq test capture";
            // The size is in bytes and includes the terminating null, as a REG_SZ value requires.
            RegSetValueExW(key, L"FriendlyName", 0, REG_SZ, reinterpret_cast<const BYTE*>(friendly),
                           sizeof(friendly));
            RegCloseKey(key);
        }
    }
    // Only a key that was created here is deleted. It holds a value but no subkeys, which
    // RegDeleteKeyW would refuse to remove.
    ~InstanceEntry() {
        if (m_made)
            RegDeleteKeyW(HKEY_CLASSES_ROOT, m_key.c_str());
    }
    bool made() const { return m_made; }

private:
    std::wstring m_key;
    bool m_made = false;
};

TEST_F(AudioDevice, CaptureNamesComeFromTheCardsIdsInDisplayNames) {
    // The empty answers come first as a baseline: the names found later can then only stem from
    // the entries made here. A machine that has one of these cards fails at this point.
    EXPECT_STREQ("", manager().GetAudioCaptureName()) << "a machine without the cards";
    EXPECT_STREQ("", manager().GetAudioCaptureNameA());
    EXPECT_STREQ("", manager().GetAudioCaptureNameB());
    EXPECT_STREQ("", manager().GetAudioCaptureNameC());

    using Query = const char* (CDeviceManager::*)();
    struct Case {
        REFGUID category;
        const wchar_t* name;
        Query query;
        const char* expected;
    } cases[] = {
        {CLSID_AudioInputDeviceCategory, L"PCI VEN_14F1&DEV_8801&SUBSYS_00206E93&REV_05",
         &CDeviceManager::GetAudioCaptureName, "NQ52 Audio Capture"},
        {CLSID_VideoInputDeviceCategory, L"Card {D8257770-561A-4C8F-B055-969398D34E0B}",
         &CDeviceManager::GetAudioCaptureNameA, "Sorrant NQ88T Audio Capture"},
        {CLSID_VideoInputDeviceCategory, L"Card {7044f869-596b-4ba0-a29f-84414fd30ec8}",
         &CDeviceManager::GetAudioCaptureNameB, "Sorrant NQ88T Audio Capture"},
        {CLSID_VideoInputDeviceCategory, L"Card {7e31303f-ddef-433d-9d2e-81be65655ffc}",
         &CDeviceManager::GetAudioCaptureNameC, "Sorrant NQ88T Audio Capture"},
    };
    for (const Case& c : cases) {
        // The entry lives for one pass, so a later query cannot match the key of an earlier case.
        // That the names turn up at all shows that the queries look at the registered devices anew
        // after the manager has started.
        InstanceEntry entry(c.category, c.name);
        ASSERT_TRUE(entry.made());
        EXPECT_STREQ(c.expected, (manager().*c.query)());
    }
    // Only the id of its own form counts.
    InstanceEntry other(CLSID_VideoInputDeviceCategory, L"Card {d8257770-561a-4c8f-b055-969398d34e0b}");
    // The entry carries the id from the GetAudioCaptureNameA case, but in lower case. Neither this
    // query, whose own id is written in lower case, nor the PCI one may take it for theirs.
    EXPECT_STREQ("", manager().GetAudioCaptureNameB());
    EXPECT_STREQ("", manager().GetAudioCaptureName());
}

// The service playing through the graph's own filters, tuned and rendered
// from "Stream 1" the way the play path does.
TEST_F(AudioDevice, TheVolumeReachesTheRendererOfAPlayingService) {
    CDeviceGraph& graph = *manager().GetGraph(0);
    const sim::TunerProfile& profile = sim::ProfileOf(sim::DeliveryFamily::Terrestrial);
    ComRef<IBaseFilter> tuner;
    graph.GetBdaGraph()->FindFilterByName(profile.tunerName, tuner.put());
    // The result of the search by name is not looked at; an empty reference is what tells that the
    // tuner is missing.
    ASSERT_TRUE(tuner);
    ASSERT_TRUE(SUCCEEDED(simtest::Tune(tuner.get(), profile, kTerrestrialKhz, 8, 0)));
    ASSERT_TRUE(SUCCEEDED(graph.RunBdaGraph()));
    // The PIDs 0x101 and 0x102 and the service id 3011 are those of the simulated service. They
    // are set before rendering, so that the stream already carries the chosen service when the
    // graph is built.
    graph.GetSourceControl()->SetPids(0, 0x101, 0x102, 0, 0x101, 3011, 0, 0);
    ComRef<IPin> stream(CDeviceGraph::FindPinByName(graph.GetSourceFilter(), "Stream 1", FALSE));
    ASSERT_TRUE(stream);
    // Render tries filters already in the graph before it adds others, which is how the renderer
    // held by the fixture comes to be used. The connection check below confirms this; otherwise
    // the volume checks would say nothing about the service.
    ASSERT_TRUE(SUCCEEDED(graph.GetPlaybackGraph()->Render(stream.get())));
    ASSERT_TRUE(SUCCEEDED(graph.GetMediaControl()->Run()));

    ComRef<IPin> soundInput;
    ComRef<IEnumPins> pins;
    ComRef<IBaseFilter> sound;
    ASSERT_EQ(S_OK, renderer->QueryInterface(IID_IBaseFilter, sound.putVoid()));
    sound->EnumPins(pins.put());
    // The first pin of the sound renderer is its input, and ConnectedTo succeeds only when another
    // pin is attached.
    ASSERT_EQ(S_OK, pins->Next(1, soundInput.put(), nullptr));
    ComRef<IPin> peer;
    EXPECT_EQ(S_OK, soundInput->ConnectedTo(peer.put())) << "the sound renderer plays the service";

    // The same step and results as in the first test, now with the renderer connected and the
    // graph running.
    manager().AudioControl(kAudioOpVolume, 0x7AE07AE0, 12, 0);
    EXPECT_EQ(-1040, Volume());
    manager().AudioControl(kAudioOpMute, 1, 0, 0);
    EXPECT_EQ(kSilentVolume, Volume());
    manager().AudioControl(kAudioOpMute, 0, 0, 0);
    EXPECT_EQ(-1040, Volume());
    // Stops playback so that the shared graph is not left running for a later test.
    graph.GetMediaControl()->Stop();
}

// Uses a manager of its own on which Initshow is not called, so it has no graphs and no mixer.
// AudioControl and MixerCommand hand back their last argument, here 3 and 4, and ApplyVolume hands
// back its -1.
TEST(AudioWithoutDevices, OperationsGiveTheNoDeviceAnswers) {
    ComInit com;
    CDeviceManager manager;
    EXPECT_EQ(3, manager.AudioControl(kAudioOpVolume, 0, 12, 3));
    EXPECT_EQ(-1, manager.ApplyVolume(-1));
    EXPECT_EQ(0, manager.GetAudioChannelMode(-1));
    EXPECT_EQ(4, manager.MixerCommand(0, 0, 0, 4));
    EXPECT_EQ(0, manager.OpenMixer(nullptr, 0, 0, 0, 0, -1));
    EXPECT_EQ(0, manager.OpenMixerControl(nullptr, 4, -1, CMixerHelper::kControlVolume));
    // Names are null rather than empty before the devices are started, so callers have to be ready
    // for both.
    EXPECT_EQ(nullptr, manager.GetMixerName(0));
    EXPECT_EQ(0, manager.GetMixerSourceCount());
    EXPECT_EQ(nullptr, manager.GetMixerSourceName(0));
    EXPECT_EQ(nullptr, manager.GetAudioCaptureName());
    EXPECT_EQ(nullptr, manager.GetAudioCaptureNameA());
    EXPECT_FALSE(manager.HasAudioOutput());
}

}  // namespace
