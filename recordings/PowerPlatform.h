// The platform's power and screen-saver calls that the power guard makes,
// behind one interface so that the guard's rules can be tried on a stand-in.
#pragma once

#include <windows.h>
#include <powrprof.h>

class PowerPlatform {
public:
    virtual ~PowerPlatform() = default;

    virtual bool GetCurrentPolicy(POWER_POLICY& policy) = 0;
    virtual bool GetActiveScheme(UINT& index) = 0;
    virtual bool ReadScheme(UINT index, POWER_POLICY& policy) = 0;
    // Without name or description.
    virtual bool WriteScheme(UINT index, const POWER_POLICY& policy) = 0;
    virtual bool SetActiveScheme(UINT index) = 0;
    // False when the processor functions are not there.
    virtual bool ReadProcessorScheme(UINT index, MACHINE_PROCESSOR_POWER_POLICY& policy) = 0;
    virtual bool WriteProcessorScheme(UINT index, const MACHINE_PROCESSOR_POWER_POLICY& policy) = 0;

    // System parameters by their SPI_ action codes: the value of a GET, and
    // the value a SET hands over in its integer argument.
    virtual bool GetSystemValue(UINT action, UINT& value) = 0;
    virtual bool SetSystemValue(UINT action, UINT value, bool broadcast) = 0;

    // For the calling thread.
    virtual void SetExecutionState(DWORD flags) = 0;
    virtual BOOL Suspend(BOOL hibernate, BOOL force, BOOL disableWakeEvents) = 0;
};

// The platform's own calls; the power profile functions come from
// "powrprof.dll", loaded by name for each call.
PowerPlatform& SystemPowerPlatform();
