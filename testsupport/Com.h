// COM in tests: the apartment of a test's thread, and reference counts read
// from outside.
#pragma once

#include <objbase.h>

namespace lumarq::test {

// Enters an apartment for the scope (the multithreaded one unless told).
class ComInit {
public:
    explicit ComInit(DWORD model = COINIT_MULTITHREADED) : m_result(CoInitializeEx(nullptr, model)) {}
    ~ComInit() {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;

    HRESULT Result() const { return m_result; }

private:
    HRESULT m_result;
};

// The reference count of an object, read by adding and dropping one.
inline ULONG RefCount(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

}  // namespace lumarq::test
