/*
 * Matches system display names against a fixed table of receivers and answers questions about
 * device ids from constant lists. Two ways of matching are used: a row's id is searched as a
 * substring of a lower-cased display name, while the predicates compare whole ids through SameId
 * and ignore ASCII case. An id handed to the predicates must therefore be spelled as in the table,
 * not be a full display name. The same id texts recur in several lists, so an id changed in kRows
 * must also be changed wherever else it appears. Nothing is remembered between calls.
 */
#include "device/DeviceIdTable.h"

#include <cstddef>

namespace {

using Table = DeviceTableKind;
using Option = DeviceFamilyOption;

// Search order matters: the first row whose id a display name contains
// decides. Ids ending in a GUID fragment are searched as that prefix.
const DeviceIdRow kRows[] = {
    {1, "{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", Table::Tuner, 36, 64, Option::None},
    // Not hexadecimal, so that no real driver reference string can match.
    {2, "{qvbdapri-vate-idnt-ifer-notahexvalue}", Table::Tuner, 36, 64, Option::None},
    {3, "{99b35069-8a6b-4c2b-b252-96695e887976}", Table::Tuner, 36, 64, Option::None},
    {4, "{9878bb92-0ad3-4d5c-8d73-d703fb30fb46}", Table::Tuner, 36, 64, Option::None},
    {5, "{212f07d1-3a04-48d5-b8e3-f02ec4bb7628}", Table::Tuner, 36, 64, Option::None},
    {6, "{2bc59444-39d8-49cb-add5-ab91aa7247ae}", Table::Tuner, 34, 256, Option::HardwarePidFilter},
    {7, "{7fb4101b-bc43-4f27-bdcb-8fc09e667a00}", Table::Tuner, 31, 2, Option::UsbBackEnd},
    {8, "{d98f682b-189f-43e1-9f68-d49453370db6}", Table::Tuner, 40, 64, Option::None},
    {9, "{2598a28c-6899-4d04-918f-93310ed069d5}", Table::Tuner, 36, 64, Option::None},
    {10, "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", Table::Tuner, 40, 64, Option::None},
    {11, "{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}", Table::Tuner, 40, 64, Option::None},
    {12, "{45d7274b-ae3f-47d5-96ff-775cfce49e01}", Table::Tuner, 40, 64, Option::None},
    {13, "{9b365890-165f-11d0-a195-0020afd156e4}", Table::Tuner, 36, 64, Option::None},
    {14, "{9b365890-165f-11d0-a195-0020afd156e5}", Table::Tuner, 36, 64, Option::None},
    {15, "{515a9d6a-55bd-461a-916f-b3f5746b0b92}", Table::Tuner, 36, 64, Option::None},
    {16, "{7c8095ab-c110-40e5-9f4d-310858bbbf64}", Table::Tuner, 36, 64, Option::None},
    {17, "{36e5e5fb-5190-4eaf-af45-5da22515ca17}", Table::Tuner, 30, 8, Option::None},
    {18, "{3702dfc8-81ee-4363-816c-f74675a3245c}", Table::Tuner, 37, 8, Option::None},
    {19, "{92ecc2e0-82a6-4095-8eff-379403a0", Table::Tuner, 37, 8, Option::None},
    {20, "{3ff44ee5-8547-402a-94f3-d447f4d7", Table::Tuner, 30, 8, Option::None},
    {21, "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}", Table::Tuner, 28, 1, Option::None},
    {22, "{acec2d03-bdec-44c0-9a97-c577f6ee2602}", Table::Tuner, 31, 2, Option::None},
    {23, "{a138b8af-9b11-4591-8632-47e431e3062f}", Table::Tuner, 31, 2, Option::None},
    {24, "{b20b9bf5-0a63-401e-84f6-9d98d04d6581}", Table::Tuner, 29, 128, Option::None},
    {25, "{bcc1431a-b717-4f7d-b47b-11ef8363798c}", Table::Tuner, 32, 4, Option::None},
    {26, "{c024ede2-8f63-4489-9a2d-3c16623614bb}", Table::Tuner, 30, 8, Option::None},
    {27, "{c45c6825-6837-43c0-b415-1468ee3d2c6f}", Table::Tuner, 30, 8, Option::None},
    {28, "{ccb6e038-21f5-4c73-8f84-65ea23b8fae1}", Table::Tuner, 33, 32, Option::None},
    {29, "{a0f9219e-7c58-4a1d-b8e7-7325f0bc4501}", Table::Tuner, 33, 32, Option::None},
    {30, "{856c93db-1ec7-4517-9ef7-6f92ed159300}", Table::Tuner, 30, 8, Option::None},
    {31, "{856c93db-1ec7-4517-9ef7-6f92ed159301}", Table::Tuner, 30, 8, Option::None},
    {32, "{4a1135b7-8b1b-4682-ba16-6926b97be002}", Table::Tuner, 28, 1, Option::None},
    {33, "{4a1135b7-8b1b-4682-ba16-6926b97be003}", Table::Tuner, 28, 1, Option::None},
    {34, "{8771b605-991e-415e-a8e3-9cd234520ba7}", Table::Tuner, 31, 1, Option::None},
    {35, "{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", Table::Tuner, 32, 4, Option::None},
    {36, "{efc5d3f5-c00e-4b4a-a3c8-8ac3f4c8fe15}", Table::Tuner, 32, 4, Option::None},
    {37, "{e5644cc4-17a1-4eed-bd90-74fda1d65423}", Table::Tuner, 30, 8, Option::None},
    {38, "{76594675-42d1-46df-8478-6d38b6f6e5f1}", Table::Tuner, 36, 64, Option::None},
    {39, "{9d4afc32-0f42-45d9-b590-af9295699871}", Table::Tuner, 36, 64, Option::None},
    {40, "usb#vid_10b8&pid_237a", Table::Tuner, 36, 64, Option::LockWithoutPolling},
    {41, "{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", Table::Tuner, 28, 1, Option::None},
    {42, "{aabfa12a-baa7-4950-8ce0-5ab29a842500}", Table::Tuner, 28, 1, Option::None},
    {43, "{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}", Table::ClearQam, 35, 0x400000, Option::None},
    {44, "{e4265a96-40ca-48a8-a1c7-d10fc60978ad}", Table::ClearQam, 35, 0x400000, Option::None},
    {45, "{33f72cf2-94b5-49e1-bd17-01c00778", Table::ClearQam, 29, 0x100000, Option::None},
    {46, "{fc65e31b-ae38-4a01-8ea8-43c5e794b67e}", Table::ClearQam, 32, 4, Option::None},
    {47, "vid_7a51&pid_5c08&mi_00", Table::Capture, 0x1000, 0x1000, Option::None},
    {48, "{7044f869-596b-4ba0-a29f-84414fd30ec8}", Table::Capture, 0x10000, 0x10000, Option::None},
    {49, "{d8257770-561a-4c8f-b055-969398d34e0b}", Table::Capture, 0x1000, 0x1000, Option::None},
    {50, "{7e31303f-ddef-433d-9d2e-81be65655ffc}", Table::Capture, 0x10000, 0x10000, Option::None},
    {51, "ven_14f1&dev_8800&subsys_00196e93&rev_05", Table::Capture, 0x800, 0x800, Option::None},
    {52, "{bbefb6c7-2fc4-4139-bb8b-a58bba72", Table::Capture, 0x800, 0x800, Option::None},
    {53, "{54353d15-e717-4d94-b574-685ce1a209e9}", Table::Capture, 0x10000, 0x10000, Option::None},
    {54, "{31706cfd-d107-48df-aeb7-b49d1656ea00}", Table::Capture, 0x800, 0x800, Option::None},
    {55, "{31706cfd-d107-48df-aeb7-b49d1656ea01}", Table::Capture, 0x800, 0x800, Option::None},
    {56, "{16bf6d30-22ce-4b70-b2a2-e54b13d2f474}", Table::Capture, 0x8000, 0x8000, Option::None},
    {57, "{a1fa2c55-f223-48ac-871b-fc6b50da", Table::Capture, 0x800, 0x800, Option::None},
    // The descriptor keeps this hardware id as it is, in lower case, so that
    // the capture-filter search finds the card again by it.
    {58, "ven_14f1&dev_8800&subsys_00206e93&rev_05", Table::Capture, 0x200, 0x200, Option::None},
    {59, "{65e8773d-8f56-11d0-a3b9-00a0c9223196}", Table::Capture, 0x8000, 0x8000, Option::None},
};

// Friendly-name texts (case-sensitive) of devices discovery leaves out.
const char* const kSkippedFriendlyNames[] = {"ASUS", "MCE DVBT", "ECAM Virtual Video Capture Source", "Virtual"};

// Two hybrid cards are listed with both their halves (92ecc2e0 with 33f72cf2, and c30242da with
// f2f5d5a5), so rebinding such a card does not change the answer. The third hybrid pair, 3ce6374b
// with e4265a96, is not listed with either half.
const char* const kAnalogTvIds[] = {
    "{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", "{212f07d1-3a04-48d5-b8e3-f02ec4bb7628}",
    "{36e5e5fb-5190-4eaf-af45-5da22515ca17}", "{7c8095ab-c110-40e5-9f4d-310858bbbf64}",
    "{3ff44ee5-8547-402a-94f3-d447f4d7",      "{3702dfc8-81ee-4363-816c-f74675a3245c}",
    "{92ecc2e0-82a6-4095-8eff-379403a0",      "{33f72cf2-94b5-49e1-bd17-01c00778",
    "{d98f682b-189f-43e1-9f68-d49453370db6}", "{2598a28c-6899-4d04-918f-93310ed069d5}",
    "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", "{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}",
    "{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}",
};

// A subset of kAnalogTvIds. CDeviceManager::ActivateAnalogDevice tests for FM inside a walk over
// analog-TV devices, so an id entered here but not there would not be reached by that walk.
const char* const kFmIds[] = {
    "{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", "{36e5e5fb-5190-4eaf-af45-5da22515ca17}",
    "{3ff44ee5-8547-402a-94f3-d447f4d7",      "{92ecc2e0-82a6-4095-8eff-379403a0",
    "{33f72cf2-94b5-49e1-bd17-01c00778",      "{2598a28c-6899-4d04-918f-93310ed069d5}",
};

// These are the same three ids that stand first in kHybridSiblings. Keep the two lists in step:
// device search consults this one, while the mode switch consults the sibling pairs.
const char* const kClearQamHybridIds[] = {
    "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}",
    "{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}",
    "{92ecc2e0-82a6-4095-8eff-379403a0",
};

// The ids listed here belong to tuner rows. A hybrid card that has been rebound to its
// ClearQAM-table id is therefore not found in this list, though its tuner-table id may be.
const char* const kSimpleScanIds[] = {
    "{3702dfc8-81ee-4363-816c-f74675a3245c}", "{92ecc2e0-82a6-4095-8eff-379403a0",
    "{36e5e5fb-5190-4eaf-af45-5da22515ca17}", "{3ff44ee5-8547-402a-94f3-d447f4d7",
    "{856c93db-1ec7-4517-9ef7-6f92ed159300}", "{856c93db-1ec7-4517-9ef7-6f92ed159301}",
    "{d98f682b-189f-43e1-9f68-d49453370db6}", "{2598a28c-6899-4d04-918f-93310ed069d5}",
    "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", "{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}",
    "{212f07d1-3a04-48d5-b8e3-f02ec4bb7628}",
};

// The order inside a pair has meaning, because InPairs compares first with first and second with
// second. Swapped ids do not match.
struct IdPair {
    const char* first;
    const char* second;
};

// (tuner id, id of the capture device of the same card).
const IdPair kCapturePairs[] = {
    {"{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", "vid_7a51&pid_5c08&mi_00"},
    {"{212f07d1-3a04-48d5-b8e3-f02ec4bb7628}", "{7044f869-596b-4ba0-a29f-84414fd30ec8}"},
    {"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", "ven_14f1&dev_8800&subsys_00196e93&rev_05"},
    {"{7c8095ab-c110-40e5-9f4d-310858bbbf64}", "{54353d15-e717-4d94-b574-685ce1a209e9}"},
    {"{3ff44ee5-8547-402a-94f3-d447f4d7", "{bbefb6c7-2fc4-4139-bb8b-a58bba72"},
    {"{3702dfc8-81ee-4363-816c-f74675a3245c}", "{16bf6d30-22ce-4b70-b2a2-e54b13d2f474}"},
    {"{92ecc2e0-82a6-4095-8eff-379403a0", "{a1fa2c55-f223-48ac-871b-fc6b50da"},
    {"{d98f682b-189f-43e1-9f68-d49453370db6}", "{7044f869-596b-4ba0-a29f-84414fd30ec8}"},
    {"{2598a28c-6899-4d04-918f-93310ed069d5}", "{d8257770-561a-4c8f-b055-969398d34e0b}"},
    {"{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", "{7e31303f-ddef-433d-9d2e-81be65655ffc}"},
    {"{856c93db-1ec7-4517-9ef7-6f92ed159300}", "{31706cfd-d107-48df-aeb7-b49d1656ea00}"},
    {"{856c93db-1ec7-4517-9ef7-6f92ed159301}", "{31706cfd-d107-48df-aeb7-b49d1656ea01}"},
};

// Consulted for types 0 and 1, after kCapturePairs has been tried.
const IdPair kCapturePairsType1[] = {
    {"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", "{65e8773d-8f56-11d0-a3b9-00a0c9223196}"},
};

// Gives the ClearQAM-table halves of two hybrid cards the same capture ids that kCapturePairs
// gives their tuner-table halves. For example, 33f72cf2 and 92ecc2e0 both lead to a1fa2c55.
const IdPair kCapturePairsType2[] = {
    {"{33f72cf2-94b5-49e1-bd17-01c00778", "{a1fa2c55-f223-48ac-871b-fc6b50da"},
    {"{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}", "{7e31303f-ddef-433d-9d2e-81be65655ffc}"},
};

// Here the ClearQAM-table id comes first, the reverse of the order in kHybridSiblings, because the
// first place is compared with the tuner id argument.
const IdPair kCapturePairsType3[] = {
    {"{33f72cf2-94b5-49e1-bd17-01c00778", "{92ecc2e0-82a6-4095-8eff-379403a0"},
    {"{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}", "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}"},
    {"{e4265a96-40ca-48a8-a1c7-d10fc60978ad}", "{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}"},
};

// (ClearQAM half, terrestrial half) of each hybrid card.
const IdPair kHybridSiblings[] = {
    {"{c30242da-6063-4d76-a0f1-a5e0b09f6acd}", "{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}"},
    {"{92ecc2e0-82a6-4095-8eff-379403a0", "{33f72cf2-94b5-49e1-bd17-01c00778"},
    {"{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}", "{e4265a96-40ca-48a8-a1c7-d10fc60978ad}"},
};

// Taking the array by reference lets the compiler supply its length, so a list can grow without a
// count to maintain. Shortened ids match just their own shortened spelling: the 33-character
// "{92ecc2e0-82a6-4095-8eff-379403a0" does not equal a full 38-character GUID that begins with it.
template <std::size_t N>
bool InList(const char* const (&list)[N], const std::string& id) {
    for (const char* entry : list) {
        if (SameId(entry, id))
            return true;
    }
    return false;
}

// Both halves must match within one pair. A first id from one row and a second id from another
// give false, even though both ids occur in the table.
template <std::size_t N>
bool InPairs(const IdPair (&pairs)[N], const std::string& first, const std::string& second) {
    for (const IdPair& pair : pairs) {
        if (SameId(pair.first, first) && SameId(pair.second, second))
            return true;
    }
    return false;
}

// Works on the row's number field, not its array index, so renumbering the rows changes the
// result. Numbers 1 to 44 and 46 to 50 pass; 45 and 51 to 59 do not, although FindDeviceIdRow
// still finds those rows.
bool IsSupportedRow(int number) { return number <= 44 || (number >= 46 && number <= 50); }

// Handles ASCII letters alone and does not depend on the locale, so other bytes of a name pass
// through unchanged. 'Q' (81) becomes 81 - 65 + 97 = 113, which is 'q'.
char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The search is case-sensitive and the ids are lower case, so an upper-case name finds nothing;
// callers run LowerAscii first. When a name contains two ids, the lower row wins: with row 40's
// USB text and row 59's GUID in one name, row 40 is returned. The pointer refers to the constant
// table, so the caller must not free it, and it stays valid while the program runs.
const DeviceIdRow* FindDeviceIdRow(const std::string& lowerDisplayName) {
    for (const DeviceIdRow& row : kRows) {
        if (lowerDisplayName.find(row.id) != std::string::npos)
            return &row;
    }
    return nullptr;
}

// Cannot be built on FindDeviceIdRow, which stops at the first matching row. A name might match an
// unaccepted row first and an accepted one later, so the row filter has to be part of the search.
bool HasSupportedDeviceId(const std::string& lowerDisplayName) {
    for (const DeviceIdRow& row : kRows) {
        if (IsSupportedRow(row.number) && lowerDisplayName.find(row.id) != std::string::npos)
            return true;
    }
    return false;
}

// A word may stand anywhere in the name, so "Virtual" also covers longer names that contain it,
// while "virtual" in lower case does not match. An empty friendly name is not skipped.
bool IsSkippedFriendlyName(const std::string& friendlyName) {
    for (const char* word : kSkippedFriendlyNames) {
        if (friendlyName.find(word) != std::string::npos)
            return true;
    }
    return false;
}

bool IsAnalogTvId(const std::string& id) { return InList(kAnalogTvIds, id); }
bool IsFmId(const std::string& id) { return InList(kFmIds, id); }
bool IsClearQamHybridId(const std::string& id) { return InList(kClearQamHybridIds, id); }
bool IsSimpleScanId(const std::string& id) { return InList(kSimpleScanIds, id); }

bool IsCapturePair(const std::string& tunerId, const std::string& captureId) {
    return InPairs(kCapturePairs, tunerId, captureId);
}

// The common pairs count for whatever type is passed, even one outside 0 to 3; the type just adds
// tables. For example, f2f5d5a5 with c30242da is true for types 0 and 3 but false for 1 and 2.
bool IsCapturePairOfType(const std::string& tunerId, const std::string& captureId, int type) {
    if (IsCapturePair(tunerId, captureId))
        return true;
    if ((type == 0 || type == 1) && InPairs(kCapturePairsType1, tunerId, captureId))
        return true;
    if ((type == 0 || type == 2) && InPairs(kCapturePairsType2, tunerId, captureId))
        return true;
    return (type == 0 || type == 3) && InPairs(kCapturePairsType3, tunerId, captureId);
}

// Looks at the first column of the sibling pairs, whose ids sit in the tuner table.
// IsTerrestrialHalfId looks at the second column, whose ids sit in the ClearQAM table. No id
// occurs in both columns, so at most one of the two tests is true.
bool IsClearQamHalfId(const std::string& id) {
    for (const IdPair& pair : kHybridSiblings) {
        if (SameId(pair.first, id))
            return true;
    }
    return false;
}

bool IsTerrestrialHalfId(const std::string& id) {
    for (const IdPair& pair : kHybridSiblings) {
        if (SameId(pair.second, id))
            return true;
    }
    return false;
}

// Works in both directions, so applying it twice to a listed id leads back to that id. Callers
// must test the result for emptiness before comparing it, because SameId calls two empty strings
// equal.
std::string SiblingHalfOf(const std::string& id) {
    for (const IdPair& pair : kHybridSiblings) {
        if (SameId(pair.first, id))
            return pair.second;
        if (SameId(pair.second, id))
            return pair.first;
    }
    return std::string();
}

// The length test comes first, so the loop can index both strings by the same i. It also makes a
// prefix differ from the longer id it begins.
bool SameId(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerChar(a[i]) != LowerChar(b[i]))
            return false;
    }
    return true;
}

// The text is taken by value, so the caller's string stays unchanged and the edited copy is
// returned.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = LowerChar(c);
    return text;
}

// Like LowerAscii, this changes ASCII letters alone, so the digits, braces and separators of an id
// survive.
std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}
