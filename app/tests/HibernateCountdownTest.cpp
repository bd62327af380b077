// The hibernate countdown: 180, 179 after a tick, done at the 180th tick and
// not below 0 after it.
#include "app/HibernateCountdown.h"

#include <gtest/gtest.h>

TEST(HibernateCountdown, CountsDownFrom180ToZero) {
    HibernateCountdown countdown;
    EXPECT_EQ(countdown.Text(), "180");
    EXPECT_FALSE(countdown.Tick());
    EXPECT_EQ(countdown.Text(), "179");
    for (int tick = 2; tick < 180; ++tick) {
        ASSERT_FALSE(countdown.Tick()) << tick;
    }
    EXPECT_EQ(countdown.Text(), "1");
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(countdown.Text(), "0");
    EXPECT_TRUE(countdown.Tick());
    EXPECT_EQ(countdown.Remaining(), 0);
}
