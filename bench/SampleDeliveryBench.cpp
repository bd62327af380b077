// Rate of the DirectShow base layer's sample delivery: a source stream's
// thread fills samples and pushes them into a sink that only counts them.
#include <cstdio>

#include "dshow/tests/TestFilters.h"

using namespace dshow_test;

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Buffer size and count are set before Connect, since DirectShow pins agree on their allocator
// while connecting.
void Measure(LONG bufferSize, LONG bufferCount, DWORD runMs) {
    auto* sourceObject = new CountingSource;
    auto* sinkObject = new CountingSink;
    ComRef<IBaseFilter> source(sourceObject);
    ComRef<IBaseFilter> sink(sinkObject);
    sourceObject->stream->bufferSize = bufferSize;
    sourceObject->stream->bufferCount = bufferCount;
    if (FAILED(sourceObject->stream->Connect(&sinkObject->input, nullptr))) {
        std::printf("connect failed\n");
        return;
    }

    // The sink runs first so that it is ready when the source's thread pushes its first sample.
    // The clock starts before the source does, so the source's start-up is part of the measured
    // time.
    sink->Run(0);
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    source->Run(0);
    Sleep(runMs);
    // The counters are read while samples still flow, so whatever arrives during the stop is not
    // counted.
    LONGLONG samples = sinkObject->input.samples;
    LONGLONG bytes = sinkObject->input.bytes;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&end);
    // Downstream stops first, the order the filter graph manager uses too.
    sink->Stop();
    source->Stop();
    // Disconnecting one pin does not disconnect its peer, so both ends are done.
    sourceObject->stream->Disconnect();
    sinkObject->input.Disconnect();

    double seconds = Seconds(start, end);
    std::printf("%8ld bytes x %ld buffers: %12.0f samples/s %10.1f MB/s\n", static_cast<long>(bufferSize),
                static_cast<long>(bufferCount), static_cast<double>(samples) / seconds,
                static_cast<double>(bytes) / seconds / 1e6);
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::printf("Sample delivery, source stream to counting sink, 2 s each (payload handed over, not copied)\n");
    // One, 7, 64 and 512 transport packets of 188 bytes: 188, 1316, 12032 and 96256 bytes.
    for (LONG size : {188L, 188L * 7, 188L * 64, 188L * 512})
        Measure(size, 4, 2000);
    CoUninitialize();
    return 0;
}
