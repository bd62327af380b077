/*
 * Finds the receivers in the system, gives each usable one a graph in a numbered slot, and routes
 * later requests to the right slot. Initshow fills the device tables from the enumerator, builds
 * graphs for tuner and ClearQAM entries, and adds one more graph for file playback; CloseDevices
 * undoes this. Most calls take a device index that ResolveIndex and GraphAt turn into a graph or
 * null, so an empty slot yields a default result. Choosing a device combines its kind bits, its id
 * lists, its current state and the tuner-input map. Windows and decoder options must be set before
 * Initshow, because they reach a graph while it is built or placed.
 */
#include "device/DeviceManager.h"

#include <uuids.h>

#include <cstring>
#include <vector>

#include "device/DeviceGraph.h"
#include "device/SmsReceiver.h"
#include "lumarq/DecoderInterfaces.h"
#include "lumarq/WindowMessages.h"

namespace {

// Kinds are bit flags and each mask gathers the bits that can serve one source type. A kind of 0
// matches no mask, which is why KindOf can return 0 for an empty slot.
constexpr int kSatelliteKinds = 1 | 2 | 256;
constexpr int kCableKinds = 4 | 128;
constexpr int kTerrestrialTunerKinds = 8 | 16 | 32 | 64;
// Wider than kTerrestrialTunerKinds by three high bits. Whether a device serves terrestrial
// channels is tested with this mask, while sharing a running tuner and numbering the default input
// map use the narrow one.
constexpr int kTerrestrialKinds = kTerrestrialTunerKinds | 0x20000 | 0x40000 | 0x80000;
constexpr int kClearQamKinds = 0x100000 | 0x200000 | 0x400000;
constexpr int kFirstCaptureKinds = 0x200 | 0x400 | 0x800 | 0x1000;

constexpr int kSourceSatellite = 1;
constexpr int kSourceCable = 2;
constexpr int kSourceTerrestrial = 3;
constexpr int kSourceAnalogTv = 4;
constexpr int kSourceClearQam = 5;
constexpr int kSourceFm = 10;
constexpr int kSourceSVideo = 998;
constexpr int kSourceComposite = 999;

// The two-part receiver that must be present with both parts.
constexpr char kTwoPartTunerId[] = "{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}";
// Spelled exactly as in the id table, since IsHardwareMismatch compares whole ids.
constexpr char kTwoPartCaptureId[] = "vid_7a51&pid_5c08&mi_00";
constexpr char kTwoPartModel[] = "nq31a";
constexpr LPARAM kHardwareMismatchEvent = 10;

// Dual-tuner ids of the default tuner-input map.
constexpr char kDualSatelliteFirst[] = "{4a1135b7-8b1b-4682-ba16-6926b97be002}";
constexpr char kDualSatelliteSecond[] = "{4a1135b7-8b1b-4682-ba16-6926b97be003}";
constexpr char kDualTerrestrialFirst[] = "{856c93db-1ec7-4517-9ef7-6f92ed159300}";
constexpr char kDualTerrestrialSecond[] = "{856c93db-1ec7-4517-9ef7-6f92ed159301}";

// The mute operation of the audio control.
constexpr int kAudioMute = 2;

// Does a device of this kind serve channels of the source type (1, 2, 3, 5)?
bool KindServes(int kind, int sourceType) {
    switch (sourceType) {
    case kSourceSatellite:
        return (kind & kSatelliteKinds) != 0;
    case kSourceCable:
        return (kind & kCableKinds) != 0;
    case kSourceTerrestrial:
        return (kind & kTerrestrialKinds) != 0;
    case kSourceClearQam:
        return (kind & kClearQamKinds) != 0;
    default:
        return false;
    }
}

bool IsKindMatchedType(int sourceType) {
    return sourceType == kSourceSatellite || sourceType == kSourceCable || sourceType == kSourceTerrestrial ||
           sourceType == kSourceClearQam;
}

void Trace(const char* text) {
    ::OutputDebugStringA(text);
    ::OutputDebugStringA("\n");
}

}  // namespace

// --- Construction -----------------------------------------------------------

CDeviceManager::CDeviceManager() : m_source(m_systemSource) {}

// Discovery asks m_source for its devices, so this form lets a caller supply the device list in
// place of the system one.
CDeviceManager::CDeviceManager(CDeviceSource& source) : m_source(source) {}

// Runs the teardown in the destructor body, while the members still exist: TeardownGraphs reads
// m_tables as well as m_graphs. After CloseDevices the slots are already empty and this does
// nothing.
CDeviceManager::~CDeviceManager() { TeardownGraphs(); }

// Call this before Initshow, because PlaceGraph hands the windows to a graph once, when it enters
// its slot. A count of zero or less keeps the earlier windows, and a larger count is cut to
// kMaxVideoWindows. A null array with a positive count gives null video windows.
void CDeviceManager::SetWindows(HWND mainWindow, const HWND* videoWindows, int count) {
    if (count <= 0)
        return;
    m_mainWindow = mainWindow;
    m_videoWindowCount = count < kMaxVideoWindows ? count : kMaxVideoWindows;
    for (int i = 0; i < m_videoWindowCount; ++i)
        m_videoWindows[i] = videoWindows ? videoWindows[i] : nullptr;
}

// --- Discovery ----------------------------------------------------------------

// A receiver plugged in again must be found again: discovery starts from
// empty tables and from the indices of a new manager. Graphs of an earlier
// discovery that were not closed are ended first, not overwritten.
void CDeviceManager::ResetDiscovery() {
    // Must come before m_tables.Clear(), because teardown reads the tuner kinds to decide which
    // graphs get their selector reset.
    TeardownGraphs();
    m_tables.Clear();
    m_deviceCount = kInitialDeviceCount;
    m_analogDevice = -1;
    m_playbackDevice = -1;
    m_analogOnly = FALSE;
    m_slotText[0] = '\0';
}

// Returns 1 when discovery has run through and 0 on a hardware mismatch or when no digital graph
// could be built. COM is entered first because the enumeration and the graphs depend on it.
int CDeviceManager::Initshow() {
    m_com.Enter();
    SmsReceiver(0);
    ResetDiscovery();
    // The return values are not examined: a category that cannot be listed just adds no entries,
    // and the checks on the filled tables below decide what follows. The flag 1 asks for a slot
    // label for each tuner.
    EnumDevices(kCategoryBdaNetworkTuner, 1);
    EnumDevices(CLSID_VideoInputDeviceCategory, 0);

    // Only a capture device: analog operation, unless a ClearQAM/ATSC
    // device needs the digital graphs.
    const bool noDigitalDevice = m_tables.Entry(DeviceTableKind::Tuner, 0).kind == 0 &&
                                 m_tables.Entry(DeviceTableKind::ClearQam, 0).kind == 0;
    m_analogOnly = noDigitalDevice && m_tables.Entry(DeviceTableKind::Capture, 0).kind != 0;
    if (m_analogOnly)
        m_analogDevice = 0;

    // Checked before any graph is built, because a lone capture half would otherwise count as
    // analog-only operation. SendMessageA returns after the window has handled the event, so the
    // user interface knows the cause before Initshow returns 0.
    if (IsHardwareMismatch()) {
        if (m_mainWindow)
            ::SendMessageA(m_mainWindow, WM_APP_GRAPH_EVENT, reinterpret_cast<WPARAM>(kTwoPartModel),
                           kHardwareMismatchEvent);
        Trace("------- HW_ERROR : return error ---------");
        return 0;
    }

    // One counter runs through both tables, so ClearQAM graphs continue in the slots after the
    // tuner graphs.
    int slot = 0;
    BuildTableGraphs(DeviceTableKind::Tuner, slot);
    // This k is the place where the ClearQAM walk stopped, not the number of graphs. With two
    // tuners and no ClearQAM entry, slot is 2 and k is 0, so the playback graph is described by
    // tuner entry 0 but placed in slot 2.
    const int k = BuildTableGraphs(DeviceTableKind::ClearQam, slot);

    if (!m_analogOnly) {
        if (slot == 0) {
            Trace("----------- error BBBB -------------");
            return 0;
        }
        m_deviceCount = slot;
        std::unique_ptr<CDeviceGraph> playback =
            BuildDeviceGraph(m_tables.Entry(DeviceTableKind::Tuner, k), kPlaySourceFilePlayback, false);
        if (playback) {
            // The playback graph goes behind the receivers and is counted in m_deviceCount. With
            // two receivers it takes slot 2 and the count becomes 3, from which GetDeviceCount
            // subtracts one again.
            PlaceGraph(std::move(playback), slot);
            m_playbackDevice = m_deviceCount;
            ++m_deviceCount;
        }
    } else {
        m_deviceCount = 0;
        const DeviceDescriptor& capture = m_tables.Entry(DeviceTableKind::Capture, k);
        std::unique_ptr<CDeviceGraph> analog = BuildDeviceGraph(capture, kPlaySourceDigital, true);
        if (analog) {
            PlaceGraph(std::move(analog), 0);
            m_playbackDevice = 0;
            m_deviceCount = 1;
        }
        // The count stays 1 although the playback graph goes into slot 1. Loops that must reach
        // that graph therefore run to kMaxGraphs, not to m_deviceCount.
        m_deviceCount = 1;
        std::unique_ptr<CDeviceGraph> playback = BuildDeviceGraph(capture, kPlaySourceFilePlayback, true);
        if (playback) {
            PlaceGraph(std::move(playback), 1);
            m_playbackDevice = 1;
        }
    }
    Trace("### 11-8 Initshow()  end, and return ture *****");
    return 1;
}

// Walks the table up to its first entry with model 0 or to kGraphsPerTable. The slot advances just
// for a graph that was built, so slots stay without gaps while j may skip entries: if entry 0
// fails and entry 1 succeeds, entry 1 gets the next free slot. The result is the stopping
// position, skipped and failed entries included.
int CDeviceManager::BuildTableGraphs(DeviceTableKind table, int& slot) {
    int j = 0;
    for (; j < kGraphsPerTable && m_tables.Entry(table, j).model != 0; ++j) {
        DeviceDescriptor& entry = m_tables.Entry(table, j);
        // The terrestrial halves of hybrid cards are reached through their
        // sibling's graph.
        if (table == DeviceTableKind::ClearQam && IsTerrestrialHalfId(DescriptorId(entry)))
            continue;
        // Numbers identical devices from 0, so the second of two cards with the same id gets
        // instance 1. It must be set before the build, because the graph is given this descriptor.
        entry.instance = m_tables.CountEarlierWithSameId(table, j);
        DeviceDescriptor& capture = m_tables.Entry(DeviceTableKind::Capture, j);
        capture.instance = m_tables.CountEarlierWithSameId(DeviceTableKind::Capture, j);
        std::unique_ptr<CDeviceGraph> graph = BuildDeviceGraph(entry, kPlaySourceDigital, false);
        if (!graph)
            continue;
        // Model and kind are read back from the built graph, so that later questions to the
        // tables, such as GetAllDeviceKinds, use the values the graph ended up with.
        entry.model = graph->GetDescriptor()->model;
        entry.kind = graph->GetDescriptor()->kind;
        PlaceGraph(std::move(graph), slot++);
    }
    return j;
}

// Fires when exactly one device was found across the tuner and capture tables and that device is
// one half of the two-part receiver. With one tuner and one capture entry neither branch applies
// and the result is false.
bool CDeviceManager::IsHardwareMismatch() const {
    const int tuners = m_tables.CountFilled(DeviceTableKind::Tuner);
    const int captures = m_tables.CountFilled(DeviceTableKind::Capture);
    if (tuners == 1 && captures == 0)
        return SameId(DescriptorId(m_tables.Entry(DeviceTableKind::Tuner, 0)), kTwoPartTunerId);
    if (captures == 1 && tuners == 0)
        return SameId(DescriptorId(m_tables.Entry(DeviceTableKind::Capture, 0)), kTwoPartCaptureId);
    return false;
}

// The settings must all be made before BuildGraph. The family options belong to the manager, so
// once a matching row has switched one on, it is passed to each graph built afterwards, not just
// to that row's device. A failed build returns null and the unfinished graph is destroyed with its
// unique_ptr.
std::unique_ptr<CDeviceGraph> CDeviceManager::BuildDeviceGraph(const DeviceDescriptor& descriptor,
                                                                int playSourceType, bool analogMode) {
    auto graph = std::make_unique<CDeviceGraph>();
    graph->SetDecoderChoice(m_decoderSet, m_decoderValue);
    graph->SetDescriptor(descriptor);
    graph->SetPlaySourceType(playSourceType);
    if (analogMode)
        graph->SetAnalogOnlyMode(1);
    if (m_optionUsbBackEnd)
        graph->SetDeviceOption1();
    if (m_optionHardwarePidFilter)
        graph->SetDeviceOption2();
    if (m_optionLockWithoutPolling)
        graph->SetDeviceOption3();
    if (!graph->BuildGraph())
        return nullptr;
    return graph;
}

// Takes ownership of the graph and completes what it needs from its slot. The slot must lie within
// m_graphs, as there is no range check here; ActivateAnalogDevice tests it before calling. A slot
// beyond the known video windows gets a null video window.
void CDeviceManager::PlaceGraph(std::unique_ptr<CDeviceGraph> graph, int slot) {
    graph->SetWindows(VideoWindowOf(slot), m_mainWindow);
    graph->SetSlotIndex(slot);
    graph->SetMixer(m_mixer);
    if (m_mainWindow)
        graph->SetBurnNotifyWindow(m_mainWindow);
    m_graphs[slot] = std::move(graph);
}

HWND CDeviceManager::VideoWindowOf(int slot) const {
    return slot >= 0 && slot < m_videoWindowCount ? m_videoWindows[slot] : nullptr;
}

// Options are switched on and not off here, so a later row with None leaves an earlier device's
// option in force.
void CDeviceManager::TakeOption(DeviceFamilyOption option) {
    switch (option) {
    case DeviceFamilyOption::HardwarePidFilter:
        m_optionHardwarePidFilter = TRUE;
        break;
    case DeviceFamilyOption::UsbBackEnd:
        m_optionUsbBackEnd = TRUE;
        break;
    case DeviceFamilyOption::LockWithoutPolling:
        m_optionLockWithoutPolling = TRUE;
        break;
    case DeviceFamilyOption::None:
        break;
    }
}

// Devices that match no row are passed over, and the result is still S_OK. A failure code comes
// solely from the listing itself, in which case nothing is entered.
HRESULT CDeviceManager::EnumDevices(REFGUID category, int flag) {
    std::vector<SystemDevice> devices;
    const HRESULT hr = m_source.ListDevices(category, devices);
    if (FAILED(hr))
        return hr;
    for (const SystemDevice& device : devices) {
        if (IsSkippedFriendlyName(device.friendlyName))
            continue;
        const std::string displayName = LowerAscii(device.displayName);
        // Cleared for each device because m_slotText is passed to Enter below. Without this, a
        // device could be entered with the label of the one before it.
        m_slotText[0] = '\0';
        if (flag == 1) {
            // The location text is a scratch buffer here; what matters is that the call leaves the
            // slot label in m_slotText.
            char location[MAX_PATH] = {};
            GetPciSlotLabel(displayName.c_str(), category, location, sizeof(location));
        }
        const DeviceIdRow* row = FindDeviceIdRow(displayName);
        if (!row)
            continue;
        TakeOption(row->option);
        m_tables.Enter(*row, m_slotText);
    }
    return S_OK;
}

// Delivers three results: the number as the return value, the location through the caller's
// buffer, and the slot label in m_slotText. The buffer is read as well as written, so it must hold
// valid text on entry. A null display name returns 0 with the label cleared and the buffer
// untouched.
int CDeviceManager::GetPciSlotLabel(const char* displayName, REFGUID category, char* location, size_t size) {
    m_slotText[0] = '\0';
    if (!displayName)
        return 0;
    // The second argument is a callback that supplies the first receiver component's display name
    // in lower case. It yields an empty string if the listing does not return S_OK or finds
    // nothing.
    CPciSlotLabeler labeler(m_source.ListMediaDevices(), [this] {
        std::vector<SystemDevice> receivers;
        if (m_source.ListDevices(kCategoryBdaReceiverComponent, receivers) != S_OK || receivers.empty())
            return std::string();
        return LowerAscii(receivers.front().displayName);
    });
    // strnlen limits the read to the buffer, even if the caller's text has no terminator within
    // size bytes.
    std::string locationText = location && size > 0 ? std::string(location, strnlen(location, size)) : "";
    std::string slotText;
    const int number = labeler.Label(displayName, IsEqualGUID(category, kCategoryBdaReceiverComponent) != FALSE,
                                     locationText, slotText);
    if (location && size > 0) {
        // strncpy writes no terminator when the text fills the space, so the last byte is set by
        // hand here and again for m_slotText.
        std::strncpy(location, locationText.c_str(), size - 1);
        location[size - 1] = '\0';
    }
    std::strncpy(m_slotText, slotText.c_str(), sizeof(m_slotText) - 1);
    m_slotText[sizeof(m_slotText) - 1] = '\0';
    return number;
}

// A quick test that can be made without Initshow: it enters COM through its own local object and
// changes neither tables nor graphs. It looks through the network tuner category alone and does
// not apply the friendly-name filter.
BOOL CDeviceManager::IsSupportedDevicePresent() {
    ComThreadInit com;
    com.Enter();
    std::vector<SystemDevice> devices;
    if (FAILED(m_source.ListDevices(kCategoryBdaNetworkTuner, devices)))
        return FALSE;
    for (const SystemDevice& device : devices) {
        if (HasSupportedDeviceId(LowerAscii(device.displayName)))
            return TRUE;
    }
    return FALSE;
}

void CDeviceManager::TeardownGraphs() {
    // Every slot, not only those below the device count: the file-playback
    // graph of analog-only operation lies beyond it.
    for (int i = 0; i < kMaxGraphs; ++i) {
        CDeviceGraph* graph = m_graphs[i].get();
        if (!graph)
            continue;
        // The selector is reset while the graph is still whole, before its threads and filters are
        // taken down.
        if ((m_tables.Entry(DeviceTableKind::Tuner, i).kind & kSatelliteKinds) != 0)
            graph->SetSelector(0);
        graph->StopThreadsAndTeardown();
        // Emptying the slot makes a second teardown harmless. The indices and the device count are
        // left as they are until ResetDiscovery sets them anew.
        m_graphs[i].reset();
    }
}

// The order matters: graphs are ended before COM is left, since their teardown still works with
// COM objects. The result is that of SmsReceiver(1), the counterpart of the SmsReceiver(0) call in
// Initshow.
int CDeviceManager::CloseDevices() {
    TeardownGraphs();
    m_com.Leave();
    return SmsReceiver(1);
}

// Looks for the graph that shows in the window and falls back to the given index when the window
// is null or unknown. If neither leads to a graph, nothing changes and the current device keeps
// its sound.
void CDeviceManager::ActivateVideoWindow(HWND window, BOOL keepAudio, int index) {
    int target = -1;
    for (int i = 0; window && i < kMaxGraphs && target < 0; ++i) {
        if (m_graphs[i] && m_graphs[i]->GetVideoWindow() == window)
            target = i;
    }
    if (target < 0 && GraphAt(index))
        target = index;
    if (target < 0)
        return;
    // The mute must be sent before m_currentDevice changes, because it is meant for the device
    // being left. When the target is already the current device it is muted as well, and
    // ApplyVolume below sets its volume again unless keepAudio is set.
    AudioControl(kAudioMute, 1, 0, m_currentDevice);
    m_currentDevice = target;
    if (!keepAudio)
        ApplyVolume(target);
}

// --- Index conventions --------------------------------------------------------

int CDeviceManager::ResolveIndex(int dev, bool honourLastStarted) const {
    if (honourLastStarted && dev == kLastStartedDevice)
        return m_lastStartedDevice;
    return dev < 0 ? m_currentDevice : dev;
}

CDeviceGraph* CDeviceManager::GraphAt(int index) const {
    return index >= 0 && index < kMaxGraphs ? m_graphs[index].get() : nullptr;
}

CDeviceGraph* CDeviceManager::GetGraph(int dev) { return GraphAt(ResolveIndex(dev, false)); }

// True for a filled slot other than the file-playback graph. Device searches use this test, so
// that a playback graph carrying a receiver's descriptor is not taken for a second receiver.
bool CDeviceManager::IsReceiverSlot(int index) const { return GraphAt(index) && index != m_playbackDevice; }

std::string CDeviceManager::IdOf(int index) const {
    const CDeviceGraph* graph = GraphAt(index);
    return graph ? DescriptorId(*graph->GetDescriptor()) : std::string();
}

int CDeviceManager::KindOf(int index) const {
    const CDeviceGraph* graph = GraphAt(index);
    return graph ? graph->GetDescriptor()->kind : 0;
}

// An empty slot is not idle, so false does not prove that something is running. Callers that count
// active devices test the slot as well.
bool CDeviceManager::IsIdle(int index) const {
    const CDeviceGraph* graph = GraphAt(index);
    if (!graph)
        return false;
    const int state = graph->GetState();
    return state == kStateStopped || state == kStateClosingFile;
}

// Busy means recording or time shifting. A device showing live television is neither idle nor
// busy, and the device search relies on this middle state to find one that may be retuned.
bool CDeviceManager::IsBusy(int index) const {
    const CDeviceGraph* graph = GraphAt(index);
    if (!graph)
        return false;
    switch (graph->GetState()) {
    case kStateRecording:
    case kStateTimeShiftPaused:
    case kStateTimeShiftRunning:
    case kStateTimeShiftForward:
    case kStateTimeShiftBackward:
        return true;
    default:
        return false;
    }
}

// Inputs count from 0 while map cells count from 1. A row of {1, 2} serves inputs 0 and 1, and a
// row of {2, 0} serves input 1. Without a map, marked by kNoTunerInputMap in the first cell, each
// device serves every input. With a map, devices from index 4 on serve none, as the map has four
// rows.
bool CDeviceManager::ServesInput(int index, int input) const {
    if (m_tunerInputMap[0][0] == kNoTunerInputMap)
        return true;
    if (index < 0 || index >= 4)
        return false;
    return m_tunerInputMap[index][0] == input + 1 || m_tunerInputMap[index][1] == input + 1;
}

// --- State and mode -----------------------------------------------------------

int CDeviceManager::GetGraphMode(int dev) {
    const CDeviceGraph* graph = GraphAt(ResolveIndex(dev, true));
    return graph ? graph->GetGraphMode() : 0;
}

// With no graph at the index, the dev argument comes back as it was passed, before resolution.
// SetDeviceState does the same.
int CDeviceManager::SetGraphMode(int mode, int dev) {
    CDeviceGraph* graph = GraphAt(ResolveIndex(dev, true));
    return graph ? graph->SetGraphMode(mode) : dev;
}

int CDeviceManager::GetDeviceState(int dev) {
    const CDeviceGraph* graph = GraphAt(ResolveIndex(dev, true));
    return graph ? graph->GetState() : kStateStopped;
}

int CDeviceManager::SetDeviceState(int state, int dev) {
    CDeviceGraph* graph = GraphAt(ResolveIndex(dev, true));
    return graph ? graph->SetState(state) : dev;
}

// The result counts from 1, so that 0 can mean "none": a match in slot 0 returns 1.
// FindDeviceByState follows the same rule, whereas GetLastActiveDevice returns the slot itself.
int CDeviceManager::FindDeviceByGraphMode(int mode) {
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (m_graphs[i] && m_graphs[i]->GetGraphMode() == mode)
            return i + 1;
    }
    return 0;
}

int CDeviceManager::FindDeviceByState(int state) {
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (m_graphs[i] && m_graphs[i]->GetState() == state)
            return i + 1;
    }
    return 0;
}

// Empty slots do not count against the state, so the answer is TRUE when there are no graphs at
// all. The playback graph is included.
BOOL CDeviceManager::AllDevicesInState(int state) {
    for (const auto& graph : m_graphs) {
        if (graph && graph->GetState() != state)
            return FALSE;
    }
    return TRUE;
}

int CDeviceManager::CountActiveDevices() {
    int count = 0;
    for (int i = 0; i < kMaxGraphs; ++i)
        count += m_graphs[i] && !IsIdle(i) ? 1 : 0;
    return count;
}

// Searches from the highest slot down. A result of 0 can mean either that slot 0 is active or that
// nothing is.
int CDeviceManager::GetLastActiveDevice() {
    for (int i = kMaxGraphs - 1; i >= 0; --i) {
        if (m_graphs[i] && !IsIdle(i))
            return i;
    }
    return 0;
}

// Maps a state to a fixed mask of user-interface buttons, one bit per button, or 0 without a
// current device. The state comes from the caller and is not read from the graph. The two live
// values differ in one bit: 13370 - 9274 = 4096.
int CDeviceManager::GetButtonStateMask(int state, int source) {
    if (!GraphAt(m_currentDevice))
        return 0;
    // FM gets the button set of the stopped state whatever the caller passes as state.
    if (source == kSourceFm)
        state = kStateStopped;
    switch (state) {
    case kStateLive:
        return source == kSourceAnalogTv ? 9274 : 13370;
    case kStateStopped:
        return 2097;
    case kStateFilePaused:
        return 8199;
    case kStateRecording:
        return 8194;
    case kStateFilePlayback:
        return 107270;
    case kStateTimeShiftPaused:
        return 9219;
    case kStateTimeShiftRunning:
        return 9411;
    case kStateTimeShiftForward:
    case kStateTimeShiftBackward:
    case kStateFileForward:
    case kStateFileBackward:
        return 195;
    case kStateScanning:
        return 2;
    default:
        return 0;
    }
}

int CDeviceManager::GetDeviceListKind(int dev) {
    const CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetListKind() : 0;
}

BOOL CDeviceManager::IsPlayThreadRunning() {
    const CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->HasPlayThread() : FALSE;
}

int CDeviceManager::GetPlayThreadFlag(int dev) {
    const CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetPlayThreadFlag() : 0;
}

const ChannelRecord* CDeviceManager::GetPlayingChannel(int dev) {
    const CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetPlayingChannel() : nullptr;
}

const ChannelRecord* CDeviceManager::GetCurrentChannel(int dev) {
    const CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetCurrentChannel() : nullptr;
}

// Returns an empty string and not null when there is no graph, so callers may use the result as
// text directly. The channel getters above return null in that case.
const char* CDeviceManager::GetPlayFilePath(int dev) {
    const CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetPlayFilePath() : "";
}

// Analog-only operation has its playback graph in slot 1, where Initshow puts it.
int CDeviceManager::GetFilePlayDevice() const { return m_analogOnly ? 1 : m_playbackDevice; }

int CDeviceManager::GetPlaySourceType(int dev) {
    const CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetPlaySourceType() : kPlaySourceDigital;
}

// --- Device facts ---------------------------------------------------------------

int CDeviceManager::GetDeviceCount() const { return m_analogOnly ? 1 : m_deviceCount - 1; }

const DeviceDescriptor* CDeviceManager::GetDeviceDescriptor(int n) const {
    if (m_analogOnly || n < 0 || n >= GetDeviceCount() || n >= CDeviceTables::kEntries)
        return nullptr;
    return &m_tables.Entry(DeviceTableKind::Tuner, n);
}

int CDeviceManager::GetTunerCount() const {
    return m_analogOnly ? 1 : m_tables.CountFilled(DeviceTableKind::Tuner);
}

// Combines the kinds of the filled entries by bitwise or. A tuner of kind 64 and a capture device
// of kind 0x1000 together give 0x1040.
DWORD CDeviceManager::GetAllDeviceKinds() const {
    DWORD kinds = 0;
    for (DeviceTableKind table : {DeviceTableKind::Tuner, DeviceTableKind::Capture, DeviceTableKind::ClearQam}) {
        const int filled = m_tables.CountFilled(table);
        for (int i = 0; i < filled; ++i)
            kinds |= static_cast<DWORD>(m_tables.Entry(table, i).kind);
    }
    return kinds;
}

int CDeviceManager::GetDeviceKind(int dev) { return KindOf(ResolveIndex(dev, false)); }

// In analog-only operation the answer is TRUE for whatever index is passed, and IsFMDevice answers
// FALSE in the same way. Otherwise the id of the graph decides, and an empty slot gives FALSE.
BOOL CDeviceManager::IsAnalogTVDevice(int dev) {
    if (m_analogOnly)
        return TRUE;
    const std::string id = IdOf(ResolveIndex(dev, false));
    return !id.empty() && IsAnalogTvId(id);
}

BOOL CDeviceManager::IsFMDevice(int dev) {
    if (m_analogOnly)
        return FALSE;
    const std::string id = IdOf(ResolveIndex(dev, false));
    return !id.empty() && IsFmId(id);
}

// Judged by id, not by kind bits: it tells that the card has a ClearQAM half to switch to, not
// that it is in that mode now.
BOOL CDeviceManager::IsClearQAMDevice(int dev) {
    const std::string id = IdOf(ResolveIndex(dev, false));
    return !id.empty() && IsClearQamHybridId(id);
}

BOOL CDeviceManager::IsSimpleScanDevice(int dev) {
    const std::string id = IdOf(ResolveIndex(dev, false));
    return !id.empty() && IsSimpleScanId(id);
}

// No card of the id table has further RF inputs.
int CDeviceManager::GetExtraRfInputCount(int) { return 0; }

int CDeviceManager::GetRfInputBase(int) { return -1; }

int CDeviceManager::GetRfInputIndex(int dev) { return GetRfInputBase(dev); }

int CDeviceManager::IsCIDevice(int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->IsCIDevice() : 0;
}

int CDeviceManager::GetDeviceInfo(void* buffer, DWORD size, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetDeviceInfo(buffer, size) : 0;
}

int CDeviceManager::GetDriverInfo(void* buffer, DWORD size, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetDriverInfo(buffer, size) : 0;
}

// --- Device choice --------------------------------------------------------------

int CDeviceManager::ChooseDevice(int, int dev) {
    m_chosenDevice = ResolveIndex(dev, false);
    return GraphAt(m_chosenDevice) ? 1 : 0;
}

// Picks a device without regard to whether it is in use; the two callers deal with running devices
// afterwards. Returns -1 when no receiver fits. The preferred index is taken by reference and the
// FM branch can change it, so callers must not rely on their old value.
int CDeviceManager::SearchDeviceForSource(int& preferred, int sourceType, bool* chosenAtOnce) {
    if (IsKindMatchedType(sourceType)) {
        if (IsReceiverSlot(preferred) && KindServes(KindOf(preferred), sourceType))
            return preferred;
        // Remembers the first hybrid card in case no receiver serves ClearQAM directly. Such a
        // card has to be rebound first, which EnsureDeviceMode does through SwitchDeviceMode.
        int hybrid = -1;
        for (int i = 0; i < kMaxGraphs; ++i) {
            if (!IsReceiverSlot(i))
                continue;
            if (KindServes(KindOf(i), sourceType))
                return i;
            if (sourceType == kSourceClearQam && hybrid < 0 && IsClearQamHybridId(IdOf(i)))
                hybrid = i;
        }
        return hybrid;
    }
    if (sourceType == kSourceAnalogTv) {
        // Takes the first analog-TV device at or after the preferred slot, or else the first one
        // overall. With such devices in slots 0 and 2, a preference of 1 gives 2 and a preference
        // of 3 gives 0.
        int first = -1;
        for (int i = 0; i < kMaxGraphs; ++i) {
            if (!IsReceiverSlot(i) || !IsAnalogTvId(IdOf(i)))
                continue;
            if (first < 0)
                first = i;
            if (i >= preferred)
                return i;
        }
        return first;
    }
    if (sourceType == kSourceFm) {
        if (IsReceiverSlot(preferred) && IsFmId(IdOf(preferred)))
            return preferred;
        preferred = 0;
        for (int i = 0; i < kMaxGraphs; ++i) {
            if (IsReceiverSlot(i) && IsFmId(IdOf(i)))
                return i;
        }
        return -1;
    }
    if (sourceType == kSourceSVideo || sourceType == kSourceComposite) {
        // The preferred index counts the analog-capable devices only.
        int first = -1;
        int position = 0;
        for (int i = 0; i < kMaxGraphs; ++i) {
            if (!IsReceiverSlot(i) || !IsAnalogTvId(IdOf(i)))
                continue;
            if (first < 0)
                first = i;
            if (position++ == preferred) {
                if (chosenAtOnce) {
                    ChooseDevice(0, i);
                    *chosenAtOnce = true;
                }
                return i;
            }
        }
        return first;
    }
    return m_analogDevice;
}

// Finds a device, sets its tuner input and records it as the chosen device. A negative input
// cancels the choice instead. Analog-only operation returns 0 at once, since its graph stands in
// slot 0.
int CDeviceManager::SelectDeviceForSource(int input, int preferred, int sourceType) {
    if (m_analogOnly)
        return 0;
    if (input < 0) {
        m_chosenDevice = -1;
        return m_analogDevice;
    }
    bool chosenAtOnce = false;
    int taken = SearchDeviceForSource(preferred, sourceType, &chosenAtOnce);
    // The search has already called ChooseDevice for a line input found by its position, so the
    // tuner input is left alone.
    if (chosenAtOnce)
        return taken;
    const bool lineInput = sourceType == kSourceSVideo || sourceType == kSourceComposite;
    if (!IsKindMatchedType(sourceType) && sourceType != kSourceAnalogTv && sourceType != kSourceFm && !lineInput)
        return taken;

    if (sourceType == kSourceAnalogTv) {
        // The device found is in use, so look for a twin with the same kind and a matching id that
        // serves the input. An idle twin ends the search. A twin that is merely live is taken when
        // the first device is recording or time shifting, or is not the current device.
        if (taken >= 0 && !IsIdle(taken)) {
            const std::string takenId = IdOf(taken);
            for (int i = 0; i < kMaxGraphs; ++i) {
                if (i == taken || !IsReceiverSlot(i) || KindOf(i) != KindOf(taken) ||
                    IdOf(i).find(takenId) == std::string::npos || !ServesInput(i, input))
                    continue;
                if (IsIdle(i)) {
                    taken = i;
                    break;
                }
                if (!IsBusy(i) && (IsBusy(taken) || taken != m_currentDevice))
                    taken = i;
            }
        }
        // This pass has the last word for analog TV: the lowest idle analog-TV slot replaces the
        // earlier choice. The results above stand just when none of these devices is idle.
        for (int i = 0; i < kMaxGraphs; ++i) {
            if (IsReceiverSlot(i) && IsAnalogTvId(IdOf(i)) && IsIdle(i)) {
                taken = i;
                break;
            }
        }
    }
    // The input is not negative here, so it is the value the graph receives. If taken is -1,
    // SetDeviceInput resolves it to the current device, and the returned m_chosenDevice is then
    // the current device and not -1.
    SetDeviceInput(input, preferred, taken, 0);
    return m_chosenDevice;
}

// Answers which device would suit without choosing it or touching its input. If the device found
// is in use, a replacement of the same kind is sought: an idle one first, then the current device
// if it is not recording or time shifting, then the device found after all.
int CDeviceManager::FindDeviceForSource(int input, int preferred, int sourceType) {
    const bool searched = IsKindMatchedType(sourceType) || sourceType == kSourceAnalogTv || sourceType == kSourceFm;
    if (!searched)
        return m_analogDevice;
    const int found = SearchDeviceForSource(preferred, sourceType, nullptr);
    if (found < 0 || IsIdle(found))
        return found;
    // A terrestrial tuner that is running but not recording or time shifting is handed back as it
    // is, without a search for an idle twin.
    if ((KindOf(found) & kTerrestrialTunerKinds) != 0 && !IsBusy(found))
        return found;
    int remembered = -1;
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (i == found || !IsReceiverSlot(i) || KindOf(i) != KindOf(found))
            continue;
        // Terrestrial sources skip the input test; for the other types a replacement must serve
        // the requested input.
        if (sourceType != kSourceTerrestrial && !ServesInput(i, input))
            continue;
        if (IsIdle(i))
            return i;
        if (remembered < 0 && !IsBusy(i) && i == m_currentDevice)
            remembered = i;
    }
    return remembered >= 0 ? remembered : found;
}

// A negative input means that value is used in its place. The device is recorded as chosen even if
// it has no graph to receive the input.
int CDeviceManager::SetDeviceInput(int input, int value, int dev, int) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->SetTunerInput(input < 0 ? value : input);
    ChooseDevice(0, dev);
    return 0;
}

// The table is read row by row with the caller's own column count, so with three columns row 1
// starts at table[3]. At most four rows and two columns are kept, and cells beyond the given table
// keep their former values.
void CDeviceManager::SetTunerInputMap(const int* table, int rows, int cols) {
    if (!table || rows <= 0 || cols <= 0)
        return;
    for (int row = 0; row < rows && row < 4; ++row) {
        for (int col = 0; col < cols && col < 2; ++col)
            m_tunerInputMap[row][col] = table[row * cols + col];
    }
}

// Derives a map just when none is set. Filling row 0 replaces the marker in the first cell, so
// from then on ServesInput applies the map and later calls return it unchanged. The pointer leads
// into the manager: four rows of two cells.
const int* CDeviceManager::GetDefaultTunerInputMap() {
    if (m_tunerInputMap[0][0] == kNoTunerInputMap) {
        int satellites = 0;
        int terrestrials = 0;
        bool seenSecondSatellite = false;
        bool seenFirstTerrestrial = false;
        for (int i = 0; i < kMaxGraphs && m_graphs[i]; ++i) {
            const std::string id = IdOf(i);
            if (id.empty())
                continue;
            const int kind = KindOf(i);
            // Counted before the rows are filled, so the numbers include the present device. Dual
            // satellite tuners in slots 0 and 1 get {1, 0} and {2, 0}.
            satellites += (kind & kSatelliteKinds) != 0 ? 1 : 0;
            terrestrials += (kind & kTerrestrialTunerKinds) != 0 ? 1 : 0;
            if (i >= 4)
                continue;
            int* row = m_tunerInputMap[i];
            if (SameId(id, kDualSatelliteFirst)) {
                row[0] = satellites;
                row[1] = 0;
            } else if (SameId(id, kDualSatelliteSecond)) {
                row[0] = satellites;
                row[1] = 0;
                seenSecondSatellite = true;
            } else if (SameId(id, kDualTerrestrialFirst)) {
                row[0] = terrestrials;
                row[1] = 0;
                seenFirstTerrestrial = true;
            } else if (SameId(id, kDualTerrestrialSecond)) {
                // With the satellite pair in slots 0 and 1 and the terrestrial pair in slots 2 and
                // 3, the count is 2 here, so the row becomes {2, 1}. With the terrestrial pair
                // alone the row is {1, 0}, the same input as the first tuner.
                const bool both = seenSecondSatellite && seenFirstTerrestrial;
                row[0] = both ? terrestrials : terrestrials - 1;
                row[1] = both ? terrestrials - 1 : 0;
            } else {
                row[0] = 1;
                row[1] = 0;
            }
        }
    }
    return &m_tunerInputMap[0][0];
}

// Uses the common pairing table, without the extra pairs by type. The file-playback graph is
// passed over, so the result is a receiver slot or -1.
int CDeviceManager::FindPairedDevice(const char* captureId) {
    if (!captureId)
        return -1;
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (IsReceiverSlot(i) && IsCapturePair(IdOf(i), captureId))
            return i;
    }
    return -1;
}

int CDeviceManager::IsPairedCaptureDevice(const DeviceDescriptor* descriptor, const char* captureId, int type) {
    if (!descriptor || !captureId)
        return 0;
    return IsCapturePairOfType(DescriptorId(*descriptor), captureId, type) ? 1 : 0;
}

// Frees a receiver for analog use. The BDA graph is stopped even if the device was not playing; an
// empty slot is ignored.
void CDeviceManager::StopDigitalUse(int index) {
    CDeviceGraph* graph = GraphAt(index);
    if (!graph)
        return;
    if (graph->GetPlaySourceType() == kPlaySourceDigital && graph->GetState() != kStateStopped) {
        if (m_mainWindow)
            ::SendMessageA(m_mainWindow, WM_APP_VIDEO_WINDOW_EVENT, static_cast<WPARAM>(index), 0);
        // The state is read a second time because SendMessageA has let the main window act, and
        // its handler may already have stopped the device.
        if (graph->GetState() != kStateStopped)
            graph->StopPlayThread();
    }
    graph->StopBdaGraph();
}

// With no chosen device it works from the first capture entry: it frees the paired tuner, accepts
// a capture graph that exists, or builds a new one. With a chosen device it frees that one and,
// for FM-capable cards, builds its analog graph. Returns 1 on success and 0 when there is nothing
// to activate.
int CDeviceManager::ActivateAnalogDevice() {
    DeviceDescriptor& capture = m_tables.Entry(DeviceTableKind::Capture, 0);
    if (m_chosenDevice < 0) {
        if (capture.kind == 0)
            return 0;
        const int paired = FindPairedDevice(DescriptorId(capture).c_str());
        if (paired >= 0) {
            StopDigitalUse(paired);
            m_activeAnalogDevice = paired;
            return 1;
        }
        for (const auto& graph : m_graphs) {
            if (graph && (graph->GetDescriptor()->kind & kFirstCaptureKinds) != 0)
                return 1;
        }
        // The new graph goes to the slot at m_deviceCount, behind the playback graph. The range
        // test is needed because PlaceGraph does not make one.
        const int slot = m_deviceCount;
        if (slot < 0 || slot >= kMaxGraphs)
            return 0;
        std::unique_ptr<CDeviceGraph> graph = BuildDeviceGraph(capture, kPlaySourceDigital, false);
        if (!graph)
            return 0;
        capture.model = graph->GetDescriptor()->model;
        capture.kind = graph->GetDescriptor()->kind;
        PlaceGraph(std::move(graph), slot);
        ++m_deviceCount;
        m_activeAnalogDevice = slot;
        return 1;
    }
    if (m_chosenDevice == m_activeAnalogDevice)
        return 1;
    CDeviceGraph* chosen = GraphAt(m_chosenDevice);
    if (!chosen)
        return 0;
    StopDigitalUse(m_chosenDevice);
    m_activeAnalogDevice = m_chosenDevice;
    // Capture entries are matched by order: if the chosen device is the second analog-capable
    // receiver, the counter is 1 when the walk reaches it and capture entry 1 is used. The capture
    // descriptor must be set before the analog graph is built.
    int analogCapable = 0;
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (!IsReceiverSlot(i) || !IsAnalogTvId(IdOf(i)))
            continue;
        if (i == m_activeAnalogDevice) {
            if (IsFmId(IdOf(i)) && analogCapable < CDeviceTables::kEntries) {
                chosen->SetCaptureDescriptor(m_tables.Entry(DeviceTableKind::Capture, analogCapable));
                chosen->CopyCompanionId();
                chosen->BuildAnalogGraph();
            }
            break;
        }
        ++analogCapable;
    }
    return 1;
}

// Rebinds a hybrid card by giving its graph the descriptor of the other half and rebuilding the
// tuner chain. The return value is that of the rebuild, or 0 if the card cannot be switched.
int CDeviceManager::SwitchDeviceMode(int sourceType, int dev) {
    const int index = ResolveIndex(dev, false);
    CDeviceGraph* graph = GraphAt(index);
    if (!graph)
        return 0;
    const std::string id = IdOf(index);
    const int kind = KindOf(index);
    const std::string sibling = SiblingHalfOf(id);
    // Counts other receivers that already run under the sibling's id. The number becomes the
    // instance of the new descriptor, so that a second identical card is not bound to the first
    // one's device. The test for emptiness is needed because SameId treats two empty ids as equal.
    int siblings = 0;
    for (int i = 0; i < kMaxGraphs; ++i)
        siblings += i != index && IsReceiverSlot(i) && !sibling.empty() && SameId(IdOf(i), sibling) ? 1 : 0;

    if (sourceType == kSourceTerrestrial) {
        // A graph that is already terrestrial gives 0 here, whereas one already in ClearQAM mode
        // gives 1 below. EnsureDeviceMode therefore checks the kind itself before it calls.
        if ((kind & kTerrestrialKinds) != 0 || !IsTerrestrialHalfId(id) || index >= CDeviceTables::kEntries)
            return 0;
        DeviceDescriptor& tuner = m_tables.Entry(DeviceTableKind::Tuner, index);
        tuner.instance = siblings;
        graph->SetDescriptor(tuner);
        return graph->RebuildTunerChain();
    }
    if (sourceType == kSourceClearQam) {
        if ((kind & kClearQamKinds) != 0)
            return 1;
        if (!IsClearQamHalfId(id))
            return 0;
        // The ClearQAM entry is found by the sibling's id, not by the slot number, because
        // ClearQAM entries and graph slots are numbered separately.
        const int filled = m_tables.CountFilled(DeviceTableKind::ClearQam);
        for (int i = 0; i < filled; ++i) {
            DeviceDescriptor& entry = m_tables.Entry(DeviceTableKind::ClearQam, i);
            if (!SameId(DescriptorId(entry), sibling))
                continue;
            entry.instance = siblings;
            graph->SetDescriptor(entry);
            return graph->RebuildTunerChain();
        }
        return 0;
    }
    return 0;
}

// A result of 1 means that some receiver can serve the source, not necessarily the one at dev.
// Rebinding is the last resort, after the current device, the given device and the remaining
// receivers have been checked. Satellite and cable have no hybrid halves to switch.
int CDeviceManager::EnsureDeviceMode(int input, int dev, int sourceType) {
    switch (sourceType) {
    case kSourceSatellite:
    case kSourceCable:
        return 1;
    case kSourceTerrestrial: {
        // If the current device already fits and some graph is not stopped, the check ends here,
        // so running devices are not disturbed by a rebind.
        if ((KindOf(m_currentDevice) & kTerrestrialKinds) != 0 && !AllDevicesInState(kStateStopped))
            return 1;
        const int index = ResolveIndex(dev, false);
        if ((KindOf(index) & kTerrestrialKinds) != 0)
            return 1;
        for (int i = 0; i < kMaxGraphs; ++i) {
            if (IsReceiverSlot(i) && (KindOf(i) & kTerrestrialKinds) != 0)
                return 1;
        }
        return GraphAt(index) ? SwitchDeviceMode(kSourceTerrestrial, index) : 0;
    }
    case kSourceClearQam: {
        // Unlike the terrestrial case, ClearQAM also requires that the device serves the requested
        // input.
        if ((KindOf(m_currentDevice) & kClearQamKinds) != 0 && ServesInput(m_currentDevice, input) &&
            !AllDevicesInState(kStateStopped))
            return 1;
        const int index = ResolveIndex(dev, false);
        if ((KindOf(index) & kClearQamKinds) != 0 && ServesInput(index, input))
            return 1;
        for (int i = 0; i < kMaxGraphs; ++i) {
            if (IsReceiverSlot(i) && (KindOf(i) & kClearQamKinds) != 0 && ServesInput(i, input))
                return 1;
        }
        return GraphAt(index) ? SwitchDeviceMode(kSourceClearQam, index) : 0;
    }
    default:
        return 0;
    }
}

// --- Per-device options -----------------------------------------------------------

int CDeviceManager::SetSatelliteSelector(int value) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    if (!graph)
        return 0;
    graph->SetSelector(value);
    return 1;
}

void CDeviceManager::SetLnbPower(int on) {
    if (CDeviceGraph* graph = GraphAt(m_currentDevice))
        graph->SetLnbPower(on);
}

// Passed to the graphs that exist now and not kept in the manager, so a graph built later does not
// receive it from here.
void CDeviceManager::SetOffFrequencyScan(int flag) {
    for (const auto& graph : m_graphs) {
        if (graph)
            graph->SetOffFrequencyRetry(flag);
    }
}

// The result is the device count, which includes the playback graph; it does not tell whether the
// graphs accepted the flag. SetVbiMask returns the same.
int CDeviceManager::SetLcnEnabled(int flag) {
    for (const auto& graph : m_graphs) {
        if (graph)
            graph->SetLcnEnabled(flag);
    }
    return m_deviceCount;
}

// Goes to the graph in slot 0, whichever device is current.
void CDeviceManager::AddSmsPid(int pid) {
    if (CDeviceGraph* graph = GraphAt(0))
        graph->AddSmsPid(pid);
}

int CDeviceManager::SetVbiMask(int flag) {
    for (const auto& graph : m_graphs) {
        if (graph)
            graph->SetVbiMask(flag);
    }
    return m_deviceCount;
}

void CDeviceManager::SetSnapshotMode(int mode) {
    if (CDeviceGraph* graph = GraphAt(m_currentDevice))
        graph->SetSnapshotMode(mode);
}

// Stored for graphs built later, through BuildDeviceGraph; graphs that already exist are not
// changed. Call this before Initshow for it to cover the graphs built there.
void CDeviceManager::SetDecoderOptions(int decoderSet, int value) {
    m_decoderSet = decoderSet;
    m_decoderValue = value;
}

void CDeviceManager::SetScanLockCheck(int flag, int value1, int value2) {
    for (const auto& graph : m_graphs) {
        if (graph)
            graph->SetScanLockCheck(flag, value1, value2);
    }
}

void CDeviceManager::SetRetuneAfterMove(int flag) {
    if (CDeviceGraph* graph = GraphAt(m_currentDevice))
        graph->SetRetuneAfterMove(flag);
}

// The file-playback graph is left out, unlike in the other setters that go through all slots.
void CDeviceManager::SetWindowsVersion(int code) {
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (m_graphs[i] && i != m_playbackDevice)
            m_graphs[i]->SetWindowsVersion(code);
    }
}
