/*
 * Works out the recording folder as a string and creates missing levels on disk. RecordFolderOf
 * does not touch the disk, so the folder it names may still have to be made with CreateFolderPath.
 * The trailing backslash matters there, because it marks the last level as a folder and not a file
 * name.
 */
#include "app/RecordFolder.h"

CString RecordFolderOf(CString& recordDirectory, const CString& programFolder) {
    if (!recordDirectory.IsEmpty()) {
        if (recordDirectory[recordDirectory.GetLength() - 1] != '\\') {
            recordDirectory += '\\';
        }
        return recordDirectory;
    }
    if (!programFolder.IsEmpty() && programFolder[programFolder.GetLength() - 1] == '\\') {
        return programFolder + "Gallery\\";
    }
    return programFolder + "\\Gallery\\";
}

bool FolderPathExists(const CString& path) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(path + "*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        ::FindClose(search);
        return true;
    }
    // An empty drive root holds no "." entry, so the search finds nothing there and the attributes
    // settle it.
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolderPath(const CString& path) {
    if (FolderPathExists(path)) {
        return true;
    }
    const bool hasDrive = path.GetLength() >= 2 && path[1] == ':';
    const CString drive = hasDrive ? path.Left(2) : CString();
    // The folder part ends at the last backslash; what follows is a file name.
    const CString folders = path.Mid(drive.GetLength(), path.ReverseFind('\\') + 1 - drive.GetLength());
    if (folders.IsEmpty() || folders[0] != '\\') {
        return false;
    }
    CString built = drive + "\\";
    int start = 1;
    // "D:\Rec\TV\" gives the pieces "Rec" and "TV", so built grows to "D:\Rec\" and then
    // "D:\Rec\TV\"; a parent is thus there before its child is made.
    for (int end = folders.Find('\\', start); end >= 0; start = end + 1, end = folders.Find('\\', start)) {
        if (end == start) {
            continue;
        }
        CString piece = folders.Mid(start, end - start);
        piece.TrimLeft(' ');
        piece.TrimRight(' ');
        if (piece.IsEmpty()) {
            return false;
        }
        built += piece + "\\";
        // CreateDirectoryA fails on a folder that is already there, so existing levels are
        // skipped.
        if (::GetFileAttributesA(built) == INVALID_FILE_ATTRIBUTES && !::CreateDirectoryA(built, nullptr)) {
            return false;
        }
    }
    return true;
}
