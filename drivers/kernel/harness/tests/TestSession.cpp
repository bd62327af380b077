/*
 * Brings the driver up from load to open pin in one constructor and takes it down in reverse. The
 * harness and the driver's record are shared state that each session resets, so two sessions must
 * not overlap.
 */
#include "drivers/kernel/harness/tests/TestSession.h"

#include "drivers/kernel/harness/KernelHarness.h"
#include "drivers/kernel/harness/tests/TestDriver.h"

namespace testdriver {

struct Session::Parts {
    Parts() {
        kharness::Reset();
        Reset();
        driver = std::make_unique<kharness::Driver>(TestDriverEntry);
        pdo = kharness::CreatePhysicalDevice(nullptr);
        // The first failure skips the steps after it; pin then stays null and InputPin() returns
        // null.
        if (NT_SUCCESS(driver->AddDevice(pdo, &fdo)) && NT_SUCCESS(driver->Start(fdo)) &&
            NT_SUCCESS(kharness::OpenFilter(fdo, kharness::FilterFactories(fdo).at(0), &filter)))
            kharness::OpenPin(filter, 0, &pin);
    }
    ~Parts() {
        // The pin goes before the filter it was opened on, and both before the driver.
        if (pin)
            kharness::Close(pin);
        if (filter)
            kharness::Close(filter);
        driver.reset();
        kharness::Reset();
    }

    std::unique_ptr<kharness::Driver> driver;
    PDEVICE_OBJECT pdo = nullptr;
    PDEVICE_OBJECT fdo = nullptr;
    PFILE_OBJECT filter = nullptr;
    PFILE_OBJECT pin = nullptr;
};

Session::Session() : m_parts(std::make_unique<Parts>()) {}

// Defined here because unique_ptr needs the complete Parts to delete it.
Session::~Session() = default;

void* Session::InputPin() const {
    return m_parts->pin;
}

PrivateRequestSeen Session::LastPrivateRequest() const {
    const Record& seen = Seen();
    return {seen.privateSeen, seen.privateFrom32bit, seen.privateLength, seen.privateIn, seen.privateOut,
            seen.privateCount};
}

std::string Session::OutstandingPool() const {
    return kharness::DescribeOutstandingPool();
}

}  // namespace testdriver
