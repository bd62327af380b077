/*
 * Walks the numbered oem INF names, reads the receiver line of each existing file through SetupAPI
 * and deletes the file and its PNF when the text is one of the known ones. Files that do not
 * match, or cannot be read as an INF, are left alone.
 */
#include "setup/library/InfFileCleaner.h"

#include <windows.h>

#include <setupapi.h>

namespace setup {
namespace {

// Inclusive, so the loop tries oem0.inf to oem50.inf, 51 names.
constexpr int kLastOemNumber = 50;

bool IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Clears read-only and similar attributes first, which would block deleting.
bool DeleteAnyFile(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(path.c_str()))
        return true;
    const DWORD error = GetLastError();
    // A file that is already gone counts as deleted, so a missing PNF does not fail the cleanup.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::string ReceiverLineText(const std::string& infPath) {
    HINF inf = SetupOpenInfFileA(infPath.c_str(), nullptr, INF_STYLE_WIN4, nullptr);
    if (inf == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    INFCONTEXT line;
    DWORD size = 0;
    // The first SetupGetLineTextA call has no buffer and only reports the size, terminator
    // included.
    if (SetupFindFirstLineA(inf, "MARBREL", "%NQ31x.DeviceDesc%", &line) &&
        SetupGetLineTextA(&line, nullptr, nullptr, nullptr, nullptr, 0, &size) && size > 0) {
        text.resize(size);
        if (SetupGetLineTextA(&line, nullptr, nullptr, nullptr, &text[0], size, &size))
            text.resize(size - 1);  // the terminator counts in the size
        else
            text.clear();
    }
    SetupCloseInfFile(inf);
    return text;
}

bool IsMakerReceiverText(const std::string& text) {
    return text == "NQ31x.Device,USB\\VID_7a51&PID_5c0d" || text == "NQ31x.Device,USB\\VID_7a51&PID_5c0e" ||
           text == "Halvern Techonology Corp.";
}

bool RemoveMakerInfFiles(const std::string& infFolder, int osKind) {
    if (osKind == 1) {
        // Left by the 9x setup; usually absent, so its outcome is not judged.
        DeleteAnyFile(infFolder + "\\other\\Quenpro~1.inf");
    }
    bool allDeleted = true;
    for (int n = 0; n <= kLastOemNumber; ++n) {
        const std::string stem = infFolder + "\\oem" + std::to_string(n);
        const std::string infPath = stem + ".inf";
        if (!IsFile(infPath) || !IsMakerReceiverText(ReceiverLineText(infPath)))
            continue;
        // A failure is remembered but does not end the loop, so the PNF and the later numbers are
        // still tried.
        if (!DeleteAnyFile(infPath))
            allDeleted = false;
        if (!DeleteAnyFile(stem + ".PNF"))
            allDeleted = false;
    }
    return allDeleted;
}

}  // namespace setup
