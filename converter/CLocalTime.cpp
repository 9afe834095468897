#include "CLocalTime.h"

#include <ctime>

namespace {

// 9999-12-31 23:59:59 UTC and a day for the widest time zone; later times
// have no four-digit year and would overflow the conversion.
constexpr qint64 lastShownSecond = Q_INT64_C(253402300799) + 86400;
// The last second that Qt converts to local time through the C library.
constexpr qint64 lastLibrarySecond = Q_INT64_C(2145916799);
constexpr qint64 secondsPerDay = 86400;
constexpr qint64 secondsPerHour = 3600;

// The days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
qint64 daysFromCivil(qint64 year, int month, int day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(qint64 days, qint64* year, int* month, int* day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = yearOfEra + era * 400 + (*month <= 2);
}

// The library's local clock at `seconds`; false where it has none, or shows
// a leap second, which Qt takes for no time at all.
bool libraryClock(qint64 seconds, qint64* local)
{
    const time_t converted = time_t(seconds);
    tm fields;
    if (!localtime_r(&converted, &fields) || fields.tm_sec > 59)
        return false;
    *local = daysFromCivil(fields.tm_year + qint64(1900), fields.tm_mon + 1, fields.tm_mday) * secondsPerDay
        + fields.tm_hour * secondsPerHour + fields.tm_min * 60 + fields.tm_sec;
    return true;
}

} // namespace

CLocalTime::CLocalTime()
{
    tzset();
}

bool CLocalTime::localClock(qint64 seconds, qint64* local)
{
    if (m_hours.empty())
        m_hours.resize(4096);
    const qint64 start = seconds - seconds % secondsPerHour;
    Hour& hour = m_hours[size_t(start / secondsPerHour) % m_hours.size()];
    if (hour.start != start) {
        hour.start = start;
        hour.state = Hour::Seen;
        return libraryClock(seconds, local);
    }
    if (hour.state == Hour::Seen) {
        qint64 localEnd = 0;
        const bool even = libraryClock(start, &hour.localStart) && libraryClock(start + secondsPerHour - 1, &localEnd)
            && localEnd - hour.localStart == secondsPerHour - 1;
        hour.state = even ? Hour::Even : Hour::Uneven;
    }
    if (hour.state == Hour::Uneven)
        return libraryClock(seconds, local);
    *local = hour.localStart + (seconds - start);
    return true;
}

bool CLocalTime::fields(qint64 seconds, Fields* local)
{
    if (seconds < 0 || seconds > lastShownSecond)
        return false;
    qint64 converted = seconds;
    qint64 shiftedDays = 0;
    if (seconds > lastLibrarySecond) {
        const qint64 days = seconds / secondsPerDay;
        qint64 year = 0;
        int month = 0;
        int day = 0;
        civilFromDays(days, &year, &month, &day);
        if (month == 2 && day == 29)
            --day;
        const qint64 sameDay2037 = daysFromCivil(2037, month, day);
        shiftedDays = days - sameDay2037;
        converted = sameDay2037 * secondsPerDay + seconds % secondsPerDay;
    }
    qint64 clock = 0;
    if (!localClock(converted, &clock))
        return false;
    clock += shiftedDays * secondsPerDay;
    // A zone west of UTC shows the first hours as 31 December 1969.
    qint64 days = clock / secondsPerDay;
    qint64 ofDay = clock % secondsPerDay;
    if (ofDay < 0) {
        --days;
        ofDay += secondsPerDay;
    }
    civilFromDays(days, &local->year, &local->month, &local->day);
    if (local->year > 9999)
        return false;
    local->hour = int(ofDay / secondsPerHour);
    local->minute = int(ofDay / 60 % 60);
    local->second = int(ofDay % 60);
    return true;
}
