// The main frame as the scan progress and summary dialogs see it. The
// viewer's frame implements it; the dialogs find it as the main window.
#pragma once

#include <cstdint>

struct ScanValues {
    int32_t frequency;
    int32_t rate;
    int32_t third;  // polarisation, QAM size or terrestrial mode value
};

class ScanDialogFrame {
public:
    virtual ~ScanDialogFrame() = default;

    // False while the frame has no device manager.
    virtual bool HasScanDevices() const = 0;
    virtual bool IsAnalogScan() const = 0;
    virtual bool IsClearQamScan() const = 0;
    // An analog scan shows no frequency.
    virtual bool IsAnalogDisplay() const = 0;
    // Cleared by list scans before they start: the dialog then takes its
    // compact layout and sets it again.
    virtual bool GetProgressLayoutFlag() const = 0;
    virtual void SetProgressLayoutFlag(bool set) = 0;
    virtual void BeginScanKeepAwake() = 0;
    virtual void SetScanCancelled(bool cancelled) = 0;
    virtual void SetTotalSet(bool set) = 0;
    virtual ScanValues GetCurrentScanValues() const = 0;
    virtual uint32_t GetDeviceKinds() const = 0;

    // The device manager's scan controls. ReleaseScan sets the scanning
    // device's scan event (nothing without a scanning device).
    virtual int GetScanType() = 0;
    virtual void ReleaseScan() = 0;
    virtual void SetScanStopRequest(int value) = 0;
    virtual void SetScanPosition(int position) = 0;
    virtual void AbortSourceScan() = 0;

    // What the summary's OK does.
    virtual bool IsScanSheetOpen() const = 0;
    virtual int GetTvCount() const = 0;
    virtual int GetOtherProgramCount() const = 0;
    // Ends the open Channel Scan sheet with the result and opens it again
    // once it has closed.
    virtual void ReopenScanSheet(int result) = 0;
    virtual void RebuildFavoriteList() = 0;
    virtual void SelectProgramAfterScan() = 0;
};
