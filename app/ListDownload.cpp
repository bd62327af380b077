/*
 * Downloads a list into a staging folder, proves it usable and then moves it over the old one. Run
 * goes through request, status check, block loop, length check, trial load and replacement, and an
 * early return at any of these steps leaves the target untouched. Cleanup rests on destructors:
 * the file handle is declared after the staging folder and so closes first, which lets the folder
 * delete the file. Errors are turned into text at the point of failure, before that cleanup can
 * change the thread's last error.
 */
#include "app/ListDownload.h"

#include <wininet.h>

#include <memory>

#include "scan/stores/CountryList.h"
#include "scan/stores/SatelliteFile.h"
#include "scan/stores/ScanSettingList.h"

namespace {

struct InternetHandleClose {
    void operator()(HINTERNET handle) const { ::InternetCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleClose>;

struct FileHandleClose {
    void operator()(HANDLE file) const { ::CloseHandle(file); }
};
using FileHandle = std::unique_ptr<void, FileHandleClose>;

// Network errors have their texts in wininet.dll and not in the system table, so that module is
// searched as well for codes in its range. Inserts are ignored because no arguments are passed for
// them.
std::string SystemText(DWORD error) {
    char* text = nullptr;
    const HMODULE wininet = ::GetModuleHandleA("wininet.dll");
    DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (wininet && error >= INTERNET_ERROR_BASE && error <= INTERNET_ERROR_LAST)
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    ::FormatMessageA(flags, wininet, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = text ? text : "";
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    // A code without any text still gives the user something to report, such as "Error 12345".
    if (message.empty())
        message = "Error " + std::to_string(error);
    return message;
}

ListDownloadOutcome Failed(DWORD error) { return {ListDownloadResult::failed, SystemText(error)}; }
ListDownloadOutcome Refused(std::string text) { return {ListDownloadResult::refused, std::move(text)}; }

// False also when the server did not send the header, which Run accepts for the length but not for
// the status.
bool QueryNumber(HINTERNET request, DWORD info, DWORD& value) {
    DWORD size = sizeof value;
    return ::HttpQueryInfoA(request, info | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) != FALSE;
}

// A text too long for the buffer makes the query fail and gives an empty string.
std::string QueryText(HINTERNET request, DWORD info) {
    char text[256] = {};
    DWORD size = sizeof text - 1;
    return ::HttpQueryInfoA(request, info, text, &size, nullptr) ? std::string(text, size) : std::string();
}

// The download's own folder beside the lists, removed with what it holds
// whatever happens.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& folder) : path_(folder + "\\Download.new") {
        // A folder left over from an earlier run is taken over.
        made_ = ::CreateDirectoryA(path_.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
    }
    ~StagingFolder() {
        // After a successful move nothing is left under this name and the delete simply fails. The
        // folder must be empty before it can be removed.
        if (!file_.empty())
            ::DeleteFileA(file_.c_str());
        ::RemoveDirectoryA(path_.c_str());
    }
    bool Made() const { return made_; }
    const std::string& Path() const { return path_; }
    // Remembers one name for the destructor, so a second call would leave the first file behind.
    std::string File(const char* name) {
        file_ = path_ + "\\" + name;
        return file_;
    }

private:
    std::string path_;
    std::string file_;
    bool made_ = false;
};

}  // namespace

// Loads the file with the list's own reader and throws the result away.
bool ListDownload::StoreReads(weblinks::ListStore store, const std::string& folder, const char* fileName) {
    const std::string path = folder + "\\" + fileName;
    switch (store) {
    case weblinks::ListStore::countries: {
        CCountryList countries;
        CountryEntry* entries = countries.LoadDatabase(path.c_str());
        // A list that loads but holds no country counts as unreadable.
        const bool read = entries != nullptr && countries.GetCountryCount() > 0;
        countries.FreeCountries(entries);
        countries.FreeFrequencyTables(countries.GetFrequencyTables());
        return read;
    }
    case weblinks::ListStore::satellites:
        // This store gets just the folder and picks the name itself, so the file must already bear
        // its final name while in staging.
        return CSatelliteFile(folder).LoadTree() != nullptr;
    case weblinks::ListStore::scanSettings: {
        CScanSettingList settings;
        ScanSettingLoad result = ScanSettingLoad::missing;
        settings.FreeGroups(settings.LoadFile(path.c_str(), &result));
        return result == ScanSettingLoad::loaded;
    }
    case weblinks::ListStore::none:
        break;
    }
    return false;
}

ListDownloadOutcome ListDownload::Run(const ListDownloadRequest& request, const KeepGoing& keepGoing,
                                      const Progress& progress) const {
    const weblinks::ListFileSource& source = request.source;
    if (source.store == weblinks::ListStore::none || request.url.empty())
        return Failed(ERROR_INTERNET_INVALID_URL);
    InternetHandle internet(::InternetOpenA("Lumarq", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet)
        return Failed(::GetLastError());
    // The flags bypass the cache, so an old copy is not taken for the new list.
    InternetHandle response(::InternetOpenUrlA(internet.get(), request.url.c_str(), nullptr, 0,
                                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                                   INTERNET_FLAG_PRAGMA_NOCACHE,
                                               0));
    if (!response)
        return Failed(::GetLastError());
    DWORD status = 0;
    if (!QueryNumber(response.get(), HTTP_QUERY_STATUS_CODE, status) || status != HTTP_STATUS_OK) {
        const std::string text = QueryText(response.get(), HTTP_QUERY_STATUS_TEXT);
        // For example "404 Not Found", or the bare number when the server sent no text.
        return Refused(std::to_string(status) + (text.empty() ? "" : " " + text));
    }
    DWORD announced = 0;
    const bool hasLength = QueryNumber(response.get(), HTTP_QUERY_CONTENT_LENGTH, announced);

    StagingFolder staging(request.folder);
    if (!staging.Made())
        return Failed(::GetLastError());
    const std::string temporary = staging.File(source.fileName);
    FileHandle file(::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // CreateFile reports failure with INVALID_HANDLE_VALUE, which is not null, so the pointer
        // would try to close it.
        file.release();
        return Failed(::GetLastError());
    }
    DWORD total = 0;
    int counter = 0;
    for (;;) {
        // Asked before each block, so a stop takes effect after the read in progress. Unlike
        // progress, this function must not be empty.
        if (!keepGoing())
            return {ListDownloadResult::cancelled, {}};
        char block[kBlockSize];
        DWORD read = 0;
        if (!::InternetReadFile(response.get(), block, sizeof block, &read))
            return Failed(::GetLastError());
        // A successful read of no bytes marks the end of the answer.
        if (read == 0)
            break;
        DWORD written = 0;
        if (!::WriteFile(file.get(), block, read, &written, nullptr) || written != read)
            return Failed(::GetLastError());
        total += read;
        if (counter % 5 == 0 && progress)
            progress(counter);
        // Counts 0 to 30 and starts over, 31 blocks a round; progress hears 0, 5, 10 and so on to
        // 30, then 0 with the very next block.
        counter = counter == 30 ? 0 : counter + 1;
    }
    if (!::FlushFileBuffers(file.get()))
        return Failed(::GetLastError());
    // Opened without sharing, the file must be closed before the store can read it or it can be
    // moved.
    file.reset();
    // An answer without a length is judged by the trial load alone.
    if (hasLength && total != announced)
        return Refused(SystemText(ERROR_HANDLE_EOF));
    if (!StoreReads(source.store, staging.Path(), source.fileName))
        return Refused(SystemText(ERROR_INVALID_DATA));
    const std::string target = request.folder + "\\" + source.fileName;
    // Staging lies inside the target folder, so this is a rename on one volume and the old list is
    // not replaced by a half-copied one.
    if (!::MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Failed(::GetLastError());
    return {ListDownloadResult::replaced, {}};
}
