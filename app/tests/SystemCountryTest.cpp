// Built twice: once for a Wine that reports Windows XP (the GEOID path) and
// once for Windows 2000 (the locale path); see the CMake list.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "app/CountryTable.h"
#include "app/RegistryKey.h"

namespace {

// Both paths are relative to HKEY_CURRENT_USER; the first holds the GEOID value, the second the
// locale's country value.
const char kGeoKey[] = "Control Panel\\International\\Geo";
const char kInternationalKey[] = "Control Panel\\International";

// One HKEY_CURRENT_USER string value, put back as it was when the test ends.
class SavedUserValue {
public:
    // A value that is not there leaves saved_ empty, which the destructor reads as a value to
    // remove again.
    SavedUserValue(const char* subKey, const char* name) : subKey_(subKey), name_(name)
    {
        char data[256];
        DWORD size = sizeof(data);
        if (RegGetValueA(HKEY_CURRENT_USER, subKey, name, RRF_RT_REG_SZ, nullptr, data, &size) ==
            ERROR_SUCCESS)
            saved_ = std::string(data);
    }
    ~SavedUserValue()
    {
        if (saved_)
            Set(saved_->c_str());
        else
            Remove();
    }
    // A copy would put the value back a second time, possibly over what a later test has set.
    SavedUserValue(const SavedUserValue&) = delete;
    SavedUserValue& operator=(const SavedUserValue&) = delete;

    // The size counts the terminating null, as a REG_SZ value needs. A failed assertion leaves
    // only this function, not the calling test.
    void Set(const char* text) const
    {
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, subKey_, name_, REG_SZ, text,
                                                 static_cast<DWORD>(strlen(text) + 1)));
    }
    // The result is ignored because the value may already be absent.
    void Remove() const { RegDeleteKeyValueA(HKEY_CURRENT_USER, subKey_, name_); }

private:
    // Only the pointers are kept, so the names must outlive the object; the callers pass constants
    // and literals.
    const char* subKey_;
    const char* name_;
    std::optional<std::string> saved_;
};

// GoogleTest builds a new fixture for each test, so both values are saved before the body runs and
// put back even when an assertion ends it early.
class SystemCountryTest : public testing::Test {
protected:
    SavedUserValue nation_{kGeoKey, "Nation"};
    SavedUserValue country_{kInternationalKey, "iCountry"};
};

TEST_F(SystemCountryTest, FollowsTheWindowsVersion)
{
    ASSERT_EQ(EXPECTED_OS_VERSION_CODE, CRegistryKey::GetOsVersionCode());
    // The two values name different countries, so the result shows which path was taken: GEOID 94
    // gives 49, while the locale value 33 would stay 33.
    nation_.Set("94");
    country_.Set("33");
    EXPECT_EQ(EXPECTED_SYSTEM_COUNTRY, GetSystemCountry());
}

TEST_F(SystemCountryTest, GeoNationIsLookedUpInTheTable)
{
    // GEOIDs go through the table, so 237 becomes 886; unknown numbers, text and negative numbers
    // give 0.
    const std::pair<const char*, int> cases[] = {
        {"94", 49}, {"242", 44}, {"237", 886}, {"0", 0}, {"99999", 0}, {"abc", 0}, {"-94", 0},
    };
    for (const auto& [nation, code] : cases) {
        nation_.Set(nation);
        EXPECT_EQ(code, GetCountryFromGeo()) << "Nation " << nation;
    }
    nation_.Remove();
    EXPECT_EQ(0, GetCountryFromGeo());
}

TEST_F(SystemCountryTest, LocaleCountryIsTakenAsANumber)
{
    // No table is involved here: the text 49 is the country code 49 itself.
    country_.Set("49");
    EXPECT_EQ(49, GetCountryFromLocale());
    country_.Set("886");
    EXPECT_EQ(886, GetCountryFromLocale());
    country_.Remove();
    EXPECT_EQ(0, GetCountryFromLocale());
}

}  // namespace
