// The user's telephone country code, from the Windows geographical location
// (GEOID) or, on the older versions, from the locale's country setting.
#pragma once

struct CountryEntry {
    int geoId;          // Windows geographical location identifier
    int callingCode;    // ITU-T E.164 country calling code
    const char* englishName;
};

struct CountryTableView {
    const CountryEntry* first;
    const CountryEntry* last;   // one past the final row
    const CountryEntry* begin() const { return first; }
    const CountryEntry* end() const { return last; }
};

CountryTableView GetCountryTable();

// Calling code of the first row with that GEOID, 0 when none.
int CallingCodeFromGeoId(unsigned long geoId);

// HKEY_CURRENT_USER "Control Panel\International\Geo" "Nation" looked up in
// the table; 0 when missing or unknown.
int GetCountryFromGeo();
// HKEY_CURRENT_USER "Control Panel\International" "iCountry"; 0 when missing.
int GetCountryFromLocale();
// From the GEOID on Windows XP and on Vista and later, else from the locale.
int GetSystemCountry();
