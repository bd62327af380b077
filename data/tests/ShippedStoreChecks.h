// What the shipped transponder stores must hold, read with the viewer's own
// readers from a folder that has the three files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/stores/CountryList.h"
#include "scan/stores/SatelliteFile.h"
#include "scan/stores/ScanSettingList.h"

namespace shipped {

inline std::string InFolder(const std::string& folder, const char* name) {
    return folder + "/" + name;
}

// A table that is not there and a table without the channel both give null. The search does not
// stop at the first table of that name, so a later one with the same name is looked through as
// well. The result points into the reader's list and is good only until that list is freed.
inline const FrequencyTableEntry* Channel(const FrequencyTable* tables, const char* table, int32_t channel) {
    for (; tables; tables = tables->next)
        if (std::string(tables->name) == table)
            for (const FrequencyTableEntry* e = tables->firstEntry; e; e = e->next)
                if (e->channel == channel)
                    return e;
    return nullptr;
}

// One load fills two lists: the countries it returns and the frequency tables the reader keeps.
// The body uses ASSERT macros, which return from the function they stand in, so it has to stay
// void.
inline void CheckCountryDatabase(const std::string& folder) {
    CCountryList reader;
    CountryEntry* countries = reader.LoadDatabase(InFolder(folder, CCountryList::kFileName).c_str());
    // Name and code are joined into one string per country, so a single comparison checks the
    // fields, the count and the order, and a failure prints the whole list.
    std::vector<std::string> names;
    for (const CountryEntry* c = countries; c; c = c->next)
        names.push_back(std::string(c->name) + " " + std::to_string(c->countryCode));
    EXPECT_EQ(names, (std::vector<std::string>{"Germany 49", "United Kingdom 44", "France 33", "Italy 39", "Spain 34",
                                               "Netherlands 31", "Australia 61", "USA 1", "Canada 1"}));
    // Every table a country names has its section.
    for (const FrequencyTable* t = reader.GetFrequencyTables(); t; t = t->next)
        EXPECT_GT(t->entryCount, 0) << t->name;
    const CountryEntry* usa = FindCountry(countries, "USA", 1);
    ASSERT_NE(usa, nullptr);
    EXPECT_EQ(usa->dtvTableCode, 0x20);
    EXPECT_EQ(usa->cableTableCode, 0x100);
    EXPECT_EQ(FindCountry(countries, "Australia", 61)->dtvTableCode, 0x2);
    EXPECT_EQ(FindCountry(countries, "Germany", 49)->dtvTableCode, 0x10);
    EXPECT_EQ(FindCountry(countries, "United Kingdom", 44)->offCentre, 1);

    struct Expected {
        const char* table;
        int32_t channel;
        int32_t kHz;
    };
    // Spot values at the ends of even runs and at breaks in the numbering. In F_DTV_7&8M channels
    // 5 to 12 are 7 steps of 7000 kHz, 177500 to 226500, while 21 to 69 are 48 steps of 8000 kHz.
    // In F_USA_CABLE channel 95 lies below channel 14, so frequency does not follow the number.
    const Expected expected[] = {
        {"F_DTV_7&8M", 5, 177500},   {"F_DTV_7&8M", 12, 226500}, {"F_DTV_7&8M", 21, 474000},
        {"F_DTV_7&8M", 69, 858000},  {"F_DTV_8M", 21, 474000},   {"F_DTV_7M_OZ", 6, 177500},
        {"F_DTV_7M_OZ", 90, 205500}, {"F_DTV_7M_OZ", 28, 529500}, {"F_ATSC_6", 2, 57000},
        {"F_ATSC_6", 7, 177000},     {"F_ATSC_6", 14, 473000},    {"F_ATSC_6", 36, 605000},
        {"F_WEU_BROAD", 2, 48250},   {"F_WEU_BROAD", 21, 471250}, {"F_USA_CABLE", 1, 73250},
        {"F_USA_CABLE", 14, 121250}, {"F_USA_CABLE", 95, 91250},  {"F_USA_CABLE", 158, 997250},
        {"F_UNI_CABLE", 4, 105250},  {"F_UK__BROAD", 68, 847250},
    };
    for (const Expected& e : expected) {
        const FrequencyTableEntry* entry = Channel(reader.GetFrequencyTables(), e.table, e.channel);
        // Stops here on null because the next line reads through the pointer.
        ASSERT_NE(entry, nullptr) << e.table << " " << e.channel;
        EXPECT_EQ(entry->frequency, e.kHz) << e.table << " " << e.channel;
    }
    // A gap is checked too: channel 36 is found above, 37 must not be.
    EXPECT_EQ(Channel(reader.GetFrequencyTables(), "F_ATSC_6", 37), nullptr);
    // The countries and the tables are separate lists, each with its own free call, and nothing
    // may read either list after this.
    reader.FreeCountries(countries);
    reader.FreeFrequencyTables(reader.GetFrequencyTables());
}

// Walks the file's groups in step with the expected rows, so the order of the countries counts as
// well as their content.
inline void CheckCableFile(const std::string& folder) {
    CScanSettingList list;
    ScanSettingLoad result{};
    ScanSettingGroup* head = list.LoadFile(InFolder(folder, "Cable.dlt").c_str(), &result);
    EXPECT_EQ(result, ScanSettingLoad::loaded);
    struct Expected {
        const char* country;
        int32_t entries;
        int32_t symbolRate;
        int32_t qam;
    };
    // One symbol rate and one modulation are given per country because every entry of that country
    // must carry the same pair.
    const Expected expected[] = {{"Germany", 70, 6900, 0}, {"Netherlands", 70, 6875, 0}, {"USA", 158, 5361, 256}};
    const ScanSettingGroup* country = head;
    for (const Expected& e : expected) {
        ASSERT_NE(country, nullptr) << e.country;
        EXPECT_STREQ(country->name, e.country);
        // Exactly one provider is required before firstProvider is read, so the checks below cover
        // all the entries of the country.
        ASSERT_EQ(country->providerCount, 1);
        const ScanSettingProvider* area = country->firstProvider;
        EXPECT_EQ(area->entryCount, e.entries) << e.country;
        // Starting at 0 makes the first frequency positive, and the strict comparison makes a
        // repeated frequency fail as well as a falling one.
        int32_t last = 0;
        for (const ScanSettingEntry* entry = area->firstEntry; entry; entry = entry->next) {
            EXPECT_EQ(entry->symbolRate, e.symbolRate) << e.country << " " << entry->frequency;
            EXPECT_EQ(entry->modulation, e.qam) << e.country << " " << entry->frequency;
            EXPECT_GT(entry->frequency, last) << e.country << ": ascending";
            last = entry->frequency;
        }
        country = country->next;
    }
    // The loop has moved past the three expected groups, so a fourth country in the file shows up
    // here.
    EXPECT_EQ(country, nullptr);
    // The list is freed from its head, since the walking pointer has left it behind.
    list.FreeGroups(head);
}

inline void CheckSatelliteDatabase(const std::string& folder) {
    std::vector<std::string> messages;
    // The callback holds a reference to the messages, so they are declared before the database and
    // outlive it.
    CSatelliteFile database(folder, [&](const char* text) { messages.push_back(text); });
    EXPECT_EQ(database.SatelliteRows(), (std::vector<std::string>{"Astra 1  (0192)", "Hot Bird  (0130)",
                                                                  "Astra 2  (0282)", "Astra 3  (0235)",
                                                                  "Galaxy 19  (2630)"}));
    // The key is the four digits that the rows above show in brackets.
    EXPECT_EQ(database.GetSatelliteNameByKey("2630"), "Galaxy 19");
    for (const char* key : {"0192", "0130", "0282", "0235", "2630"}) {
        SatTransponderNode* nodes = database.ReadTransponderNodes(key);
        int count = 0;
        for (const SatTransponderNode* n = nodes; n; n = n->next, ++count) {
            EXPECT_GE(n->frequency, 10700) << key;  // Ku band
            EXPECT_LE(n->frequency, 12750) << key;
            EXPECT_GE(n->rate, 20000) << key;
            EXPECT_TRUE(n->satModulation == 20 || n->satModulation == 23) << key;
        }
        // An empty list would skip the loop and its checks without a failure; the count catches
        // that.
        EXPECT_GE(count, 4) << key;
        CSatelliteFile::FreeTransponderNodes(nodes);
    }
    // Checked last, so that a message from opening, listing or any of the reads makes the test
    // fail.
    EXPECT_TRUE(messages.empty());
}

}  // namespace shipped
