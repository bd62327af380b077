/*
 * Carries volume, audio-mode and mixer requests to a device's graph or to the one mixer object
 * that the manager shares with its graphs. Calls that take a device index look up the graph first
 * and leave the mixer alone when the slot is empty. The volume step is stored in one call and
 * reaches a graph only in a later ApplyVolume. The capture-name lookups bypass the mixer and
 * search the system's device list.
 */
#include <dshow.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "device/AudioRules.h"
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"

namespace {

// The maker's capture cards, by the id their devices' display names carry.
constexpr char kCardAudioCaptureId[] = "ven_14f1&dev_8801&subsys_00206e93&rev_05";
constexpr char kCardAudioCaptureName[] = "NQ52 Audio Capture";
// Keep these ids in lower case: FindCaptureName lowers the display name but not the id, so a
// capital letter here would never match.
constexpr char kCaptureIdA[] = "{d8257770-561a-4c8f-b055-969398d34e0b}";
constexpr char kCaptureIdB[] = "{7044f869-596b-4ba0-a29f-84414fd30ec8}";
constexpr char kCaptureIdC[] = "{7e31303f-ddef-433d-9d2e-81be65655ffc}";
constexpr char kVideoCardAudioName[] = "Sorrant NQ88T Audio Capture";

std::string Lower(std::string text) {
    // The character goes in as unsigned char because tolower is undefined for negative values
    // other than EOF, which a signed char above 127 would give.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

int CDeviceManager::AudioControl(int operation, int value, int level, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    if (!graph)
        return dev;
    return graph->AudioControl(operation, value, level);
}

int CDeviceManager::ApplyVolume(int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    if (!graph)
        return dev;
    // The calls run in list order and their results are dropped, so the 0 below says only that a
    // graph was there.
    for (const AudioCall& call : VolumeApplyCalls(m_volumeStep, graph->GetAudioChannelMode()))
        graph->AudioControl(call.operation, static_cast<int>(call.value), call.level);
    return 0;
}

int CDeviceManager::GetAudioChannelMode(int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetAudioChannelMode() : 0;
}

int CDeviceManager::SetAudioChannelMode(int mode, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    if (!graph)
        return dev;
    graph->SetAudioChannelMode(mode);
    return mode;
}

void CDeviceManager::SetVolumeSettings(int step, int value1, int value2) {
    // A step of -3 is stored as 0, and one above kMaxVolumeStep as kMaxVolumeStep.
    m_volumeStep = std::clamp(step, 0, kMaxVolumeStep);
    m_volumeValue1 = value1;
    m_volumeValue2 = value2;
}

int CDeviceManager::MixerCommand(int op, DWORD a, int b, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    if (!graph)
        return dev;
    return m_mixer->RunCommand(op, a, b, graph->GetWindowsVersion());
}

int CDeviceManager::OpenMixer(HWND window, int, int, int, int mixerId, int dev) {
    // Negative ids must stop here: the cast below would turn -1 into 4294967295.
    if (!GetGraph(dev) || mixerId < 0)
        return 0;
    return m_mixer->OpenMixer(window, static_cast<UINT>(mixerId));
}

int CDeviceManager::OpenMixerControl(HWND window, DWORD componentType, int sourceType, DWORD controlType) {
    // One notification handle serves every graph.
    const bool anyGraph = std::any_of(std::begin(m_graphs), std::end(m_graphs),
                                      [](const std::unique_ptr<CDeviceGraph>& graph) { return graph != nullptr; });
    return anyGraph ? m_mixer->OpenMixerControl(window, componentType, sourceType, controlType) : 0;
}

void CDeviceManager::CloseMixer() { m_mixer->CloseMixer(); }

// The id is not kept in the manager, so a graph that enters a slot later does not get it from this
// call.
void CDeviceManager::SetAudioMixerId(int id) {
    for (auto& graph : m_graphs) {
        if (graph)
            graph->SetAudioMixerId(id);
    }
}

void CDeviceManager::SetMixerDevice(int id, int line) {
    for (auto& graph : m_graphs) {
        if (graph)
            graph->SetMixerDevice(id, line);
    }
}

int CDeviceManager::SetAudioMixerIndex(int index, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetAudioMixerIndex(index) : dev;
}

const char* CDeviceManager::GetMixerName(int id) {
    if (!GetGraph(-1))
        return nullptr;
    // The member keeps the text alive after the return. GetMixerSourceName writes to the same
    // member, so either call replaces the other's text.
    m_mixerText = m_mixer->GetMixerName(id);
    return m_mixerText.c_str();
}

int CDeviceManager::GetMixerSourceCount() { return GetGraph(-1) ? m_mixer->GetSourceCount() : 0; }

const char* CDeviceManager::GetMixerSourceName(int n) {
    if (!GetGraph(-1))
        return nullptr;
    m_mixerText = m_mixer->GetSourceName(n);
    return m_mixerText.c_str();
}

// Returns the caller's fixed name, not the system's, at the first display name that contains the
// id. A failed listing ends in "" just like a search without a match.
const char* CDeviceManager::FindCaptureName(REFGUID category, const char* id, const char* name) {
    if (!GetGraph(-1))
        return nullptr;
    std::vector<SystemDevice> devices;
    if (SUCCEEDED(m_source.ListDevices(category, devices))) {
        for (const SystemDevice& device : devices) {
            if (Lower(device.displayName).find(id) != std::string::npos)
                return name;
        }
    }
    return "";
}

const char* CDeviceManager::GetAudioCaptureName() {
    return FindCaptureName(CLSID_AudioInputDeviceCategory, kCardAudioCaptureId, kCardAudioCaptureName);
}

const char* CDeviceManager::GetAudioCaptureNameA() {
    return FindCaptureName(CLSID_VideoInputDeviceCategory, kCaptureIdA, kVideoCardAudioName);
}

const char* CDeviceManager::GetAudioCaptureNameB() {
    return FindCaptureName(CLSID_VideoInputDeviceCategory, kCaptureIdB, kVideoCardAudioName);
}

const char* CDeviceManager::GetAudioCaptureNameC() {
    return FindCaptureName(CLSID_VideoInputDeviceCategory, kCaptureIdC, kVideoCardAudioName);
}

// Looks at slot 0, not the current device; when that slot is empty the mixer is not asked.
BOOL CDeviceManager::HasAudioOutput() { return m_graphs[0] && m_mixer->HasOutputDevice() ? TRUE : FALSE; }

void CDeviceManager::SetMixerHelper(CMixerHelper* mixer) {
    // Null goes back to the manager's own mixer. A mixer passed in is not owned here, so it must
    // outlive its use by the manager and the graphs.
    m_mixer = mixer ? mixer : &m_ownMixer;
    for (auto& graph : m_graphs) {
        if (graph)
            graph->SetMixer(m_mixer);
    }
}
