/*
 * Reads and writes mixer levels and picks recording sources by walking from a destination line to
 * a source line to a control, then moving values through a details struct. Speaker operations open
 * mixer 0 for a single call and close it again. Source-line operations share the handle that
 * OpenMixer keeps, so they fail until it has succeeded. A separate handle serves window
 * notifications and is not used by either group. RunCommand maps numeric commands onto these
 * operations.
 */
#include "device/MixerHelper.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Windows version code of Windows XP (5.1), whose recording lines run in
// the other order and carry their level in the first control.
constexpr int kVersionCodeXp = 9;
// The source type whose control id is kept as a fixed one.
constexpr DWORD kComponentSourceAnalog = 4106;
constexpr DWORD kAnalogControlId = 26;
// List controls and their single-select class.
constexpr DWORD kFirstListControl = 0x70000000;
constexpr DWORD kLastSingleSelectControl = 0x70010001;
// More items than any sound card's list control has.
constexpr DWORD kMaxListItems = 256;

bool IsListControl(DWORD type) { return type > 0x6FFFFFFF; }
// Multiple-select list types start at 0x71000000, so they pass IsListControl but fall outside this
// range.
bool IsSingleSelect(DWORD type) { return type >= kFirstListControl && type <= kLastSingleSelectControl; }

// The struct only points at the caller's buffer, which must outlive the winmm call and hold
// channels times items entries of itemSize bytes. Plain values pass 0 items and need one entry per
// channel.
MIXERCONTROLDETAILS Details(DWORD controlId, DWORD channels, DWORD items, DWORD itemSize, void* data) {
    MIXERCONTROLDETAILS details = {};
    details.cbStruct = sizeof(details);
    details.dwControlID = controlId;
    details.cChannels = channels;
    details.cMultipleItems = items;
    details.cbDetails = itemSize;
    details.paDetails = data;
    return details;
}

MIXERLINEA EmptyLine() {
    MIXERLINEA line = {};
    line.cbStruct = sizeof(line);
    return line;
}

// The result is 1 or 2 whatever the line reports: 0 channels gives 1 and 6 gives 2. The
// two-element value arrays of the speaker methods rely on that upper bound.
DWORD ChannelsOf(const MIXERCONTROLA& control, const MIXERLINEA& line) {
    if (control.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM)
        return 1;
    return std::clamp<DWORD>(line.cChannels, 1, 2);
}

// Mixer 0 opened for one operation and closed again.
class ScopedMixer {
public:
    // A missing device or a failed open leaves the handle null instead of reporting an error;
    // SpeakerControl checks for that, so callers need no test of their own.
    explicit ScopedMixer(CMixerApi& api) : m_api(api) {
        if (m_api.GetDeviceCount() == 0 || m_api.Open(0, nullptr, &m_mixer) != MMSYSERR_NOERROR)
            m_mixer = nullptr;
    }
    ~ScopedMixer() {
        if (m_mixer)
            m_api.Close(m_mixer);
    }
    // A copy would close the same handle twice.
    ScopedMixer(const ScopedMixer&) = delete;
    ScopedMixer& operator=(const ScopedMixer&) = delete;
    HMIXER get() const { return m_mixer; }

private:
    CMixerApi& m_api;
    HMIXER m_mixer = nullptr;
};

}  // namespace

// Both handles are closed through m_api, so the api object must outlive this helper.
CMixerHelper::~CMixerHelper() {
    CloseMixer();
    if (m_mixerObject)
        m_api.Close(m_mixerObject);
}

// The lookup goes from the component's destination line, optionally to one of its source lines,
// and then to a control. The three kept values change only after the last query has worked, so a
// failed call leaves the earlier ones. A failure after the open also leaves the notification
// handle open until CloseMixer, the next call or the destructor.
int CMixerHelper::OpenMixerControl(HWND window, DWORD componentType, int sourceType, DWORD controlType) {
    CloseMixer();
    if (m_api.GetDeviceCount() == 0)
        return 0;
    MIXERCAPSA caps = {};
    if (m_api.Open(0, window, &m_notifyMixer) != MMSYSERR_NOERROR) {
        m_notifyMixer = nullptr;
        return 0;
    }
    if (m_api.GetDevCaps(0, &caps) != MMSYSERR_NOERROR)
        return 0;
    MIXERLINEA line = EmptyLine();
    line.dwComponentType = componentType;
    if (m_api.GetLineInfo(m_notifyMixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return 0;
    if (sourceType != -1) {
        // SourceLine overwrites line on each try, so the destination number and the source count
        // are saved before the loop.
        const DWORD destination = line.dwDestination;
        const DWORD sources = line.cConnections;
        bool found = false;
        for (DWORD i = 0; i < sources && !found; ++i)
            found = SourceLine(m_notifyMixer, destination, i, line) && line.dwComponentType == static_cast<DWORD>(sourceType);
        if (!found)
            return 0;
    }
    MIXERCONTROLA control = {};
    control.cbStruct = sizeof(control);
    MIXERLINECONTROLSA query = {};
    query.cbStruct = sizeof(query);
    query.dwLineID = line.dwLineID;
    query.dwControlType = controlType;
    query.cControls = 1;
    query.cbmxctrl = sizeof(control);
    query.pamxctrl = &control;
    if (m_api.GetLineControls(m_notifyMixer, &query, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return 0;
    m_controlId = componentType == kComponentSourceAnalog ? kAnalogControlId : control.dwControlID;
    m_connectionCount = line.cConnections;
    m_itemCount = control.cMultipleItems;
    return 1;
}

void CMixerHelper::CloseMixer() {
    if (m_notifyMixer)
        m_api.Close(m_notifyMixer);
    // Nulling the handle makes a repeated call do nothing, so OpenMixerControl and the destructor
    // can call this unconditionally.
    m_notifyMixer = nullptr;
}

int CMixerHelper::OpenMixer(HWND window, UINT mixerId) {
    if (m_mixerObject)
        m_api.Close(m_mixerObject);
    // The old handle is gone before the new id is tested. After a failure there is no mixer object
    // at all, and the source-line methods report failure rather than act on the previous mixer.
    m_mixerObject = nullptr;
    MIXERCAPSA caps = {};
    if (m_api.GetDevCaps(mixerId, &caps) != MMSYSERR_NOERROR)
        return 0;
    if (m_api.Open(mixerId, window, &m_mixerObject) != MMSYSERR_NOERROR) {
        m_mixerObject = nullptr;
        return 0;
    }
    return 1;
}

// --- Controls -------------------------------------------------------------

// A mixer that keeps one level for all channels may refuse a query per
// channel without calling its control uniform: it is asked for one value.
bool CMixerHelper::ReadControl(HMIXER mixer, const MIXERCONTROLA& control, DWORD channels, DWORD* values) {
    MIXERCONTROLDETAILS details = Details(control.dwControlID, channels, 0, sizeof(DWORD), values);
    if (m_api.GetControlDetails(mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR)
        return true;
    details.cChannels = 1;
    if (channels == 1 || m_api.GetControlDetails(mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return false;
    // The single level is copied to the second slot so that the caller still sees two channels.
    // This is reached only with more than one channel, so the slot exists.
    values[1] = values[0];
    return true;
}

bool CMixerHelper::WriteControl(HMIXER mixer, const MIXERCONTROLA& control, DWORD channels, const DWORD* values) {
    // Callers with one channel may pass a one-element array, as SetSourceVolume does, so values[1]
    // is read only when channels is above 1. The copy also gives winmm a writable buffer, which
    // the retry below reuses.
    DWORD copy[2] = {values[0], channels > 1 ? values[1] : values[0]};
    MIXERCONTROLDETAILS details = Details(control.dwControlID, channels, 0, sizeof(DWORD), copy);
    if (m_api.SetControlDetails(mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR)
        return true;
    if (channels == 1)
        return false;
    // One level: the louder of the two.
    copy[0] = std::max(values[0], values[1]);
    // With left 0x4000 and right 0xC000, the retry writes 0xC000 as the one level.
    details.cChannels = 1;
    return m_api.SetControlDetails(mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

// Finds the speakers line first, since its line id is needed to ask for the volume control and its
// channel count to size the values. The outputs are meaningful only when this returns true.
bool CMixerHelper::SpeakerControl(HMIXER mixer, MIXERCONTROLA& control, DWORD& channels) {
    if (!mixer)
        return false;
    MIXERLINEA line = EmptyLine();
    line.dwComponentType = kComponentSpeakers;
    if (m_api.GetLineInfo(mixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return false;
    control = {};
    control.cbStruct = sizeof(control);
    MIXERLINECONTROLSA query = {};
    query.cbStruct = sizeof(query);
    query.dwLineID = line.dwLineID;
    query.dwControlType = kControlVolume;
    query.cControls = 1;
    query.cbmxctrl = sizeof(control);
    query.pamxctrl = &control;
    if (m_api.GetLineControls(mixer, &query, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return false;
    channels = ChannelsOf(control, line);
    return true;
}

bool CMixerHelper::GetSpeakerVolume(DWORD& leftAndRight) {
    ScopedMixer mixer(m_api);
    MIXERCONTROLA control;
    DWORD channels = 0;
    DWORD values[2] = {};
    if (!SpeakerControl(mixer.get(), control, channels) || !ReadControl(mixer.get(), control, channels, values))
        return false;
    const DWORD right = channels > 1 ? values[1] : values[0];
    // Left 0x8000 and right 0x4000 pack to 0x40008000. A one-channel control reports its level in
    // both halves.
    leftAndRight = (values[0] & 0xFFFF) | (right << 16);
    return true;
}

int CMixerHelper::SetSpeakerVolume(DWORD leftAndRight) {
    ScopedMixer mixer(m_api);
    MIXERCONTROLA control;
    DWORD channels = 0;
    // The reverse of the packing in GetSpeakerVolume: 0x40008000 splits into left 0x8000 and right
    // 0x4000.
    const DWORD values[2] = {leftAndRight & 0xFFFF, leftAndRight >> 16};
    return SpeakerControl(mixer.get(), control, channels) && WriteControl(mixer.get(), control, channels, values)
               ? 1
               : 0;
}

int CMixerHelper::SetSpeakerChannel(int channel, WORD value) {
    // The channel is used as an index into a two-element array below, so other numbers are refused
    // before the mixer is opened.
    if (channel != 0 && channel != 1)
        return 0;
    ScopedMixer mixer(m_api);
    MIXERCONTROLA control;
    DWORD channels = 0;
    DWORD values[2] = {};
    // Both levels are read first because the write sends the whole set; without the read the other
    // channel would be written as 0.
    if (!SpeakerControl(mixer.get(), control, channels) || !ReadControl(mixer.get(), control, channels, values))
        return 0;
    if (channels == 1)
        values[1] = values[0];
    values[channel] = value;
    return WriteControl(mixer.get(), control, channels, values) ? 1 : 0;
}

// --- Source lines of the mixer object ---------------------------------------

bool CMixerHelper::SourceDestination(MIXERLINEA& destination) {
    if (!m_mixerObject)
        return false;
    // Wave-in is tried first and the speakers only when that query fails. The struct is rebuilt
    // for each try, because the query uses it for both input and output.
    for (DWORD type : {kComponentWaveIn, kComponentSpeakers}) {
        destination = EmptyLine();
        destination.dwComponentType = type;
        if (m_api.GetLineInfo(m_mixerObject, &destination, MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR)
            return true;
    }
    return false;
}

// The source index is zero-based within the destination. line is reset even when the query then
// fails, so its old content is lost either way.
bool CMixerHelper::SourceLine(HMIXER mixer, DWORD destination, DWORD source, MIXERLINEA& line) {
    line = EmptyLine();
    line.dwDestination = destination;
    line.dwSource = source;
    return mixer && m_api.GetLineInfo(mixer, &line, MIXER_GETLINEINFOF_SOURCE) == MMSYSERR_NOERROR;
}

// Lets a line known by name under one destination be found under another, where its index may
// differ. The first match wins when names repeat; on failure, line holds whatever was tried last.
bool CMixerHelper::SourceLineNamed(DWORD destination, const std::string& name, MIXERLINEA& line) {
    MIXERLINEA target = EmptyLine();
    target.dwDestination = destination;
    if (!m_mixerObject ||
        m_api.GetLineInfo(m_mixerObject, &target, MIXER_GETLINEINFOF_DESTINATION) != MMSYSERR_NOERROR)
        return false;
    for (DWORD i = 0; i < target.cConnections; ++i) {
        if (SourceLine(m_mixerObject, destination, i, line) && name == line.szName)
            return true;
    }
    return false;
}

bool CMixerHelper::ControlOfLine(const MIXERLINEA& line, int n, MIXERCONTROLA& control) {
    const int count = static_cast<int>(line.cControls);
    // For a line with 5 controls, -1 becomes 4 and -2 becomes 3, while -6 becomes -1 and is
    // refused below. A line without controls refuses every n, so the vector is never empty.
    if (n < 0)
        n += count;
    if (n < 0 || n >= count)
        return false;
    std::vector<MIXERCONTROLA> controls(count);
    for (MIXERCONTROLA& entry : controls)
        entry.cbStruct = sizeof(entry);
    MIXERLINECONTROLSA query = {};
    query.cbStruct = sizeof(query);
    query.dwLineID = line.dwLineID;
    // The query for all controls needs the line's full count, so the whole array is fetched even
    // though one entry is kept. The line must come from the mixer object, whose handle is used
    // here.
    query.cControls = line.cControls;
    query.cbmxctrl = sizeof(MIXERCONTROLA);
    query.pamxctrl = controls.data();
    if (m_api.GetLineControls(m_mixerObject, &query, MIXER_GETLINECONTROLSF_ALL) != MMSYSERR_NOERROR)
        return false;
    control = controls[n];
    return true;
}

int CMixerHelper::GetSourceCount() {
    MIXERLINEA destination;
    // GetSourceName checks its index against this count, so a destination with 2 connections also
    // refuses every name lookup; one with 3 gives 3.
    if (!SourceDestination(destination) || destination.cConnections <= 2)
        return 0;
    return static_cast<int>(destination.cConnections);
}

std::string CMixerHelper::GetSourceName(int n) {
    MIXERLINEA destination;
    MIXERLINEA line;
    // The range check comes first, so the cast below never sees a negative n. Callers treat an
    // empty name as a failed lookup.
    if (n < 0 || n >= GetSourceCount() || !SourceDestination(destination) ||
        !SourceLine(m_mixerObject, destination.dwDestination, static_cast<DWORD>(n), line))
        return std::string();
    // The length is capped at the array size in case the name fills it without a terminator.
    return std::string(line.szName, strnlen(line.szName, sizeof(line.szName)));
}

// Turns the index into a name and looks that name up on destination 0, then writes one value to
// the line's second-to-last control. A failed lookup gives -1 and a refused write 0, a difference
// RunCommand depends on. A line with a single control counts as a failed lookup.
int CMixerHelper::SetSourceVolume(int lineIndex, WORD value) {
    const std::string name = GetSourceName(lineIndex);
    MIXERLINEA line;
    MIXERCONTROLA control;
    if (name.empty() || !SourceLineNamed(0, name, line) || !ControlOfLine(line, -2, control))
        return -1;
    const DWORD values[1] = {value};
    return WriteControl(m_mixerObject, control, 1, values) ? 1 : 0;
}

int CMixerHelper::SetRecordingLevel(int lineIndex, DWORD value, int windowsVersion) {
    const int count = GetSourceCount();
    if (lineIndex < 0 || lineIndex >= count)
        return 0;
    const bool xp = windowsVersion == kVersionCodeXp;
    // With 4 lines, index 0 becomes 3 and index 3 becomes 0. The index was checked above, so the
    // mirrored one stays in range.
    if (xp)
        lineIndex = count - lineIndex - 1;
    MIXERLINEA line;
    MIXERCONTROLA control;
    // The level is taken from the first control in the mirrored case and from the last one
    // otherwise.
    if (!SourceLine(m_mixerObject, 1, static_cast<DWORD>(lineIndex), line) || !ControlOfLine(line, xp ? 0 : -1, control))
        return 0;
    const DWORD values[1] = {value};
    return WriteControl(m_mixerObject, control, 1, values) ? 1 : 0;
}

int CMixerHelper::SelectRecordingSource(int lineIndex) {
    const std::string name = GetSourceName(lineIndex);
    MIXERLINEA waveIn = EmptyLine();
    waveIn.dwComponentType = kComponentWaveIn;
    // The name is empty when there is no mixer object, so this test must stay ahead of the query
    // that uses the handle.
    if (name.empty() ||
        m_api.GetLineInfo(m_mixerObject, &waveIn, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return 0;
    MIXERCONTROLA list = {};
    bool found = false;
    // The loop stops at the first list control, leaving it in list for the steps below.
    for (int i = 0; i < static_cast<int>(waveIn.cControls) && !found; ++i)
        found = ControlOfLine(waveIn, i, list) && IsListControl(list.dwControlType);
    // The item count comes from the driver and sizes two buffers, so it is bounded before they are
    // allocated.
    if (!found || list.cMultipleItems == 0 || list.cMultipleItems > kMaxListItems)
        return 0;
    const DWORD items = list.cMultipleItems;
    std::vector<MIXERCONTROLDETAILS_LISTTEXTA> texts(items);
    std::vector<MIXERCONTROLDETAILS_BOOLEAN> values(items);
    MIXERCONTROLDETAILS textQuery =
        Details(list.dwControlID, 1, items, sizeof(MIXERCONTROLDETAILS_LISTTEXTA), texts.data());
    MIXERCONTROLDETAILS valueQuery =
        Details(list.dwControlID, 1, items, sizeof(MIXERCONTROLDETAILS_BOOLEAN), values.data());
    // The current values are read as well as the texts, because a multiple-select list must keep
    // the items that are not being changed.
    if (m_api.GetControlDetails(m_mixerObject, &textQuery, MIXER_GETCONTROLDETAILSF_LISTTEXT) != MMSYSERR_NOERROR ||
        m_api.GetControlDetails(m_mixerObject, &valueQuery, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return 0;
    bool named = false;
    // Suppose three items hold 0, 1, 0 and the third is chosen: a single-select list becomes 0, 0,
    // 1 and a multiple-select one 0, 1, 1. If several items share the name, each is set.
    for (DWORD i = 0; i < items; ++i) {
        const std::string text(texts[i].szName, strnlen(texts[i].szName, sizeof(texts[i].szName)));
        if (text == name) {
            values[i].fValue = 1;
            named = true;
        } else if (IsSingleSelect(list.dwControlType)) {
            values[i].fValue = 0;
        }
    }
    // Without a matching item nothing is written; a single-select list would otherwise be sent
    // with every item off.
    if (!named)
        return 0;
    // valueQuery still points at values, so the edited array is what gets written.
    return m_api.SetControlDetails(m_mixerObject, &valueQuery, MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR
               ? 1
               : 0;
}

// The meaning of a depends on the command: a packed stereo volume for 0 and 1, a level for 3, a
// single channel's level for 16 and 18, and a line index for 24. b is the line index of 1 and 3
// and is ignored elsewhere.
int CMixerHelper::RunCommand(int op, DWORD a, int b, int windowsVersion) {
    switch (op) {
    case 0:
        return SetSpeakerVolume(a);
    case 1: {
        // The source line gets the high half of a: 0x8000C000 sends 0x8000. Only a failed lookup
        // (-1) falls back to the speakers, with the whole packed value; a refused write returns 0
        // with no second attempt.
        const int result = SetSourceVolume(b, static_cast<WORD>(a >> 16));
        return result >= 0 ? result : SetSpeakerVolume(a);
    }
    case 3:
        return SetRecordingLevel(b, a, windowsVersion);
    case 16:
    case 17:
        // Command 17 writes 0 and ignores a, as 19 does for the other channel. The earlier level
        // is not kept for restoring.
        return SetSpeakerChannel(0, op == 16 ? static_cast<WORD>(a) : 0);
    case 18:
    case 19:
        return SetSpeakerChannel(1, op == 18 ? static_cast<WORD>(a) : 0);
    case 24:
        return SelectRecordingSource(static_cast<int>(a));
    default:
        return 0;
    }
}

std::string CMixerHelper::GetMixerName(int id) {
    const UINT count = m_api.GetDeviceCount();
    // This return must precede the clamp, whose upper bound would be -1 with no devices, below its
    // lower bound of 0.
    if (count == 0)
        return std::string();
    // With 2 devices, id 5 becomes 1 and id -3 becomes 0.
    const UINT clamped = static_cast<UINT>(std::clamp<int>(id, 0, static_cast<int>(count) - 1));
    MIXERCAPSA caps = {};
    if (m_api.GetDevCaps(clamped, &caps) != MMSYSERR_NOERROR)
        return std::string();
    return std::string(caps.szPname, strnlen(caps.szPname, sizeof(caps.szPname)));
}
