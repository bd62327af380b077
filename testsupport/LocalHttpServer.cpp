// Winsock before the header's windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "testsupport/LocalHttpServer.h"

#include <algorithm>

#include "testsupport/WaitFor.h"

namespace lumarq::test {

// Every failure returns early with port_ still 0, and the destructor releases whatever was set up
// by then. The port is set last, once the thread that answers is running.
LocalHttpServer::LocalHttpServer() {
    WSADATA data{};
    wsaStarted_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!wsaStarted_)
        return;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads back which one it was.
    address.sin_port = 0;
    int size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return;
    thread_ = CreateThread(nullptr, 0, ThreadStart, this, 0, nullptr);
    if (thread_)
        port_ = ntohs(address.sin_port);
}

LocalHttpServer::~LocalHttpServer() {
    // Closing the listener ends the thread's accept.
    if (listener_ != INVALID_SOCKET)
        closesocket(listener_);
    if (thread_) {
        // The thread uses this object and Winsock, so it has to end before either goes away. If an
        // answer is being held, this waits for it too.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (wsaStarted_)
        WSACleanup();
}

// May be called while the server runs, since the table is shared with its thread under the lock. A
// second response for the same path replaces the first.
void LocalHttpServer::Serve(const std::string& path, const HttpResponse& response) {
    std::lock_guard<std::mutex> hold(lock_);
    responses_[path] = response;
}

std::vector<std::string> LocalHttpServer::Requests() const {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
}

DWORD WINAPI LocalHttpServer::ThreadStart(LPVOID server) {
    static_cast<LocalHttpServer*>(server)->Run();
    return 0;
}

void LocalHttpServer::Run() {
    for (;;) {
        const SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        Answer(client);
        closesocket(client);
    }
}

void LocalHttpServer::Answer(std::uintptr_t client) {
    std::string request;
    char buffer[1024];
    // Reads up to the blank line that ends the headers, however the request is split into packets,
    // and gives up collecting at 64 KB. A client that closes early gets no answer.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, got);
    }
    // The path lies between the first two spaces: "GET /a.bin HTTP/1.1" gives "/a.bin". A query
    // string stays part of it and has to match the table as well.
    const std::size_t pathStart = request.find(' ');
    const std::size_t pathEnd = pathStart == std::string::npos ? pathStart : request.find(' ', pathStart + 1);
    if (pathEnd == std::string::npos)
        return;
    const std::string path = request.substr(pathStart + 1, pathEnd - pathStart - 1);
    HttpResponse response;
    {
        // The response is copied and the lock released before sending, so a held answer does not
        // block Serve or Requests.
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(path);
        const auto found = responses_.find(path);
        if (found != responses_.end()) {
            response = found->second;
        } else {
            response.status = 404;
            response.reason = "Not Found";
            response.body = "no such file";
        }
    }
    // The announced length and the bytes sent are independent, so a test can play a broken
    // download: with a body of 10 bytes and sentLength 4, the header says 10 and the connection
    // closes after 4.
    const long long announced =
        response.announcedLength < 0 ? static_cast<long long>(response.body.size()) : response.announcedLength;
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason +
                       "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(announced) +
                       "\r\nConnection: close\r\n\r\n";
    std::string bytes = head + response.body.substr(0, response.sentLength < 0
                                                           ? std::string::npos
                                                           : static_cast<std::size_t>(response.sentLength));
    // The point to pause at, counted from the start of the head: a head of 100 bytes and heldAfter
    // 4 give 104. Without an event it is the full length, and no pause follows.
    const std::size_t held = response.holdEvent != nullptr
                                 ? std::min(bytes.size(), head.size() + static_cast<std::size_t>(response.heldAfter))
                                 : bytes.size();
    for (std::size_t sent = 0; sent < bytes.size();) {
        // Each send stops at the pause point at the latest, so `sent` meets `held` exactly, even
        // after partial sends, and the wait below happens once.
        const std::size_t until = sent < held ? held : bytes.size();
        const int put = send(client, bytes.data() + sent, static_cast<int>(until - sent), 0);
        if (put <= 0)
            return;
        sent += static_cast<std::size_t>(put);
        if (sent == held && held < bytes.size())
            WaitForSingleObject(response.holdEvent, kHangLimitMs);
    }
    // Tells the client that no more data follows before Run closes the socket.
    shutdown(client, SD_SEND);
}

}  // namespace lumarq::test
