#pragma once
// The process clock: wall time (turned into local date and time, so TZ
// applies) and a monotonic millisecond count. Tests install a FakeClock.
#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/export.h"

namespace platform {

// A broken-down local date and time. A pure time of day has year, month and
// day 0.
struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

class KIV_PLATFORM_API Clock {
public:
    virtual ~Clock();
    virtual std::chrono::system_clock::time_point now() const;
    // Milliseconds of a monotonic clock (the tick count of the system).
    virtual std::int64_t steadyMs() const;
};

// A clock that stands still until it is set or advanced.
class KIV_PLATFORM_API FakeClock : public Clock {
public:
    FakeClock();
    std::chrono::system_clock::time_point now() const override;
    std::int64_t steadyMs() const override;

    void set(std::chrono::system_clock::time_point t);
    // Sets the wall time from local date and time fields.
    void setLocal(const DateTime& local);
    // Moves both the wall time and the monotonic count forward.
    void advance(std::chrono::milliseconds d);

private:
    mutable std::mutex mutex_;
    std::chrono::system_clock::time_point now_;
    std::int64_t steady_ = 1000;
};

// The process clock: the installed one, else the system clock.
KIV_PLATFORM_API const Clock& clock();
// Installs a clock (nullptr restores the system clock). The caller keeps it
// alive while it is installed.
KIV_PLATFORM_API void setClock(const Clock* c);

// Local date and time of a wall time, and of the process clock's now.
KIV_PLATFORM_API DateTime toLocal(std::chrono::system_clock::time_point t);
KIV_PLATFORM_API DateTime localNow();
// Today as YYYYMMDD and the time of day as HHMMSS (9:05:01 gives 90501).
KIV_PLATFORM_API int todayYmd();
KIV_PLATFORM_API int nowHms();

// Calendar helpers on local dates.
KIV_PLATFORM_API bool isValidDate(int year, int month, int day);
// 1 Sunday ... 7 Saturday.
KIV_PLATFORM_API int dayOfWeek(int year, int month, int day);
// ISO 8601 week number, 1-53.
KIV_PLATFORM_API int isoWeekOfYear(int year, int month, int day);

} // namespace platform
