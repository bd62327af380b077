// What the frame keeps per device slot about its recording and playback.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/String.h"
#include "framework/Time.h"

struct DeviceSlotState {
    char filePath[260] = {};     // the recording's file, ".tmp" while it records
    char programName[260] = {};
    char sizeText[260] = {};     // recorded megabytes as text
    std::vector<CString> partFiles;  // earlier parts of a split recording, oldest first
    CTime startTime;             // start of the disk recording
    CTime scheduleEnd;           // end of a scheduled recording; 0 = none
    CTime taskEnd;               // the schedule task's own end
    uint64_t fileSize = 0;
    uint32_t elapsedSeconds = 0;
    int32_t lengthMinutes = 0;   // 1000: until stopped
    int32_t lengthChoice = 0;    // 10: scheduled
    int32_t audioPid = 0;        // 0 or less: the program's first
    int32_t playSeconds = 0;
    int32_t bufferPercent = 0;
    int32_t sliderPos = 0;
    uint32_t progressTimer = 0;
};
