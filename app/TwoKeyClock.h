// Where the sub-play window's two-key commands take the time of a key from:
// the system's tick count, or a count a test sets.
#pragma once

#include <windows.h>

class ITickSource {
public:
    virtual ~ITickSource() = default;
    virtual DWORD Now() const = 0;
};

class SystemTickSource : public ITickSource {
public:
    DWORD Now() const override { return ::GetTickCount(); }
};
