/*
 * Keeps discovered devices in fixed tables whose used entries form an unbroken run from index 0.
 * No count is stored: a non-zero kind marks an entry as used, and Enter asks CountFilled for the
 * end of the run before it fills an entry. Tuner rows are kept in a parallel array that must shift
 * together with the tuner entries.
 */
#include "device/DeviceTables.h"

#include <cstring>
#include <string>

namespace {

// Widens through unsigned char so that bytes above 127 do not sign-extend. The caller owns the
// result.
BSTR AllocId(const char* id) {
    std::wstring wide;
    for (const char* c = id; *c != '\0'; ++c)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return ::SysAllocString(wide.c_str());
}

void CopyText(char (&to)[260], const char* from) {
    std::strncpy(to, from ? from : "", sizeof(to) - 1);
    to[sizeof(to) - 1] = '\0';
}

}  // namespace

CDeviceTables::CDeviceTables() {
    // Null ids matter from the start, because Clear and Fill free whatever id they find.
    std::memset(m_entries, 0, sizeof(m_entries));
    std::memset(m_tunerRows, 0, sizeof(m_tunerRows));
}

CDeviceTables::~CDeviceTables() { Clear(); }

void CDeviceTables::Clear() {
    for (auto& table : m_entries) {
        for (DeviceDescriptor& entry : table) {
            ::SysFreeString(entry.id);
            // Zeroing after the free lets Clear run again, as the destructor does, without a
            // second free.
            std::memset(&entry, 0, sizeof(entry));
        }
    }
    std::memset(m_tunerRows, 0, sizeof(m_tunerRows));
}

bool CDeviceTables::Enter(const DeviceIdRow& row, const char* slotText) {
    const int filled = CountFilled(row.table);
    if (filled >= kEntries)
        return false;
    DeviceDescriptor* table = m_entries[TableIndex(row.table)];
    int at = filled;
    if (row.table == DeviceTableKind::Tuner) {
        at = 0;
        for (int i = 0; i < filled; ++i) {
            // Strictly less, so equal rows are passed over: with rows 3, 5, 5, 9 a new 5 goes to
            // index 1.
            if (m_tunerRows[i] < row.number)
                at = i + 1;
        }
        // Entries move down whole: their ids move with them.
        std::memmove(&table[at + 1], &table[at], (filled - at) * sizeof(DeviceDescriptor));
        std::memmove(&m_tunerRows[at + 1], &m_tunerRows[at], (filled - at) * sizeof(int));
        // The old bytes still hold the id that moved to at + 1; without this, Fill would free it.
        std::memset(&table[at], 0, sizeof(DeviceDescriptor));
        m_tunerRows[at] = row.number;
    }
    Fill(table[at], row, slotText);
    return true;
}

void CDeviceTables::Fill(DeviceDescriptor& entry, const DeviceIdRow& row, const char* slotText) {
    ::SysFreeString(entry.id);
    entry.id = AllocId(row.id);
    entry.model = row.model;
    entry.kind = row.kind;
    if (row.table != DeviceTableKind::Capture) {
        CopyText(entry.firstText, slotText);
        CopyText(entry.secondText, " ");
    }
}

DeviceDescriptor& CDeviceTables::Entry(DeviceTableKind table, int index) {
    return m_entries[TableIndex(table)][index];
}

const DeviceDescriptor& CDeviceTables::Entry(DeviceTableKind table, int index) const {
    return m_entries[TableIndex(table)][index];
}

int CDeviceTables::CountFilled(DeviceTableKind table) const {
    int count = 0;
    while (count < kEntries && Entry(table, count).kind != 0)
        ++count;
    return count;
}

// With ids A, b, a, index 2 counts 1.
int CDeviceTables::CountEarlierWithSameId(DeviceTableKind table, int index) const {
    const std::string id = DescriptorId(Entry(table, index));
    if (id.empty())
        return 0;
    int count = 0;
    for (int i = 0; i < index; ++i) {
        if (SameId(DescriptorId(Entry(table, i)), id))
            ++count;
    }
    return count;
}

std::string DescriptorId(const DeviceDescriptor& descriptor) {
    std::string id;
    if (descriptor.id) {
        for (const wchar_t* c = descriptor.id; *c != L'\0'; ++c)
            id += static_cast<char>(*c);
    }
    return id;
}
