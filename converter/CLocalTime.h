#pragma once

#include <QtGlobal>

#include <vector>

// The local time of the machine that runs the converter, as Qt shows it: the
// C library's below 2038, and after 2037 the offset of the same day and time
// of 2037 (28 February for a 29th). The time zone is read when the object is
// made.
//
// A time is asked of the C library. When a second time falls into the same
// hour, the library is asked for the first and the last second of that hour,
// and the hour is kept: when its clock ran evenly between them, every other
// second of it follows from its start. No time zone changes its clock twice
// within an hour (the nearest changes are days apart), so an hour whose ends
// agree has no change inside; any other is left to the library, second by
// second.
class CLocalTime
{
public:
    struct Fields
    {
        qint64 year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    CLocalTime();

    // False for a time that has no such form: before 1970, a local year after
    // 9999, or a second the library shows as a leap second.
    bool fields(qint64 seconds, Fields* local);

private:
    struct Hour
    {
        qint64 start = -1;
        qint64 localStart = 0; // the local clock at its start, in seconds from 1970-01-01 00:00
        enum State : quint8 { Seen, Even, Uneven } state = Seen;
    };

    bool localClock(qint64 seconds, qint64* local);

    std::vector<Hour> m_hours; // made at the first time converted
};
