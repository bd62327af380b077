// One COM reference held by a member or a local, released when it goes.
// The graph object removes a filter from its graph before it lets go of the
// reference, so Reset() is called explicitly where the order matters.
#pragma once

#include <unknwn.h>

template <typename T>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    void Reset() {
        if (m_p) {
            T* p = m_p;
            m_p = nullptr;
            p->Release();
        }
    }
    // Takes a reference the caller already owns.
    void Attach(T* p) {
        Reset();
        m_p = p;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: drops what is held first.
    T** put() {
        Reset();
        return &m_p;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

private:
    T* m_p = nullptr;
};

// Queries `iid` from `from` into `out`; `out` stays empty on failure.
template <typename U>
HRESULT QueryInto(IUnknown* from, REFIID iid, ComRef<U>& out) {
    if (!from) {
        out.Reset();
        return E_POINTER;
    }
    return from->QueryInterface(iid, out.putVoid());
}
