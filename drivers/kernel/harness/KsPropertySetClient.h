// An IKsPropertySet over a harness file object (a filter or pin), as the KS
// proxy gives one to a program: Set and Get become IOCTL_KS_PROPERTY IRPs
// with a KSPROPERTY followed by the instance data. As a 32-bit caller (the
// default) every buffer the IRP carries lies below 4 GB and the IRP is
// marked as from a 32-bit process; a private request record built by 64-bit
// code (QVBDA_REQUEST of 64 bytes) is narrowed to the 40-byte form the
// 32-bit programs send, its buffers copied below 4 GB and back. So the
// viewer's request channel, built for x86_64, talks to a driver in process
// as the 32-bit viewer would.
#pragma once

#include <windows.h>
#include <strmif.h>

namespace kharness {

class KsPropertySetClient : public IKsPropertySet {
public:
    enum class Caller { Program32, Program64 };

    explicit KsPropertySetClient(void* fileObject, Caller caller = Caller::Program32)
        : m_file(fileObject), m_caller(caller) {}
    virtual ~KsPropertySetClient() = default;

    // The NTSTATUS of the last request.
    LONG LastStatus() const { return m_lastStatus; }

    // The object lives as long as its owner keeps it; references are counted
    // only to answer as COM does.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instance, DWORD instanceSize, LPVOID data,
                                  DWORD dataSize) override;
    HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instance, DWORD instanceSize, LPVOID data,
                                  DWORD dataSize, DWORD* returned) override;
    // Basic support is not asked of the driver here.
    HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* support) override;

private:
    HRESULT Send(REFGUID set, DWORD id, DWORD flags, LPVOID instance, DWORD instanceSize, LPVOID data,
                 DWORD dataSize, DWORD* returned);

    void* const m_file;
    const Caller m_caller;
    LONG m_references = 1;
    LONG m_lastStatus = 0;
};

}  // namespace kharness
