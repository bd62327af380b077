// Front ends of multi-standard receivers (through the source filter's switch
// interface) and the model list that says which tuner models a receiver
// serves.
#include <algorithm>
#include <initializer_list>

#include "device/DeviceGraph.h"

namespace {

// Translates the source filter's front-end type codes into kind bits and keeps them in a list of
// at most sixteen entries, where 0 ends a shorter list. EnumFrontEnds fills that list;
// GetCurrentFrontEndKind and SelectFrontEnd convert between a kind and the one-based index of the
// switch interface, so they rely on an earlier enumeration. FamilyOfKind and ModelOfFamily lead
// from a kind to a tuner model.
constexpr int kListSize = 16;

// Family of a front-end kind for FindModelOfFamily; -1 for other kinds.
int FamilyOfKind(int kind) {
    switch (kind) {
    case 1:
    case 2:
    case 256:
        return 0;
    case 4:
    case 128:
        return 1;
    case 8:
    case 32:
    case 64:
        return 2;
    default:
        return -1;
    }
}

}  // namespace

// Codes from 1 to 40 without a case of their own count as kind 1, so 8 gives 1. Code 35 and codes
// outside the range, such as 41, give 0, which EnumFrontEnds leaves out.
int CDeviceGraph::FrontEndKindOfType(int typeCode) {
    switch (typeCode) {
    case 2:
    case 9:
    case 14:
    case 31:
        return 2;
    case 3:
    case 17:
    case 18:
    case 29:
        return 128;
    case 4:
    case 32:
        return 4;
    case 5:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 30:
    case 37:
        return 8;
    case 6:
    case 33:
    case 38:
        return 32;
    case 7:
    case 39:
        return 16;
    case 25:
    case 34:
        return 256;
    case 24:
    case 26:
    case 27:
    case 36:
    case 40:
        return 64;
    case 35:
        return 0;
    default:
        return typeCode >= 1 && typeCode <= 40 ? 1 : 0;
    }
}

int CDeviceGraph::EnumFrontEnds() {
    if (!m_pSourceSwitch)
        return 0;
    int32_t previous[kListSize] = {};
    int previousCount = 0;
    // Saves the existing kinds, which go behind the newly reported ones: with 1 and 4 in the list
    // and codes 5 and 2 reported, it becomes 8, 2, 1, 4.
    while (previousCount < kListSize && m_frontEndKinds[previousCount] != 0) {
        previous[previousCount] = m_frontEndKinds[previousCount];
        ++previousCount;
    }

    int count = 0;
    m_pSourceSwitch->GetFrontEndCount(&count);
    int32_t list[kListSize] = {};
    int entries = 0;
    if (count > 0) {
        m_frontEndCount = count;
        for (int index = 1; index <= count && entries < kListSize; ++index) {
            int typeCode = 0;
            m_pSourceSwitch->GetFrontEndType(index, &typeCode);
            if (typeCode == 24 || typeCode == 27)
                m_frontEndMarker = 2;
            if (typeCode == 27)
                m_frontEndFlag = 1;
            const int kind = FrontEndKindOfType(typeCode);
            if (kind != 0)
                list[entries++] = kind;
        }
    }
    for (int i = 0; i < previousCount && entries < kListSize; ++i)
        list[entries++] = previous[i];

    int kinds = 0;
    // Rewrites all sixteen slots, so that unused ones return to 0 and end the list.
    for (int i = 0; i < kListSize; ++i) {
        m_frontEndKinds[i] = list[i];
        kinds |= list[i];
    }
    m_frontEndKindUnion = kinds;
    return entries;
}

int CDeviceGraph::GetCurrentFrontEndKind() {
    if (!m_pSourceSwitch)
        return m_currentFrontEndKind;
    int current = 0;
    m_pSourceSwitch->GetCurrentFrontEnd(&current);
    // The switch counts from one. An index out of range leaves the last known kind in place.
    if (current >= 1 && current <= m_frontEndCount && current <= kListSize)
        m_currentFrontEndKind = m_frontEndKinds[current - 1];
    return m_currentFrontEndKind;
}

void CDeviceGraph::SelectFrontEnd(int kind) {
    int position = -1;
    // Searching downwards picks the last of several equal kinds. A kind that is not listed leaves
    // -1, so 0 goes to the switch.
    for (int i = kListSize - 1; i >= 0; --i) {
        if (m_frontEndKinds[i] == kind) {
            position = i;
            break;
        }
    }
    if (m_pSourceSwitch)
        m_pSourceSwitch->SelectFrontEnd(position + 1);
    const int family = FamilyOfKind(kind);
    if (family >= 0 && FindModelOfFamily(family) != 0)
        m_privateRequests = TRUE;
}

int CDeviceGraph::ModelOfFamily(const int32_t* models, int family) {
    int count = 0;
    while (count < kListSize && models[count] != 0)
        ++count;
    // Returns the first wanted model, in list order, whose predecessor is not in notAfter; the
    // first entry has 0 as predecessor. For family 0 the list 25, 28, 31 passes over 28, which
    // follows 25, and gives 31.
    auto firstOf = [&](std::initializer_list<int> wanted, std::initializer_list<int> notAfter) {
        for (int i = 0; i < count; ++i) {
            const int model = models[i];
            const int previous = i > 0 ? models[i - 1] : 0;
            if (std::find(wanted.begin(), wanted.end(), model) != wanted.end() &&
                std::find(notAfter.begin(), notAfter.end(), previous) == notAfter.end())
                return model;
        }
        return 0;
    };
    switch (family) {
    case 0:
        if (const int model = firstOf({34}, {}))
            return model;
        return firstOf({28, 31}, {25});
    case 1:
    case 5:
        return firstOf({29, 32, 35}, {});
    case 2:
        if (const int model = firstOf({36, 40}, {}))
            return model;
        return firstOf({30, 33, 37, 38}, {24, 26, 27});
    default:
        return 0;
    }
}
