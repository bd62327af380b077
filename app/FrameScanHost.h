// The main frame as the scan jobs see it. The frame owns one; a page hands
// it to the job it makes, and the job reaches the frame and its device
// manager through it for as long as the scan runs.
#pragma once

#include "scan/ScanJob.h"
#include "scan/stores/SatelliteFile.h"

class CMainFrame;

class FrameScanHost : public ScanJobHost, public SatelliteScanHost {
public:
    explicit FrameScanHost(CMainFrame& frame) : m_frame(frame) {}

    // What both job shapes ask.
    bool HasDeviceManager() override;
    void SetScanType(int mode) override;
    bool StartScan(const ScanParamBlock& block, TransponderRecord* list) override;
    void ForgetJob(const CObject* job) override;
    bool RunScanDialogs() override;

    // The cable and terrestrial jobs.
    void ApplyScanLockCheck() override;

    // The satellite job.
    int PositionerSatellite() override;
    void SetSatelliteSelector(int power) override;
    void ClearProgressLayoutFlag() override;

private:
    CMainFrame& m_frame;
};
