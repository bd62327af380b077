// storegen cable|satellite <text source> <output>: makes "Cable.dlt" or
// "satellite.dlt" from its text source with the stores' own writers.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StoreSources.h"
#include "scan/stores/StoreFile.h"

int main(int argc, char** argv) {
    // Exit code 2 means a wrong argument count, 1 any later failure and 0 a written file.
    if (argc != 4) {
        std::fprintf(stderr, "usage: storegen cable|satellite <source> <output>\n");
        return 2;
    }
    const std::string kind = argv[1];
    // Binary mode passes the bytes on unchanged; carriage returns are dropped later by the
    // parsers.
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "storegen: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    bool written = false;
    if (kind == "cable") {
        ScanSettingGroup* head = storegen::ParseCableSource(text, error);
        // SaveFile runs only when parsing gave a tree. The tree is released whether or not saving
        // worked.
        written = head && CScanSettingList().SaveFile(head, argv[3]);
        CScanSettingList().FreeGroups(head);
    } else if (kind == "satellite") {
        std::vector<uint8_t> bytes;
        written = storegen::BuildSatelliteDatabase(text, bytes, error) && stores::WriteWholeFile(argv[3], bytes);
    } else {
        error = "unknown kind " + kind;
    }
    if (!written) {
        // The writers are given no error string, so an empty error after a failure means that
        // parsing succeeded and the output couldn't be written.
        std::fprintf(stderr, "storegen: %s: %s\n", argv[2], error.empty() ? "cannot write the output" : error.c_str());
        return 1;
    }
    return 0;
}
