// The frame's play list of recorded files: which file plays when the list
// starts and when a played file ends.
#pragma once

class PlayListSteps {
public:
    static constexpr int kNone = -1;

    // Starts the list mode; the index of the file to play (the first), or
    // kNone for an empty list.
    int Start(int fileCount, bool repeat);
    // After a file ended: the index of the next file, or kNone. With repeat
    // the list starts over after its last file; without, the list mode ends.
    int Next(int fileCount);
    // Moves the index of the next file (a file wound back plays again).
    void Move(int step) { index_ += step; }

    bool Active() const { return active_; }
    bool Repeat() const { return repeat_; }
    int Index() const { return index_; }

private:
    bool active_ = false;
    bool repeat_ = false;
    int index_ = 0;
};
