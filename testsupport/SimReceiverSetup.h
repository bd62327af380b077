// What the simulated receivers and the "DVB Source" stand-in read for this
// test program: a broadcast description of the test's own and a lock delay,
// stored under the program's key of their configuration, so that test
// programs running side by side each get their own.
#pragma once

#include <windows.h>

#include <string>

#include "testsupport/TempFolder.h"

namespace lumarq::test {

// Stores the description (in a temporary folder) and the lock delay; both
// go away at the end. They are stored for the test program itself, or for
// the program named (a file name such as L"Lumarq.exe") that the test starts.
class SimReceiverSetup {
public:
    SimReceiverSetup(const std::string& description, DWORD lockDelayMs, const std::wstring& program = L"");
    ~SimReceiverSetup();
    SimReceiverSetup(const SimReceiverSetup&) = delete;
    SimReceiverSetup& operator=(const SimReceiverSetup&) = delete;

    // From now on the stand-ins read their default description.
    void UseDefaultDescription();
    void SetLockDelay(DWORD lockDelayMs);
    // The raw figures the tuners' signal statistics report (for tuners
    // created from now on).
    void SetSignalFigures(int strength, int quality);
    // Whether the tuners created from now on exist (false: their creation
    // fails as for a card that is not plugged in).
    void SetPresent(bool present);

private:
    std::wstring m_key;
    TempFolder m_folder{"lumarq_sim_"};
};

}  // namespace lumarq::test
