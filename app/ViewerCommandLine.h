// The viewer's command-line switch.
#pragma once

// True when "/w" stands as an argument of its own after the program name. A
// "/w" inside the program's path or inside another argument does not count.
bool HasWaitSwitch(const char* commandLine);
