/*
 * Tests the lookup from a GEOID to a telephone calling code, first with sampled pairs and unknown
 * numbers, then by walking the whole table behind it.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "app/CountryTable.h"

namespace {

TEST(CountryTable, KnownNationsGiveTheirCallingCodes)
{
    const std::pair<unsigned long, int> cases[] = {
        {94, 49},  {242, 44}, {84, 33},  {244, 1},   {12, 61},   {237, 886}, {122, 81},
        {39, 1},   {45, 86},  {113, 91}, {203, 7},   {217, 34},  {118, 39},  {176, 31},
        {221, 46}, {32, 55},  {166, 52}, {134, 82},  {14, 43},   {223, 41},  {21, 32},
        {68, 353}, {183, 64}, {209, 27}, {15126, 44}, {19618, 389}, {161832258, 599},
    };
    for (const auto& [geoId, code] : cases)
        EXPECT_EQ(code, CallingCodeFromGeoId(geoId)) << "GEOID " << geoId;
}

TEST(CountryTable, UnknownIdentifiersGiveZero)
{
    // Zero is the answer for no match, which is why the row test below demands codes above 0.
    for (unsigned long geoId : {0ul, 1ul, 13ul, 39070ul /* World, a region */, 4294967295ul})
        EXPECT_EQ(0, CallingCodeFromGeoId(geoId)) << "GEOID " << geoId;
}

TEST(CountryTable, RowsAreUniqueAndComplete)
{
    std::set<int> seen;
    for (const CountryEntry& country : GetCountryTable()) {
        // insert reports false for a number already in the set, so a repeated GEOID fails at its
        // second row.
        EXPECT_TRUE(seen.insert(country.geoId).second) << "GEOID " << country.geoId << " twice";
        EXPECT_GT(country.callingCode, 0) << country.englishName;
        EXPECT_STRNE("", country.englishName) << "GEOID " << country.geoId;
    }
}

}  // namespace
