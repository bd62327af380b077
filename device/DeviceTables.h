// The three device tables of discovery: BDA tuners kept in id-table order,
// capture devices and ClearQAM/ATSC devices in the order they were found.
// The tables own the ids of their descriptors.
#pragma once

#include "device/DeviceIdTable.h"
#include "lumarq/DeviceDescriptor.h"

class CDeviceTables {
public:
    static constexpr int kEntries = 16;

    CDeviceTables();
    ~CDeviceTables();
    CDeviceTables(const CDeviceTables&) = delete;
    CDeviceTables& operator=(const CDeviceTables&) = delete;

    // Frees every id and zeroes every entry.
    void Clear();

    // Enters a device found under `row`. A tuner goes right after the last
    // tuner whose row comes earlier in the id table, so that devices of one
    // row end in reverse order of finding; other devices take the next free
    // entry. Tuner and ClearQAM entries keep the slot text and a blank.
    // False when the table is full: the device is left out.
    bool Enter(const DeviceIdRow& row, const char* slotText);

    DeviceDescriptor& Entry(DeviceTableKind table, int index);
    const DeviceDescriptor& Entry(DeviceTableKind table, int index) const;

    // Entries before the first one without a kind.
    int CountFilled(DeviceTableKind table) const;
    // Entries before `index` in the same table with the same id, compared
    // without regard to case; an empty id counts 0.
    int CountEarlierWithSameId(DeviceTableKind table, int index) const;

private:
    static int TableIndex(DeviceTableKind table) { return static_cast<int>(table) - 1; }
    static void Fill(DeviceDescriptor& entry, const DeviceIdRow& row, const char* slotText);

    DeviceDescriptor m_entries[3][kEntries];
    // The id-table row of each tuner entry, which keeps the tuners in order.
    int m_tunerRows[kEntries];
};

// The id of a descriptor as narrow text; empty for a null id.
std::string DescriptorId(const DeviceDescriptor& descriptor);
