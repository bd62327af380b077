// The frame on the simulated receivers, which broadcast what the test
// describes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/tests/FrameTestFixture.h"
#include "device/DeviceManager.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"

namespace lumarq::test {

class SimFrameTest : public FrameTest<> {
protected:
    SimFrameTest(const char* folderPrefix, std::string languageTexts, const char* description)
        : FrameTest(folderPrefix, std::move(languageTexts)), sim_(description, 0), description_(description) {}

    // The new frame's window, shown, on the receivers' device manager; the
    // broadcast's programs as records numbered from 1.
    void ShowFrame() {
        ASSERT_TRUE(LoadFrame());
        frame_->ShowWindow(SW_SHOW);
        devices_ = static_cast<CDeviceManager*>(frame_->GetDeviceManager());
        ASSERT_NE(nullptr, devices_);
        records_ = ChannelRecordsOfDescription(description_);
        for (size_t i = 0; i < records_.size(); ++i)
            records_[i].channelNumber = static_cast<uint32_t>(i + 1);
    }

    ComInit com_{COINIT_APARTMENTTHREADED};
    SimReceiverSetup sim_;
    CDeviceManager* devices_ = nullptr;
    std::vector<ChannelRecord> records_;

private:
    std::string description_;
};

}  // namespace lumarq::test
