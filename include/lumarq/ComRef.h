// One COM reference held by a member or a local, released when it goes.
// Copies hold references of their own; a move hands the reference over.
// Where the order of releases matters (a filter is removed from its graph
// before the reference goes), Reset() is called explicitly.
#pragma once

#include <unknwn.h>

template <typename T>
class ComRef {
public:
    ComRef() = default;
    // Holds a reference of its own on p.
    explicit ComRef(T* p) : m_p(p) {
        if (m_p)
            m_p->AddRef();
    }
    ComRef(const ComRef& other) : ComRef(other.m_p) {}
    ComRef(ComRef&& other) noexcept : m_p(other.Detach()) {}
    ~ComRef() { Reset(); }

    ComRef& operator=(const ComRef& other) { return *this = other.m_p; }
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other)
            Attach(other.Detach());
        return *this;
    }
    // Holds a reference of its own on p.
    ComRef& operator=(T* p) {
        if (p)
            p->AddRef();
        Attach(p);
        return *this;
    }

    void Reset() {
        if (m_p) {
            T* p = m_p;
            m_p = nullptr;
            p->Release();
        }
    }
    // Takes over a reference the caller already owns.
    void Attach(T* p) {
        T* old = m_p;
        m_p = p;
        if (old)
            old->Release();
    }
    // Hands the reference to the caller, who releases it.
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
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

    // The interface iid of the same object; empty when it has none.
    template <typename U>
    ComRef<U> As(REFIID iid) const {
        ComRef<U> other;
        if (m_p)
            m_p->QueryInterface(iid, other.putVoid());
        return other;
    }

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
