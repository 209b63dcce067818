// The injectable clock and the calendar helpers.
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

TEST(Clock, FakeClockSteersEveryReading)
{
    platform::FakeClock fake;
    // The fields run year, month, day, hour, minute, second, milliseconds.
    fake.setLocal({2024, 2, 29, 9, 5, 1, 250});
    platform::setClock(&fake);
    EXPECT_EQ(platform::todayYmd(), 20240229);
    EXPECT_EQ(platform::nowHms(), 90501);
    EXPECT_EQ(platform::localNow(), (platform::DateTime{2024, 2, 29, 9, 5, 1, 250}));

    const auto steady = platform::clock().steadyMs();
    // 15 hours after 09:05:01 on 29 Feb 2024 is 00:05:01 on 1 March, which nowHms gives as 501;
    // the steady reading moves by 54,000,000 ms.
    fake.advance(std::chrono::hours(15));
    EXPECT_EQ(platform::todayYmd(), 20240301);
    EXPECT_EQ(platform::nowHms(), 501);
    EXPECT_EQ(platform::clock().steadyMs() - steady, 15 * 3600 * 1000);

    // nullptr brings back the real clock, whose date is later than the fake one.
    platform::setClock(nullptr);
    EXPECT_GT(platform::todayYmd(), 20240301);
}

TEST(Clock, CalendarHelpers)
{
    EXPECT_TRUE(platform::isValidDate(2024, 2, 29));
    EXPECT_FALSE(platform::isValidDate(2023, 2, 29));
    EXPECT_FALSE(platform::isValidDate(2023, 13, 1));
    EXPECT_FALSE(platform::isValidDate(0, 1, 1));
    // 2 Aug 2011 was a Tuesday, so 3 fits a count that starts with Sunday as 1.
    EXPECT_EQ(platform::dayOfWeek(2011, 8, 2), 3);
    // 2010 has 52 ISO weeks; 2020, a leap year starting on Wednesday, has 53; Monday 29 Dec 2008
    // starts week 1 of 2009.
    EXPECT_EQ(platform::isoWeekOfYear(2010, 12, 31), 52);
    EXPECT_EQ(platform::isoWeekOfYear(2020, 12, 31), 53);
    EXPECT_EQ(platform::isoWeekOfYear(2008, 12, 29), 1);
}

} // namespace
