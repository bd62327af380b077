// The mixer module on a modelled sound card: the speakers' channels, the
// recording source lines and their list control, the notification mixer,
// and bad ids and lines that must reach no control.
#include "device/MixerHelper.h"

#include <gtest/gtest.h>

#include "device/AudioRules.h"
#include "device/DeviceGraph.h"
#include "device/tests/FakeMixerApi.h"

namespace {

// The default type in Source, used for the speakers' lines. The recording lines get the microphone
// type, so the lines of the two destinations agree in name but not in type.
constexpr DWORD kComponentLine = MIXERLINE_COMPONENTTYPE_SRC_LINE;
constexpr DWORD kComponentMicrophone = MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
constexpr DWORD kComponentAnalog = MIXERLINE_COMPONENTTYPE_SRC_ANALOG;  // 4106
// The same names in the same order serve the speakers' lines, the recording lines and the list
// items. Tests rely on this: index 2 is "CD Player" in all three.
const char* const kSourceNames[] = {"Line In", "Microphone", "CD Player", "Video"};

FakeMixerControl Volume() { return FakeMixerControl{}; }
FakeMixerControl Mute() {
    FakeMixerControl control;
    control.type = MIXERCONTROL_CONTROLTYPE_MUTE;
    control.uniform = true;
    return control;
}
// The type says whether one item or several may be selected. There is one item per source name,
// which is why the item count is 4 later on.
FakeMixerControl List(DWORD type) {
    FakeMixerControl control;
    control.type = type;
    control.uniform = true;
    control.items.assign(std::begin(kSourceNames), std::end(kSourceNames));
    return control;
}
// Volume comes first and mute last. The recording level and source volume tests tell the controls
// apart by this order.
FakeMixerLine Source(const char* name, DWORD type = kComponentLine) {
    FakeMixerLine line;
    line.name = name;
    line.componentType = type;
    line.controls = {Volume(), Mute()};
    return line;
}

// Mixer 0: speakers (destination 0, with the same sources, one analog) and
// wave-in (destination 1) with four recording sources and a list control.
// Mixer 1: a card with a wave-in of two sources only.
class MixerHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeMixerDevice card;
        card.name = "Out: card";
        FakeMixerLine speakers;
        speakers.name = "Speakers";
        speakers.componentType = CMixerHelper::kComponentSpeakers;
        speakers.controls = {Volume(), Mute()};
        for (const char* name : kSourceNames)
            speakers.sources.push_back(Source(name));
        // Only the speakers have this fifth line, at index 4. It brings their connection count to
        // 5.
        speakers.sources.push_back(Source("Aux", kComponentAnalog));
        FakeMixerLine waveIn;
        waveIn.name = "Recording";
        waveIn.componentType = CMixerHelper::kComponentWaveIn;
        waveIn.controls = {List(MIXERCONTROL_CONTROLTYPE_MUX)};
        for (const char* name : kSourceNames)
            waveIn.sources.push_back(Source(name, kComponentMicrophone));
        // The destinations are copied here, so later changes must go through api.devices or the
        // accessors below, not through these locals.
        card.destinations = {speakers, waveIn};
        FakeMixerDevice small;
        small.name = "In: small";
        FakeMixerLine smallIn;
        smallIn.name = "Recording";
        smallIn.componentType = CMixerHelper::kComponentWaveIn;
        smallIn.sources = {Source("Line In"), Source("Microphone")};
        small.destinations = {smallIn};
        api.devices = {card, small};
        api.Number();
        // The left and right channels start with different values, so a swap or a write to the
        // wrong channel is seen.
        SpeakerVolume().values = {0x8000, 0x9000};
    }
    void TearDown() override {
        // Destroys the mixer before counting, so the handles it closes in its destructor are not
        // taken for open ones.
        mixer.reset();
        EXPECT_EQ(0u, api.OpenHandles()) << "every mixer is closed again";
    }

    // The accessors return references into the device vectors, so they fail once a test clears or
    // rebuilds api.devices.
    FakeMixerLine& Speakers() { return api.devices[0].destinations[0]; }
    FakeMixerLine& WaveIn() { return api.devices[0].destinations[1]; }
    FakeMixerControl& SpeakerVolume() { return Speakers().controls[0]; }

    FakeMixerApi api;
    // Declared after api, so the api object still exists whenever the mixer is destroyed.
    std::unique_ptr<CMixerHelper> mixer = std::make_unique<CMixerHelper>(api);
};

// One command with its argument, then the values both channels must have when they started at
// 0x8000 and 0x9000.
struct SpeakerCase {
    int op;
    DWORD a;
    DWORD left, right;
};

// Commands 16 and 18 set the left and the right channel; 17 and 19 set them to 0 whatever the
// argument. Command 0 sets both from one number: 0x12345678 gives 0x5678 on the left, from the low
// word, and 0x1234 on the right.
TEST_F(MixerHelperTest, SpeakerCommandsSetOneChannelOrBoth) {
    const SpeakerCase cases[] = {
        {16, 0x4000, 0x4000, 0x9000}, {17, 0x4000, 0, 0x9000},      {18, 0x4000, 0x8000, 0x4000},
        {19, 0x4000, 0x8000, 0},      {0, 0x12345678, 0x5678, 0x1234},
    };
    for (const SpeakerCase& c : cases) {
        SpeakerVolume().values = {0x8000, 0x9000};
        EXPECT_EQ(1, mixer->RunCommand(c.op, c.a, 0, 0)) << c.op;
        EXPECT_EQ(c.left, SpeakerVolume().values[0]) << c.op;
        EXPECT_EQ(c.right, SpeakerVolume().values[1]) << c.op;
        DWORD read = 0;
        EXPECT_TRUE(mixer->GetSpeakerVolume(read));
        // The reading packs the channels the same way, right in the high word: 0x4000 and 0x9000
        // read as 0x90004000.
        EXPECT_EQ(c.left | c.right << 16, read) << c.op;
        EXPECT_EQ(0u, api.OpenHandles()) << "each speaker operation closes its mixer";
    }
}

TEST_F(MixerHelperTest, FullVolumeReadsAsFullNotAsAFailure) {
    SpeakerVolume().values = {0xFFFF, 0xFFFF};
    DWORD read = 0;
    ASSERT_TRUE(mixer->GetSpeakerVolume(read));
    // As a signed number this would be -1, so success has to be told by the returned bool and not
    // by the value.
    EXPECT_EQ(0xFFFFFFFFu, read);
    EXPECT_EQ(1, mixer->RunCommand(16, 0x1000, 0, 0)) << "a channel write reads the other first";
    EXPECT_EQ((std::vector<DWORD>{0x1000, 0xFFFF}), SpeakerVolume().values);
}

// The mixer object exists before the devices are removed, so each call has to find out for itself
// that there is none. Each then gives its own failure value: false, 0 or an empty name.
TEST_F(MixerHelperTest, WithoutAMixerTheSpeakersFailQuietly) {
    api.devices.clear();
    DWORD read = 0;
    EXPECT_FALSE(mixer->GetSpeakerVolume(read));
    EXPECT_EQ(0, mixer->SetSpeakerVolume(0x10001));
    EXPECT_EQ(0, mixer->RunCommand(16, 1, 0, 0));
    EXPECT_EQ("", mixer->GetMixerName(0));
    EXPECT_EQ(0, mixer->OpenMixerControl(nullptr, CMixerHelper::kComponentSpeakers, -1, CMixerHelper::kControlVolume));
}

TEST_F(MixerHelperTest, SourceLinesAreThoseOfTheWaveInDestination) {
    // Before OpenMixer there are no lines to count, and asking for a name gives an empty string.
    EXPECT_EQ(0, mixer->GetSourceCount()) << "no mixer object yet";
    EXPECT_EQ("", mixer->GetSourceName(0));
    ASSERT_EQ(1, mixer->OpenMixer(nullptr, 0));
    ASSERT_EQ(4, mixer->GetSourceCount());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(kSourceNames[i], mixer->GetSourceName(i));
    EXPECT_EQ("", mixer->GetSourceName(4));
    EXPECT_EQ("", mixer->GetSourceName(-1));

    ASSERT_EQ(1, mixer->OpenMixer(nullptr, 1));
    EXPECT_EQ(0, mixer->GetSourceCount()) << "two source lines count as none";
    EXPECT_EQ("", mixer->GetSourceName(0));
    // OpenMixer refuses an id past the last device, while GetMixerName clamps it.
    EXPECT_EQ(0, mixer->OpenMixer(nullptr, 2)) << "beyond the devices";
    EXPECT_EQ(0, mixer->GetSourceCount());
}

TEST_F(MixerHelperTest, RecordingLevelRunsTheOtherWayOnVersionCode9) {
    ASSERT_EQ(1, mixer->OpenMixer(nullptr, 0));
    struct Case {
        int version;
        int b;
        int line;
        int control;  // the line's first (0) or last (1)
    } cases[] = {{9, 0, 3, 0}, {9, 3, 0, 0}, {20, 0, 0, 1}, {0, 2, 2, 1}};
    for (const Case& c : cases) {
        // Clears all the recording lines before each case, so a value left by the case before
        // cannot pass for a new one.
        for (FakeMixerLine& line : WaveIn().sources)
            for (FakeMixerControl& control : line.controls)
                std::fill(control.values.begin(), control.values.end(), 0);
        EXPECT_EQ(1, mixer->RunCommand(3, 0x7777, c.b, c.version));
        for (int line = 0; line < 4; ++line) {
            for (int control = 0; control < 2; ++control) {
                // Exactly one of the eight controls may hold the new level; the others must still
                // read 0.
                const DWORD expected = line == c.line && control == c.control ? 0x7777 : 0;
                EXPECT_EQ(expected, WaveIn().sources[line].controls[control].values[0])
                    << "version " << c.version << " b " << c.b << " line " << line << " control " << control;
            }
        }
    }
    EXPECT_EQ(0, mixer->RunCommand(3, 1, 4, 20)) << "a line beyond the sources";
    EXPECT_EQ(0, mixer->RunCommand(3, 1, -1, 9));
}

TEST_F(MixerHelperTest, SourceVolumeGoesToTheSpeakerLineOfTheSameName) {
    ASSERT_EQ(1, mixer->OpenMixer(nullptr, 0));
    // Index 2 names a recording line, and the speaker line of that name is set. The level is the
    // high word, 0x2345, and goes to both channels.
    EXPECT_EQ(1, mixer->RunCommand(1, 0x23450000, 2, 0));
    EXPECT_EQ(0x2345u, Speakers().sources[2].controls[0].values[0]) << "the control before the last";
    EXPECT_EQ(0x2345u, Speakers().sources[2].controls[0].values[1]);
    EXPECT_EQ(0, Speakers().sources[2].controls[1].writes);

    // A line the speakers do not have: the master volume instead.
    EXPECT_EQ(1, mixer->RunCommand(1, 0x00020001, 7, 0));
    // Without a matching line the whole number is used, as in a speaker command: left 1 from the
    // low word, right 2 from the high word.
    DWORD read = 0;
    EXPECT_TRUE(mixer->GetSpeakerVolume(read));
    EXPECT_EQ(0x00020001u, read);
}

TEST_F(MixerHelperTest, SelectingARecordingSourceSetsItsListItem) {
    ASSERT_EQ(1, mixer->OpenMixer(nullptr, 0));
    // A reference to the live control. Changing its type below acts on the mixer that is already
    // open, so the type must be looked up on each selection.
    FakeMixerControl& mux = WaveIn().controls[0];
    mux.values = {1, 0, 0, 0};
    EXPECT_EQ(1, mixer->RunCommand(24, 2, 0, 0));
    EXPECT_EQ((std::vector<DWORD>{0, 0, 1, 0}), mux.values) << "single select clears the others";

    mux.type = MIXERCONTROL_CONTROLTYPE_MIXER;
    mux.values = {1, 0, 0, 0};
    EXPECT_EQ(1, mixer->RunCommand(24, 3, 0, 0));
    EXPECT_EQ((std::vector<DWORD>{1, 0, 0, 1}), mux.values) << "multiple select keeps them";

    // The write count shows that bad indexes and an unknown command do not even write the old
    // values again.
    const int writes = mux.writes;
    EXPECT_EQ(0, mixer->RunCommand(24, 4, 0, 0));
    EXPECT_EQ(0, mixer->RunCommand(24, static_cast<DWORD>(-1), 0, 0));
    EXPECT_EQ(0, mixer->RunCommand(99, 0, 0, 0)) << "unknown op";
    EXPECT_EQ(writes, mux.writes);
}

TEST_F(MixerHelperTest, TheNotificationMixerKeepsTheFoundControl) {
    // Not a real window; the value is only compared with the one the fake api recorded.
    HWND window = reinterpret_cast<HWND>(0x1234);
    // The -1 asks for a control of the destination itself, not of one of its source lines.
    ASSERT_EQ(1, mixer->OpenMixerControl(window, CMixerHelper::kComponentSpeakers, -1, CMixerHelper::kControlVolume));
    EXPECT_EQ(SpeakerVolume().id, mixer->GetControlId());
    EXPECT_EQ(5u, mixer->GetConnectionCount());
    EXPECT_EQ(0u, mixer->GetItemCount());
    EXPECT_EQ(window, api.lastNotifyWindow);
    EXPECT_EQ(1u, api.OpenHandles());

    ASSERT_EQ(1, mixer->OpenMixerControl(window, CMixerHelper::kComponentWaveIn, -1, MIXERCONTROL_CONTROLTYPE_MUX));
    EXPECT_EQ(4u, mixer->GetItemCount());
    EXPECT_EQ(1u, api.OpenHandles()) << "the earlier handle was closed";

    // Here the third argument picks a source line below the speakers by its type, so the control
    // found is the mute of "Aux".
    ASSERT_EQ(1, mixer->OpenMixerControl(window, CMixerHelper::kComponentSpeakers, kComponentAnalog,
                                         CMixerHelper::kControlMute));
    EXPECT_EQ(Speakers().sources[4].controls[1].id, mixer->GetControlId());
    ASSERT_EQ(1, mixer->OpenMixerControl(window, kComponentAnalog, -1, CMixerHelper::kControlVolume));
    EXPECT_EQ(26u, mixer->GetControlId()) << "the analog source's fixed id";

    // Two ways to find nothing: a control type that the speakers lack, and a source type that none
    // of their lines has.
    EXPECT_EQ(0, mixer->OpenMixerControl(window, CMixerHelper::kComponentSpeakers, -1, 0x12345678));
    EXPECT_EQ(0, mixer->OpenMixerControl(window, CMixerHelper::kComponentSpeakers, MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER,
                                         CMixerHelper::kControlVolume));
    mixer->CloseMixer();
    EXPECT_EQ(0u, api.OpenHandles());
}

// Ids are pulled into the range of the two devices: 7 becomes 1 and -3 becomes 0.
TEST_F(MixerHelperTest, MixerNamesClampTheId) {
    EXPECT_EQ("Out: card", mixer->GetMixerName(0));
    EXPECT_EQ("In: small", mixer->GetMixerName(1));
    EXPECT_EQ("In: small", mixer->GetMixerName(7));
    EXPECT_EQ("Out: card", mixer->GetMixerName(-3));
    EXPECT_TRUE(mixer->HasOutputDevice());
    // The device count is asked for on each call, so the change is seen without making a new
    // mixer.
    api.outputDevices = 0;
    EXPECT_FALSE(mixer->HasOutputDevice());
}

TEST_F(MixerHelperTest, AGraphWithoutSoundRendererSetsTheSpeakersVolume) {
    CDeviceGraph graph;
    graph.AudioControl(kAudioOpVolume, 0x12345678, 12);
    EXPECT_EQ((std::vector<DWORD>{0x8000, 0x9000}), SpeakerVolume().values) << "no mixer handed over yet";
    // The graph gets a plain pointer and the fixture stays the owner. The graph is a local, so it
    // is gone before TearDown destroys the mixer.
    graph.SetMixer(mixer.get());
    graph.AudioControl(kAudioOpVolume, 0x12345678, 12);
    EXPECT_EQ((std::vector<DWORD>{0x5678, 0x1234}), SpeakerVolume().values);
    EXPECT_EQ(kAudioOpVolume, graph.GetLastAudioOperation());
    graph.AudioControl(kAudioOpMute, 1, 0);
    // The graph remembers the mute even though there was no renderer to apply it to.
    EXPECT_TRUE(graph.IsMuted());
    EXPECT_EQ((std::vector<DWORD>{0x5678, 0x1234}), SpeakerVolume().values) << "mute reaches renderers only";
}

}  // namespace
