// A raw-input source for the viewer's remote handling: it serves one record
// at a time through a function of GetRawInputData's signature, which the
// frame's test hands the frame in place of the system's. No HID device
// feeds WM_INPUT here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace sim {

// The remote driver's input reports, report id first.
inline const std::vector<uint8_t> kRemoteReportCapture{0x10, 0x03, 0x00};
inline const std::vector<uint8_t> kRemoteReportDvdMenu{0x04, 0x00, 0x04};
inline std::vector<uint8_t> RemoteReportDigit(int digit) {
    return {0x10, static_cast<uint8_t>(0x30 + digit), 0x00};
}

class FakeRawInput {
public:
    // The next record: a HID record holding the report, or a keyboard record
    // of the same size. readShortBy makes the read return fewer bytes than
    // the size announced first.
    static void Queue(const std::vector<uint8_t>& report, DWORD type = RIM_TYPEHID, UINT readShortBy = 0) {
        RAWINPUTHEADER header{};
        header.dwType = type;
        header.dwSize = static_cast<DWORD>(sizeof header + 2 * sizeof(DWORD) + report.size());
        const DWORD hid[2] = {static_cast<DWORD>(report.size()), 1};
        record_.assign(reinterpret_cast<const uint8_t*>(&header), reinterpret_cast<const uint8_t*>(&header + 1));
        record_.insert(record_.end(), reinterpret_cast<const uint8_t*>(hid), reinterpret_cast<const uint8_t*>(hid + 2));
        record_.insert(record_.end(), report.begin(), report.end());
        readShortBy_ = readShortBy;
        reads_ = 0;
    }
    static int Reads() { return reads_; }

    static UINT WINAPI Read(HRAWINPUT, UINT command, LPVOID data, PUINT size, UINT headerSize) {
        if (command != RID_INPUT || size == nullptr || headerSize != sizeof(RAWINPUTHEADER))
            return static_cast<UINT>(-1);
        const UINT whole = static_cast<UINT>(record_.size());
        if (data == nullptr) {
            *size = whole;
            return 0;
        }
        ++reads_;
        if (*size < whole)
            return static_cast<UINT>(-1);
        const UINT given = whole - readShortBy_;
        std::memcpy(data, record_.data(), given);
        return given;
    }

private:
    static inline std::vector<uint8_t> record_;
    static inline UINT readShortBy_ = 0;
    static inline int reads_ = 0;
};

}  // namespace sim
