// One satellite's channel list as the main frame keeps it: the satellite's
// display name, the list name its list file is named after (the satellite
// key), and its transponder groups. The satellite scan job hands its
// results to the frame in the same node. It holds the class library's
// strings, so it lives here rather than with the shared records.
#pragma once

#include "framework/String.h"

struct TransponderGroup;

struct SatelliteListNode {
    CString name;                   // display name from the satellite database
    CString listName;               // the satellite key; "<key>.lst" in the List folder
    TransponderGroup* firstGroup;   // one group per transponder
    SatelliteListNode* next;
};
