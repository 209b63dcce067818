/*
 * Supplies the program's time source: `clock()` returns a clock installed with `setClock`, or a
 * process-wide system clock when none is set, so tests can swap in a `FakeClock`. `FakeClock`
 * keeps a wall time and a separate steady millisecond count under one mutex; `advance` moves both,
 * while `set` and `setLocal` move only the wall time. The local-time helpers read through
 * `clock()` and `toLocal`, and the calendar helpers use `std::chrono` date types.
 */
#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace platform {

namespace {

const Clock& systemClock()
{
    static const Clock c;
    return c;
}

// Null means the system clock. The pointer is not owned, so an installed clock must outlive every
// call that may read it.
std::atomic<const Clock*> g_clock{nullptr};

} // namespace

Clock::~Clock() = default;

std::chrono::system_clock::time_point Clock::now() const
{
    return std::chrono::system_clock::now();
}

std::int64_t Clock::steadyMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FakeClock::FakeClock() : now_(std::chrono::system_clock::now()) {}

std::chrono::system_clock::time_point FakeClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

std::int64_t FakeClock::steadyMs() const
{
    std::lock_guard lock(mutex_);
    return steady_;
}

void FakeClock::set(std::chrono::system_clock::time_point t)
{
    std::lock_guard lock(mutex_);
    now_ = t;
}

void FakeClock::setLocal(const DateTime& local)
{
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // -1 lets mktime decide from the local rules whether daylight saving applies to this moment.
    tm.tm_isdst = -1;
    const std::time_t t = mktime(&tm);
    set(std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(local.millisecond));
}

void FakeClock::advance(std::chrono::milliseconds d)
{
    std::lock_guard lock(mutex_);
    now_ += d;
    steady_ += d.count();
}

const Clock& clock()
{
    const Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

void setClock(const Clock* c)
{
    g_clock.store(c, std::memory_order_release);
}

DateTime toLocal(std::chrono::system_clock::time_point t)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    long long rest = ms % 1000;
    // Division truncates toward zero, so times before the epoch need a borrow: -1500 ms gives secs
    // -1 and rest -500, which becomes secs -2 and rest 500.
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    std::tm tm{};
    localtime_r(&secs, &tm);
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                    static_cast<int>(rest)};
}

DateTime localNow()
{
    return toLocal(clock().now());
}

int todayYmd()
{
    const DateTime d = localNow();
    return d.year * 10000 + d.month * 100 + d.day;
}

int nowHms()
{
    const DateTime d = localNow();
    // For example, 9:05:30 gives 90530.
    return d.hour * 10000 + d.minute * 100 + d.second;
}

bool isValidDate(int year, int month, int day)
{
    // This rejects values outside the range the chrono check is given. ok() then rejects day 31 in
    // a 30-day month and February 29 outside leap years.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    using namespace std::chrono;
    return year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                          std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

int dayOfWeek(int year, int month, int day)
{
    using namespace std::chrono;
    const weekday wd{sys_days{std::chrono::year{year} / month / day}};
    // c_encoding counts 0 for Sunday to 6 for Saturday, so the result is 1 for Sunday to 7 for
    // Saturday.
    return static_cast<int>(wd.c_encoding()) + 1;
}

int isoWeekOfYear(int year, int month, int day)
{
    using namespace std::chrono;
    const sys_days d{std::chrono::year{year} / month / day};
    // The week belongs to the year of its Thursday.
    const int isoDay = static_cast<int>(weekday{d}.iso_encoding()); // 1 Monday .. 7 Sunday
    // This moves to the Thursday of the same ISO week. For example, a Sunday (7) moves back 3
    // days.
    const sys_days thursday = d + days{4 - isoDay};
    const year_month_day ymd{thursday};
    const sys_days jan1{ymd.year() / January / 1};
    // That Thursday is 0 to 6 days after January 1 in week 1, so dividing by 7 and adding 1 gives
    // the week number.
    return static_cast<int>((thursday - jan1).count() / 7) + 1;
}

} // namespace platform
