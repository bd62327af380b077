/*
 * Applies one audio operation to whichever outputs exist at the moment of the call. The analog
 * graph's renderer is looked up by name each time, the playback renderer and decoder interfaces
 * are held as members, and the mixer stands in when neither renderer is there. Missing interfaces
 * are skipped silently and the result is 0 in all cases.
 */
#include "device/AudioRules.h"
#include "device/DeviceGraph.h"
#include "device/MixerHelper.h"

namespace {

constexpr wchar_t kAnalogSoundRenderer[] = L"Default DirectSound Device";
// The ends of DirectShow's balance range, in hundredths of a decibel: a positive value attenuates
// the left channel.
constexpr long kBalanceRightOnly = 10000;
constexpr long kBalanceLeftOnly = -10000;
// The decoder set whose audio decoder picks languages by letter.
constexpr int kLanguageDecoderSet = 5;

// Relies on the time-shift states having consecutive values between these two.
bool IsTimeShiftState(int state) { return state >= kStateTimeShiftPaused && state <= kStateTimeShiftBackward; }

}  // namespace

int CDeviceGraph::AudioControl(int operation, int value, int level) {
    m_lastAudioOperation = operation;
    m_lastAudioValue = value;
    m_lastAudioLevel = level;

    // The analog graph's own sound renderer, unless time shift plays it.
    ComRef<IBasicAudio> analogAudio;
    if (m_pAnalogGraph && !IsTimeShiftState(m_deviceState)) {
        ComRef<IBaseFilter> renderer;
        if (SUCCEEDED(m_pAnalogGraph->FindFilterByName(kAnalogSoundRenderer, renderer.put())))
            QueryInto(renderer.get(), IID_IBasicAudio, analogAudio);
    }
    IBasicAudio* audio = m_pBasicAudio.get();
    ComRef<IAudioDecoderLanguage> language;
    if (m_mpeg2DecoderSet == kLanguageDecoderSet && m_pAudioDecoder)
        QueryInto(m_pAudioDecoder.get(), IID_IAudioDecoderLanguage, language);
    // Left, right or both languages: the set's letter, else the channel.
    auto chooseLanguage = [&](int letter, int channel) {
        // The letter interface wins; the channel number is used when the decoder set or the
        // decoder does not offer it.
        if (language)
            language->SetLanguage(letter);
        else if (m_pAudioDecoderControl)
            m_pAudioDecoderControl->SetChannel(channel);
    };
    auto balance = [&](long value) {
        if (audio)
            audio->put_Balance(value);
    };

    switch (operation) {
    case kAudioOpVolume: {
        const long volume = VolumeOfStep(level);
        if (analogAudio) {
            analogAudio->put_Volume(volume);
            m_savedVolume = volume;
        }
        if (audio) {
            m_savedVolume = volume;
            audio->put_Volume(volume);
        } else if (!analogAudio && m_mixer) {
            // The mixer takes value, while the renderers take the volume derived from level.
            m_mixer->SetSpeakerVolume(static_cast<DWORD>(value));
        }
        break;
    }
    case kAudioOpMute: {
        m_muted = value != 0;
        // Muting leaves m_savedVolume alone, so unmuting returns to the last volume set on a
        // renderer.
        const long volume = m_muted ? kSilentVolume : m_savedVolume;
        if (analogAudio)
            analogAudio->put_Volume(volume);
        if (audio)
            audio->put_Volume(volume);
        break;
    }
    case kAudioOpBothLeft:
    case kAudioOpBothRight:
        chooseLanguage('B', 0);
        balance(0);
        break;
    case kAudioOpRightOnly:
        balance(kBalanceRightOnly);
        break;
    case kAudioOpLeftLanguage:
        chooseLanguage('L', 1);
        break;
    case kAudioOpLeftOnly:
        balance(kBalanceLeftOnly);
        break;
    case kAudioOpRightLanguage:
        chooseLanguage('R', 2);
        break;
    case kAudioOpSecondRendererMute:
        // Missing: the analog graph's second renderer. Nothing is muted.
        break;
    default:
        balance(0);
        break;
    }
    return 0;
}
