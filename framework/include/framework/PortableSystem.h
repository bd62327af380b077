// The few system calls of the code that needs no window, COM or DirectShow:
// files, the last error, sleeping, debugger output and the lead bytes of a
// code page. On Windows they are Win32's own. The native build declares the
// same calls here and implements them over POSIX (framework/src/posix), so
// the file and stream classes keep one body of logic for both builds.
//
// What the native calls do differently, on purpose:
// - A backslash in a path separates folders, as in the Windows paths the
//   package builds; a name cannot hold one.
// - Share modes hold among the handles of this process only: POSIX has no
//   such lock between processes.
// - The ANSI code page is single-byte (no lead bytes); the Japanese,
//   Chinese and Korean double-byte code pages know their lead bytes.
// - A handle is a file descriptor: only files are handles.
#pragma once

#include "framework/PortableTypes.h"

#ifndef _WIN32

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(0xFFFFFFFFu))
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER (static_cast<DWORD>(-1))
#define INVALID_FILE_SIZE (static_cast<DWORD>(0xFFFFFFFFu))

#define MOVEFILE_REPLACE_EXISTING 0x1u
#define MOVEFILE_WRITE_THROUGH 0x8u

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    void* lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// What a file search gives of each entry: its attributes and its name.
struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    char cFileName[MAX_PATH];
};

// Asynchronous I/O is not offered: the overlapped argument must be null.
struct OVERLAPPED;

HANDLE CreateFileA(const char* fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped);
BOOL CloseHandle(HANDLE handle);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

BOOL DeleteFileA(const char* fileName);
BOOL MoveFileA(const char* existingName, const char* newName);
BOOL MoveFileExA(const char* existingName, const char* newName, DWORD flags);
BOOL CopyFileA(const char* existingName, const char* newName, BOOL failIfExists);
// unique 0: a new empty file "<folder>\<prefix up to 3 characters><hex>.tmp".
UINT GetTempFileNameA(const char* folder, const char* prefix, UINT unique, char* tempFileName);
DWORD GetFullPathNameA(const char* fileName, DWORD bufferLength, char* buffer, char** filePart);

// Private-profile (INI) files, read and written whole at each call, with no
// cache: section and key are required for reading; a null section, key and
// text flushes (nothing to do); a null key deletes the section, a null text
// the key. Lines end in CR LF; names compare without regard to case.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultText, char* buffer,
                               DWORD size, const char* fileName);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* text, const char* fileName);
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES
// when nothing is there.
DWORD GetFileAttributesA(const char* fileName);
BOOL CreateDirectoryA(const char* pathName, LPSECURITY_ATTRIBUTES security);

// The standard level only. POSIX keeps no creation time: the last write
// time stands for it.
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
BOOL GetFileAttributesExA(const char* fileName, GET_FILEEX_INFO_LEVELS level, void* information);
// A search of one folder. Wildcards ('*', '?') stand in the last part of the
// pattern only and match without regard to case; "." and ".." are listed as
// on Windows. The order is the folder's own.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

DWORD GetLastError();
void SetLastError(DWORD error);

void Sleep(DWORD milliseconds);
// Written to the standard error stream.
void OutputDebugStringA(const char* text);

BOOL IsDBCSLeadByte(BYTE byte);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);

#endif  // !_WIN32
