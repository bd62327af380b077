// A small HTTP server on 127.0.0.1 for tests: one thread answers one
// request at a time from a table of canned responses, then closes the
// connection. Started and stopped by the test that uses it.
#pragma once

#include <windows.h>

#include <cstdint>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lumarq::test {

struct HttpResponse {
    int status = 200;
    std::string reason = "OK";
    std::string body;
    // The Content-Length header; negative: the body's own length.
    long long announcedLength = -1;
    // Bytes of the body sent before the connection closes; negative: all.
    long long sentLength = -1;
    // When set, the server sends heldAfter bytes of the body, then waits
    // for the event (a hang's limit at most) before it sends the rest.
    HANDLE holdEvent = nullptr;
    long long heldAfter = 0;
};

class LocalHttpServer {
public:
    // Listens on an unused port; Port() is 0 when that failed.
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    unsigned short Port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Paths not in the table get 404.
    void Serve(const std::string& path, const HttpResponse& response);
    // The paths asked for so far, in order.
    std::vector<std::string> Requests() const;

private:
    static DWORD WINAPI ThreadStart(LPVOID server);
    void Run();
    // Sockets are kept as the integers they are, so that this header needs
    // no winsock2.h before every windows.h of its users.
    void Answer(std::uintptr_t client);

    std::uintptr_t listener_ = ~std::uintptr_t{0};
    unsigned short port_ = 0;
    HANDLE thread_ = nullptr;
    mutable std::mutex lock_;
    std::map<std::string, HttpResponse> responses_;
    std::vector<std::string> requests_;
    bool wsaStarted_ = false;
};

}  // namespace lumarq::test
