/*
 * Runs HasWaitSwitch over a table of whole command lines, program name included, then over a null
 * pointer.
 */
#include "app/ViewerCommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* commandLine;
    bool expected;
};

TEST(ViewerCommandLineTest, WaitSwitchCountsOnlyAsAnArgumentAfterTheProgram) {
    // Quotes group: /w inside the quoted program path is no argument, yet a quoted "/w" after it
    // counts; /W and /wait do not match.
    const Case cases[] = {
        {"Lumarq.exe /w", true},
        {"\"C:\\Program Files (x86)\\Nerova\\Lumarq\\Lumarq.exe\" /w", true},
        {"Lumarq.exe   /x\t/w  ", true},
        {"Lumarq.exe \"/w\"", true},
        {"Lumarq.exe", false},
        {"", false},
        {"Lumarq.exe /W", false},
        {"Lumarq.exe /wait", false},
        {"Lumarq.exe x/w", false},
        {"\"C:\\tv /w\\Lumarq.exe\"", false},
        {"C:/w/Lumarq.exe", false},
        {"\"C:\\tv /w\\Lumarq.exe\" -x", false},
    };
    for (const Case& c : cases) {
        // A mismatch does not end the loop, so the streamed command line tells which row failed.
        EXPECT_EQ(c.expected, HasWaitSwitch(c.commandLine)) << c.commandLine;
    }
    EXPECT_FALSE(HasWaitSwitch(nullptr));
}

}  // namespace
