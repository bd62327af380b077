// Upstream stand-ins and stream contents for the time-shift tests.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

#include <vfwmsgs.h>

#include "dshow/Sync.h"
#include "filters/timeshift/TimeShiftStream.h"
#include "filters/timeshift/tests/MpegBuilder.h"

namespace timeshift_test {

// Fills `length` bytes of a stream from `position`.
using Content = std::function<void(LONGLONG position, BYTE* out, LONG length)>;

// 8-byte records, each holding its own stream position: any run of them
// tells where it came from.
inline void PositionRecords(LONGLONG position, BYTE* out, LONG length) {
    for (LONG i = 0; i < length; ++i) {
        LONGLONG p = position + i;
        LONGLONG record = p / 8 * 8;
        out[i] = static_cast<BYTE>(record >> (8 * (p % 8)));
    }
}

// Units of 64 KiB, each a pack header, an I-picture tagged with the unit's
// number (ended by the next pack header) and filler.
class PictureUnits {
public:
    static constexpr LONG kUnit = 0x10000;

    PictureUnits() {
        MpegBuilder b;
        b.PackHeader();
        m_pieceStart = static_cast<LONG>(b.Size());
        b.Picture(IPicture, 0, 200);
        m_pieceLength = static_cast<LONG>(b.Size()) - m_pieceStart;
        b.PackHeader().Filler(kUnit - b.Size() - 14);
        b.PackHeader();
        m_unit = b.Get();
    }
    void Fill(LONGLONG position, BYTE* out, LONG length) const {
        for (LONG i = 0; i < length;) {
            LONGLONG p = position + i;
            LONG offset = static_cast<LONG>(p % kUnit);
            LONG n = std::min(length - i, kUnit - offset);
            std::memcpy(out + i, m_unit.data() + offset, n);
            // The tag: four bytes after the 8-byte picture header.
            uint32_t tag = static_cast<uint32_t>(p / kUnit) | 0x80808080u;
            for (int k = 0; k < 4; ++k) {
                LONG at = m_pieceStart + 8 + k;
                if (at >= offset && at < offset + n)
                    out[i + at - offset] = static_cast<BYTE>(tag >> (24 - 8 * k));
            }
            i += n;
        }
    }
    Content AsContent() const {
        return [this](LONGLONG position, BYTE* out, LONG length) { Fill(position, out, length); };
    }
    // The unit numbers of the I-pictures in trick-play output, in order.
    static std::vector<LONG> Tags(const std::vector<BYTE>& output) {
        std::vector<LONG> tags;
        for (size_t i = 0; i + 12 <= output.size(); ++i) {
            if (output[i] == 0 && output[i + 1] == 0 && output[i + 2] == 1 && output[i + 3] == 0 &&
                (output[i + 5] & 0x38) == 0x08) {
                uint32_t tag = (output[i + 8] << 24) | (output[i + 9] << 16) | (output[i + 10] << 8) | output[i + 11];
                tags.push_back(static_cast<LONG>(tag & ~0x80808080u));
            }
        }
        return tags;
    }

private:
    Bytes m_unit;
    LONG m_pieceStart = 0;
    LONG m_pieceLength = 0;
};

// A live upstream: serves content in order, up to a limit when set (its
// end), and only what the gate lets through: a read that the gate holds
// back waits a moment for the gate and then answers VFW_E_TIMEOUT, as a
// live source that has nothing yet. It can be made to fail, or to hang
// until its read is cancelled (or, ignoring the cancel, until released).
class FakeUpstream : public IUpstreamSource {
public:
    static constexpr DWORD kGateWaitMs = 10;

    explicit FakeUpstream(Content content) : m_content(std::move(content)) {}

    HRESULT Read(BYTE* buffer, LONG length, LONG* bytesRead) override {
        *bytesRead = 0;
        if (hang) {
            ++hungReads;
            HANDLE events[2] = {release, m_cancelled};
            WaitForMultipleObjects(ignoresCancel ? 1 : 2, events, FALSE, INFINITE);
        }
        if (m_cancelled.Check())
            return VFW_E_WRONG_STATE;
        if (failing)
            return E_FAIL;
        LONGLONG from = position;
        if (limit >= 0 && from + length > limit)
            length = static_cast<LONG>(std::max<LONGLONG>(0, limit - from));
        if (length == 0)
            return S_FALSE;
        if (pieceLimit > 0)
            length = std::min<LONG>(length, pieceLimit);
        if (gate && !gate(from + length)) {
            WaitForSingleObject(m_cancelled, kGateWaitMs);
            return m_cancelled.Check() ? VFW_E_WRONG_STATE : VFW_E_TIMEOUT;
        }
        m_content(from, buffer, length);
        position = from + length;
        *bytesRead = length;
        return limit >= 0 && position == limit ? S_FALSE : S_OK;
    }
    void BeginCancel() override {
        ++cancels;
        m_cancelled.Set();
    }
    void EndCancel() override { m_cancelled.Reset(); }

    std::atomic<LONGLONG> position{0};
    std::atomic<LONGLONG> limit{-1};
    // At most this many bytes a read when set, as a source that answers in pieces.
    std::atomic<LONG> pieceLimit{0};
    // Whether the bytes up to end may be handed out; none: all may. Set it
    // before a writer reads.
    std::function<bool(LONGLONG end)> gate;
    std::atomic<bool> failing{false};
    std::atomic<bool> hang{false};
    std::atomic<bool> ignoresCancel{false};
    std::atomic<LONG> hungReads{0};
    std::atomic<LONG> cancels{0};
    CAMEvent release{TRUE};

private:
    Content m_content;
    CAMEvent m_cancelled{TRUE};
};

}  // namespace timeshift_test
