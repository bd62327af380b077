#include "filters/timeshift/UpstreamReader.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD_PTR kCookie = 0x7354;
constexpr LONGLONG kUnits = 10000000;  // sample times carry byte positions times this

}  // namespace

CUpstreamReader::CUpstreamReader(IAsyncReader* reader, DWORD waitMs) : m_reader(reader), m_waitMs(waitMs) {
    m_reader->AddRef();
}

CUpstreamReader::~CUpstreamReader() {
    // The upstream still holds the sample: a flush hands it back.
    if (m_pending) {
        BeginCancel();
        EndCancel();
    }
    // A sample the upstream kept may still be written to: it and its
    // allocator are left alive rather than freed under the upstream.
    if (!m_pending) {
        if (m_sample)
            m_sample->Release();
        if (m_allocator) {
            m_allocator->Decommit();
            m_allocator->Release();
        }
    }
    m_reader->Release();
}

void CUpstreamReader::EndCancel() {
    // The reader may have left before the flush handed its request back:
    // taken now, a cancelled answer never reaches a later read (bytes that
    // came all the same are kept).
    if (m_pending)
        Collect(kHandBackWaitMs);
    m_reader->EndFlush();
}

HRESULT CUpstreamReader::PrepareSample() {
    if (m_sample)
        return S_OK;
    ALLOCATOR_PROPERTIES wanted = {1, kPieceSize, 1, 0};
    IMemAllocator* allocator = nullptr;
    HRESULT hr = m_reader->RequestAllocator(nullptr, &wanted, &allocator);
    if (FAILED(hr))
        return hr;
    ALLOCATOR_PROPERTIES actual = {};
    hr = allocator->GetProperties(&actual);
    if (SUCCEEDED(hr))
        hr = allocator->Commit();
    IMediaSample* sample = nullptr;
    if (SUCCEEDED(hr))
        hr = allocator->GetBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr)) {
        allocator->Decommit();
        allocator->Release();
        return hr;
    }
    LONG alignment = std::max(1L, actual.cbAlign);
    LONG size = sample->GetSize() / alignment * alignment;
    if (size <= 0) {
        sample->Release();
        allocator->Decommit();
        allocator->Release();
        return VFW_E_BADALIGN;
    }
    m_allocator = allocator;
    m_sample = sample;
    m_alignment = alignment;
    m_sampleSize = size;
    return S_OK;
}

HRESULT CUpstreamReader::Ask(LONG length) {
    HRESULT hr = PrepareSample();
    if (FAILED(hr))
        return hr;
    LONGLONG total = 0;
    LONGLONG available = 0;
    hr = m_reader->Length(&total, &available);
    if (FAILED(hr))
        return hr;
    m_total = total;
    if (m_position >= total)
        return S_FALSE;
    // Whole alignment units; the reader cuts the last one at the stream's end.
    LONGLONG piece = std::min<LONGLONG>(length, m_sampleSize);
    piece = (piece + m_alignment - 1) / m_alignment * m_alignment;
    LONGLONG rest = (total - m_position + m_alignment - 1) / m_alignment * m_alignment;
    piece = std::min<LONGLONG>({piece, rest, m_sampleSize});
    REFERENCE_TIME start = m_position * kUnits;
    REFERENCE_TIME stop = (m_position + piece) * kUnits;
    m_sample->SetTime(&start, &stop);
    m_sample->SetActualDataLength(0);
    hr = m_reader->Request(m_sample, kCookie);
    if (FAILED(hr))
        return hr;
    m_pending = true;
    m_asked = static_cast<LONG>(piece);
    return S_OK;
}

HRESULT CUpstreamReader::Collect(DWORD waitMs) {
    IMediaSample* done = nullptr;
    DWORD_PTR cookie = 0;
    HRESULT hr = m_reader->WaitForNext(waitMs, &done, &cookie);
    if (done != m_sample) {
        // Nothing came back (a time-out, or a flush with nothing left to
        // hand back): the request stays asked.
        if (done)
            return E_UNEXPECTED;
        return FAILED(hr) ? hr : VFW_E_TIMEOUT;
    }
    m_pending = false;
    // A failed or flushed request moves nothing; the next read asks again.
    if (FAILED(hr))
        return hr;
    // A short answer is what came in time (S_FALSE: up to the end); an
    // empty one is nothing yet.
    m_held = std::clamp(done->GetActualDataLength(), 0L, m_asked);
    m_offset = 0;
    m_ended = hr == S_FALSE;
    if (m_held == 0 && !m_ended)
        return VFW_E_TIMEOUT;
    return S_OK;
}

HRESULT CUpstreamReader::Read(BYTE* buffer, LONG length, LONG* bytesRead) {
    *bytesRead = 0;
    if (length <= 0)
        return S_OK;
    if (m_held == 0 && !m_pending) {
        HRESULT hr = Ask(length);
        if (hr != S_OK)
            return hr;
    }
    if (m_pending) {
        HRESULT hr = Collect(m_waitMs);
        if (FAILED(hr))
            return hr;
    }
    LONG n = std::min(length, m_held);
    BYTE* data = nullptr;
    HRESULT hr = m_sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    std::memcpy(buffer, data + m_offset, n);
    m_offset += n;
    m_held -= n;
    m_position += n;
    *bytesRead = n;
    return m_held == 0 && (m_ended || m_position >= m_total) ? S_FALSE : S_OK;
}
