/*
 * Hands out file indexes for a play list. index_ holds the file Next tries, already 1 after Start
 * returns 0, and is range-checked there because Move can push it anywhere.
 */
#include "app/PlayListSteps.h"

int PlayListSteps::Start(int fileCount, bool repeat) {
    active_ = true;
    repeat_ = repeat;
    index_ = 0;
    if (fileCount <= 0) {
        return kNone;
    }
    index_ = 1;
    return 0;
}

int PlayListSteps::Next(int fileCount) {
    if (repeat_) {
        if (fileCount <= 0) {
            return kNone;
        }
        if (index_ >= fileCount || index_ < 0) {
            index_ = 0;
        }
        return index_++;
    }
    if (index_ >= fileCount || index_ < 0) {
        active_ = false;
        repeat_ = false;
        index_ = 0;
        return kNone;
    }
    return index_++;
}
