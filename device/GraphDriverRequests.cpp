// The graph's private driver requests: each goes through the request tunnel
// on the tuner's antenna input pin. The LNB power last sent is kept per
// graph, so that a second receiver gets its own setting.
#include <cstring>
#include <cwchar>

#include "device/DeviceGraph.h"
#include "device/DriverRequestTunnel.h"

namespace {

// Receivers whose driver may carry a CI slot.
const wchar_t* const kCIDeviceIds[] = {
    L"{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", L"{acec2d03-bdec-44c0-9a97-c577f6ee2602}",
    L"{b20b9bf5-0a63-401e-84f6-9d98d04d6581}", L"{bcc1431a-b717-4f7d-b47b-11ef8363798c}",
    L"{c024ede2-8f63-4489-9a2d-3c16623614bb}", L"{ccb6e038-21f5-4c73-8f84-65ea23b8fae1}",
    L"{efc5d3f5-c00e-4b4a-a3c8-8ac3f4c8fe15}", L"{2bc59444-39d8-49cb-add5-ab91aa7247ae}",
    L"{7fb4101b-bc43-4f27-bdcb-8fc09e667a00}", L"{a0f9219e-7c58-4a1d-b8e7-7325f0bc4501}",
    L"{fc65e31b-ae38-4a01-8ea8-43c5e794b67e}", L"{a138b8af-9b11-4591-8632-47e431e3062f}",
};

// Each size is both the smallest buffer accepted and the number of bytes cleared. A 300-byte
// device info buffer has its first 240 bytes zeroed and the other 60 left alone, while the query
// is given all 300.
constexpr DWORD kDeviceInfoSize = 240;
constexpr DWORD kDriverInfoSize = 256;

}  // namespace

// Like the requests below, it builds a temporary tunnel on the pin's current property set. No
// tunnel outlives its call, so a changed m_pAntennaPinProps takes effect with the next request.
int CDeviceGraph::SendDriverRequest(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                    DWORD* bytesReturned) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get())
        .SendDriverRequest(code, in, inSize, out, outSize, bytesReturned);
}

// The plain request, without the size check and clearing of GetDeviceInfo; callers here take 0 as
// failure and pass a zeroed structure.
int CDeviceGraph::QueryDeviceInfo(void* buffer, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).QueryDeviceInfo(buffer, size);
}

int CDeviceGraph::QueryDriverInfo(void* buffer, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).QueryDriverInfo(buffer, size);
}

// Does not touch m_lastLnbPower. Calling it directly leaves the remembered value behind the
// hardware, and SetLnbPower may then skip a switch that is needed.
int CDeviceGraph::SendLnbPower(int on) { return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendLnbPower(on); }

int CDeviceGraph::QueryCIState(void* buffer, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).QueryCIState(buffer, size);
}

int CDeviceGraph::QueryCIAppInfo(void* buffer, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).QueryCIAppInfo(buffer, size);
}

int CDeviceGraph::SendCIInit() { return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendCIInit(); }

int CDeviceGraph::SendClearCIEvent(HANDLE event) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendClearCIEvent(event);
}

int CDeviceGraph::QueryCIMenu(void* buffer, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).QueryCIMenu(buffer, size);
}

int CDeviceGraph::SendCIMenuBlock(void* buffer, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendCIMenuBlock(buffer, size);
}

int CDeviceGraph::SendCICloseMenu() { return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendCICloseMenu(); }

int CDeviceGraph::SendCIData(const void* data, int length) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendCIData(data, length);
}

int CDeviceGraph::SendSetCIEvent(HANDLE event) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendSetCIEvent(event);
}

int CDeviceGraph::SendLnbData(const void* data, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendLnbData(data, size);
}

int CDeviceGraph::QueryLnbData(void* buffer, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).QueryLnbData(buffer, size);
}

int CDeviceGraph::SendDiseqcCommand(const void* data, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendDiseqcCommand(data, size);
}

int CDeviceGraph::SendByteOption(const void* data, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendByteOption(data, size);
}

int CDeviceGraph::SendWordOption(const void* data, DWORD size) {
    return CDriverRequestTunnel(m_pAntennaPinProps.get()).SendWordOption(data, size);
}

// The only request here whose outcome is not passed on; a caller cannot tell whether it arrived.
void CDeviceGraph::SetDeviceActive(int on) { CDriverRequestTunnel(m_pAntennaPinProps.get()).SetDeviceActive(on); }

// Sends only changes: with 1 remembered, another call with 1 returns at once. With neither private
// requests nor the source's power interface, nothing is remembered, so the next call tries again.
void CDeviceGraph::SetLnbPower(int on) {
    if (on == m_lastLnbPower)
        return;
    if (m_privateRequests) {
        // Kept only when the driver took it, so a failed switch is retried.
        if (SendLnbPower(on))
            m_lastLnbPower = on;
    } else if (m_pSourcePower) {
        // The result of this call is not examined, so on this path the value is remembered in any
        // case.
        m_pSourcePower->SetLnbPower(on);
        m_lastLnbPower = on;
    }
}

int CDeviceGraph::GetDeviceInfo(void* buffer, DWORD size) {
    if (!buffer || size < kDeviceInfoSize)
        return 0;
    // Cleared first so that bytes the driver does not fill read as zero instead of old content. A
    // refused buffer, null or under 240 bytes, is returned untouched.
    std::memset(buffer, 0, kDeviceInfoSize);
    return QueryDeviceInfo(buffer, size);
}

int CDeviceGraph::GetDriverInfo(void* buffer, DWORD size) {
    if (!buffer || size < kDriverInfoSize)
        return 0;
    std::memset(buffer, 0, kDriverInfoSize);
    return QueryDriverInfo(buffer, size);
}

// Answers in two steps: the id must be in the list, compared without regard to case, and then the
// driver must report a slot. The driver is not asked about unlisted receivers, and a failed query
// counts as no slot.
int CDeviceGraph::IsCIDevice() {
    if (!m_descriptor.id)
        return 0;
    bool listed = false;
    for (const wchar_t* id : kCIDeviceIds)
        listed = listed || _wcsicmp(m_descriptor.id, id) == 0;
    if (!listed)
        return 0;
    QvDeviceInfo info = {};
    if (!QueryDeviceInfo(&info, sizeof(info)))
        return 0;
    return info.ciSlotPresent != 0 ? 1 : 0;
}

// Returns 0 only when the receiver is dropped from the model list. Unreadable info, an unknown
// front end and a kept model all give 1, so 1 does not mean that the model was set.
int CDeviceGraph::SetupModelFromDeviceInfo() {
    QvDeviceInfo info = {};
    if (!QueryDeviceInfo(&info, sizeof(info)))
        return 1;
    const TunerModelDecision decision = DecideTunerModel(info);
    // Stored before the front-end test, so both variants are known even for an unknown front end;
    // after a failed query they keep their earlier values.
    m_boardVariantRead = info.boardVariant;
    m_boardVariantUsed = decision.boardVariantUsed;
    if (!decision.knownFrontEnd)
        return 1;
    m_descriptor.model = decision.model;
    m_descriptor.kind = decision.kind;
    if (decision.keepModel) {
        // Model 0 is not entered in the list, and an index outside 0 to 15 is skipped: 15 is
        // written, 16 is not. The descriptor has its model and kind by then in either case.
        if (decision.model != 0 && m_modelIndex >= 0 && m_modelIndex < 16) {
            m_modelList[m_modelIndex] = decision.model;
            m_currentModel = decision.model;
        }
        return 1;
    }
    // The index is checked again because this path does not pass the test above. Outside the range
    // no entry is removed, but the current model is still cleared and 0 returned.
    if (m_modelIndex >= 0 && m_modelIndex < 16)
        RemoveModelListEntry(m_modelList, m_modelIndex);
    m_currentModel = 0;
    return 0;
}
