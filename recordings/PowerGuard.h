// Keeps the PC awake while it records and puts it into hibernation when
// asked; used as a temporary object.
#pragma once

#include <windows.h>

class CPowerGuard {
public:
    // Missing: the power guard comes with the recordings' tools; FALSE:
    // the PC does not hibernate.
    BOOL Hibernate(BOOL flag);
};
