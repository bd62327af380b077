// Fetches one list file over HTTP into the program folder. The bytes go to
// a file of their own first; only a whole answer (status 200, as long as
// the server said) that its store reads replaces the old file, so a broken,
// cut or cancelled download leaves the old list as it was.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "app/WebLinks.h"

struct ListDownloadRequest {
    std::string url;
    std::string folder;  // the program folder, without trailing backslash
    weblinks::ListFileSource source;
};

enum class ListDownloadResult {
    replaced,
    cancelled,   // the wait dialog was closed: nothing changed
    failed,      // no connection, no answer or a file error: errorText says why
    refused,     // an answer that is not a whole list file: errorText says why
};

struct ListDownloadOutcome {
    ListDownloadResult result = ListDownloadResult::failed;
    std::string errorText;
};

class ListDownload {
public:
    // False once the download is to stop (the wait dialog has gone).
    using KeepGoing = std::function<bool()>;
    // The block counter 0..30, every fifth block.
    using Progress = std::function<void(int counter)>;

    static constexpr DWORD kBlockSize = 512;

    ListDownloadOutcome Run(const ListDownloadRequest& request, const KeepGoing& keepGoing,
                            const Progress& progress) const;

    // Whether the list file's store reads the file at the folder's store name.
    static bool StoreReads(weblinks::ListStore store, const std::string& folder, const char* fileName);
};
