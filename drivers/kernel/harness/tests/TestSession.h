// The test driver loaded on one started device with its filter and input
// pin open, for tests written as user-mode code (the pin is opaque here).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace testdriver {

// The last private request record the driver answered.
struct PrivateRequestSeen {
    bool seen;
    bool from32bit;
    uint32_t length;
    uint64_t input;
    uint64_t output;
    uint64_t count;
};

class Session {
public:
    Session();
    ~Session();

    void* InputPin() const;
    PrivateRequestSeen LastPrivateRequest() const;
    // "" when every pool block was given back.
    std::string OutstandingPool() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace testdriver
