/*
 * Turns a key table entry into the report that signals the key down, and that report into the one
 * that signals it up. The flag bits of the action choose the report id and length, and its low
 * byte supplies the data.
 */
#include "drivers/remote/RemoteReport.h"

namespace remote {

namespace {

constexpr uint8_t kKeyboardReport = 1;
constexpr uint8_t kConsumerReport = 2;
constexpr uint8_t kVendor3Report = 3;
constexpr uint8_t kVendor4Report = 4;
constexpr uint8_t kVendor16Report = 16;
constexpr uint8_t kSystemReport = 17;

RemoteReport Empty(uint8_t id, uint32_t length) {
    RemoteReport report = {};
    report.bytes[0] = id;
    report.length = length;
    return report;
}

}  // namespace

RemoteReport PressReport(const KeyEntry& key) {
    const uint8_t low = static_cast<uint8_t>(key.action);
    RemoteReport report;
    // The first matching flag wins, so the order of these tests decides for an action with several
    // set.
    if (key.action & kKeyboardAction) {
        report = Empty(kKeyboardReport, 9);
        report.bytes[1] = key.extra;
        // Byte 2 is the keyboard report's constant byte and stays zero; the key takes the first of
        // the six array places.
        report.bytes[3] = low;
    } else if (key.action & kVendor4Action) {
        report = Empty(kVendor4Report, 3);
        report.bytes[1] = low;
        report.bytes[2] = static_cast<uint8_t>(key.action >> 16);
    } else if (key.action & kVendor3Action) {
        report = Empty(kVendor3Report, 3);
        report.bytes[1] = low;
    } else if (key.action & kVendor16Action) {
        report = Empty(kVendor16Report, 3);
        report.bytes[1] = low;
    } else if (key.action & kSystemAction) {
        report = Empty(kSystemReport, 3);
        report.bytes[1] = low;
    } else {
        // Consumer control: bits 8 to 15 name the data byte of the usage bits.
        report = Empty(kConsumerReport, 5);
        // With 0x04 in these bits and 0x01 in the low byte, the report is 02 00 01 00 00.
        switch ((key.action >> 8) & 0xFF) {
        case 0x02:
            report.bytes[1] = low;
            break;
        case 0x04:
            report.bytes[2] = low;
            break;
        case 0x08:
            report.bytes[3] = low;
            break;
        default:
            break;
        }
    }
    return report;
}

RemoteReport ReleaseReport(const RemoteReport& press) {
    return Empty(press.bytes[0], press.length);
}

}  // namespace remote
