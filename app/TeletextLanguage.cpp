/*
 * Looks the country up in a small table, or passes the loaded setting through on other system
 * versions.
 */
#include "app/TeletextLanguage.h"

int TeletextLanguageFor(int osVersionCode, int countryCode, int loaded) {
    if (osVersionCode != 9 && osVersionCode != 10 && osVersionCode != 20) {
        return loaded;
    }
    const struct {
        int country;
        int language;
    } kByCountry[] = {{90, 1}, {46, 2}, {49, 3}, {33, 4}, {86, 5}, {39, 6}, {48, 7}, {34, 8}};
    for (const auto& entry : kByCountry) {
        if (entry.country == countryCode) {
            return entry.language;
        }
    }
    // An unlisted country replaces the loaded setting too: version 10, country 1, loaded 5 gives
    // 0.
    return 0;
}
