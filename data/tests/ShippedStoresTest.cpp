// The transponder stores as the build made them for the viewer.
#include "data/tests/ShippedStoreChecks.h"

TEST(ShippedStoresTest, CountryDatabaseLoads) {
    shipped::CheckCountryDatabase(LUMARQ_STORES_DIR);
}

TEST(ShippedStoresTest, CableFileLoads) {
    shipped::CheckCableFile(LUMARQ_STORES_DIR);
}

TEST(ShippedStoresTest, SatelliteDatabaseLoads) {
    shipped::CheckSatelliteDatabase(LUMARQ_STORES_DIR);
}
