// The remote driver's outside input: the lower driver's answer (code and
// remote type), a remote type request, user key values and a read size, run
// through table choice, the key timer and the report FIFO.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drivers/remote/HidDescriptors.h"
#include "drivers/remote/RemoteKeyState.h"
#include "drivers/remote/RemoteRequests.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static remote::RemoteKeyMap map;
    static remote::ReportFifo fifo;
    static remote::RemoteCodeSlot slot;
    const uint32_t size32 = size > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(size);

    // Exact-size copies, so that a read past the input is seen.
    std::vector<uint8_t> answer(data, data + size32);
    remote::KeySourceAnswer parsed;
    if (remote::ParseKeySourceAnswer(answer.data(), size32, &parsed)) {
        slot.Store(parsed.code);
        remote::UserKeyValues values = {};
        for (uint32_t code = 0; code < remote::kUserKeyCount && 8 + code * 4 + 4 <= size32; ++code) {
            std::memcpy(&values.value[code], data + 8 + code * 4, 4);
            values.present[code] = data[8 + code * 4] & 1;
        }
        map.Select(parsed.remoteType, &values);
    }

    std::vector<uint8_t> request(data, data + size32);
    int32_t newType = 0;
    if (remote::HandleRemoteTypeRequest(request.data(), size32, map.RemoteType(), &newType) ==
        remote::RemoteTypeCommand::kSet)
        map.Select(newType, nullptr);

    remote::DeliverCurrentKey(map.Table(), slot, fifo);
    if (remote::CheckReadReport(size32, true) == remote::ReadReportCheck::kAccepted) {
        remote::RemoteReport report;
        while (fifo.Pop(&report)) {
            if (report.length < 3 || report.length > remote::kMaxReportLength)
                std::abort();
        }
    }
    if (fifo.Count() > remote::ReportFifo::kCapacity || fifo.Count() % 2 != 0)
        std::abort();

    std::vector<uint8_t> out(size32 % 512);
    const remote::ByteSpan descriptor = remote::ReportDescriptor(map.RemoteType());
    if (remote::CopyLimited(descriptor, out.data(), static_cast<uint32_t>(out.size())) > descriptor.size)
        std::abort();
    remote::WriteDeviceAttributes(out.data(), static_cast<uint32_t>(out.size()));
    return 0;
}
