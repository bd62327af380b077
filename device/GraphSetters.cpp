// Accessors of the played channel and file, the analog video owner, and the
// rebuild of the BDA tuner chain when a hybrid card switches halves.
#include <cstring>

#include "device/DeviceGraph.h"

// The channel counts as set once it has a positive frequency or a nonzero number. The pointer is
// to the member itself, so it shows later changes and must not outlive this object.
const ChannelRecord* CDeviceGraph::GetCurrentChannel() const {
    return m_channel.tuning.frequency > 0 || m_channel.channelNumber != 0 ? &m_channel : nullptr;
}

std::optional<std::string> CDeviceGraph::PlayFileTitle(const char* path, BOOL fullPath) {
    const std::string whole(path);
    if (fullPath || whole.empty())
        return whole;
    // A slash is looked for only when the path has no backslash at all. "D:\rec\news.late.ts"
    // gives "news.late", since only the last dot and what follows it are cut; a bare "news.ts"
    // gives nullopt.
    std::size_t separator = whole.rfind('\\');
    if (separator == std::string::npos)
        separator = whole.rfind('/');
    if (separator == std::string::npos)
        return std::nullopt;
    std::string name = whole.substr(separator + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

std::optional<std::string> CDeviceGraph::GetPlayFileTitle(BOOL fullPath) const {
    return PlayFileTitle(m_playFilePath, fullPath);
}

void CDeviceGraph::SetAnalogVideoOwner() {
    if (m_pAnalogVideoWindow && m_videoWindow)
        m_pAnalogVideoWindow->put_Owner(reinterpret_cast<OAHWND>(m_videoWindow));
}

int CDeviceGraph::RebuildTunerChain() {
    if (m_bdaRunning)
        StopBdaGraph();
    m_pSystemDeviceEnum.Reset();
    if (m_bdaReleased || !m_pBdaGraph)
        return 0;
    if (IsCIDevice())
        SendClearCIEvent(m_ciEvent);
    // Cleared before the rebuild and read after it, so the dump is linked only if the flag was set
    // in between.
    m_privateRequests = FALSE;
    RemoveTunerAndReceiver();
    // When both are the same string, freeing first would leave nothing valid to copy from.
    if (m_tunerSearchId != m_descriptor.id) {
        SysFreeString(m_tunerSearchId);
        m_tunerSearchId = m_descriptor.id ? SysAllocString(m_descriptor.id) : nullptr;
    }
    if (FAILED(BuildBdaGraph()))
        return 0;
    if (m_privateRequests)
        LinkDumpToSource();
    SetLnbPower(1);
    return 1;
}
