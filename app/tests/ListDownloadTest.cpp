/*
 * Runs ListDownload against a local HTTP server and a temporary folder and checks what is left on
 * disk. A good run fetches a list file, stages it under "Download.new" in the target folder and
 * puts it in place of the old file once the bytes read as a list of that kind. A refused, failed
 * or cancelled run must leave the old bytes as they were. The tests share the fixture's server,
 * folder and counter list, so the answer is served and the old file written before Run is called.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ListDownload.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/TempFolder.h"

namespace {

using lumarq::test::HttpResponse;
using lumarq::test::JoinPath;
using lumarq::test::LocalHttpServer;
using lumarq::test::TempFolder;

// A missing file reads as an empty string, so a comparison with the old bytes also fails if the
// file was deleted.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string Shipped(const char* name) { return ReadAll(JoinPath(LUMARQ_STORES_DIR, name)); }

constexpr const char* kOldBytes = "the list as it was before";

class ListDownloadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(0, server_.Port()) << "no port for the test server"; }

    // The kind picks both the local file name and the path on the server, so a test has to serve
    // exactly the path that ListFileUrl builds for that kind.
    ListDownloadRequest Request(uint32_t kind) const {
        ListDownloadRequest request;
        request.source = weblinks::ListFileOfKind(kind);
        request.url = weblinks::ListFileUrl(server_.BaseUrl(), request.source);
        request.folder = folder_.Path();
        return request;
    }
    std::string Target(const ListDownloadRequest& request) const {
        return JoinPath(folder_.Path(), request.source.fileName);
    }
    // The first callback tells the download whether to go on. With -1 it says yes without end;
    // with 2 it says yes twice and no at the third question, and with 0 no at once. The second
    // callback collects the progress counters, which are cleared here so that they belong to the
    // latest run.
    ListDownloadOutcome Run(const ListDownloadRequest& request, int blocksBeforeCancel = -1) {
        counters_.clear();
        int asked = 0;
        return ListDownload().Run(
            request, [&] { return blocksBeforeCancel < 0 || asked++ < blocksBeforeCancel; },
            [&](int counter) { counters_.push_back(counter); });
    }
    void ExpectNoStagingLeft() const {
        EXPECT_FALSE(Exists(JoinPath(folder_.Path(), "Download.new"))) << "the download's own folder goes";
    }

    LocalHttpServer server_;
    TempFolder folder_;
    std::vector<int> counters_;
};

TEST_F(ListDownloadTest, GoodFileOfEachKindReplacesTheOldOneByteForByte) {
    struct Case {
        uint32_t kind;
        const char* path;
        const char* shipped;
    };
    const Case cases[] = {
        {8, "/files/QVDB_NEW.txt", "QVDB_NEW.txt"},
        {1, "/files/satellite.dlt", "satellite.dlt"},
        {4, "/files/utilities/cable.dlt", "Cable.dlt"},
    };
    for (const Case& c : cases) {
        const std::string body = Shipped(c.shipped);
        ASSERT_GT(body.size(), 100u) << c.shipped;
        server_.Serve(c.path, {200, "OK", body});
        const ListDownloadRequest request = Request(c.kind);
        WriteAll(Target(request), kOldBytes);
        const ListDownloadOutcome outcome = Run(request);
        EXPECT_EQ(ListDownloadResult::replaced, outcome.result) << c.shipped << ": " << outcome.errorText;
        EXPECT_EQ(body, ReadAll(Target(request))) << c.shipped;
        ExpectNoStagingLeft();
    }
    // One request per run, in the order of the cases: a good file is not fetched twice.
    EXPECT_EQ((std::vector<std::string>{"/files/QVDB_NEW.txt", "/files/satellite.dlt", "/files/utilities/cable.dlt"}),
              server_.Requests());
}

TEST_F(ListDownloadTest, ProgressCountsEveryFifthBlockUpToThirty) {
    // Forty blocks wrap the counter; the store then refuses the bytes.
    server_.Serve("/files/QVDB_NEW.txt", {200, "OK", std::string(512 * 40, 'x')});
    EXPECT_EQ(ListDownloadResult::refused, Run(Request(8)).result);
    // Guards the range below, which takes the first eight counters. The eighth is the 0 that
    // follows 30, which shows the wrap.
    ASSERT_GE(counters_.size(), 8u);
    const std::vector<int> first(counters_.begin(), counters_.begin() + 8);
    EXPECT_EQ((std::vector<int>{0, 5, 10, 15, 20, 25, 30, 0}), first);
}

TEST_F(ListDownloadTest, BrokenCutOrRefusedAnswersKeepTheOldBytes) {
    const std::string body = Shipped("satellite.dlt");
    struct Case {
        const char* what;
        HttpResponse response;
    };
    // In the two length cases the fourth value is the length announced and the fifth the number of
    // bytes after which the server stops; -1 leaves the announced length at the real one.
    const Case cases[] = {
        {"not found, with a good body", {404, "Not Found", body}},
        {"server error", {500, "Internal Server Error", body}},
        {"cut short of its length", {200, "OK", body, -1, static_cast<long long>(body.size() / 2)}},
        {"longer than announced", {200, "OK", body, static_cast<long long>(body.size() / 2)}},
        {"not a satellite database", {200, "OK", "<html>moved</html>"}},
        {"empty", {200, "OK", ""}},
        {"damaged counts", {200, "OK", body.substr(0, body.size() - 7)}},
    };
    for (const Case& c : cases) {
        server_.Serve("/files/satellite.dlt", c.response);
        const ListDownloadRequest request = Request(1);
        // Written anew for each case, so a case that damaged the file cannot spoil the next one.
        WriteAll(Target(request), kOldBytes);
        const ListDownloadOutcome outcome = Run(request);
        EXPECT_EQ(ListDownloadResult::refused, outcome.result) << c.what;
        EXPECT_FALSE(outcome.errorText.empty()) << c.what;
        EXPECT_EQ(kOldBytes, ReadAll(Target(request))) << c.what;
        ExpectNoStagingLeft();
    }
}

TEST_F(ListDownloadTest, CancelAfterTwoBlocksKeepsTheOldBytes) {
    server_.Serve("/files/QVDB_NEW.txt", {200, "OK", Shipped("QVDB_NEW.txt")});
    const ListDownloadRequest request = Request(8);
    WriteAll(Target(request), kOldBytes);
    EXPECT_EQ(ListDownloadResult::cancelled, Run(request, 2).result);
    EXPECT_EQ(kOldBytes, ReadAll(Target(request)));
    ExpectNoStagingLeft();
    // Gone before the first block: nothing is written either.
    EXPECT_EQ(ListDownloadResult::cancelled, Run(request, 0).result);
    EXPECT_EQ(kOldBytes, ReadAll(Target(request)));
}

TEST_F(ListDownloadTest, NoServerOrNoUrlFailsWithATextAndKeepsTheOldBytes) {
    ListDownloadRequest request = Request(1);
    {
        // The server is destroyed at the end of this block, so the URL names a port that was real
        // a moment ago but no longer answers.
        LocalHttpServer gone;
        ASSERT_NE(0, gone.Port());
        request.url = weblinks::ListFileUrl(gone.BaseUrl(), request.source);
    }
    WriteAll(Target(request), kOldBytes);
    ListDownloadOutcome outcome = Run(request);
    EXPECT_EQ(ListDownloadResult::failed, outcome.result);
    EXPECT_FALSE(outcome.errorText.empty());
    EXPECT_EQ(kOldBytes, ReadAll(Target(request)));

    // Without a URL the run must end as failed, with a text to show, just as it does for a server
    // that cannot be reached.
    request.url.clear();
    outcome = Run(request);
    EXPECT_EQ(ListDownloadResult::failed, outcome.result);
    EXPECT_FALSE(outcome.errorText.empty());
    EXPECT_EQ(kOldBytes, ReadAll(Target(request)));
    ExpectNoStagingLeft();
}

}  // namespace
