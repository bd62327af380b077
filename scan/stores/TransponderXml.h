// Transponder lists imported from XML files, read line by line: the list's
// name from the first line holding "name", one transponder from every line
// holding "transponder frequency", its values from the quoted texts. The
// file dialog that picks the file belongs to the pages; these take a path.
// Also the terrestrial page's cache of imported areas, "xmlfile.dlt".
#pragma once

#include <cstdint>
#include <vector>

#include "scan/stores/SatelliteFile.h"
#include "scan/stores/ScanSettingList.h"

// Cable: frequency, symbol rate, QAM size from the fourth value (4: 128,
// 5: 256, else 64). Null when the file cannot be read.
ScanSettingProvider* ImportTransponderXmlFile(const char* path);
// Terrestrial: frequency and the second value as symbol rate.
ScanSettingProvider* ImportTerrTransponderXmlFile(const char* path);
// Satellite: MHz, symbol rate, polarisation, modulation code (fifth value).
// A frequency of 1,000,000 and up is taken as kHz; lines outside 1-30 GHz
// are skipped. Null when unreadable or without transponders.
SatTransponderNode* ImportSatTransponderXmlFile(const char* path);

class XmlCacheFile {
public:
    static constexpr const char* kFileName = "xmlfile.dlt";
    static constexpr std::size_t kNameSize = 80;
    static constexpr std::size_t kEntrySize = 108;

    // The areas in file order and their number; null and 0 when the file is
    // missing or any part of it cannot be read (nothing half read).
    static ScanSettingProvider* Read(const char* path, int32_t& count);
    // The file's bytes for the first count areas; the link words are written 0.
    static std::vector<uint8_t> Encode(const ScanSettingProvider* areas, int32_t count);
    // Writes count areas through a new file; nothing when there are none.
    static bool Write(const char* path, const ScanSettingProvider* areas, int32_t count);
};
