// The "Teletext Language" a fresh start takes from the user's country.
#pragma once

// On operating-system version codes 9, 10 and 20 the country code picks the
// language (90 -> 1, 46 -> 2, 49 -> 3, 33 -> 4, 86 -> 5, 39 -> 6, 48 -> 7,
// 34 -> 8, others 0); on other versions the setting stays as loaded.
int TeletextLanguageFor(int osVersionCode, int countryCode, int loaded);
