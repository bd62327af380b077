// qvrcv_record_tool: records the video and audio of a transport stream
// through the receive filter as a host feeds it live, twice in one process,
// for checking the program streams with other makers' tools.
//
//   qvrcv_record_tool <input.ts> <video PID> <audio PID> <first.mpg> <second.mpg>
//
// The PES packets of the two PIDs go into the filter's live buffer while a
// pulling consumer reads its output pin and the filter records.
#include <windows.h>
#include <dshow.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "filters/receive/tests/LiveFeed.h"
#include "filters/receive/tests/PesTestData.h"
#include "filters/receive/tests/PullingSink.h"
#include "filters/receive/tests/TsPesExtractor.h"
#include "lumarq/ComRef.h"
#include "lumarq/ReceiveInterfaces.h"
#include "testsupport/WaitFor.h"

namespace {

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

// Returns the exit code 1, so a caller can report and return in a single statement.
int Fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "qvrcv_record_tool: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    return 1;
}

// Records the live bytes into files[0] and files[1], one after the other.
int RecordTwice(GetClassObjectFn getClassObject, const rcvtest::Bytes& live, char** files) {
    ComRef<IClassFactory> factory;
    ComRef<IBaseFilter> filter;
    ComRef<IGraphBuilder> graph;
    // Each step runs only if the one before succeeded, and hr keeps the first failure for the
    // single report below.
    HRESULT hr = getClassObject(CLSID_ReceiveFilter, IID_IClassFactory, factory.putVoid());
    if (SUCCEEDED(hr))
        hr = factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid());
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, graph.putVoid());
    if (FAILED(hr))
        return Fail("creating the graph", hr);
    ComRef<IMediaControl> control = graph.As<IMediaControl>(IID_IMediaControl);
    ComRef<IReceiveGraph> receiveGraph = filter.As<IReceiveGraph>(IID_IReceiveGraph);
    ComRef<IReceiveRecord> record = filter.As<IReceiveRecord>(IID_IReceiveRecord);
    ComRef<IPin> output;
    filter->FindPin(L"Output", output.put());
    ComRef<rcvtest::PullingSink> sink(new rcvtest::PullingSink);
    graph->AddFilter(filter.get(), L"DVB Receive Filter");
    graph->AddFilter(sink.get(), L"Pulling Sink");

    rcvtest::LiveFeed feed(receiveGraph.get());
    int result = 0;
    // Both passes share one filter, graph and sink, so the second shows whether anything is left
    // over from the first. A failure in the first pass skips the second.
    for (int i = 0; i < 2 && result == 0; ++i) {
        rcvtest::SinkPuller& puller = sink->input.puller;
        // Rendering comes after the sink was added, because the graph tries filters it already
        // holds. Recording starts before Run, so the stream is recorded from its first byte.
        if (FAILED(hr = graph->Render(output.get()))) {
            result = Fail("connecting the output", hr);
        } else if (FAILED(hr = record->StartRecord(files[i], 1, 0))) {
            result = Fail("StartRecord", hr);
        } else {
            // The pulled count must begin at zero in each pass: left at the first pass's total, it
            // would satisfy the wait below at once.
            puller.Clear();
            feed.Restart();
            control->Run();
            // Write returning means only that the bytes were handed over. The wait for the sink to
            // pull as many bytes as were fed keeps StopRecord from cutting off the end, since the
            // filter records what it serves.
            if (!feed.Write(live, [&puller]() { return puller.Count(); }) ||
                !lumarq::test::WaitFor([&] { return puller.Count() >= live.size(); }))
                result = Fail("feeding the live buffer", E_FAIL);
            // Runs even when feeding failed, so that a started recording is also ended.
            if (FAILED(hr = record->StopRecord()))
                result = Fail("StopRecord", hr);
            receiveGraph->ResetGraph();
            std::printf("%s: %zu live bytes, %zu pulled\n", files[i], live.size(), puller.Count());
        }
    }

    graph->RemoveFilter(sink.get());
    graph->RemoveFilter(filter.get());
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: qvrcv_record_tool <input.ts> <video PID> <audio PID> <first.mpg> <second.mpg>\n");
        return 2;
    }
    const rcvtest::Bytes ts = rcvtest::ReadFileBytes(argv[1]);
    // Base 0 accepts decimal and hexadecimal PIDs alike: 256 and 0x100 select the same one.
    rcvtest::TsPesExtractor extractor({static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 0)),
                                       static_cast<uint16_t>(std::strtoul(argv[3], nullptr, 0))});
    rcvtest::Bytes live;
    extractor.Feed(ts.data(), ts.size(), live);
    // Finish can still append to live, so the test for empty input has to wait until after it.
    extractor.Finish(live);
    if (live.empty())
        return Fail("finding the PES packets", E_FAIL);

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    HMODULE module = LoadLibraryW(L"qvRcv.dll");
    // Null stands for both a DLL that didn't load and one without the export, so one check covers
    // the two.
    auto getClassObject = module ? reinterpret_cast<GetClassObjectFn>(
                                       reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")))
                                 : nullptr;
    if (!getClassObject)
        return Fail("loading qvRcv.dll", E_FAIL);

    // argv + 4 makes the first output path files[0] and the second files[1]. The COM references
    // are local to RecordTwice, so they are released before CoUninitialize.
    const int result = RecordTwice(getClassObject, live, argv + 4);
    CoUninitialize();
    return result;
}
