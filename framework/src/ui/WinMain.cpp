// The entry of a program written on the class library. Linked as an object of
// its own (framework_ui_main), since an entry point inside a static library
// is not found by the linker.
#include "framework/App.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    return AfxWinMain(instance, previous, commandLine, showCommand);
}
